// TfrmIP's days written while the lines are read (see tfrmip.h): the hand-off of the days the log
// has left, the writer thread's appends, and the take-back when a line comes for a handed day.

#include "mergemonitor/aggregators/tfrmip_early.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "mergemonitor/aggregators/in_run_transaction.h"
#include "platform/xbase/database.h"

namespace orv::agg {

namespace {

// Each max() alone, so that SQLite reads it from the end of the tag or the table.
const std::string kStoredLastDay = "SELECT max(\"DDATE\") FROM \"IP\"";
const std::string kLastRecord = "SELECT max(rowid) FROM \"IP\"";
const std::string kTakeBack = "DELETE FROM \"IP\" WHERE rowid > ?1";

// Days of five digits: their text order (the key order) is their number order.
constexpr int kLowestDay = 10000;
constexpr int kHighestDay = 99999;

// The stored day text as a number of five digits; -1 when it is not one.
int FiveDigitDay(std::string_view text) {
  int day = -1;
  if (text.size() != 5) return -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), day);
  return ec == std::errc() && end == text.data() + text.size() && day >= kLowestDay ? day : -1;
}

}  // namespace

TfrmIP::~TfrmIP() = default;

void TfrmIP::BeforeLines() {
  EndEarlyDays();
  const RunSettings& settings = *ctx_.settings;
  if (settings.interactive || !settings.ip_early_write || settings.ip_hold_minutes < 0 ||
      !ctx_.stats->options().serialized)
    return;
  // Only days above every stored one: their records are all appends, in the order and with the
  // numbers the save alone gives them, and can be taken back by number. A failed read leaves the
  // days to the save, which meets the failure itself.
  QueryRow row;
  auto found = QueryFirstRow(*ctx_.stats, kStoredLastDay, {}, &row);
  if (!found.ok()) return;
  int lowest = kLowestDay;
  if (*found && !row.texts[0].empty()) {
    const int stored = FiveDigitDay(row.texts[0]);
    if (stored < 0 || stored >= kHighestDay) return;
    lowest = stored + 1;
  }
  found = QueryFirstRow(*ctx_.stats, kLastRecord, {}, &row);
  if (!found.ok()) return;
  auto writer = FlushWriter::Prepare(*ctx_.stats, Spec(def_));
  auto take_back = ctx_.stats->PrepareOwn(kTakeBack);
  if (!writer.ok() || !take_back.ok()) return;
  auto e = std::make_unique<EarlyDays>();
  e->last_stored_record = *found ? row.ints[0] : 0;
  e->hold_days = static_cast<double>(settings.ip_hold_minutes) / (24.0 * 60.0);
  e->writer.emplace(std::move(*writer));
  e->take_back = std::move(*take_back);
  early_ = std::move(e);
  early_lowest_day_ = lowest;
  early_highest_day_ = kHighestDay;
}

void TfrmIP::NotePending(Node& n, int day) {
  EarlyDays& e = *early_;
  e.pending.push_back({day, &n});
  if (day < e.pending_lowest) {
    e.pending_lowest = day;
    early_hand_at_ = day + 1.0 + e.hold_days;
  }
}

// A line at `time`: every pending day that ended `hold_days` before it goes to the writer, its
// nodes in key order (the save's order of them).
Status TfrmIP::HandOffDays(double time) {
  EarlyDays& e = *early_;
  if (e.thread) ORV_RETURN_IF_ERROR(e.thread->failure());
  std::vector<const Node*> days;
  std::vector<EarlyDays::Pending> kept;
  int kept_lowest = INT_MAX;
  int through = e.handed_through;
  for (const EarlyDays::Pending& p : e.pending) {
    if (p.day + 1.0 + e.hold_days <= time) {
      days.push_back(p.node);
      through = std::max(through, p.day);
    } else {
      kept.push_back(p);
      kept_lowest = std::min(kept_lowest, p.day);
    }
  }
  e.pending = std::move(kept);
  e.pending_lowest = kept_lowest;
  early_hand_at_ = kept_lowest == INT_MAX ? std::numeric_limits<double>::infinity()
                                          : kept_lowest + 1.0 + e.hold_days;
  if (days.empty()) return Status::Ok();
  e.handed_through = through;
  records_handed_ += static_cast<std::int64_t>(days.size());
  early_lowest_day_ = through + 1;
  if (!e.thread) e.thread = std::make_unique<BackgroundWriter>();
  e.thread->Post([this, &e, days = std::move(days)]() mutable -> Status {
    std::sort(days.begin(), days.end(), [](const Node* a, const Node* b) {
      return CompareKeyText(KeyTable<Node>::KeyOf(*a), KeyTable<Node>::KeyOf(*b)) < 0;
    });
    xbase::Database& db = *ctx_.stats;
    for (const Node* n : days)
      ORV_RETURN_IF_ERROR(InRunTransaction(db, [&e, n] { return WriteNode(*e.writer, *n); }));
    // None left queued: the records counted are in the table.
    ORV_RETURN_IF_ERROR(InRunTransaction(db, [&e] { return e.writer->Finish(); }));
    early_records_.fetch_add(static_cast<std::int64_t>(days.size()), std::memory_order_relaxed);
    return Status::Ok();
  });
  return Status::Ok();
}

// A line of a handed day came (or of a day the early writes cannot take): the records the writer
// appended are taken back by number and the save writes every day, as it would have. Records
// still queued in its flush writer were never written.
Status TfrmIP::StopEarlyDays() {
  Status taken_back;
  if (early_ != nullptr && early_->thread) {
    EarlyDays* e = early_.get();
    taken_back = e->thread->FinishWith([this, e]() -> Status {
      return InRunTransaction(*ctx_.stats, [e] {
        return TakeBackEarlyRecords(e->take_back, e->last_stored_record, "IP");
      });
    });
  }
  EndEarlyDays();
  records_handed_ = early_records_.load(std::memory_order_relaxed);  // the rest was dropped
  return taken_back;
}

// At the save, on the engine's thread: the writer writes what was handed to it and ends.
Status TfrmIP::EndLineWrites() {
  if (early_ == nullptr || !early_->thread) return Status::Ok();
  const Status written = early_->thread->Finish();
  early_->thread.reset();
  // No day is handed after the save began.
  early_hand_at_ = std::numeric_limits<double>::infinity();
  return written;
}

std::optional<FlushWriter> TfrmIP::TakeEarlyWriter(std::string* handed_through) {
  if (early_ == nullptr || !early_->writer) return std::nullopt;
  if (early_->handed_through != EarlyDays::kNoDay)
    *handed_through = std::to_string(early_->handed_through);
  std::optional<FlushWriter> writer = std::move(early_->writer);
  early_->writer.reset();
  return writer;
}

void TfrmIP::EndEarlyDays() {
  early_.reset();  // joins the writer thread, if it runs
  early_lowest_day_ = INT_MIN;
  early_highest_day_ = INT_MAX;
  early_hand_at_ = std::numeric_limits<double>::infinity();
}

}  // namespace orv::agg
