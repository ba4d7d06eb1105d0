#pragma once
// TfrmIP: requests per client address and day (table IP) and one master record per client
// (table IPMain) with its resolved name, country, region, spider flag and visit times.
//
// For every line it resolves the client (once per client and run: the IPMain record is looked up
// in the run's client master records when the client is first seen, made there when missing (the
// save appends it), and its visit times are then kept in memory and written back at the flush),
// decides with the visit time-out whether the line opens a visit of the client (the line's
// Clients), lets the client tracker decide the line's NewVisit, and adds the line to the node of
// its client and day.
//
// Tree mode writes early while the lines are read, as the complete log does: when the log has
// left a day (its newest line lies some minutes of log time past the day's end) and every day of
// the tree lies above every stored one, that day's records are handed to a writer thread that
// appends them to IP on the run's connection, inside the run's transaction, in the save's key
// order. The save writes the other days after them with the same flush writer: the records, their
// order and their numbers are those the save alone writes. A handed day is never changed in
// memory again: a line of a handed day (or of a day the rule does not take) takes the records
// written early back by number and leaves everything to the save.
//
// The interactive adder (SiteType "Interactive") keeps the visit start and last page of each
// client and day for the complete log's direct mode; the client tracker decides the line's
// NewVisit there too, so the visit statistics of an Interactive profile are filled.

#include <atomic>
#include <climits>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/aggregators/agent_memo.h"
#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/client_masters.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/look_ahead.h"
#include "mergemonitor/aggregators/text_pool.h"

namespace orv::agg {

class TfrmIPClients;
class TfrmComplete;

// The client statistics' node of a client and day (table IP).
struct ClientDayNode {
  double time;  // time value of the latest line
  std::int64_t hits, page_views, clients, bytes;
  PooledText place;  // its client's (see TfrmIP::PlaceOf)
  FixedText<10> last_file;
};

class TfrmIP final : public Aggregator {
 public:
  static constexpr std::size_t kClientWidth = 50;

  TfrmIP(const AggregatorDef& def, const RunContext& ctx);
  ~TfrmIP() override;
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  Status Take(Call call, TMyInfo& line) override;
  Status AddLine(TMyInfo& line) override;
  Status FlushToTable() override;
  void PrepareFlush() override { nodes_.PrepareSorted(); }
  void ClearTree() override;
  std::size_t size() const override { return nodes_.size() + seen_.size(); }

  // Tree mode: the stored days read and the writer's statements made, on the engine's thread (it
  // owns the connection's statement cache), so that the lines run no statement of IP.
  void BeforeLines() override;
  // At the save: the writer ends (the records of every day handed are written).
  Status EndLineWrites() override;
  // Records the writer thread appended so far, and records handed to it that it did not drop
  // (for tests; the second on the engine's thread).
  std::int64_t records_written_early() const noexcept {
    return early_records_.load(std::memory_order_relaxed);
  }
  std::int64_t records_handed() const noexcept { return records_handed_; }

  // The interactive adder.
  Status AddLineInteractive(TMyInfo& line);
  // Stores the line's file index in the node of its client and day.
  void SetLastFileIndex(const TMyInfo& line);
  // The visit start kept for the client on the line's day; 0 when there is none.
  double GetDateTime(std::string_view client, const TMyInfo& line) const;

  // True when the line's client counts as a spider (IsSpiderClient of spider_test.h).
  bool IsSpider(const TMyInfo& line, std::string_view client);

  // Called for each line in order, some lines before AddLine takes it (look_ahead.h): asks for
  // the slot of the line's client, for the client's node and key of the line looked at
  // kLookAhead / 2 calls before, and for the day node of the line looked at 3/4 kLookAhead
  // calls before; the client tracker looks at the client too.
  static constexpr std::size_t kLookAhead = 8;
  void LookAhead(const TMyInfo& line) noexcept;

 private:
  using Node = ClientDayNode;
  // The interactive adder's visit of a client and day, in visits_ under the day node's key (a
  // table of its own, so that the day nodes of the other site types hold none of it).
  struct DayVisit {
    double visit_start;  // DDateTime that opened the current visit
    double last_page;    // DDateTime of the latest page
    bool visit_open;
  };
  using Master = ClientMasters::Master;
  // A client's country (cut at 8) and region (cut at 13) as one text of places_: the country's
  // length, the country, the region. A log has few of them, so each pair is held once, and the
  // client and day nodes hold 8 bytes where they held both texts.
  PooledText PlaceOf(std::string_view country, std::string_view region);
  static std::string_view PlaceCountry(PooledText place) noexcept;
  static std::string_view PlaceRegion(PooledText place) noexcept;

  // Resolves the client (its IPMain record, which holds the client's state in this round of
  // lines); true when the line opens a visit by the time-out. *master gets the record.
  Status ResolveClient(TMyInfo& line, std::string_view client, double time, bool* new_visit,
                       Master** master);
  Master& AddMaster(TMyInfo& line, std::string_view client);
  // The record's first line of this round: its round state set, the spider test applied.
  void BeginRound(Master& m, PooledText place);
  // Lets the client tracker decide whether a line below status 400 opens a visit (NewVisit).
  void TrackVisit(TMyInfo& line, std::string_view client, double time);
  std::string CountryOf(const TMyInfo& line, std::string_view address);
  std::string_view DayKey(double when, std::string_view client, KeyBuilder& kb) const;
  std::string_view DayKeyOf(int day, std::string_view client, KeyBuilder& kb) const;
  Status EnsureStatements();
  static FlushSpec Spec(const AggregatorDef& def);
  // Writes one node's record; its texts are read from the node, which must stay put until the
  // writer's Finish.
  static Status WriteNode(FlushWriter& writer, const Node& n);

  // Writing past days while the lines are read (tfrmip_early.cpp).
  struct EarlyDays;
  void NotePending(Node& n, int day);
  Status HandOffDays(double time);
  Status StopEarlyDays();
  void EndEarlyDays();
  std::optional<FlushWriter> TakeEarlyWriter(std::string* handed_through);
  // A line whose day lies outside [early_lowest_day_, early_highest_day_] ends the early writes
  // of the tree; a line at or after early_hand_at_ hands the days it has left.
  int early_lowest_day_ = INT_MIN;
  int early_highest_day_ = INT_MAX;
  double early_hand_at_ = std::numeric_limits<double>::infinity();
  std::atomic<std::int64_t> early_records_{0};
  std::int64_t records_handed_ = 0;

  AgentMemo<bool> spider_agents_;  // the recogniser's spider answer per agent
  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  // The clients' records met in this round of lines (from one save to the next), whose visit
  // times the flush writes back; `round_` names the round in their Master::round (never 0, the
  // round of a record just read or made by another statistic).
  std::vector<Master*> seen_;
  std::uint32_t round_ = 1;
  KeyTable<DayVisit> visits_;  // interactive only
  TextPool places_;            // the nodes' places, until ClearTree
  AheadRing<kLookAhead> ahead_;
  ClientMasters* masters_ = nullptr;
  TfrmIPClients* tracker_ = nullptr;
  TfrmComplete* complete_ = nullptr;
  std::optional<FlushWriter> ip_rows_;  // interactive: the IP record of a new client and day
  Node* last_day_node_ = nullptr;       // the node of the line AddLine handled last
  mutable int day_cache_ = -1;          // the day whose text day_text_ holds
  mutable char day_text_[16] = {};
  mutable std::size_t day_text_len_ = 0;
  std::unique_ptr<EarlyDays> early_;  // last: ends (joins its thread) before the nodes go
};

}  // namespace orv::agg
