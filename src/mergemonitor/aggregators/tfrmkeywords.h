#pragma once
// TfrmKeywords: hits and conversions (orders, opt-ins, trials) with their cost and revenue per
// day, traffic source and search phrase (table KeyWords); TfrmKeyword: hits of the single words
// of the search phrases per day (table KeyWord).
//
// The traffic source is the breakdown's search-engine name, padded with blanks to 25 characters
// ("Unknown" when blank, for plain lines); the phrase is the line's KeysIndex. Plain lines count
// under the file index "0" (right-aligned in ten), conversions under their conversion index.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/key_table.h"

namespace orv::agg {

class TfrmKeywords final : public Aggregator {
 public:
  TfrmKeywords(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  // kAddLine: AddLine, or, when Hold kept the line's values, the line and the conversions Hold
  // kept; kAddConversion: AddKeyLine with the line's conversion index and KeysIndex.
  Status Take(Call call, TMyInfo& line) override;
  Status AddLine(TMyInfo& line) override;
  // A conversion of a visit: nothing when `keys_index` is empty.
  void AddKeyLine(TMyInfo& line, std::string_view conversion_index, std::string_view keys_index);
  // kAddLine: what AddLine does to the line and the breakdown (the phrase, the client label),
  // and the values its record takes kept in the line; kAddConversion: the same of AddKeyLine.
  void Hold(Call call, TMyInfo& line) override;

  Status FlushToTable() override;
  void PrepareFlush() override { nodes_.PrepareSorted(); }
  void ClearTree() override { nodes_.Clear(); }
  std::size_t size() const override { return nodes_.size(); }

 private:
  struct Node {
    std::int64_t hits, converted, optins, trials, orders, cost, revenue;
  };
  static void Count(Node& n, std::string_view trans_type, std::int64_t cost, std::int64_t revenue);
  Node& NodeOf(double day, std::string_view engine, std::string_view keys_index,
               std::string_view conversion_index);
  // The phrase and the client label as AddLine leaves them; returns the traffic source.
  std::string_view MarkLine(TMyInfo& line);
  std::string_view EngineText(bool unknown_when_blank);
  // The engine text of EngineText without its padding (the text trimmed on the right).
  std::string_view EngineName() const noexcept {
    return ascii::TrimRight(std::string_view(engine_, engine_name_size_));
  }

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  DayMemo day_;
  char engine_[25];                   // the engine text of the line being counted (EngineText)
  std::size_t engine_name_size_ = 0;  // of engine_, the bytes before the padding
};

class TfrmKeyword final : public Aggregator {
 public:
  TfrmKeyword(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  // Every word of the breakdown's search phrase (taken apart at blanks) adds the line's hits to
  // the word's record of the line's day. The phrase is the one Hold kept in the line, when it
  // did.
  Status AddLine(TMyInfo& line) override;
  void Hold(Call call, TMyInfo& line) override;
  Status FlushToTable() override;
  void PrepareFlush() override { nodes_.PrepareSorted(); }
  void ClearTree() override { nodes_.Clear(); }
  std::size_t size() const override { return nodes_.size(); }

 private:
  struct Node {
    std::int64_t hits;
  };
  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  DayMemo day_;
};

}  // namespace orv::agg
