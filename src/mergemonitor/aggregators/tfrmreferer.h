#pragma once
// TfrmReferer: the pages that sent visitors, per day (table Referer). Each referrer is
// normalised (scheme, "://" and host; the path up to the query when it has one), typed ("SEngine"
// for a referrer with a query, "Direct" without a referrer, else "Referer"), given an index per
// day (RefIndex, written into the line) and remembered for the client's visit.
//
// It answers the referrer-index look-ups of the conversion and transaction statistics.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mergemonitor/aggregators/indexed_aggregator.h"
#include "mergemonitor/aggregators/text_pool.h"
#include "mergemonitor/aggregators/tfrmbtsearchen.h"

namespace orv::agg {

class TfrmIPClients;

// The node's texts of few values (search engine, country, referrer type and paid service; widths
// 30, 10, 8 and 30): one text of the referrers' pool that holds the four, each as a length byte
// and its bytes, as a log has few of their combinations. The zero value has all four empty.
class RefererExtra {
 public:
  enum Part : std::size_t { kSearchEngine, kCountry, kRefType, kPaidService, kParts };
  static constexpr std::size_t kWidths[kParts] = {30, 10, 8, 30};

  std::string_view Get(Part part) const noexcept;
  // Sets the parts that `values` holds (each cut at its width); the others stay.
  void Set(TextPool& pool, const std::optional<std::string_view> (&values)[kParts]);

 private:
  PooledText texts_;
};

class TfrmReferer final : public IndexedAggregator<RefererExtra> {
 public:
  static constexpr std::size_t kRefererWidth = 60;

  TfrmReferer(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  // A line that opens a visit: counted under its normalised referrer.
  Status AddLine(TMyInfo& line) override;
  // The node of the line's day and of the referrer kept for its client gets the campaign source
  // (the line's when its query was analysed) as paid service, when it has none yet ("NotSpec"
  // or blank).
  void SetPaidSource(const TMyInfo& line, std::string_view campaign_source);
  // The index of the "Unknown" referrer of `day` with `file_index` (created when missing).
  Result<std::string> LookupReferrerIndex(std::string_view day, std::string_view file_index);
  // The index of the normalised referrer on the line's day; empty when it has no node.
  std::string FindReferrerIndex(const TMyInfo& line, std::string_view referrer) const;

  void ClearTree() override;

  // The referrer type of a line: "SEngine", "Direct" or "Referer".
  static std::string_view ReferrerType(const TMyInfo& line);
  // The normalised referrer (at most 60 characters, a final "/" dropped).
  static std::string NormaliseReferrer(std::string_view referrer);
  static void NormaliseReferrer(std::string_view referrer, std::string* out);
  // The referrer up to the end of its host (at most 100 characters).
  static std::string RefMain(std::string_view referrer);

 protected:
  std::span<const std::string_view> OnAppendFields() const override;
  std::span<const std::string_view> AlwaysFields() const override;
  void NodeValues(std::string_view key, const Node& n, std::span<FlushValue> on_append,
                  std::span<FlushValue> always, std::array<std::string, 4>& scratch) const override;

 private:
  Result<Node*> Node_(std::string_view day, std::string_view referrer, std::string_view file_index,
                      bool* inserted);

  TfrmIPClients* tracker_ = nullptr;
  TfrmBTSearchEn engines_;
  bool noted_ = false;  // the profile has been flagged as having referrer data
  std::string scratch_;
  TextPool texts_;  // the nodes' RefererExtra texts
};

}  // namespace orv::agg
