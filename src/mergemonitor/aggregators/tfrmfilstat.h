#pragma once
// TfrmFilStat: hits, page views, clients, kilobytes, entries and exits per file and day (table
// FileStat). It keys on the file index the file catalogue has written into the line, so it runs
// right after it.
//
// Clients grows by the line's Clients and by one for every visit that enters at the file
// (AddEntryPage); exits by one for every visit that ends at it (AddExitPage, from the client
// tracker). Exits are added to the stored value like the other sums, so exits of a day flushed
// in several save steps are all kept.

#include <cstdint>
#include <memory>
#include <string_view>

#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/text_pool.h"

namespace orv::agg {

class TfrmIPClients;

class TfrmFilStat final : public Aggregator, public ExitPageTarget {
 public:
  TfrmFilStat(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  // kAddLine: AddLine (with the line's Clients Hold kept, when it did), then the visit the line
  // ended when the client statistics kept it for the later stage; kEntryPage: AddEntryPage.
  Status Take(Call call, TMyInfo& line) override;
  Status AddLine(TMyInfo& line) override;
  void Hold(Call call, TMyInfo& line) override;
  Status BindPeers(AggregatorSet& set) override;
  // A visit opens at the line's file: its node (when it exists) counts one client more.
  void AddEntryPage(const TMyInfo& line);
  // A visit ended at `file_index` on `day` (whole-day number as text).
  void AddExitPage(std::string_view file_index, std::string_view day) override;

  Status FlushToTable() override;
  void PrepareFlush() override { nodes_.PrepareSorted(); }
  void ClearTree() override {
    nodes_.Clear();
    types_.Clear();
  }
  std::size_t size() const override { return nodes_.size(); }

 private:
  struct Node {
    PooledText file_type;  // in types_, cut at 10 (a log has few file types)
    std::int64_t hits, page_views, clients, bytes, exits;
  };

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  TextPool types_;  // written where the lines are counted, read at the flush
  DayMemo day_;
  const TfrmIPClients* tracker_ = nullptr;
};

}  // namespace orv::agg
