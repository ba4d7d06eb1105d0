#pragma once
// TfrmIPClients: the open visit of every client of the current log file.
//
// For each line of a profile of any site type the IP aggregator asks TrackVisit whether the line
// opens a new visit of its client. A visit ends when the client comes back after more than the
// visit time-out, or at the save step (FlushVisits, the first flush); an ended visit is credited to
// the length-of-visit and views-per-visit statistics and its exit page to the file statistics. The
// tracker writes no table.
//
// Clients are keyed on the whole trimmed address (a long IPv6 address must not merge with another
// that shares its first characters). Gaps and visit lengths are measured in whole milliseconds
// first, so a gap of exactly the time-out stays within the visit, and a visit's length counts its
// whole days too.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/look_ahead.h"
#include "mergemonitor/aggregators/run_context.h"
#include "mergemonitor/aggregators/text_pool.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

// The values of a line that the tracker reads.
struct VisitLine {
  std::string_view client;     // IP of the line (any trailing blank is trimmed)
  double time = 0;             // the line's time value (day-count date-time)
  bool is_image = false;       // IsImage
  bool is_download = false;    // IsDownload (lookup type "file")
  std::string_view my_index;   // MyIndex
  std::string_view ref_index;  // RefIndex
};

class TfrmIPClients final : public Aggregator {
 public:
  // Width of the client key. The system cut it at 15; the whole address is kept here.
  static constexpr std::size_t kClientWidth = 50;

  explicit TfrmIPClients(const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  // The statistics an ended visit is credited to (BindPeers sets them from the set); null = none.
  void SetTargets(VisitLengthTarget* length, VisitDepthTarget* depth, ExitPageTarget* exits) {
    length_ = length;
    depth_ = depth;
    exits_ = exits;
  }
  // FlushToTable is FlushVisits: every open visit ends.
  Status FlushToTable() override;
  void ClearTree() override;
  std::size_t size() const override { return nodes_.size(); }
  Status Take(Call call, TMyInfo& line) override;

  // True when the line opens a visit of its client. Reads and sets the breakdown's search-engine
  // name as the visit label rules say.
  bool TrackVisit(const VisitLine& line) { return TrackVisit(line, nullptr); }
  // The key the tracker keeps `client` under (the whole trimmed address), built in `kb`.
  static std::string_view ClientKey(std::string_view client, KeyBuilder& kb);
  // As TrackVisit; while the ended visits are credited later (CreditLater), the visit the line
  // ends is kept in `later` instead of being credited at once. later->visit_turn gets the turn
  // of the client's visit (VisitTurnOf).
  bool TrackVisit(const VisitLine& line, merge::TMyInfo::LaterStage* later);
  // On while the visit length, depth and exit page statistics count in the aggregators' later
  // stage.
  void CreditLater(bool on) noexcept { credit_later_ = on; }
  using EndedVisit = merge::TMyInfo::LaterStage::EndedVisit;
  // Credits an ended visit to the visit length, depth and exit page statistics. Reads nothing of
  // the tracker's own state, so the later stage may call it while the tracker counts later lines.
  void Credit(const EndedVisit& visit) const;

  // The visits opened since the last save are numbered from 0 in the order they opened: the
  // number of `client`'s visit modulo kVisitTurns, or -1 when the client has none. The ring of
  // the latest visits, which gives each opened visit its next slot, finds a visit's slot by it.
  static constexpr int kVisitTurns = 200;
  std::int16_t VisitTurnOf(std::string_view client) const;

  std::string_view GetReferrerIndex(std::string_view client) const;
  std::string_view GetReferrer(std::string_view client) const;
  // `referrer` (at most 60 bytes) is not copied: it must stay where it is until ClearTree or
  // ForgetReferrers (the referrers give the text of their node's key).
  void SetReferrer(std::string_view client, std::string_view ref_index, std::string_view referrer);
  // Every visit's referrer becomes empty (the texts SetReferrer was given are about to go).
  void ForgetReferrers();
  std::string_view GetVisitId(std::string_view client) const;
  std::string_view GetKeysIndex(std::string_view client) const;
  // True when the item was not yet counted in the client's visit (it is added now); false when it
  // was. True as well when the client has no visit or a text is missing.
  bool AddVisitItem(std::string_view client, std::string_view item);
  // For a document or media download of a known client, once per visit: keeps the keys index
  // and the client label. True when stored.
  bool SetDownloadKeys(std::string_view client, std::string_view keys_index,
                       std::string_view file_type, std::string_view client_label);

  // Ends every open visit (credits it unless the profile is interactive) and empties the tracker.
  void FlushVisits();

  // Called for the client of each line in order, some lines before TrackVisit takes it
  // (look_ahead.h): asks for the client's slot, and for the node and key of the client looked at
  // kLookAhead / 2 calls before.
  static constexpr std::size_t kLookAhead = 8;
  void LookAhead(std::string_view client) noexcept;

 private:
  // One for each client of a log of many: the texts of few values are held in labels_, the
  // referrer where the referrers hold it.
  struct Node {
    double visit_start;
    double first_page;
    double last_page;
    const char* referrer;    // SetReferrer's text (referrer_size bytes), or nullptr
    PooledText visit_label;  // in labels_, cut at 30
    std::int32_t page_count;
    std::int32_t items_idx;  // index into items_ + 1; 0 = no list yet
    FixedText<10> first_file;
    FixedText<10> last_file;
    FixedText<10> ref_index;
    FixedText<10> keys_index;
    std::uint8_t referrer_size;
    bool download_noted;
    std::uint8_t visit_turn;  // the visit's number since the last save, modulo kVisitTurns
  };
  static constexpr std::size_t kReferrerWidth = 60;
  static constexpr std::size_t kVisitLabelWidth = 30;

  Node* FindNode(std::string_view client) const;
  void StartVisit(Node& n, const VisitLine& line);
  EndedVisit Ended(const Node& n) const;

  const RunContext ctx_;
  bool credit_later_ = false;
  KeyTable<Node> nodes_;
  int next_turn_ = 0;  // the turn of the next visit opened
  TextPool labels_;    // the nodes' visit labels, until ClearTree
  AheadRing<kLookAhead> ahead_;
  // The node of the client text met last, byte for byte as the caller gave it: the steps of one
  // line ask for the line's client several times. Nodes stay where they are until ClearTree.
  void Remember(std::string_view client, Node* n) const noexcept;
  mutable FixedText<64> last_client_;
  mutable Node* last_client_node_ = nullptr;
  std::vector<std::vector<std::string>> items_;  // per-visit item lists, by Node::items_idx
  VisitLengthTarget* length_ = nullptr;
  VisitDepthTarget* depth_ = nullptr;
  ExitPageTarget* exits_ = nullptr;
  // The document, audio and video extensions of the run, as a set (built at the first use).
  // A log has few file types: the answers are kept, one slot for each type its length and its
  // second and last bytes choose (a type meeting another's slot takes it over).
  bool IsDocumentOrMediaExt(std::string_view file_type);
  bool LookUpDocumentOrMediaExt(std::string_view file_type);
  KeyTable<char> exts_;
  bool exts_built_ = false;
  struct ExtAnswer {
    FixedText<15> type;  // the file type as the line gave it, byte for byte
    bool listed = false;
    bool used = false;
  };
  std::array<ExtAnswer, 64> ext_answers_{};
};

// Whole minutes between two day-count date-times (days included, seconds dropped).
std::int64_t WholeMinutesBetween(double from, double to) noexcept;
// True when `file_type` (".pdf") is one of the ".ext." list.
bool IsListedExtension(std::string_view file_type, std::string_view ext_list) noexcept;

}  // namespace orv::agg
