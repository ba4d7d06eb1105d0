/*
 * Keeps recent visits in a ring: entries_ holds the visits, pages_ the pages under the same
 * position, and next_slot_ names the place to fill next. Load reads the ring from its tables,
 * before the lines or at the first visit. AddLine opens visits through AddVisit, finds the slot of
 * later lines by counting on from first_turn_slot_, and hands page views to AddVisitPage.
 * FlushToTable rewrites both tables and keeps the ring, while ClearTree drops it so that it is
 * read again.
 */
#include "mergemonitor/aggregators/tfrmlast200visitors.h"

#include <charconv>
#include <cstdio>

#include "base/ascii.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/parser/tmyinfo.h"
#include "platform/xbase/database.h"

namespace orv::agg {

namespace {

// The row order matters: FlushToTable inserts the visits in slot order, and Load numbers them by
// their position in this result.
const std::string kReadVisits =
    "SELECT \"VISITINDEX\", \"IP\", \"STARTDATE\", \"ENDDATE\", \"REFINDEX\", \"KEYSINDEX\", "
    "\"PAGEVIEWS\" FROM \"VisLast200\" WHERE \"_DELETED\" = 0 ORDER BY rowid";
const std::string kReadPages =
    "SELECT \"VISITINDEX\", \"MYINDEX\", \"DDATETIME\" FROM \"VisLastPg\" WHERE \"_DELETED\" = 0 "
    "ORDER BY rowid";
const std::string kEmptyVisits = "DELETE FROM \"VisLast200\"";
const std::string kEmptyPages = "DELETE FROM \"VisLastPg\"";
const std::string kAppendVisit =
    "INSERT INTO \"VisLast200\" (\"VISITINDEX\", \"IP\", \"STARTDATE\", \"ENDDATE\", \"REFINDEX\", "
    "\"KEYSINDEX\", \"PAGEVIEWS\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
const std::string kAppendPage =
    "INSERT INTO \"VisLastPg\" (\"VISITINDEX\", \"MYINDEX\", \"DDATETIME\") VALUES (?1, ?2, ?3)";

// The slot number of a stored VisitIndex; -1 when it is not one.
int SlotOf(std::string_view text) {
  text = ascii::Trim(text);
  int slot = -1;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), slot);
  if (ec != std::errc() || ptr != text.data() + text.size()) return -1;
  return slot >= 0 && slot < TfrmLast200Visitors::kSlots ? slot : -1;
}

}  // namespace

TfrmLast200Visitors::TfrmLast200Visitors(const AggregatorDef& def, const RunContext& ctx)
    : def_(def), ctx_(ctx) {}

// AddLine adds the turn to a start slot and wraps at kSlots; with unequal constants the sum could
// land on another visit's slot.
static_assert(TfrmIPClients::kVisitTurns == TfrmLast200Visitors::kSlots,
              "a visit's turn is the number of slots it lies past the first visit's");

std::unique_ptr<Aggregator> TfrmLast200Visitors::Create(const AggregatorDef& def,
                                                        const RunContext& ctx) {
  return std::make_unique<TfrmLast200Visitors>(def, ctx);
}

void TfrmLast200Visitors::BeforeLines() {
  // Read here, on the thread that owns the run's connection: the lines may count elsewhere.
  if (!loaded_ && load_status_.ok()) load_status_ = Load();
}

Status TfrmLast200Visitors::Load() {
  // Starts from an empty ring, so rows left by a read that broke off are not counted twice.
  entries_.clear();
  for (auto& p : pages_) p.clear();
  next_slot_ = 0;
  ORV_RETURN_IF_ERROR(ctx_.stats->EnsureTable("VisLast200"));
  ORV_RETURN_IF_ERROR(ctx_.stats->EnsureTable("VisLastPg"));
  {
    auto st = ctx_.stats->Query(kReadVisits);
    if (!st.ok()) return st.status();
    // Rows past the 200th are not read, which keeps every position a valid index into pages_.
    while (entries_.size() < kSlots) {
      const Result<bool> row = st->Step();
      if (!row.ok()) return Status::Io("reading VisLast200: " + row.status().message());
      if (!*row) break;
      Entry e{};
      char slot[8];
      // The slot text comes from the position, not from the stored VISITINDEX: the eighth row
      // becomes "007".
      std::snprintf(slot, sizeof slot, "%03d", static_cast<int>(entries_.size()));
      e.slot.Set(slot);
      e.client.Set(st->Text(1));
      e.start = st->Real(2);
      e.end = st->Real(3);
      e.ref_index.Set(st->Text(4));
      e.keys_index.Set(st->Text(5));
      e.page_views = static_cast<std::int32_t>(st->Int(6));
      entries_.push_back(e);
    }
  }
  if (entries_.size() < kSlots) {
    // A ring with 150 visits goes on at slot 150, the first free one.
    next_slot_ = static_cast<int>(entries_.size());
  } else {
    // A full ring goes on after its newest visit: the oldest is replaced next.
    std::size_t newest = 0;
    // With equal start times the later slot wins: starts 5, 9, 9, 3 give position 2, so position 3
    // is replaced next. A newest visit in slot 199 leads back to slot 0.
    for (std::size_t i = 1; i < entries_.size(); ++i)
      if (entries_[i].start >= entries_[newest].start) newest = i;
    next_slot_ = static_cast<int>((newest + 1) % kSlots);
  }
  {
    auto st = ctx_.stats->Query(kReadPages);
    if (!st.ok()) return st.status();
    while (true) {
      const Result<bool> row = st->Step();
      if (!row.ok()) return Status::Io("reading VisLastPg: " + row.status().message());
      if (!*row) break;
      const int slot = SlotOf(st->Text(0));
      // A page whose slot text is unusable is skipped and does not fail the read.
      if (slot < 0) continue;
      Page p{};
      p.file_index.Set(st->Text(1));
      p.when = st->Real(2);
      pages_[static_cast<std::size_t>(slot)].push_back(p);
    }
  }
  // Set only after both tables were read whole; an early return above leaves the ring marked as
  // not loaded.
  loaded_ = true;
  return Status::Ok();
}

Result<std::string_view> TfrmLast200Visitors::AddVisit(const TMyInfo& line) {
  if (!loaded_) {
    ORV_RETURN_IF_ERROR(load_status_);  // the read before the lines failed
    ORV_RETURN_IF_ERROR(Load());
  }
  visited_ = true;
  // Must come before next_slot_ moves on, because the turns of later lines count from this visit's
  // own slot.
  if (first_turn_slot_ < 0) first_turn_slot_ = next_slot_;
  const std::size_t at = static_cast<std::size_t>(next_slot_);
  // While the ring grows, next_slot_ equals the number of entries, so the new entry lands exactly
  // at `at`. Once full, the entry there is overwritten and keeps its slot text.
  if (at >= entries_.size()) {
    entries_.emplace_back();
    char slot[8];
    std::snprintf(slot, sizeof slot, "%03d", next_slot_);
    entries_.back().slot.Set(slot);
  }
  Entry& e = entries_[at];
  e.client.Set(ascii::Trim(line.IP.view()));
  e.start = e.end = line.DDateTimeShifted;
  e.ref_index.Set(line.RefIndex.view());
  e.keys_index.Set(line.KeysIndex.view());
  // The opening line's own page is not counted here; AddLine adds it through AddVisitPage.
  e.page_views = 0;
  // Without this the pages of the replaced visit would be saved under the new one.
  pages_[at].clear();
  next_slot_ = (next_slot_ + 1) % kSlots;
  return e.slot.view();
}

void TfrmLast200Visitors::AddVisitPage(std::string_view slot, std::string_view file_index,
                                       double when) {
  const int at = SlotOf(slot);
  if (at < 0 || static_cast<std::size_t>(at) >= entries_.size()) return;
  Entry& e = entries_[static_cast<std::size_t>(at)];
  // The end is the time of the page added last, not the latest time seen.
  e.end = when;
  ++e.page_views;
  Page p{};
  p.file_index.Set(file_index);
  p.when = when;
  pages_[static_cast<std::size_t>(at)].push_back(p);
}

Status TfrmLast200Visitors::AddLine(TMyInfo& line) {
  std::string_view slot;
  if (line.NewVisit) {
    auto s = AddVisit(line);
    if (!s.ok()) return s.status();
    slot = *s;
  } else if (line.Later.visit_turn >= 0 && first_turn_slot_ >= 0) {
    // With a first slot of 198 and a turn of 3, 201 wraps to slot 1.
    const std::size_t at =
        static_cast<std::size_t>(first_turn_slot_ + line.Later.visit_turn) % kSlots;
    if (at < entries_.size()) slot = entries_[at].slot.view();
  }
  // Also assigned when no slot was found, so a line without a known visit gets a blank index and
  // its page is left out.
  line.VisitIndex.assign(slot);
  if (line.PageViews == 1 && !slot.empty())
    AddVisitPage(slot, line.MyIndex.view(), line.DDateTimeShifted);
  return Status::Ok();
}

Status TfrmLast200Visitors::FlushToTable() {
  // The client tracker ends every visit at the save: a client's next line opens a visit, and
  // the tracker counts its visits from 0 again.
  first_turn_slot_ = -1;
  // visited_ is not reset by a save, so once a visit has been opened each later save writes the
  // whole ring again, until ClearTree.
  if (!visited_ || entries_.empty()) return Status::Ok();
  // Both tables are emptied before the first insert; old rows would otherwise stand beside the new
  // ones for the same slots.
  ORV_RETURN_IF_ERROR(ExecBound(*ctx_.stats, kEmptyVisits, {}));
  ORV_RETURN_IF_ERROR(ExecBound(*ctx_.stats, kEmptyPages, {}));
  for (const Entry& e : entries_) {
    const FlushValue v[] = {FlushValue::Text(e.slot.view()),
                            FlushValue::Text(e.client.view()),
                            FlushValue::Real(e.start),
                            FlushValue::Real(e.end),
                            FlushValue::Text(e.ref_index.view()),
                            FlushValue::Text(e.keys_index.view()),
                            FlushValue::Int(e.page_views)};
    ORV_RETURN_IF_ERROR(ExecBound(*ctx_.stats, kAppendVisit, v));
  }
  for (std::size_t s = 0; s < entries_.size(); ++s) {
    // Entry and page list share the position, so the page rows carry the slot text that Load later
    // uses to put them back.
    for (const Page& p : pages_[s]) {
      const FlushValue v[] = {FlushValue::Text(entries_[s].slot.view()),
                              FlushValue::Text(p.file_index.view()), FlushValue::Real(p.when)};
      ORV_RETURN_IF_ERROR(ExecBound(*ctx_.stats, kAppendPage, v));
    }
  }
  // The ring stays in memory: the next file goes on with it.
  return Status::Ok();
}

void TfrmLast200Visitors::ClearTree() {
  loaded_ = false;
  // Forgetting the earlier error allows a fresh read at the next BeforeLines or first visit.
  load_status_ = Status::Ok();
  visited_ = false;
  first_turn_slot_ = -1;
  entries_.clear();
  for (auto& p : pages_) p.clear();
  next_slot_ = 0;
}

}  // namespace orv::agg
