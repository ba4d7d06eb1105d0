#pragma once
// TfrmLast200Visitors: the latest 200 visits of a profile with their pages, for the report of
// recent visitors. The visits live in a ring of 200 slots; each slot keeps the pages of its visit.
//
// The ring is read from its two tables (VisLast200, VisLastPg) before the lines (BeforeLines, so
// the lines run no statement; a failure is returned by the first visit; without BeforeLines, at
// the first visit) once the set is made or its sums were dropped, and replaced whole
// in those tables inside the save transaction, so a failed or missing save leaves the stored ring
// as it was. Sums dropped by ClearTree drop the ring in memory too (its visits are read again with
// their lines). A ring read whole continues after its newest visit, so the next visit takes the
// place of the oldest.
//
// Every counted line: a line that opens a visit takes the next slot (its VisitIndex); a later
// line of the client gets it as its VisitIndex until the save (as long as the client tracker
// keeps the visit: the slot is found from the tracker's turn of the visit), and a page view
// (PageViews 1) with a slot is added to its visit. The ring reads only the line and its own state,
// so it may count in the aggregators' later stage.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/key_table.h"

namespace orv::agg {

class TfrmLast200Visitors final : public Aggregator {
 public:
  static constexpr int kSlots = 200;

  TfrmLast200Visitors(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  void BeforeLines() override;
  Status AddLine(TMyInfo& line) override;
  // A visit opens: the slot text ("000".."199") of its entry.
  Result<std::string_view> AddVisit(const TMyInfo& line);
  // A page of the visit in `slot`.
  void AddVisitPage(std::string_view slot, std::string_view file_index, double when);

  Status FlushToTable() override;
  void ClearTree() override;
  std::size_t size() const override { return entries_.size(); }

 private:
  struct Entry {
    FixedText<3> slot;
    FixedText<50> client;
    double start, end;
    FixedText<10> ref_index, keys_index;
    std::int32_t page_views;
  };
  struct Page {
    FixedText<10> file_index;
    double when;
  };
  Status Load();

  const AggregatorDef& def_;
  const RunContext ctx_;
  bool loaded_ = false;
  Status load_status_;    // of the read before the lines, returned at the first visit
  bool visited_ = false;  // a visit since the set was made or its sums dropped: the save writes
  int next_slot_ = 0;
  // The slot the first visit since the last save took, or -1 before it: visits take the slots in
  // turn, so a later line's visit (TMyInfo::LaterStage::visit_turn, the client tracker's count)
  // is in the slot as many turns on.
  int first_turn_slot_ = -1;
  std::vector<Entry> entries_;
  std::array<std::vector<Page>, kSlots> pages_;
};

}  // namespace orv::agg
