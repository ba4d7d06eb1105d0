#pragma once
// TMyInfo: the record of one parsed log line.
//
// The line parser (line_parser.h) fills it from the split fields of the current line; the per-line
// loop of the breakdown engine completes a few values and hands the same record to every
// aggregator. Aggregators read any field and write only the index fields, NewVisit, Clients,
// ClientLabel, BrowserName and ExitPage (and the conversion and transaction fields that the
// query analysis and the conversion pages fill).
//
// Short texts are FixedString<N>: a longer value is cut at N characters, never rejected. The
// growable texts are std::string; the engine keeps one record and calls Reset() before each line,
// so their storage is reused and a line costs no heap allocation once the strings have grown.
//
// Dates are day-count date-times (orv::dt: days since 30 Dec 1899, fraction = time of day).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "mergemonitor/parser/fixed_string.h"

namespace orv::merge {

class TMyInfo {
 public:
  TMyInfo() = default;

  // Everything back to its initial state (texts empty, numbers 0), keeping string storage.
  void Reset() noexcept;

  // The user agent as the log gave it (Agent is cut at its capacity).
  std::string_view WholeAgent() const noexcept {
    return AgentText.empty() ? Agent.view() : std::string_view(AgentText);
  }

  // While the line is parsed: the raw date text; at the end DYear+DMonth+DDay+DHour ("yyyymmddhh").
  FixedString<30> DDateHour;
  FixedString<4> DYear;    // four-digit year
  FixedString<30> DMonth;  // two digits (a month name in the log is turned into its number)
  FixedString<15> DDay;    // two digits
  FixedString<8> DTime;    // DHour ":" DMinute ":" DSecond
  FixedString<2> DHour;
  FixedString<2> DMinute;
  FixedString<2> DSecond;
  bool NewVisit = false;       // set by the visit statistics when the line opens a visit
  FixedString<30> IP;          // client, lower case, one blank appended; "Unknown" for "-"
  FixedString<30> ServerIP;    // lower case, one blank appended
  FixedString<10> ServerPort;  // lower case
  bool KeepQuery = false;      // the URL is one of the profile's keep-query pages
  FixedString<8> Cached;       // "Cache", "Reloaded", "Inet" or "Unknown"
  std::string URL;             // path without method, protocol and (unless kept) query
  std::string QueryParams;     // query of the request, the query column and the referrer's query
  // QueryParams up to here is the request's own query (the landing page's); the rest is the
  // referrer's, whose parameters never make a visit paid.
  std::size_t OwnQueryLength = 0;
  std::string_view OwnQuery() const noexcept {
    return std::string_view(QueryParams).substr(0, std::min(OwnQueryLength, QueryParams.size()));
  }
  std::string Referer;       // "Unknown" for "-" or empty
  std::string Host;          // requested host column
  FixedString<40> AuthUser;  // user column, one blank appended
  FixedString<100> Agent;    // "Unknown" for "-" or empty
  // The whole agent when it is longer than Agent holds (empty otherwise): today's agents name
  // their browser after the 100th character, so the recognisers read WholeAgent().
  std::string AgentText;
  FixedString<50> SessionID;       // 24 characters after "sessionid...=" in the cookie
  FixedString<10> FileType;        // lower-case extension with its dot; ".htm" when none
  FixedString<60> ClientLabel;     // "Unknown" before each line
  FixedString<40> BrowserName;     // set by the browser statistics
  FixedString<8> DomainSuffix;     // host names only: the part after the last "."
  FixedString<10> MyIndex;         // index of the file (file statistics)
  FixedString<10> RefIndex;        // index of the referrer
  FixedString<10> PlatforNDX;      // index of the platform
  FixedString<10> BrowserNDX;      // index of the browser
  FixedString<10> AuthIndex;       // index of the authenticated user
  FixedString<10> SrcEnNdx;        // index of the search engine
  FixedString<10> KeysIndex;       // index of the search phrase; "1" + nine blanks before each line
  std::int32_t DWeekNo = 0;        // year * 100 + week of the year
  double DDateOnly = 0;            // the line's date at midnight
  double DDateTime = 0;            // date and time, time-zone shift applied; 0 = no date
  double DDateTimeShifted = 0;     // copy taken right after the time-zone shift
  double DDateTimeRaw = 0;         // copy taken before it is rebuilt from the text parts
  bool IsImage = false;            // FileType is one of .gif .jpg .png .ico .bmp .jpeg
  bool IsDownload = false;         // FileType is one of the "file" (download) extensions
  std::int32_t ExitPage = 0;       // exit-page flag of the complete log
  std::int32_t StatusCode = 0;     // 0 for "-" or empty
  std::int64_t Hits = 0;           // 1; for Windows Media logs the packet count
  std::int64_t PageViews = 0;      // 1 when the line is a page view
  std::int64_t Clients = 0;        // set by the visit statistics
  std::int64_t Bytes = 0;          // bytes column (NumberField)
  FixedString<25> CampaignSource;  // "source" of the tracking cookie ("PPC " in front for ppc)
  FixedString<25> Campaign;        // "campaign" of the tracking cookie
  FixedString<5> TransType;        // "order", "optin" or "trial" from "zztype" of the query
  std::string CampaignDetail;      // "detail", "q", "qry" or "query" of the tracking cookie

  // Conversion and transaction values, filled outside the parser (conversion pages of the engine
  // and the query analysis of the files statistics).
  FixedString<10> MyConIndex;     // conversion page index
  FixedString<25> ConvParams[5];  // the five parameter values of the conversion page
  FixedString<10> SubIndex;       // written by the cross file-name statistics
  FixedString<30> ProdCat;        // product category
  FixedString<35> Product;
  FixedString<15> Action;
  FixedString<10> TransID;  // transaction id
  FixedString<20> AffID;    // affiliate id
  float AffPercent = 0;     // affiliate percentage
  std::int32_t Quantity = 0;
  std::int64_t Cost = 0;      // fixed point, value * 10000
  std::int64_t Revenue = 0;   // fixed point, value * 10000
  FixedString<3> VisitIndex;  // slot of the visit in the last-200-visitors ring ("000".."199")

  // Values the query analysis of the file statistics takes from the referrer.
  FixedString<50> RefDomain;  // host of the referrer (its base, when it had a query)
  FixedString<150> RefQuery;  // query of the referrer (the text after its "?")
  std::string PhraseText;     // the search phrase a keyword parameter of the query gave

  // What the file catalogue's analysis of the query and referrer found, worked out before the
  // line is counted (possibly on another thread): the values of the line above are already set,
  // these are what the catalogue and the breakdown take from it when the line is counted.
  struct FileAnalysis {
    bool prepared = false;
    std::size_t name_at = 0, name_size = 0;      // the catalogued file name, a part of URL
    std::size_t domain_at = 0, domain_size = 0;  // its domain name, a part of URL
    FixedString<10> file_type;
    FixedString<25> params[5];  // the page parameters, part of the file's key
    std::string main_dir;
    std::string engine_name;  // the breakdown's traffic source of the line
    std::string phrase;       // the breakdown's search phrase of the line
    // The campaign source at each paid-source parameter, in order: the referrer and traffic
    // source of the visit are marked paid when the line is counted.
    std::vector<FixedString<25>> paid_sources;
    // The catalogue's own work, done on the line before it is counted (on a thread of its own:
    // TfrmFiles::Catalogue): MyIndex and KeysIndex are set, `phrase` is the breakdown's search
    // phrase as the catalogue's step leaves it, and `failure` what that step failed with. The
    // search phrases' own step, later in the sequence, is kept for its place: whether it takes a
    // phrase, the phrase and index it leaves, and its failure.
    bool catalogued = false;
    Status failure;
    bool phrase_step = false;
    std::string step_phrase;
    FixedString<10> step_keys_index;
    Status step_failure;
  };
  FileAnalysis Files;

  // The browser the browser statistics recognised in the agent before the line is counted
  // (possibly on another thread): with BrowserName (the short name) what a visit of the line
  // counts under.
  struct BrowserFound {
    bool found = false;
    FixedString<60> browser;  // name and version
    char flags[6] = {};       // frames, VBScript, JavaScript, Java applets, ActiveX; the type
  };
  BrowserFound Browser;

  // What the aggregators of the later stage need beside the line's own fields, kept by the
  // earlier stage at their steps' places in the per-line sequence (AggregatorSet).
  struct LaterStage {
    bool counted = false;  // the earlier stage counted the line: the later stage counts it too
    bool phrase_held = false;
    std::string phrase;  // the breakdown's search phrase at the single words' step
    // The keywords' step: its traffic source and the line's phrase index, cost and revenue as
    // they stood there, and the same of each conversion it took, in order.
    struct Keywords {
      FixedString<25> engine;
      FixedString<10> keys_index;
      FixedString<10> conversion_index;
      std::int64_t cost = 0, revenue = 0;
    };
    bool keywords_held = false;
    Keywords keywords;
    std::vector<Keywords> conversions;
    // The file statistics' step: the line's Clients there (the client statistics set it after).
    bool clients_held = false;
    std::int64_t clients = 0;
    // The visit of the line's client that the line ended (the client statistics' step), for the
    // visit length, depth and exit page statistics: its start, pages and minutes, and the file
    // and time of its last page (`exit`: it had one).
    struct EndedVisit {
      double start = 0;
      std::int64_t pages = 0, minutes = 0;
      bool exit = false;
      FixedString<10> exit_file;
      double exit_time = 0;
    };
    bool visit_ended = false;
    EndedVisit ended;
    // The client tracker's number of the visit of the line's client, counted from the last save
    // and taken modulo 200 (the ring of the latest visits gives visits its slots in turn), or -1
    // when the client has no visit.
    std::int16_t visit_turn = -1;
  };
  LaterStage Later;
};

inline void TMyInfo::Reset() noexcept {
  Later.counted = false;
  Later.phrase_held = false;
  Later.keywords_held = false;
  Later.conversions.clear();
  Later.clients_held = false;
  Later.visit_ended = false;
  Later.visit_turn = -1;
  DDateHour.clear();
  DYear.clear();
  DMonth.clear();
  DDay.clear();
  DTime.clear();
  DHour.clear();
  DMinute.clear();
  DSecond.clear();
  NewVisit = false;
  IP.clear();
  ServerIP.clear();
  ServerPort.clear();
  KeepQuery = false;
  Cached.clear();
  URL.clear();
  QueryParams.clear();
  OwnQueryLength = 0;
  Referer.clear();
  Host.clear();
  AuthUser.clear();
  Agent.clear();
  AgentText.clear();
  SessionID.clear();
  FileType.clear();
  ClientLabel.clear();
  BrowserName.clear();
  DomainSuffix.clear();
  MyIndex.clear();
  RefIndex.clear();
  PlatforNDX.clear();
  BrowserNDX.clear();
  AuthIndex.clear();
  SrcEnNdx.clear();
  KeysIndex.clear();
  DWeekNo = 0;
  DDateOnly = 0;
  DDateTime = 0;
  DDateTimeShifted = 0;
  DDateTimeRaw = 0;
  IsImage = false;
  IsDownload = false;
  ExitPage = 0;
  StatusCode = 0;
  Hits = 0;
  PageViews = 0;
  Clients = 0;
  Bytes = 0;
  CampaignSource.clear();
  Campaign.clear();
  TransType.clear();
  CampaignDetail.clear();
  MyConIndex.clear();
  for (auto& p : ConvParams) p.clear();
  SubIndex.clear();
  ProdCat.clear();
  Product.clear();
  Action.clear();
  TransID.clear();
  AffID.clear();
  AffPercent = 0;
  Quantity = 0;
  Cost = 0;
  Revenue = 0;
  VisitIndex.clear();
  RefDomain.clear();
  RefQuery.clear();
  PhraseText.clear();
  Files.prepared = false;
  Files.paid_sources.clear();
  Files.catalogued = false;
  Browser.found = false;
}

// The value KeysIndex takes before each line: "1" followed by nine blanks.
inline constexpr const char* kKeysIndexStart = "1         ";

}  // namespace orv::merge
