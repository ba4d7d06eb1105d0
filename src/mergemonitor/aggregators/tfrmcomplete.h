#pragma once
// TfrmComplete: the complete traffic log, one record per distinct line date-time (to the second)
// in table Complete, with the line's date parts, status, sums and the indexes the other
// aggregators set on it.
//
// Tree mode (every site type but "Interactive"): lines of one second are summed in memory and
// written at the flush; the other values are those of the second's last line. Direct mode
// ("Interactive"): every line is written at once, and the first record of each visit carries the
// visit's page count and minutes (PageVwCnt, TimeSpent; at most 20).
//
// Tree mode writes early while the lines are read: when the log's seconds come in time order and
// the first of them lies above every stored one, a second that is some minutes of log time
// behind the newest is handed, with those before it, to a writer thread that appends their
// records to Complete on the run's connection (opened serialized; the writer holds it for each
// record), inside the run's transaction. The save ends the writer and writes the seconds not
// handed after them with the same flush writer: the records, their order and their numbers are
// those the save alone writes, and a failed or missing save takes them back with everything else.
// A handed second is never changed in memory again: a cleared exit page goes to its stored
// record (in order, as the node would have taken it), and a line of a handed second, or a new
// second out of order, takes the written records back by number and leaves everything to the
// save. The seconds the writer wrote are dropped from memory as it goes (a block of them at a
// time); a take-back reads their records back into nodes first, so the save writes them as it
// would have. A failure of the writer is the run's.

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/key_table.h"

namespace orv::agg {

class TfrmIP;

class TfrmComplete final : public Aggregator {
 public:
  TfrmComplete(const AggregatorDef& def, const RunContext& ctx);
  ~TfrmComplete() override;
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  Status AddLine(TMyInfo& line) override;
  // Tree mode: writes every node. Direct mode: nothing (the lines are written already).
  Status FlushToTable() override;
  void ClearTree() override;
  std::size_t size() const override { return ascending_ ? arrival_.size() : nodes_.size(); }

  // A client's next page came: the page at `date_time` is no longer its exit page. Direct mode:
  // the stored record's ExitPage becomes 0; tree mode: the node's exit page is lowered by 1, not
  // below 0.
  Status ClearExitPage(double date_time);

  // "1" (Monday) .. "7" (Sunday).
  static char DayOfWeekDigit(double date_time) noexcept;

  // The newest stored second and record (whether the seconds may be written early) and the
  // writer's statements, made on the engine's thread, which owns the connection's statement cache,
  // so that the lines run no statement of the complete log.
  void BeforeLines() override;
  // At the save: the writer ends (the records of every second handed are written).
  Status EndLineWrites() override;
  // Records the writer thread appended so far, and seconds dropped from memory after it wrote
  // them (for tests).
  std::int64_t records_written_early() const noexcept {
    return early_records_.load(std::memory_order_relaxed);
  }
  std::size_t seconds_dropped() const noexcept { return seconds_dropped_; }

 private:
  struct Node {
    std::int64_t hits, page_views, clients, bytes;
    std::int32_t week, status, exit_page;
    FixedText<8> date;  // "yyyymmdd"
    FixedText<4> year;
    FixedText<2> month;
    FixedText<2> hour;
    FixedText<8> time;
    FixedText<10> my_index, ref_index, platform_index, browser_index, auth_index, src_en_index;
    FixedText<15> client;
    FixedText<10> file_type;
    FixedText<8> cached;
    FixedText<6> year_month;  // filled at the flush or the hand-off to the writer
    FixedText<1> dow;         // filled as year_month
  };
  void CopyValues(Node& n, const TMyInfo& line) const;
  // Writes one record; its texts are read from `n`, which must stay put until the writer's Finish.
  static Status WriteNode(FlushWriter& writer, double date_time, Node& n);
  // A record's values in the flush writer's order: the key, the four sums, the 20 every-flush
  // fields (texts read from the node).
  using Record = std::array<FlushValue, 25>;
  static void RecordValues(double date_time, const Node& n, Record* v);
  // WriteNode of a node whose derived texts are filled (FillDerived) already; `changed` as for
  // FlushWriter::WriteInRun.
  static Status WriteFilled(FlushWriter& writer, double date_time, const Node& n,
                            std::uint64_t changed);
  // A second handed to the writer, with the values that may differ from the second a statement
  // before it (FlushWriter::WriteInRun).
  struct HandedSecond {
    double date_time;
    Node* node;
    std::uint64_t changed;
  };
  static void MarkChangedValues(std::vector<HandedSecond>& seconds);
  Status AddLineDirect(TMyInfo& line);
  static FlushSpec Spec(bool direct);
  static void FillDerived(double date_time, Node& n);

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  TfrmIP* ip_ = nullptr;
  std::optional<FlushWriter> direct_;  // direct mode: prepared once per run
  // Logs come in time order, so while the keys come ascending the nodes are kept in time order
  // (no hashing, and the flush needs no sort): the seconds in arrival_, the i-th second's node
  // the arrival_nodes_[i]-th made, in block number / kBlockSeconds, where it stays put. A new
  // second a little below the newest (a log's lines a few seconds out of order) takes its place
  // among those not handed to the writer; any other key that comes out of order moves them all
  // into the hash table, which is used from then on.
  static constexpr std::size_t kBlockSeconds = 256;
  static constexpr std::size_t kLatePlaces = 4096;  // how far back a new second may take its place
  Node& NodeNumber(std::uint32_t k) noexcept {
    return arrival_blocks_[k / kBlockSeconds][k % kBlockSeconds];
  }
  Node& ArrivalNode(std::size_t i) noexcept { return NodeNumber(arrival_nodes_[i]); }
  // A new node for `date_time`, at `place` of arrival_.
  Node* NewArrivalNode(double date_time, std::size_t place);
  // Of arrival_, the place a new `date_time` takes among the last kLatePlaces seconds not handed
  // to the writer, or arrival_.size() when it lies further back.
  std::size_t LatePlace(double date_time) const noexcept;
  // Of arrival_, the place of `date_time`, or arrival_.size() when it is not there.
  std::size_t OrderedPlace(double date_time) const noexcept;
  Node* FindOrderedNode(double date_time);
  void LeaveArrivalOrder();
  void ClearArrival();
  Node* last_node_ = nullptr;
  double last_date_time_ = 0;
  std::vector<double> arrival_;
  std::vector<std::uint32_t> arrival_nodes_;
  std::uint32_t nodes_made_ = 0;
  std::vector<std::unique_ptr<Node[]>> arrival_blocks_;
  std::unique_ptr<Node[]> spare_block_;  // the last block dropped, for the next one
  // The first dropped_blocks_ blocks are freed: the writer wrote the seconds of all their nodes.
  std::size_t dropped_blocks_ = 0;
  std::size_t seconds_dropped_ = 0;  // over the run
  bool ascending_ = true;

  // Writing while the lines are read (see the top).
  struct EarlyWrite;
  Status HandOffOldSeconds(double newest);
  Status StartEarlyWrite();
  void ReadStoredLast();
  // The newest stored second and record, read before the lines, with the writer's statements; the
  // failure of that read fails the line that needs it.
  struct StoredLast {
    bool known = false;
    Status status;
    double date_time = 0;
    std::int64_t record = 0;
    std::optional<FlushWriter> writer;  // none when the connection cannot be shared
    sqlite::Statement clear_exit, take_back, read_back;
  };
  StoredLast stored_last_;
  void ForgetStoredLast();
  Status WriteEarly(EarlyWrite& e, const std::vector<HandedSecond>& seconds);
  void DropWrittenSeconds();
  Status ReadBackEarly(EarlyWrite& e);
  void PostClears();
  Status StopEarlyWrite();
  void EndEarlyWrite();
  static constexpr double kNoneHanded = -std::numeric_limits<double>::infinity();
  bool early_off_ = false;           // not in this tree
  std::size_t handed_ = 0;           // arrival_ entries handed to the writer
  double handed_max_ = kNoneHanded;  // the newest second handed
  std::atomic<std::int64_t> early_records_{0};
  std::unique_ptr<EarlyWrite> early_;  // last: ends (joins its thread) before the nodes go
};

}  // namespace orv::agg
