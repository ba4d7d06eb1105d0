#pragma once
// TfrmFiles: the catalogue of requested files of a profile (table FilNames). Every distinct file
// name gets a ten-character index (MyIndex, right-aligned), written into the line so that later
// aggregators key on it. Proxy and media profiles catalogue the visited host instead, with its
// category.
//
// Before the file is catalogued, the line's query string and referrer are taken apart (the query
// analysis, query_analysis.cpp): campaign, e-commerce and search-phrase values on the line, the
// traffic source and search phrase of the breakdown, and the values of the profile's page
// parameters, which are part of the node's key (one record per file name; the last node written
// sets its parameters).
//
// File names are compared without case: in memory on the name as requested, in the table on the
// trimmed name through the tag's upper-cased key.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/catalogue.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/run_context.h"
#include "mergemonitor/aggregators/stored_keys.h"
#include "mergemonitor/aggregators/tag_seek.h"
#include "mergemonitor/aggregators/text_pool.h"
#include "mergemonitor/aggregators/tfrmbtsearchen.h"

namespace orv::agg {

class TfrmSearchPhrases;
class TfrmReferer;
class TfrmSearchEn;

class TfrmFiles final : public Aggregator {
 public:
  static constexpr std::size_t kNameWidth = 160;
  static constexpr std::size_t kParamWidth = 25;

  TfrmFiles(const AggregatorDef& def, const RunContext& ctx);
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status BindPeers(AggregatorSet& set) override;
  // kAddLine and kAddErrorLine: AddLine (the catalogue keeps no counters, so a failed request is
  // catalogued the same way). kAddImage: nothing more to do (the image is catalogued already).
  Status Take(Call call, TMyInfo& line) override;
  Status AddLine(TMyInfo& line) override;
  // The query analysis of a line and what its node takes from it, into line.Files, before the
  // line is counted. It changes only the line and the analysis' own working state, so the line
  // reader's thread may run it while the engine's thread counts earlier lines; AddLine of a line
  // not prepared analyses it itself (on the breakdown's values as they stand).
  void PrepareLine(TMyInfo& line);
  // The catalogue's own work on a prepared line (its node and index, the search phrase's index,
  // and for a counted line the search phrases' step too) into the line (TMyInfo::FileAnalysis),
  // before the line is counted, while the catalogue is apart (SetApart). It touches the
  // catalogue's and the search phrases' own state and the line only, runs no statement, and
  // takes the lines in file order on one thread; AddLine and the search phrases' step then take
  // up what it kept. `counted`: the line goes to AddLine (else to AddErrorLine).
  void Catalogue(TMyInfo& line, bool counted);
  // Whether the catalogue may be apart: the stored files and phrases are answered from memory
  // (read whole before the lines, not sought key by key). After BeforeLines.
  bool CataloguesApart() const;
  // Apart (between files, no line in flight): every line AddLine takes was catalogued first.
  void SetApart(bool apart) noexcept { apart_ = apart; }
  bool apart() const noexcept { return apart_; }
  // The stored files and the largest file index, before the lines.
  void BeforeLines() override;
  Status FlushToTable() override;
  void PrepareFlush() override { nodes_.PrepareSorted(); }
  void ClearTree() override;
  std::size_t size() const override { return nodes_.size(); }

  // Reloads the search-engine look-up and forgets the cached referrer base.
  void ResetSearchCache();

  // First directory of a file name: "/dir" for "/dir/page.htm", "/" for a file at the root;
  // without a leading slash "dir/" or "dir/sub" (see the catalogue's main-directory rule).
  static std::string_view MainDirOf(std::string_view name) noexcept;
  // The host of a referrer: its scheme and a leading "www." removed, cut before the first "/".
  static std::string_view ReferrerHost(std::string_view referrer) noexcept;

  // ---- the query analysis (query_analysis.cpp) ----
  struct QueryPart {
    std::string name;        // lower case
    std::string_view value;  // into the analysed text, or "-" for an empty value
  };
  // The query (its first 255 characters) cut at every "&" into names and values.
  void SplitQuery(std::string_view query);
  std::span<const QueryPart> query_parts() const noexcept { return {parts_.data(), n_parts_}; }
  // The whole analysis of the line's query and referrer; `params` are the node's page parameters.
  void ParseQueryParameters(FixedText<kParamWidth> (&params)[5], std::string_view file_name,
                            TMyInfo& line);
  void SplitReferrerQuery(TMyInfo& line);
  // The search phrase a referrer gives (empty when none); may set the breakdown's search-engine
  // name and, for an unknown engine, its search phrase.
  std::string FindSearchPhrase(std::string_view base, std::string_view query, TMyInfo& line);
  // The same into *result (its storage reused).
  void FindSearchPhrase(std::string_view base, std::string_view query, TMyInfo& line,
                        std::string* result);

 private:
  struct Node {
    FixedText<10> index;
    PooledText file_type;  // 10 wide, kept in texts_ (a log has few types and directories)
    PooledText main_dir;   // 25 wide, kept in texts_
    PooledText domain;     // 50 wide, kept in texts_ unless domain_in_name says where it is
    std::int32_t category;
    // Not 0: the domain is the first domain_in_name bytes of the file name in the node's key
    // (a request without a host names its path as its domain: as many as the files).
    std::uint8_t domain_in_name;
    bool acceptable;
  };
  static constexpr std::size_t kDomainWidth = 50;
  // The domain of the node whose key's file name is `name`.
  static std::string_view DomainOf(const Node& n, std::string_view name) noexcept;

  // The analysis into line.Files, on `state` (the breakdown's values of the line).
  void Analyse(TMyInfo& line, BreakdownState& state);
  void NormalisePhrase();
  // The node of the analysed line, its index into the line, and the search phrase `phrase` (the
  // breakdown's) catalogued. `db` null: nothing is read (the catalogue apart).
  Status AddNode(TMyInfo& line, xbase::Database* db, std::string& phrase);
  Status NewNode(std::string_view file_name, xbase::Database* db, Node& n);

  const AggregatorDef& def_;
  const RunContext ctx_;
  KeyTable<Node> nodes_;
  TextPool texts_;  // the nodes' file types and directories
  NextIndex next_;
  StoredKeys stored_;
  AggregatorSet* set_ = nullptr;
  TfrmSearchPhrases* phrases_ = nullptr;
  TfrmReferer* referer_ = nullptr;
  TfrmSearchEn* search_en_ = nullptr;
  bool apart_ = false;

  // The query analysis' own state (PrepareLine): the line's breakdown values and the
  // search-engine cache. Used by whoever analyses the lines, never by AddLine of a prepared line.
  BreakdownState* state_ = nullptr;
  BreakdownState prepared_state_;
  // Search-engine cache of the query analysis.
  TfrmBTSearchEn engines_;
  std::string cached_base_;
  std::string cached_engine_;
  std::string indicator_slots_[3];

  std::vector<QueryPart> parts_;
  std::size_t n_parts_ = 0;
  std::string scratch_;
  // Working texts of the referrer analysis, reused from line to line.
  std::string ref_lower_, ref_query_, found_phrase_, lower_base_, lower_query_;
};

}  // namespace orv::agg
