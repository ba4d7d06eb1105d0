#include "mergemonitor/aggregators/aggregator_set.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "mergemonitor/aggregators/flush_preparer.h"
#include "mergemonitor/aggregators/tfrmbrowser.h"
#include "mergemonitor/aggregators/tfrmfiles.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/filters/conversion_pages.h"
#include "mergemonitor/parser/tmyinfo.h"
#include "platform/xbase/database.h"

namespace orv::agg {

namespace {

// A common-shape row must name its tag's fields as its keys, in the tag's order.
Status CheckKeysMatchTag(const AggregatorDef& def, xbase::Database& db) {
  if (def.n_keys() == 0) return Status::Ok();
  auto table = db.Find(def.table);
  if (!table.ok()) return table.status();
  const xbase::TagDef* tag = (*table)->FindTag(def.tag);
  if (tag == nullptr)
    return Status::NotFound("The Index Tag " + std::string(def.tag) + " was not found.");
  if (tag->parts.size() != def.n_keys())
    return Status::Invalid(std::string(def.name) + ": key columns do not match tag " +
                           std::string(def.tag));
  for (std::size_t i = 0; i < def.n_keys(); ++i) {
    const auto& field = (*table)->fields()[static_cast<std::size_t>(tag->parts[i].field_idx)];
    if (!ascii::EqualsIgnoreCase(field.name, def.keys[i].field))
      return Status::Invalid(std::string(def.name) + ": key column " +
                             std::string(def.keys[i].field) + " is not part " +
                             std::to_string(i + 1) + " of tag " + std::string(def.tag));
  }
  return Status::Ok();
}

// The run connection's page cache (PRAGMA cache_size, in KiB). While the lines are read only the
// complete log's appends and a few seeks use it: a small cache lets SQLite write the appended
// pages out to the log file as they fill, inside the run's transaction, where a large one held a
// whole complete log in memory until the save. The save's flushes seek and update every table.
constexpr int kLinesCacheKiB = 4 * 1024;
constexpr int kSaveCacheKiB = 16 * 1024;

Status SetPageCache(xbase::Database& db, int kib) {
  return db.ExecuteNoValues("PRAGMA cache_size = -" + std::to_string(kib));
}

// The aggregators a line that reached a conversion page goes to, in order.
constexpr AggId kConversionTargets[] = {AggId::kSearchPhrases, AggId::kXReferer,
                                        AggId::kXIPCountry,    AggId::kKeywords,
                                        AggId::kXFilnames,     AggId::kXFileStat};

}  // namespace

Result<std::unique_ptr<AggregatorSet>> AggregatorSet::Create(const RunContext& ctx) {
  if (ctx.stats == nullptr || ctx.settings == nullptr || ctx.state == nullptr)
    return Status::Invalid("an aggregator set needs the statistics database, settings and state");
  // Every statistics table exists before the first line (a missing one is made empty).
  ORV_RETURN_IF_ERROR(ctx.stats->EnsureAllTables());
  std::unique_ptr<AggregatorSet> set(new AggregatorSet(ctx));
  for (const AggregatorDef& def : Aggregators()) {
    ORV_RETURN_IF_ERROR(CheckKeysMatchTag(def, *ctx.stats));
    std::unique_ptr<Aggregator> a = def.make(def, ctx);
    set->by_id_[static_cast<std::size_t>(def.id)] = a.get();
    set->owned_.push_back(std::move(a));
  }
  for (auto& a : set->owned_) ORV_RETURN_IF_ERROR(a->BindPeers(*set));
  set->files_ = set->Get<TfrmFiles>(AggId::kFiles);
  set->browser_ = set->Get<TfrmBrowser>(AggId::kBrowser);
  set->ip_ = set->Get<TfrmIP>(AggId::kIP);
  set->counted_steps_ = Bind(CountedLineSteps(), set->by_id_, Stage::kWhole);
  set->earlier_steps_ = Bind(CountedLineSteps(), set->by_id_, Stage::kEarlier);
  set->error_steps_ = Bind(ErrorLineSteps(), set->by_id_, Stage::kWhole);
  return set;
}

// Destroyed without a save: the aggregators end their writers, then the transaction is rolled back.
AggregatorSet::~AggregatorSet() {
  if (in_transaction_) ClearAll();
}

void AggregatorSet::SetProfileLists(const merge::ConversionPages* conversions,
                                    const merge::Watches* watches) {
  conversions_ = conversions;
  watches_ = watches;
}

// Inlined into RunSteps: half the steps of a line ask it (a call each cost more than the test).
[[gnu::always_inline]] inline bool AggregatorSet::Applies(When when, const TMyInfo& line) const {
  switch (when) {
    case When::kAlways:
      return true;
    case When::kNewVisit:
      return line.NewVisit;
    case When::kNewVisitOrProxyMedia:
      return line.NewVisit || ctx_.settings->profile_kind != 1;
    case When::kNotNewVisit:
      return !line.NewVisit;
    case When::kProxyProfile:
      return ctx_.settings->profile_kind == 2;
    case When::kHasAuthUser: {
      const std::string_view user = ascii::Trim(line.AuthUser.view());
      return !user.empty() && user != "-";
    }
    case When::kImageNotFavicon:
      return line.IsImage && ascii::FindIgnoreCase(line.URL, "favicon") == std::string_view::npos;
    case When::kHasHits:
      return line.Hits > 0;
  }
  return false;
}

std::vector<AggregatorSet::BoundStep> AggregatorSet::Bind(
    std::span<const LineStep> steps, const std::array<Aggregator*, kAggCount>& by_id, Stage stage) {
  std::vector<BoundStep> out;
  for (const LineStep& step : steps) {
    Aggregator* a =
        step.action == Action::kAggregator ? by_id[static_cast<std::size_t>(step.agg)] : nullptr;
    if (step.action == Action::kAggregator && a == nullptr) continue;
    const bool later = a != nullptr && RunsInLaterStage(step.agg);
    Part part = Part::kTake;
    switch (stage) {
      case Stage::kWhole:
        if (later) part = Part::kHoldAndTake;
        break;
      case Stage::kEarlier:
        if (later) part = Part::kHold;
        break;
      case Stage::kLater:
        if (!later) continue;  // the earlier stage's step
        break;
    }
    out.push_back({step, a, part});
  }
  return out;
}

Status AggregatorSet::RunSteps(const std::vector<BoundStep>& steps, TMyInfo& line,
                               LineHooks* hooks) {
  for (const BoundStep& bound : steps) {
    const LineStep& step = bound.step;
    if (step.when != When::kAlways && !Applies(step.when, line)) continue;
    switch (step.action) {
      case Action::kAggregator: {
        if (bound.part != Part::kTake) bound.agg->Hold(step.call, line);
        if (bound.part == Part::kHold) break;
        Status s = bound.agg->Take(step.call, line);
        if (!s.ok()) return s;
        break;
      }
      case Action::kClearVisitFields:
        line.QueryParams.clear();
        line.Referer.clear();
        line.Agent.clear();
        line.AgentText.clear();
        break;
      case Action::kClientLabel:
        if (hooks != nullptr) hooks->SetClientLabel(line);
        break;
      case Action::kConversions: {
        Status s = MatchConversion(line);
        if (!s.ok()) return s;
        break;
      }
    }
  }
  return Status::Ok();
}

Status AggregatorSet::BeginLines() {
  if (!sticky_.ok()) return sticky_;
  // Table work for new keys (seeks, direct writes) belongs to the run's transaction, so a failed
  // or missing save takes it back with everything else.
  if (!in_transaction_) {
    if (Status s = EnsureWriteTransaction(); !s.ok()) return Fail(std::move(s));
  }
  if (!lines_begun_) {
    if (Status s = SetPageCache(*ctx_.stats, kLinesCacheKiB); !s.ok()) return Fail(std::move(s));
    if (Status s = masters_.Load(*ctx_.stats); !s.ok()) return Fail(std::move(s));
    for (auto& a : owned_) a->BeforeLines();
    lines_begun_ = true;
  }
  return Status::Ok();
}

void AggregatorSet::PrepareLine(TMyInfo& line, bool counted) {
  if (files_ != nullptr) files_->PrepareLine(line);
  if (counted && browser_ != nullptr) browser_->PrepareLine(line);
}

Status AggregatorSet::AddLine(TMyInfo& line, LineHooks* hooks) {
  if (staged_) {
    line.Later.counted = false;
    ORV_RETURN_IF_ERROR(TakeLaterFailure());
  }
  if (!lines_begun_ || !sticky_.ok()) ORV_RETURN_IF_ERROR(BeginLines());
  Status s = RunSteps(staged_ ? earlier_steps_ : counted_steps_, line, hooks);
  if (!s.ok()) return Fail(std::move(s));
  line.Later.counted = staged_;
  return Status::Ok();
}

Status AggregatorSet::AddErrorLine(TMyInfo& line) {
  if (staged_) ORV_RETURN_IF_ERROR(TakeLaterFailure());
  if (!lines_begun_ || !sticky_.ok()) ORV_RETURN_IF_ERROR(BeginLines());
  Status s = RunSteps(error_steps_, line, nullptr);
  if (!s.ok()) return Fail(std::move(s));
  return Status::Ok();
}

void AggregatorSet::SetLaterStage(int stages) {
  staged_ = stages > 0 && !ctx_.settings->interactive;
  later_steps_.clear();
  if (staged_) {
    later_steps_.resize(static_cast<std::size_t>(std::min(stages, LaterStageGroups())));
    const int n = static_cast<int>(later_steps_.size());
    for (const BoundStep& bound : Bind(CountedLineSteps(), by_id_, Stage::kLater))
      later_steps_[static_cast<std::size_t>(LaterStageThread(bound.step.agg, n))].push_back(bound);
  }
  // The ended visits wait in the line only for statistics that count in the later stage.
  if (auto* tracker = Get<TfrmIPClients>(AggId::kIPClients))
    tracker->CreditLater(staged_ && RunsInLaterStage(AggId::kFilStat) &&
                         RunsInLaterStage(AggId::kLengthOfVisit) &&
                         RunsInLaterStage(AggId::kViewsPerVisit));
  later_stopped_.store(false, std::memory_order_relaxed);
  later_failing_.store(false, std::memory_order_relaxed);
  later_failed_.store(false, std::memory_order_relaxed);
  later_failure_ = Status::Ok();
}

void AggregatorSet::SetCatalogueApart(bool wanted) {
  if (files_ != nullptr)
    files_->SetApart(wanted && !ctx_.settings->interactive && lines_begun_ && sticky_.ok() &&
                     files_->CataloguesApart());
}

bool AggregatorSet::catalogue_apart() const noexcept {
  return files_ != nullptr && files_->apart();
}

void AggregatorSet::CatalogueLine(TMyInfo& line, bool counted) {
  if (files_ != nullptr) files_->Catalogue(line, counted);
}

Status AggregatorSet::FinishLine(int stage, TMyInfo& line) {
  const auto at = static_cast<std::size_t>(stage);
  if (!line.Later.counted || at >= later_steps_.size() ||
      later_stopped_.load(std::memory_order_acquire))
    return Status::Ok();
  Status s = RunSteps(later_steps_[at], line, nullptr);
  if (s.ok()) return s;
  later_stopped_.store(true, std::memory_order_release);
  // The first stage to fail keeps its failure; the others stop behind it.
  if (!later_failing_.exchange(true, std::memory_order_acq_rel)) {
    later_failure_ = s;
    later_failed_.store(true, std::memory_order_release);
  }
  return s;
}

Status AggregatorSet::TakeLaterFailure() {
  if (!later_failed_.load(std::memory_order_acquire)) return Status::Ok();
  later_failed_.store(false, std::memory_order_relaxed);
  // The later stage has stopped: later_failure_ stays as it is.
  if (!sticky_.ok()) return sticky_;  // the earlier stage failed first
  return Fail(later_failure_);
}

Status AggregatorSet::EndLines() {
  Status later = staged_ ? TakeLaterFailure() : Status::Ok();
  staged_ = false;
  if (files_ != nullptr) files_->SetApart(false);
  if (auto* tracker = Get<TfrmIPClients>(AggId::kIPClients)) tracker->CreditLater(false);
  if (clear_due_) {
    clear_due_ = false;
    const Status kept = sticky_;
    ClearAll();
    sticky_ = kept;
  }
  later_stopped_.store(false, std::memory_order_relaxed);
  later_failing_.store(false, std::memory_order_relaxed);
  later_failure_ = Status::Ok();
  return later;
}

Status AggregatorSet::MatchConversion(TMyInfo& line) {
  if (line.NewVisit || !line.TransType.empty()) {
    if (Aggregator* t = Find(AggId::kXTransact))
      ORV_RETURN_IF_ERROR(t->Take(Call::kAddTransaction, line));
  }
  if (conversions_ == nullptr || conversions_->empty()) return Status::Ok();
  url_upper_.assign(line.URL);
  for (char& c : url_upper_) c = ascii::ToUpper(c);
  conversions_->Match(url_upper_, &matched_pages_);
  auto* tracker = Get<TfrmIPClients>(AggId::kIPClients);
  for (const std::size_t idx : matched_pages_) {
    const merge::ConversionPage& page = conversions_->pages()[idx];
    line.Cost = page.cost_fixed4;
    if (line.Revenue == 0) line.Revenue = page.revenue_fixed4;
    line.MyConIndex.assign(page.conversion_index);
    bool counted = true;
    if (tracker != nullptr) {
      const std::string_view keys = tracker->GetKeysIndex(line.IP.view());
      if (!keys.empty()) line.KeysIndex.assign(keys);
      // A conversion counts once per visit of the client.
      counted = tracker->AddVisitItem(line.IP.view(), page.conversion_index);
    }
    if (!counted) continue;
    for (const AggId id : kConversionTargets) {
      Aggregator* a = Find(id);
      if (a == nullptr) continue;
      // A later-stage aggregator keeps the conversion in the line; its step takes it.
      if (staged_ && RunsInLaterStage(id)) {
        a->Hold(Call::kAddConversion, line);
      } else {
        ORV_RETURN_IF_ERROR(a->Take(Call::kAddConversion, line));
      }
    }
  }
  return Status::Ok();
}

Status AggregatorSet::EnsureWriteTransaction() {
  if (in_transaction_) return Status::Ok();
  ORV_RETURN_IF_ERROR(ctx_.stats->Begin());
  in_transaction_ = true;
  return Status::Ok();
}

Status AggregatorSet::Fail(Status s) {
  if (staged_ || catalogue_apart()) {
    // The later stage may be counting an earlier line, the catalogue a later one: the later stage
    // stops, and EndLines drops the sums.
    later_stopped_.store(true, std::memory_order_release);
    clear_due_ = true;
    sticky_ = s;
    return s;
  }
  ClearAll();
  sticky_ = s;
  return s;
}

Status AggregatorSet::Save(const ResumeWriter& write_resume_rows) {
  if (!sticky_.ok()) {
    Status s = sticky_;
    ClearAll();
    sticky_ = Status::Ok();
    return s;
  }
  if (Status s = EnsureWriteTransaction(); !s.ok()) {
    ClearAll();
    return s;
  }
  for (auto& a : owned_) {
    if (Status s = a->EndLineWrites(); !s.ok()) {
      ClearAll();
      return s;
    }
  }
  if (Status s = SetPageCache(*ctx_.stats, kSaveCacheKiB); !s.ok()) {
    ClearAll();
    return s;
  }
  // The flushes' key orders are worked out on helper threads while the save writes, from before
  // the client master records on. The client statistics' flush credits its visits to the file,
  // visit-length and depth statistics (new keys among them), so their orders start once it is
  // done; no other flush adds to another's keys.
  const auto credited = [](AggId id) {
    return id == AggId::kFilStat || id == AggId::kLengthOfVisit || id == AggId::kViewsPerVisit;
  };
  FlushPreparer uncredited, after_clients;
  const auto start_preparing = [&](FlushPreparer& preparer, bool credited_ones) {
    std::vector<Aggregator*> order;
    for (const AggId id : FlushOrder())
      if (id != AggId::kIPClients && credited(id) == credited_ones)
        if (Aggregator* a = Find(id)) order.push_back(a);
    preparer.Start(std::move(order),
                   static_cast<unsigned>(std::max(0, ctx_.settings->save_helpers)));
  };
  const auto fail = [&](Status s) {
    uncredited.Join();
    after_clients.Join();
    ClearAll();
    return s;
  };
  start_preparing(uncredited, false);
  if (Find(AggId::kIPClients) == nullptr) start_preparing(after_clients, true);
  // The new client master records first: the client statistics' flush updates them by number.
  if (Status s = masters_.Flush(*ctx_.stats); !s.ok()) return fail(std::move(s));
  for (const AggId id : FlushOrder()) {
    Aggregator* a = Find(id);
    if (a == nullptr) continue;
    uncredited.WaitFor(a);
    after_clients.WaitFor(a);
    if (Status s = a->FlushToTable(); !s.ok()) return fail(std::move(s));
    if (id == AggId::kIPClients) start_preparing(after_clients, true);
  }
  uncredited.Join();
  after_clients.Join();
  if (write_resume_rows) {
    if (Status s = write_resume_rows(*ctx_.stats); !s.ok()) {
      ClearAll();
      return s;
    }
  }
  in_transaction_ = false;
  lines_begun_ = false;
  Status s = ctx_.stats->Commit();  // a failed commit rolls the whole transaction back
  if (!s.ok()) ClearAll();
  return s;
}

void AggregatorSet::ClearAll() {
  for (auto& a : owned_) a->ClearTree();
  masters_.Forget();  // read again: what the rollback takes back must not stay known
  lines_begun_ = false;
  if (in_transaction_) {
    in_transaction_ = false;
    ctx_.stats->Rollback()
        .IgnoreOnPurpose();  // nothing of the run may stay; the caller has the cause
  }
  sticky_ = Status::Ok();
}

std::size_t AggregatorSet::keys_held() const {
  std::size_t n = 0;
  for (const auto& a : owned_) n += a->size();
  return n;
}

}  // namespace orv::agg
