#include "mergemonitor/aggregators/catalogue.h"

#include "mergemonitor/aggregators/tfrmcomplete.h"
#include "mergemonitor/aggregators/tfrmip.h"
#include "mergemonitor/aggregators/tfrmipclients.h"
#include "mergemonitor/aggregators/tfrmlengthofvisit.h"
#include "mergemonitor/aggregators/watch_stats.h"

namespace orv::agg {

namespace {

// One row per aggregator, in creation order. Rows of aggregators not built yet are absent; the
// set then skips their steps.
constexpr AggregatorDef kAggregators[] = {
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
    {.id = AggId::kIP,
     .name = "TfrmIP",
     .table = "IP",
     .tag = "IPDDATE",
     .keys = {{"DDATE", 5}, {"IP", 50}},
     .sums = {{"HITS"}, {"PAGEVIEWS"}, {"CLIENTS"}, {"NKB", SumKind::kFloat}},
     .make = &TfrmIP::Create},
    {.id = AggId::kIPClients, .name = "TfrmIPClients", .table = {}, .tag = {},
     .make = &TfrmIPClients::Create},
    {.id = AggId::kComplete,
     .name = "TfrmComplete",
     .table = "Complete",
     .tag = "DDATETIME",
     .make = &TfrmComplete::Create},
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
    {.agg = AggId::kXIPCountry, .when = When::kNewVisit},
    {.agg = AggId::kXReferer, .when = When::kNewVisit},
    {.agg = AggId::kVisitIP, .when = When::kProxyProfile},
    {.agg = AggId::kVisitAuth, .when = When::kProxyProfile},
    {.agg = AggId::kLast200Visitors, .when = When::kNewVisit},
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
    AggId::kIPClients,   AggId::kFiles,         AggId::kFilStat,       AggId::kReferer,
    AggId::kVisitIP,     AggId::kVisitAuth,     AggId::kXReferer,      AggId::kXTransact,
    AggId::kXIPCountry,  AggId::kXFileStat,     AggId::kXFilnames,     AggId::kBrowser,
    AggId::kSearchEn,    AggId::kPlatform,      AggId::kAuthUser,      AggId::kIP,
    AggId::kLast200Visitors, AggId::kViewsPerVisit, AggId::kLengthOfVisit, AggId::kKeyword,
    AggId::kKeywords,    AggId::kSearchPhrases, AggId::kComplete,      AggId::kErrors,
    AggId::kWatchStats,
};

}  // namespace

std::span<const AggregatorDef> Aggregators() noexcept { return kAggregators; }

const AggregatorDef* FindAggregator(AggId id) noexcept {
  for (const AggregatorDef& d : kAggregators)
    if (d.id == id) return &d;
  return nullptr;
}

std::span<const LineStep> CountedLineSteps() noexcept { return kCountedLine; }
std::span<const LineStep> ErrorLineSteps() noexcept { return kErrorLine; }
std::span<const AggId> FlushOrder() noexcept { return kFlushOrder; }

}  // namespace orv::agg
