#include "mergemonitor/aggregators/catalogue.h"

#include <algorithm>
#include <iterator>

#include "mergemonitor/aggregators/tfrmauthuser.h"
#include "mergemonitor/aggregators/tfrmbrowser.h"
#include "mergemonitor/aggregators/tfrmcomplete.h"
#include "mergemonitor/aggregators/tfrmerrors.h"
#include "mergemonitor/aggregators/tfrmfiles.h"
#include "mergemonitor/aggregators/tfrmfilstat.h"
#include "mergemonitor/aggregators/tfrmip.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/aggregators/tfrmkeywords.h"
#include "mergemonitor/aggregators/tfrmlast200visitors.h"
#include "mergemonitor/aggregators/tfrmlengthofvisit.h"
#include "mergemonitor/aggregators/tfrmplatform.h"
#include "mergemonitor/aggregators/tfrmreferer.h"
#include "mergemonitor/aggregators/tfrmsearchen.h"
#include "mergemonitor/aggregators/tfrmsearchphrases.h"
#include "mergemonitor/aggregators/tfrmvisitip.h"
#include "mergemonitor/aggregators/tfrmxfilnames.h"
#include "mergemonitor/aggregators/tfrmxreferer.h"
#include "mergemonitor/aggregators/tfrmxstats.h"
#include "mergemonitor/aggregators/tfrmxtransact.h"
#include "mergemonitor/aggregators/watch_stats.h"

namespace orv::agg {

namespace {

// One row per aggregator, in creation order. Rows of aggregators not built yet are absent; the
// set then skips their steps.
constexpr AggregatorDef kAggregators[] = {
    {.id = AggId::kReferer,
     .name = "TfrmReferer",
     .table = "Referer",
     .tag = "REFNDX",
     .keys = {{"DDATE", 5}, {"REFERER", 60}, {"MYINDEX", 10}},
     .make = &TfrmReferer::Create},
    {.id = AggId::kXReferer,
     .name = "TfrmxReferer",
     .table = "xReferer",
     .tag = "XREF",
     .keys = {{"DDATE", 5}, {"REFINDEX", 10}, {"MYCONINDEX", 10}},
     .make = &TfrmxReferer::Create},
    // Every transaction line is a record of its own: appended without a seek.
    {.id = AggId::kXTransact,
     .name = "TfrmxTransact",
     .table = "xtransact",
     .tag = "DDATE",
     .make = &TfrmxTransact::Create},
    {.id = AggId::kVisitIP,
     .name = "TfrmVisitIP",
     .table = "VisitIP",
     .tag = "DDATE",
     .keys = {{"DDATE", 5}, {"IP", 50}, {"MYINDEX", 10}},
     .sums = {{"HITS"}, {"PAGEVIEWS"}, {"CLIENTS"}, {"NKB"}},
     .make = &TfrmVisitIP::Create},
    {.id = AggId::kVisitAuth,
     .name = "TfrmVisitAuth",
     .table = "VisitAuth",
     .tag = "DDATE",
     .keys = {{"DDATE", 5}, {"AUTHINDEX", 10}, {"MYINDEX", 10}},
     .sums = {{"HITS"}, {"PAGEVIEWS"}, {"CLIENTS"}, {"NKB"}},
     .make = &TfrmVisitAuth::Create},
    {.id = AggId::kXIPCountry,
     .name = "TfrmXIPCountry",
     .table = "XIPCountry",
     .tag = "XTAG",
     .keys = {{"DDATE", 5}, {"COUNTRYCOD", 10}, {"MYCONINDEX", 10}},
     .sums = {{"CLIENTS"}, {"CONVERTED"}, {"COST", SumKind::kMoney}, {"REVENUE", SumKind::kMoney}},
     .make = &TfrmXIPCountry::Create},
    {.id = AggId::kXFileStat,
     .name = "TfrmXFileStat",
     .table = "filestatc",
     .tag = "SUBINDEX",
     .keys = {{"DDATE", 5}, {"SUBINDEX", 10}},
     .sums = {{"CLIENTS"}, {"PAGEVIEWS"}, {"HITS"}, {"NKB"}},
     .make = &TfrmXFileStat::Create},
    // Parameter values take part in the key with their first 15 characters.
    {.id = AggId::kXFilnames,
     .name = "TfrmXFilnames",
     .table = "filnamesc",
     .tag = "MYCONINDEX",
     .keys = {{"MYCONINDEX", 10},
              {"PARAM1", 15},
              {"PARAM2", 15},
              {"PARAM3", 15},
              {"PARAM4", 15},
              {"PARAM5", 15}},
     .make = &TfrmXFilnames::Create},
    // Key: the file name and the five page parameters (the tag seeks the name alone).
    {.id = AggId::kFiles,
     .name = "TfrmFiles",
     .table = "FilNames",
     .tag = "FILENAME",
     .make = &TfrmFiles::Create},
    // The ring of the latest visits: its two tables are replaced whole at every save.
    {.id = AggId::kLast200Visitors,
     .name = "TfrmLast200Visitors",
     .table = "VisLast200",
     .tag = {},
     .make = &TfrmLast200Visitors::Create},
    {.id = AggId::kFilStat,
     .name = "TfrmFilStat",
     .table = "FileStat",
     .tag = "FILESTAT",
     .keys = {{"DDATE", 5}, {"MYINDEX", 10}},
     .make = &TfrmFilStat::Create},
    {.id = AggId::kBrowser,
     .name = "TfrmBrowser",
     .table = "Browser",
     .tag = "BROWSERND",
     .keys = {{"DDATE", 5}, {"BROWSER", 60}, {"MYINDEX", 10}},
     .make = &TfrmBrowser::Create},
    {.id = AggId::kViewsPerVisit,
     .name = "TfrmViewsPerVisit",
     .table = "ViewsPerVisit",
     .tag = "PAGEDDATE",
     .keys = {{"DDATE", 5}, {"PAGEVWCNT", 10}},
     .sums = {{"CLIENTS"}},
     .make = &TfrmViewsPerVisit::Create},
    {.id = AggId::kLengthOfVisit,
     .name = "TfrmLengthOfVisit",
     .table = "LengthOfVisit",
     .tag = "SPENT",
     .keys = {{"DDATE", 5}, {"TIMESPENT", 5}},
     .sums = {{"CLIENTS"}, {"PAGEVIEWS"}},
     .make = &TfrmLengthOfVisit::Create},
    {.id = AggId::kSearchEn,
     .name = "TfrmSearchEn",
     .table = "SearchEn",
     .tag = "MYSEARCHEN",
     .keys = {{"DDATE", 5}, {"SRCHENGINE", 60}},
     .make = &TfrmSearchEn::Create},
    {.id = AggId::kPlatform,
     .name = "TfrmPlatform",
     .table = "Platform",
     .tag = "PLATFORMND",
     .keys = {{"DDATE", 5}, {"PLATFORM", 60}, {"MYINDEX", 10}},
     .make = &TfrmPlatform::Create},
    {.id = AggId::kAuthUser,
     .name = "TfrmAuthUser",
     .table = "AuthUser",
     .tag = "AUTHUSERND",
     .keys = {{"DDATE", 5}, {"USERNAME", 40}, {"MYINDEX", 10}},
     .make = &TfrmAuthUser::Create},
    {.id = AggId::kIP,
     .name = "TfrmIP",
     .table = "IP",
     .tag = "IPDDATE",
     .keys = {{"DDATE", 5}, {"IP", 50}},
     .sums = {{"HITS"}, {"PAGEVIEWS"}, {"CLIENTS"}, {"NKB", SumKind::kFloat}},
     .make = &TfrmIP::Create},
    {.id = AggId::kIPClients,
     .name = "TfrmIPClients",
     .table = {},
     .tag = {},
     .make = &TfrmIPClients::Create},
    {.id = AggId::kKeyword,
     .name = "TfrmKeyword",
     .table = "KeyWord",
     .tag = "KEYDATE",
     .keys = {{"DDATE", 5}, {"KEYWORD", 30}},
     .make = &TfrmKeyword::Create},
    {.id = AggId::kKeywords,
     .name = "TfrmKeywords",
     .table = "KeyWords",
     .tag = "KEYWDATE",
     .keys = {{"DDATE", 5}, {"SEARCHENG", 25}, {"KEYSINDEX", 10}, {"MYINDEX", 10}},
     .make = &TfrmKeywords::Create},
    {.id = AggId::kSearchPhrases,
     .name = "TfrmSearchPhrases",
     .table = "srcphrases",
     .tag = "KEYWORD",
     .keys = {{"KEYWORD", 80}},
     .make = &TfrmSearchPhrases::Create},
    {.id = AggId::kComplete,
     .name = "TfrmComplete",
     .table = "Complete",
     .tag = "DDATETIME",
     .make = &TfrmComplete::Create},
    {.id = AggId::kErrors,
     .name = "TfrmErrors",
     .table = "FilesErr",
     .tag = "DDATETIME",
     .keys = {{"DDATE", 5}, {"MYINDEX", 10}, {"STATUSCODE", 11}},
     .make = &TfrmErrors::Create},
    {.id = AggId::kWatchStats,
     .name = "WatchStats",
     .table = "WatchStats",
     .tag = "DDATETIME",
     .make = &WatchStatsAggregator::Create},
};

// The per-line sequence of a counted line.
constexpr LineStep kCountedLine[] = {
    {.agg = AggId::kBrowser, .call = Call::kDetect},
    {.agg = AggId::kFiles},
    {.agg = AggId::kFilStat},
    {.agg = AggId::kIP},
    {.agg = AggId::kReferer, .when = When::kNewVisit},
    {.agg = AggId::kFilStat, .call = Call::kEntryPage, .when = When::kNewVisit},
    {.action = Action::kClearVisitFields, .when = When::kNotNewVisit},
    {.agg = AggId::kIP, .call = Call::kVisitFollowUp},
    {.agg = AggId::kIPClients, .call = Call::kVisitFollowUp},
    {.action = Action::kClientLabel},
    {.agg = AggId::kSearchPhrases},
    {.agg = AggId::kKeyword},
    {.agg = AggId::kKeywords},
    {.agg = AggId::kBrowser, .when = When::kNewVisit},
    {.agg = AggId::kPlatform, .when = When::kNewVisit},
    {.agg = AggId::kSearchEn, .when = When::kNewVisit},
    {.agg = AggId::kAuthUser, .when = When::kHasAuthUser},
    {.agg = AggId::kComplete},
    {.action = Action::kConversions},
    {.agg = AggId::kXIPCountry, .when = When::kNewVisitOrProxyMedia},
    {.agg = AggId::kXReferer, .when = When::kNewVisitOrProxyMedia},
    {.agg = AggId::kVisitIP, .when = When::kProxyProfile},
    {.agg = AggId::kVisitAuth, .when = When::kProxyProfile},
    // Every line: a visit takes a slot of the ring, a page view joins its visit's slot.
    {.agg = AggId::kLast200Visitors},
    {.agg = AggId::kWatchStats, .when = When::kHasHits},
    {.agg = AggId::kFiles, .call = Call::kAddImage, .when = When::kImageNotFavicon},
    {.agg = AggId::kErrors},
};

// A line with status 400..1000: the file index first (counters left out), then the errors.
constexpr LineStep kErrorLine[] = {
    {.agg = AggId::kFiles, .call = Call::kAddErrorLine},
    {.agg = AggId::kErrors, .call = Call::kAddErrorLine},
};

constexpr AggId kFlushOrder[] = {
    AggId::kIPClients,       AggId::kFiles,         AggId::kFilStat,       AggId::kReferer,
    AggId::kVisitIP,         AggId::kVisitAuth,     AggId::kXReferer,      AggId::kXTransact,
    AggId::kXIPCountry,      AggId::kXFileStat,     AggId::kXFilnames,     AggId::kBrowser,
    AggId::kSearchEn,        AggId::kPlatform,      AggId::kAuthUser,      AggId::kIP,
    AggId::kLast200Visitors, AggId::kViewsPerVisit, AggId::kLengthOfVisit, AggId::kKeyword,
    AggId::kKeywords,        AggId::kSearchPhrases, AggId::kComplete,      AggId::kErrors,
    AggId::kWatchStats,
};

// What each of them reads, and why no other step sees it (LaterStageAggregators):
// - Complete: the date, time, status, client and index fields of the line (all set by the steps
//   before it; the conversions, xFilnames and the last visitors after it write Cost, Revenue,
//   MyConIndex, KeysIndex, SubIndex and VisitIndex only) and its own seconds; its early writer is
//   its own thread. The client statistics reach it only in interactive profiles.
// - Keyword: the breakdown's search phrase as it stands at its step (the keywords step after it
//   may set it to "NotSpec"), kept in the line; the day and hits of the line.
// - Keywords: the breakdown's traffic source and the line's phrase index, cost and revenue as
//   they stand at its step (the conversions after it change the last three), and the same at
//   each conversion the line reached, kept in the line; what it does to the line and the
//   breakdown (the client label the engines' step reads, the "NotSpec" phrase) is done at its
//   step, by Hold. Its conversions come from the conversions step alone.
// - WatchStats: the URL, client, referrer, day and hits of the line and the profile's watches,
//   which are loaded before the lines and used by it alone.
// - FilStat, LengthOfVisit, ViewsPerVisit: the file statistics read the line's file index, type
//   and sums, and its Clients as it stands at their step (the client statistics set it after),
//   kept in the line; the three are credited a visit when it ends: the client statistics keep the
//   visit a line ended in that line (TfrmIPClients::CreditLater), and the file statistics' step
//   credits it right after the line's own sums, where the client statistics' step comes after
//   it on one stage. The save's last visits are credited on the engine's thread after the lines.
// - Last200Visitors: the client, visit flag, file, referrer and phrase indexes, page view and time
//   of the line (the conversions before it set KeysIndex; no step after it writes any of them) and
//   its own ring and slots; it writes VisitIndex, which no other step reads. The ring is read from
//   its tables before the lines.
// - Platform, AuthUser: the agent (cleared only on lines that open no visit, before their step),
//   the user, day and sums of the line; their stored keys, read before the lines and, for another
//   stored day, at their step's place on the engine's thread (Hold); their index fields are read
//   by the complete log and the users' proxy statistics alone, both after them in this stage.
// - VisitIP, VisitAuth (proxy profiles): the day, client or user index, file index and sums of the
//   line; no other step calls them.
// - Browser: its visit step reads the browser the detection found, which the detection keeps in
//   the line (BrowserName and Browser: worked out before the line is counted, or at the detection
//   step's place on the engine's thread, by Hold, for a line not prepared), the day and sums of
//   the line, and its own nodes and stored keys (the day read at its step's place by Hold); its
//   index field is read by the complete log alone. The detection's agent cache is touched only
//   where the line is prepared, or by Hold.
constexpr AggId kLaterStage[] = {AggId::kFilStat,   AggId::kViewsPerVisit,   AggId::kLengthOfVisit,
                                 AggId::kKeyword,   AggId::kKeywords,        AggId::kPlatform,
                                 AggId::kAuthUser,  AggId::kComplete,        AggId::kVisitIP,
                                 AggId::kVisitAuth, AggId::kLast200Visitors, AggId::kWatchStats,
                                 AggId::kBrowser};

// The groups of the later stage that may count on threads of their own, one after another
// (LaterStageThread): the aggregators of two groups share nothing while the lines are counted,
// and a field of the line that a step of the later stage writes is read only by the steps after
// it in its own group or in a group after it (a line reaches a group once the groups before it
// are done with it). The file
// statistics credit the ended visits to the visit length and depth statistics, so the three are
// one group. The browsers, platforms, users and proxy statistics write the index fields the
// complete log reads, so their group comes before the complete log's. In the order the threads of a
// chain take them; neighbours share a thread when there are fewer threads than groups, so the order
// pairs a costly group with a cheap one.
struct LaterGroup {
  AggId id;
  int group;
};
constexpr LaterGroup kLaterGroups[] = {
    {AggId::kBrowser, 0},       {AggId::kPlatform, 0},        {AggId::kAuthUser, 0},
    {AggId::kVisitIP, 0},       {AggId::kVisitAuth, 0},       {AggId::kComplete, 1},
    {AggId::kWatchStats, 2},    {AggId::kLast200Visitors, 2}, {AggId::kKeyword, 3},
    {AggId::kKeywords, 3},      {AggId::kFilStat, 4},         {AggId::kViewsPerVisit, 4},
    {AggId::kLengthOfVisit, 4},
};
constexpr int kLaterGroupCount = 5;

constexpr bool EveryLaterAggregatorHasAGroup() {
  for (const AggId id : kLaterStage) {
    int found = 0;
    for (const LaterGroup& g : kLaterGroups)
      if (g.id == id && g.group >= 0 && g.group < kLaterGroupCount) ++found;
    if (found != 1) return false;
  }
  return std::size(kLaterGroups) == std::size(kLaterStage);
}
static_assert(EveryLaterAggregatorHasAGroup());

}  // namespace

std::span<const AggregatorDef> Aggregators() noexcept { return kAggregators; }

std::span<const AggId> LaterStageAggregators() noexcept { return kLaterStage; }

bool RunsInLaterStage(AggId id) noexcept {
  for (const AggId later : kLaterStage)
    if (later == id) return true;
  return false;
}

int LaterStageGroups() noexcept { return kLaterGroupCount; }

int LaterStageThread(AggId id, int threads) noexcept {
  const int n = std::clamp(threads, 1, kLaterGroupCount);
  for (const LaterGroup& g : kLaterGroups)
    if (g.id == id) return g.group * n / kLaterGroupCount;
  return -1;
}

const AggregatorDef* FindAggregator(AggId id) noexcept {
  for (const AggregatorDef& d : kAggregators)
    if (d.id == id) return &d;
  return nullptr;
}

std::span<const LineStep> CountedLineSteps() noexcept { return kCountedLine; }
std::span<const LineStep> ErrorLineSteps() noexcept { return kErrorLine; }
std::span<const AggId> FlushOrder() noexcept { return kFlushOrder; }

}  // namespace orv::agg
