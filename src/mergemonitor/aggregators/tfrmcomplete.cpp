#include "mergemonitor/aggregators/tfrmcomplete.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>

#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/background_writer.h"
#include "mergemonitor/aggregators/tfrmip.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/parser/tmyinfo.h"
#include "platform/datetime/datetime.h"
#include "platform/xbase/database.h"

namespace orv::agg {

namespace {

const std::string kClearExit =
    "UPDATE \"Complete\" SET \"EXITPAGE\" = 0 WHERE rowid = (SELECT rowid FROM \"Complete\" "
    "WHERE \"DDATETIME\" = ?1 AND \"_DELETED\" = 0 ORDER BY rowid LIMIT 1)";
const std::string kVisitOpened =
    "UPDATE \"Complete\" SET \"PAGEVWCNT\" = 1, \"TIMESPENT\" = 0 WHERE rowid = (SELECT rowid "
    "FROM \"Complete\" WHERE \"DDATETIME\" = ?1 AND \"_DELETED\" = 0 ORDER BY rowid LIMIT 1)";
const std::string kVisitGrew =
    "UPDATE \"Complete\" SET \"PAGEVWCNT\" = coalesce(\"PAGEVWCNT\", 0) + 1, \"TIMESPENT\" = ?2 "
    "WHERE rowid = (SELECT rowid FROM \"Complete\" WHERE \"DDATETIME\" = ?1 AND \"_DELETED\" = 0 "
    "ORDER BY rowid LIMIT 1)";

// The exit page cleared on the stored record of a second handed to the writer, as ClearExitPage
// lowers a node's: by 1, not below 0.
const std::string kClearEarlyExit =
    "UPDATE \"Complete\" SET \"EXITPAGE\" = \"EXITPAGE\" - 1 WHERE rowid = (SELECT rowid FROM "
    "\"Complete\" WHERE \"DDATETIME\" = ?1 ORDER BY rowid LIMIT 1) AND \"EXITPAGE\" > 0";
// Each max() alone, so that SQLite reads it from the end of the tag or the table.
const std::string kStoredLast = "SELECT max(\"DDATETIME\") FROM \"Complete\"";
const std::string kLastRecord = "SELECT max(rowid) FROM \"Complete\"";
const std::string kTakeBackEarly = "DELETE FROM \"Complete\" WHERE rowid > ?1";
// Folders an earlier writer of this log made beside the statistics file for a file of its own.
constexpr std::string_view kLeftoverFolder = ".complete-";

constexpr std::int64_t kMaxTimeSpent = 20;
constexpr std::size_t kClearsPerPost = 1024;

// On the writer's thread: runs `write` holding the run's connection, inside the run's
// transaction (one the engine's failure ended is not written into).
template <typename Write>
Status InRunTransaction(xbase::Database& db, Write&& write) {
  const auto hold = db.Hold();
  if (!db.in_transaction())
    return Status::Io("the run's transaction ended while the complete log was written");
  Status s = write();
  if (!s.ok()) db.KeepTransactionOpen();
  return s;
}

// A run killed while an earlier writer wrote into a file of its own left that file's folder; one
// merge of a profile runs at a time, so every such folder is a leftover.
void RemoveLeftoverFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::filesystem::path& path = entry.path();
    if (path.filename().string().starts_with(kLeftoverFolder) && entry.is_directory(ec))
      std::filesystem::remove_all(path, ec);
  }
}

}  // namespace

// The writer thread's own until it ends: the flush writer and the statements, which it runs
// holding the run's connection. `clears` (the seconds whose exit page was cleared after they were
// handed, in order) is the line thread's.
struct TfrmComplete::EarlyWrite {
  std::int64_t last_stored_record = 0;  // the largest record number before the first early one
  std::optional<FlushWriter> writer;
  sqlite::Statement clear_exit, take_back;
  std::vector<double> clears;
  std::size_t clears_posted = 0;
  bool ended = false;       // the save ended the thread
  BackgroundWriter thread;  // last: ends before the writer and the statements go
};

TfrmComplete::TfrmComplete(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx), nodes_(ctx.settings->hash_mode) {}

TfrmComplete::~TfrmComplete() { EndEarlyWrite(); }

std::unique_ptr<Aggregator> TfrmComplete::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmComplete>(def, ctx);
}

Status TfrmComplete::BindPeers(AggregatorSet& set) {
  ip_ = set.Get<TfrmIP>(AggId::kIP);
  return Status::Ok();
}

char TfrmComplete::DayOfWeekDigit(double date_time) noexcept {
  return static_cast<char>('0' + dt::IsoDayOfWeek(date_time));
}

FlushSpec TfrmComplete::Spec(bool direct) {
  FlushSpec spec;
  spec.batch_appends = !direct;  // tree mode: the node texts stay put until the flush ends
  spec.table = "Complete";
  spec.tag = "DDATETIME";
  spec.sums = {"HITS", "PAGEVIEWS", "CLIENTS", "NKB"};
  spec.sum_kinds = {SumKind::kInteger, SumKind::kInteger, SumKind::kInteger, SumKind::kFloat};
  spec.always = {"DDATE",      "DYEAR",      "DMONTH",     "DWEEKNO",  "DHOUR",
                 "DTIME",      "DYEARMONTH", "STATUSCODE", "MYINDEX",  "REFINDEX",
                 "PLATFORNDX", "BROWSERNDX", "AUTHINDEX",  "IP",       "FILETYPE",
                 "CACHED",     "DOW",        "DOM",        "EXITPAGE", "SRCENNDX"};
  return spec;
}

void TfrmComplete::CopyValues(Node& n, const TMyInfo& line) const {
  char date[8];
  const std::string_view y = line.DYear.view(), m = line.DMonth.view(), d = line.DDay.view();
  std::size_t len = 0;
  for (std::string_view part : {y, m, d})
    for (char c : part)
      if (len < sizeof date) date[len++] = c;
  n.date.Set(std::string_view(date, len));
  n.year.SetWhole(line.DYear);
  n.month.Set(m);
  n.week = line.DWeekNo;
  n.hour.SetWhole(line.DHour);
  n.time.SetWhole(line.DTime);
  n.status = line.StatusCode;
  n.my_index.SetWhole(line.MyIndex);
  n.ref_index.SetWhole(line.RefIndex);
  n.platform_index.SetWhole(line.PlatforNDX);
  n.browser_index.SetWhole(line.BrowserNDX);
  n.auth_index.SetWhole(line.AuthIndex);
  n.client.Set(line.IP.view());
  n.src_en_index.SetWhole(line.SrcEnNdx);
  n.exit_page = line.ExitPage;
  n.file_type.SetWhole(line.FileType);
  n.cached.SetWhole(line.Cached);
}

Status TfrmComplete::AddLine(TMyInfo& line) {
  if (ctx_.settings->interactive) return AddLineDirect(line);
  if (line.DDateTime <= handed_max_) ORV_RETURN_IF_ERROR(StopEarlyWrite());
  Node* node = last_node_;
  if (node == nullptr || line.DDateTime != last_date_time_) {
    const double dt_value = line.DDateTime;
    if (ascending_ && (arrival_.empty() || dt_value > arrival_.back().first)) {
      node = new (arrival_arena_.Allocate(sizeof(Node), alignof(Node))) Node{};
      arrival_.emplace_back(dt_value, node);
      ORV_RETURN_IF_ERROR(HandOffOldSeconds(dt_value));
    } else if (ascending_ && (node = FindOrderedNode(dt_value)) != nullptr) {
      // an earlier second seen before
    } else {
      if (early_) ORV_RETURN_IF_ERROR(StopEarlyWrite());
      if (ascending_) LeaveArrivalOrder();
      KeyBuilder kb;
      kb.AddNumber(dt_value);
      node = &nodes_.FindOrInsert(kb.view());
    }
    last_node_ = node;
    last_date_time_ = dt_value;
  }
  Node& n = *node;
  CopyValues(n, line);
  n.hits += line.Hits;
  n.page_views += line.PageViews;
  n.clients += line.Clients;
  n.bytes += line.Bytes;
  return Status::Ok();
}

void TfrmComplete::FillDerived(double date_time, Node& n) {
  char year_month[6];
  std::size_t len = 0;
  for (std::string_view part : {n.year.view(), n.month.view()})
    for (char c : part)
      if (len < sizeof year_month) year_month[len++] = c;
  n.year_month.Set(std::string_view(year_month, len));
  const char dow = DayOfWeekDigit(date_time);
  n.dow.Set(std::string_view(&dow, 1));
}

Status TfrmComplete::WriteNode(FlushWriter& writer, double date_time, Node& n) {
  FillDerived(date_time, n);
  const std::string_view date = n.date.view();
  const std::string_view dom = date.size() >= 8 ? date.substr(6, 2) : std::string_view();
  const FlushValue keys[] = {FlushValue::Real(date_time)};
  const FlushValue sums[] = {FlushValue::Int(n.hits), FlushValue::Int(n.page_views),
                             FlushValue::Int(n.clients), FlushValue::Int(n.bytes)};
  const FlushValue always[] = {
      FlushValue::Text(date),
      FlushValue::Text(n.year.view()),
      FlushValue::Text(n.month.view()),
      FlushValue::Int(n.week),
      FlushValue::Text(n.hour.view()),
      FlushValue::Text(n.time.view()),
      FlushValue::Text(n.year_month.view()),
      FlushValue::Int(n.status),
      FlushValue::Text(n.my_index.view()),
      FlushValue::Text(n.ref_index.view()),
      FlushValue::Text(n.platform_index.view()),
      FlushValue::Text(n.browser_index.view()),
      FlushValue::Text(n.auth_index.view()),
      FlushValue::Text(n.client.view()),
      FlushValue::Text(n.file_type.view()),
      FlushValue::Text(n.cached.view()),
      FlushValue::Text(n.dow.view()),
      FlushValue::Text(dom),
      FlushValue::Int(n.exit_page),
      FlushValue::Text(n.src_en_index.view()),
  };
  return writer.Write(keys, sums, {}, always);
}

Status TfrmComplete::FlushToTable() {
  if (ctx_.settings->interactive) {
    ClearTree();
    return Status::Ok();
  }
  if (Status ended = EndLineWrites(); !ended.ok()) {
    ClearTree();
    return ended;
  }
  std::size_t first = 0;  // of arrival_, the first second the save writes
  std::optional<FlushWriter> writer;
  if (early_) {
    // The writer's records are in Complete: the seconds not handed follow them, with its writer.
    first = handed_;
    writer.emplace(std::move(*early_->writer));
  } else {
    stored_last_.writer.reset();
    auto prepared = FlushWriter::Prepare(*ctx_.stats, Spec(false));
    if (!prepared.ok()) return prepared.status();
    writer.emplace(std::move(*prepared));
  }
  if (ascending_) {
    for (auto it = arrival_.begin() + static_cast<std::ptrdiff_t>(first); it != arrival_.end();
         ++it)
      ORV_RETURN_IF_ERROR(WriteNode(*writer, it->first, *it->second));
  } else {
    for (auto* e : nodes_.SortedByNumber()) {
      const double date_time = NumberPart(KeyParts::At(e->key(), 0));
      ORV_RETURN_IF_ERROR(WriteNode(*writer, date_time, e->rec));
    }
  }
  ORV_RETURN_IF_ERROR(writer->Finish());
  ClearTree();
  return Status::Ok();
}

TfrmComplete::Node* TfrmComplete::FindOrderedNode(double date_time) {
  auto it = std::lower_bound(arrival_.begin(), arrival_.end(), date_time,
                             [](const auto& a, double v) { return a.first < v; });
  return it != arrival_.end() && it->first == date_time ? it->second : nullptr;
}

void TfrmComplete::LeaveArrivalOrder() {
  for (const auto& [date_time, node] : arrival_) {
    KeyBuilder kb;
    kb.AddNumber(date_time);
    nodes_.FindOrInsert(kb.view()) = *node;
  }
  arrival_.clear();
  arrival_.shrink_to_fit();
  arrival_arena_.Clear();
  ascending_ = false;
}

void TfrmComplete::ClearTree() {
  EndEarlyWrite();
  early_off_ = false;
  ForgetStoredLast();  // the save or the rollback changes it
  nodes_.Clear();
  last_node_ = nullptr;
  last_date_time_ = 0;
  arrival_.clear();
  arrival_arena_.Clear();
  ascending_ = true;
}

Status TfrmComplete::HandOffOldSeconds(double newest) {
  if (early_off_) return Status::Ok();
  const RunSettings& settings = *ctx_.settings;
  const std::size_t run = std::max<std::size_t>(settings.complete_handoff_seconds, 1);
  // The newest second always stays; a run is handed once its last second is old enough.
  if (arrival_.size() < handed_ + run + 1) return Status::Ok();
  const double cut = newest - static_cast<double>(settings.complete_hold_minutes) / (24.0 * 60.0);
  const auto first = arrival_.begin() + static_cast<std::ptrdiff_t>(handed_);
  if (!((first + static_cast<std::ptrdiff_t>(run) - 1)->first < cut)) return Status::Ok();
  if (!early_) {
    ORV_RETURN_IF_ERROR(StartEarlyWrite());
    if (early_off_) return Status::Ok();
  }
  EarlyWrite* e = early_.get();
  ORV_RETURN_IF_ERROR(e->thread.failure());
  const auto end = std::lower_bound(first + static_cast<std::ptrdiff_t>(run), arrival_.end() - 1,
                                    cut, [](const auto& a, double v) { return a.first < v; });
  std::vector<std::pair<double, Node*>> seconds(first, end);
  handed_ += seconds.size();
  handed_max_ = seconds.back().first;
  PostClears();
  e->thread.Post(
      [this, e, seconds = std::move(seconds)]() -> Status { return WriteEarly(*e, seconds); });
  return Status::Ok();
}

// On the writer's thread: the seconds' records appended to Complete, the connection held for each,
// and none left queued (an exit page cleared after them finds its record).
Status TfrmComplete::WriteEarly(EarlyWrite& e,
                                const std::vector<std::pair<double, Node*>>& seconds) {
  xbase::Database& db = *ctx_.stats;
  for (const auto& [date_time, node] : seconds) {
    ORV_RETURN_IF_ERROR(
        InRunTransaction(db, [&, t = date_time, n = node] { return WriteNode(*e.writer, t, *n); }));
  }
  ORV_RETURN_IF_ERROR(InRunTransaction(db, [&] { return e.writer->Finish(); }));
  early_records_.fetch_add(static_cast<std::int64_t>(seconds.size()), std::memory_order_relaxed);
  return Status::Ok();
}

Status TfrmComplete::StartEarlyWrite() {
  const RunSettings& settings = *ctx_.settings;
  early_off_ = true;
  if (!settings.complete_early_write || settings.complete_hold_minutes < 0 || !ascending_ ||
      arrival_.empty() || !stored_last_.known)
    return Status::Ok();
  if (!stored_last_.status.ok()) return stored_last_.status;
  if (!stored_last_.writer) return Status::Ok();
  // Only records that go after every stored one: then they are all appends, in the order and
  // with the numbers the save alone gives them, and can be taken back by number.
  if (!(arrival_.front().first > stored_last_.date_time)) return Status::Ok();
  auto e = std::make_unique<EarlyWrite>();
  e->last_stored_record = stored_last_.record;
  e->writer.emplace(std::move(*stored_last_.writer));
  stored_last_.writer.reset();
  e->clear_exit = std::move(stored_last_.clear_exit);
  e->take_back = std::move(stored_last_.take_back);
  early_ = std::move(e);
  early_off_ = false;
  return Status::Ok();
}

void TfrmComplete::BeforeLines() {
  if (ctx_.settings->interactive || stored_last_.known) return;
  RemoveLeftoverFolders(ctx_.stats->folder());
  if (!ctx_.settings->complete_early_write || ctx_.settings->complete_hold_minutes < 0) return;
  ReadStoredLast();
}

void TfrmComplete::ReadStoredLast() {
  StoredLast& last = stored_last_;
  last.known = true;
  QueryRow row;
  auto found = QueryFirstRow(*ctx_.stats, kStoredLast, {}, &row);
  if (found.ok()) last.date_time = *found ? row.numbers[0] : 0;  // none: 0, below every second
  if (found.ok()) found = QueryFirstRow(*ctx_.stats, kLastRecord, {}, &row);
  if (found.ok()) last.record = *found ? row.ints[0] : 0;
  if (!found.ok()) {
    last.status = found.status();
    return;
  }
  if (!ctx_.stats->options().serialized) return;  // the writer thread cannot share the connection
  auto writer = FlushWriter::Prepare(*ctx_.stats, Spec(false));
  if (!writer.ok()) {
    last.status = writer.status();
    return;
  }
  auto clear_exit = ctx_.stats->PrepareOwn(kClearEarlyExit);
  auto take_back = ctx_.stats->PrepareOwn(kTakeBackEarly);
  if (!clear_exit.ok() || !take_back.ok()) {
    last.status = !clear_exit.ok() ? clear_exit.status() : take_back.status();
    return;
  }
  last.writer.emplace(std::move(*writer));
  last.clear_exit = std::move(*clear_exit);
  last.take_back = std::move(*take_back);
}

void TfrmComplete::ForgetStoredLast() {
  stored_last_.writer.reset();
  stored_last_.clear_exit = sqlite::Statement();
  stored_last_.take_back = sqlite::Statement();
  stored_last_.known = false;
  stored_last_.status = Status::Ok();
  stored_last_.date_time = 0;
  stored_last_.record = 0;
}

// Hands the exit pages cleared since the last post to the writer (each after its second's write,
// which was posted before).
void TfrmComplete::PostClears() {
  EarlyWrite* e = early_.get();
  if (e == nullptr || e->clears_posted == e->clears.size()) return;
  std::vector<double> clears(e->clears.begin() + static_cast<std::ptrdiff_t>(e->clears_posted),
                             e->clears.end());
  e->clears_posted = e->clears.size();
  e->thread.Post([this, e, clears = std::move(clears)]() -> Status {
    for (const double date_time : clears) {
      ORV_RETURN_IF_ERROR(InRunTransaction(*ctx_.stats, [e, date_time] {
        const auto reset = e->clear_exit.ResetAtEnd();
        if (!e->clear_exit.PutReal(1, date_time) || !e->clear_exit.StepDone())
          return Status::Io("clearing an exit page of Complete: " + e->clear_exit.ErrorMessage());
        return Status::Ok();
      }));
    }
    return Status::Ok();
  });
}

// At the save, on the engine's thread: the writer writes what was handed to it and ends.
Status TfrmComplete::EndLineWrites() {
  if (!early_ || early_->ended) return Status::Ok();
  PostClears();
  early_->ended = true;
  return early_->thread.Finish();
}

// A handed second came again (or a second out of order): the records the writer appended are
// taken back by number, the clears it took go to the nodes, and the save writes everything as it
// would have. Records still queued in its flush writer were never written.
Status TfrmComplete::StopEarlyWrite() {
  if (!early_) return Status::Ok();
  EarlyWrite* e = early_.get();
  const Status taken_back = e->thread.FinishWith([this, e]() -> Status {
    return InRunTransaction(*ctx_.stats, [e] {
      const auto reset = e->take_back.ResetAtEnd();
      if (!e->take_back.PutInt(1, e->last_stored_record) || !e->take_back.StepDone())
        return Status::Io("taking back the records of Complete written early: " +
                          e->take_back.ErrorMessage());
      return Status::Ok();
    });
  });
  const std::vector<double> clears = std::move(e->clears);
  EndEarlyWrite();
  early_off_ = true;
  ORV_RETURN_IF_ERROR(taken_back);
  for (const double date_time : clears) {
    Node* n = FindOrderedNode(date_time);
    if (n != nullptr && n->exit_page > 0) --n->exit_page;
  }
  return Status::Ok();
}

void TfrmComplete::EndEarlyWrite() {
  early_.reset();
  handed_ = 0;
  handed_max_ = kNoneHanded;
}

Status TfrmComplete::AddLineDirect(TMyInfo& line) {
  if (!direct_) {
    auto w = FlushWriter::Prepare(*ctx_.stats, Spec(true));
    if (!w.ok()) return w.status();
    direct_.emplace(std::move(*w));
  }
  Node n{};
  CopyValues(n, line);
  n.hits = line.Hits;
  n.page_views = line.PageViews;
  n.clients = line.Clients;
  n.bytes = line.Bytes;
  ORV_RETURN_IF_ERROR(WriteNode(*direct_, line.DDateTime, n));
  if (line.PageViews <= 0 || ip_ == nullptr) return Status::Ok();
  const double visit_start = ip_->GetDateTime(line.IP.view(), line);
  if (visit_start == line.DDateTime) {
    const FlushValue v[] = {FlushValue::Real(line.DDateTime)};
    return ExecBound(*ctx_.stats, kVisitOpened, v);
  }
  std::int64_t minutes = WholeMinutesBetween(visit_start, line.DDateTime);
  if (minutes > kMaxTimeSpent) minutes = kMaxTimeSpent;
  const FlushValue v[] = {FlushValue::Real(visit_start), FlushValue::Int(minutes)};
  return ExecBound(*ctx_.stats, kVisitGrew, v);
}

Status TfrmComplete::ClearExitPage(double date_time) {
  if (ctx_.settings->interactive) {
    const FlushValue v[] = {FlushValue::Real(date_time)};
    return ExecBound(*ctx_.stats, kClearExit, v);
  }
  Node* n = nullptr;
  if (date_time <= handed_max_) {
    // The node is the writer's: its stored record takes the clear, after its write.
    n = FindOrderedNode(date_time);
    if (n == nullptr) return Status::Ok();
    early_->clears.push_back(date_time);
    if (early_->clears.size() - early_->clears_posted >= kClearsPerPost) PostClears();
    return Status::Ok();
  }
  if (ascending_) {
    n = FindOrderedNode(date_time);
  } else {
    KeyBuilder kb;
    kb.AddNumber(date_time);
    n = nodes_.Find(kb.view());
  }
  if (n != nullptr && n->exit_page > 0) --n->exit_page;
  return Status::Ok();
}

}  // namespace orv::agg
