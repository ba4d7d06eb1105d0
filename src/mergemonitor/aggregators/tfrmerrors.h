#pragma once
// TfrmErrors: failed requests per day, file and status code (table FilesErr).
//
// Before a line is counted its client gets a master record in IPMain when it has none (made in the
// run's client master records, appended at the save), so that
// clients seen only in failed requests are known to the client reports (a host name gets the part
// after its last "." as country; an address "Unknown" and a resolved name of one blank and the
// address).
//
// Tree mode (every site type but "Interactive"): one node per day, file index and status; the
// flush first finds or appends the record of each new key in the order the keys were first seen
// (with the first line's time and client), then adds the node's count to Hits and writes the
// latest client. Direct mode ("Interactive"): one
// record per line, appended at once; an append that fails is tried twice more, then the failure
// is returned and the save step rolls everything back.
//
// Lines: kAddErrorLine (status 400..1000) always; kAddLine (the end of a counted line's steps)
// only when its status is 400 or above (the failure codes above 1000 some proxies log).

#include <memory>
#include <optional>
#include <string_view>

#include "mergemonitor/aggregators/agent_memo.h"
#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/client_masters.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/key_table.h"

namespace orv::agg {

class TfrmErrors final : public Aggregator {
 public:
  static constexpr std::size_t kClientWidth = 50;

  TfrmErrors(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  Status Take(Call call, TMyInfo& line) override;
  Status AddLine(TMyInfo& line) override;
  Status FlushToTable() override;
  void PrepareFlush() override { nodes_.PrepareSorted(); }
  void ClearTree() override;
  std::size_t size() const override { return nodes_.size(); }

 private:
  struct Node {
    FixedText<50> client;
    std::int64_t count;
    double first_time;           // DDateTime of the key's first line
    FixedText<50> first_client;  // the client of that line
    std::size_t order;           // 1 for the first key seen, 2 for the next, ...
  };

  // The client's IPMain record, made when missing.
  void EnsureClientMaster(const TMyInfo& line, std::string_view client);
  Status EnsureWriter();

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  ClientMasters* masters_ = nullptr;
  KeyTable<char> clients_seen_;  // clients whose IPMain record is known to exist
  AgentMemo<bool> spider_agents_;
  std::optional<FlushWriter> writer_;
};

}  // namespace orv::agg
