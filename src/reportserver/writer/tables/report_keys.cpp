/*
 * Answers questions about report names from constant tables: which top-list groups a name is in,
 * which name stands for another, and which short list holds it. Table lookups are linear scans
 * with exact, case-sensitive comparison; the keyword test instead searches a lowered copy of the
 * key. A handed key goes through TableKeyOf to become a table key, and a top list can take that
 * result on through TopListKeyOf before asking for its groups. The arrays are constexpr and live
 * as long as the program, so the spans returned over them do not expire. AllTableKeys merges the
 * names into one sorted list on its first call and keeps it.
 */
#include "reportserver/writer/tables/report_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/ascii.h"

namespace orv::report::tables {

namespace {

// One report name with all of its groups. The lookup stops at the first row with the name, so a
// name needs a single row that carries every group it belongs to.
struct GroupRow {
  std::string_view name;
  // A mask of TopGroup bits, not a single enumerator. PagesTop holds kPageGroup | kTrendGroup, 2 +
  // 1024 = 1026, so InTopGroup is true for either of the two.
  std::uint32_t groups;
};

// The report-name groups of the top list.
constexpr GroupRow kGroupRows[] = {
    {"Top Search Engines", kSearchGroup},
    {"Paid Search Engines", kSearchGroup},
    {"Organic Search Engines", kSearchGroup},
    {"SearchPhrases", kSearchGroup},
    {"SearchKeywords", kSearchGroup},
    {"PagesTop", kPageGroup | kTrendGroup},
    {"PagesLeast", kPageGroup | kTrendGroup},
    {"PagesTopEntry", kPageGroup | kTrendGroup},
    {"PagesTopStatic", kPageGroup | kTrendGroup},
    {"PagesTopDynamic", kPageGroup | kTrendGroup},
    {"PagesTopExit", kPageGroup | kTrendGroup},
    {"ImagesTop", kPageGroup | kTrendGroup},
    {"Bookmark", kPageGroup | kTrendGroup},
    {"SingleAccess", kPageGroup | kTrendGroup},
    {"DirTop", kPageGroup},
    {"UnknownTop", kPageGroup | kTrendGroup},
    {"Most Downloaded Files", kFileGroup | kTrendGroup},
    {"FilesLeast", kFileGroup | kTrendGroup},
    {"AudioTop", kMediaGroup},
    {"VideoTop", kMediaGroup},
    {"ClientsTop", kVisitorGroup | kTrendGroup},
    {"SpidersTop", kVisitorGroup | kTrendGroup},
    {"ClientsTopBandwidth", kVisitorGroup},
    {"SpidersTopBandwidth", kVisitorGroup},
    {"Who is on", kOnlineGroup},
    {"Recent Spiders", kOnlineGroup},
    {"FrameSupport", kCapabilityGroup},
    {"VBScriptSupport", kCapabilityGroup},
    {"JavaSupport", kCapabilityGroup},
    {"JavaApplet", kCapabilityGroup},
    {"ActiveX", kCapabilityGroup},
    // The capability reports as the catalogue hands them over (the chart rules know them so).
    {"Frame Support", kCapabilityGroup},
    {"VBScript Support", kCapabilityGroup},
    {"JavaScript Support", kCapabilityGroup},
    {"Java Applet Support", kCapabilityGroup},
    {"ActiveX Support", kCapabilityGroup},
    {"CategoryDetail", kCategoryGroup},
    {"CategoryDetailByIP", kCategoryGroup},
    {"MostPopAcceptWeb", kCategoryGroup},
    {"MostPopUnacceptWeb", kCategoryGroup},
    {"URLCatSummary", kCategoryGroup},
    {"URLClas", kCategoryGroup},
    {"Referers", kRefererGroup},
    {"RefererURL", kRefererGroup},
    {"RefererSite", kRefererGroup},
    {"PageReferers", kRefererGroup},
    {"AdViews", kAdGroup},
    {"AdClicks", kAdGroup},
    {"ClientsTopOrg", kTrendGroup},
    {"SpidersTopOrg", kTrendGroup},
    {"CountriesTop", kTrendGroup},
    {"CountriesTopSpider", kTrendGroup},
};

// Whole names, not prefixes: "Compare Search Engines2" needs its own entry beside "Compare Search
// Engines". None of these names has a row in kGroupRows, so TopGroupsOf gives 0 for them.
constexpr std::string_view kSearchPhraseClass[] = {
    "Compare Search Engines", "Compare Search Engines2",  "Revenue by Search Phrase",
    "Cost by Search Phrase",  "Opt-Ins by Search Phrase", "Trials by Search Phrase",
    "Orders by Search Phrase"};
// "URL Parameter Query" is not among these; TableKeyOf turns that name into the key of a fixed
// table instead.
constexpr std::string_view kUrlParameter[] = {"URL Parameter Analysis", "URL 2D Parameter Analysis",
                                              "URL 2D+ Parameter Analysis"};
// These are report names as they stand before TopListKeyOf. "Top Pages" matches here but
// "PagesTop" does not, so a caller has to test this list with the name and not with the top-list
// key.
constexpr std::string_view kTitledLink[] = {
    "Top Pages",      "Top Pages and Parameters", "Entry Pages Bounce Rate",
    "Top Exit Pages", "Most Downloaded Files",    "Single Access Pages"};
// "Top Refering Sites" matches only before TopListKeyOf turns it into "Referers". The spelling
// "Refering" is part of the key and has to stay the same here, in the alias table and in the key
// constants.
constexpr std::string_view kNoDrillDateLink[] = {"Referer Page",
                                                 "Sites Visited by IP",
                                                 "Sites Visited by Auth Users",
                                                 "Acceptable Visits by Auth Users",
                                                 "Unacceptable Visits by Auth Users",
                                                 "Acceptable Visits by IP",
                                                 "Unacceptable Visits by IP",
                                                 "Top Refering Sites"};

}  // namespace

// Returns the groups of the first row whose name equals the argument. Case and blanks count:
// "FrameSupport" and "Frame Support" are found because each has its own row, while "pagestop"
// gives 0. With 0, InTopGroup is false for every group.
std::uint32_t TopGroupsOf(std::string_view name) {
  for (const GroupRow& row : kGroupRows)
    if (row.name == name) return row.groups;
  return 0;
}

// An empty list gives false. The overload for a braced list forwards here with a span over the
// list's storage, which is valid for the length of the call.
bool IsOneOf(std::string_view k, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), k) != names.end();
}

// The span covers a constexpr array, so callers may keep it, and it fits the second parameter of
// IsOneOf directly.
std::span<const std::string_view> SearchPhraseClassReports() { return kSearchPhraseClass; }

// Works by substring and not by a list, so a new report whose name contains either word is taken
// in without an edit here. "SearchPhrases" and "ROI Campaign Source and Keyword" both match; "Top
// Pages" does not.
bool IsKeywordOrPhraseReport(std::string_view key) {
  // The two words sought are in lower case, so the key is lowered first; without this "Top Search
  // Phrases" would not match.
  const std::string lower = ascii::Lower(key);
  return lower.find("phrase") != std::string::npos || lower.find("keyword") != std::string::npos;
}
std::span<const std::string_view> UrlParameterReports() { return kUrlParameter; }
std::span<const std::string_view> TitledLinkReports() { return kTitledLink; }
std::span<const std::string_view> NoDrillDateLinkReports() { return kNoDrillDateLink; }

namespace {
// The left side is the handed key and the right side the table key. Several handed keys may share
// one table key, as "TopDestinations" and "FilesTop" do, but a handed key may stand here once,
// since the first match wins. Where the right side is a literal it has to equal the spelling in
// the group rows or name lists: a mistyped "ClientsTop" would find no groups and fall to the
// default layout.
constexpr PageKeyAlias kPageKeyAliases[] = {
    {"ViewsPerVisit", key::kViewsPerVisit},
    {"LengthOfVisit", key::kLengthOfVisit},
    {"WhoIsOn", key::kWhoIsOn},
    {"RecentSpiders", "Recent Spiders"},
    {"MostActiveUsers", key::kMostActiveUsers},
    {"AuthTopUsers", key::kAuthTopUsers},
    {"SitesVisitedByAuth", "Unacceptable Visits by Auth Users"},
    {"ErrorReferers", key::kErrorReferers},
    {"ServerErrors", key::kServerErrors},
    {"DetailDailyErrors", key::kDetailDailyErrors},
    {"SpiderActivity", key::kSpiderActivity},
    {"TopDestinations", key::kTopDestinations},
    {"FilesTop", key::kTopDestinations},
    // Reports handed over under their own names whose table is one of the fixed layouts: the
    // file types of the period, every HTTP error code with its description, and the two
    // parameters of the URL parameter query.
    {"Most Downloaded File Types", key::kFileTypes},
    {"Summary of HTTP Errors", key::kClientErrors},
    {"URL Parameter Query", key::kURLParameterQuery},
    // Top lists handed over under their own names, known to the list rules by their page keys.
    {"Top Visitor Countries", key::kCountriesTop},
    {"Top Spider Countries", key::kCountriesTopSpider},
    {"Top Images", key::kImagesTop},
    {"Top Audio Files", "AudioTop"},
    {"Top Video Files", "VideoTop"},
    {"Top Unknown Files", key::kUnknownTop},
    {"Most Accessed Directories", key::kDirTop},
    {"Site Bookmarked", key::kBookmark},
    {"Top Visitors", "ClientsTop"},
    {"Top Spiders", "SpidersTop"},
    {"Top Visitors by Bandwidth", "ClientsTopBandwidth"},
    {"Top Spiders by Bandwidth", "SpidersTopBandwidth"},
    // A page list handed over under its own name.
    {"Ad Views and Clicks", key::kPagesTop},
    // The client lists of the detail reports of one user or client, handed over under their own
    // names: their rows are clients, shown as the top visitors are.
    {"Individual Users", "ClientsTop"},
    {"Authenticated User Detail", "ClientsTop"},
    {"Authenticated User Detail by IP", "ClientsTop"},
    {"Pages by Auth User", "ClientsTop"},
    {"Pages by IP User", "ClientsTop"},
    {"User Detail", "ClientsTop"},
    {"Authenticated Visitor Detail", "ClientsTop"},
    {"Top Visitor Organizations", key::kClientsTopOrg},
    {"Top Spider Organizations", key::kSpidersTopOrg},
    {"Top Browsers", key::kTopBrowsers},
    {"Top Search Phrases", "SearchPhrases"},
    {"Top Search Keywords", "SearchKeywords"},
    {"ROI Campaign Source and Keyword", key::kRoiCampaignSourceKeyword},
};
}  // namespace

std::span<const PageKeyAlias> PageKeyAliases() { return kPageKeyAliases; }

namespace {
// Reports handed over under their own names that a layout row makes column tables (their names
// keep the column rules) and that are top lists of the page and referrer groups where no row
// gives them columns.
constexpr PageKeyAlias kTopListAliases[] = {
    {"Top Pages", key::kPagesTop},          {"Top Pages and Parameters", key::kPagesTop},
    {"Top Exit Pages", "PagesTopExit"},     {"Single Access Pages", "SingleAccess"},
    {"Top Refering Sites", key::kReferers},
};
}  // namespace

// Kept apart from the aliases of TableKeyOf. If "Top Pages" were mapped there, it would already be
// "PagesTop" when the titled-link list is tested, and would no longer match it.
std::span<const PageKeyAlias> TopListAliases() { return kTopListAliases; }

// Gives a report name the key under which its groups are stored. "Top Pages" has no group row of
// its own, but its key "PagesTop" has the page and trend groups. None of the resulting keys is
// itself a name in this table, so applying the function twice changes nothing more.
std::string_view TopListKeyOf(std::string_view table_key) {
  for (const PageKeyAlias& a : kTopListAliases)
    if (a.page_key == table_key) return a.table_key;
  // This view refers to the caller's characters, so it must not outlive them; a match above
  // returns a view of a string literal instead.
  return table_key;
}

// Makes one step and does not follow chains; none of the table keys is itself a handed key, so one
// step is enough. "ErrorReferers" becomes "Error Referers". "ROI Campaign Source and Keyword"
// becomes the key that ends in a blank, which an exact comparison would otherwise miss.
std::string_view TableKeyOf(std::string_view handed_key) {
  for (const PageKeyAlias& a : kPageKeyAliases)
    if (a.page_key == handed_key) return a.table_key;
  // An unlisted key passes through unchanged, still as a view of the caller's text and valid only
  // as long as that text.
  return handed_key;
}

// The alias tables are not read here, so a handed key such as "WhoIsOn" is absent while its table
// key "Who is on" is present.
std::span<const std::string_view> AllTableKeys() {
  // Initialised once, on the first call, which C++ makes safe when threads race to it. The vector
  // is not changed afterwards, so the returned span stays valid. It holds views of string literals
  // and copies no text.
  static const std::vector<std::string_view> all = [] {
    using namespace key;
    // This part is kept by hand: a constant added to the key namespace has to be added here too.
    // Names added to the group rows or to the four name lists come in by themselves below.
    std::vector<std::string_view> v = {kNoHitsSearch,
                                       kViewsPerVisit,
                                       kLengthOfVisit,
                                       kAuthTopUsers,
                                       kMostActiveUsers,
                                       kMostDownloaded,
                                       kFilesLeast,
                                       kPagesTop,
                                       kDirTop,
                                       kImagesTop,
                                       kUnknownTop,
                                       kBookmark,
                                       kTopBrowsers,
                                       kCategoryDetail,
                                       kCategoryDetailByIP,
                                       kMostPopAcceptWeb,
                                       kMostPopUnacceptWeb,
                                       kURLCatSummary,
                                       kURLClas,
                                       kAuthAccept,
                                       kAuthUnaccept,
                                       kAuthTopClients,
                                       kClientsTopOrg,
                                       kSpidersTopOrg,
                                       kCountriesTop,
                                       kCountriesTopSpider,
                                       kOrganizations,
                                       kServerAttacks,
                                       kPathThroughSite,
                                       kRefererSite,
                                       kRefererURL,
                                       kReferers,
                                       kPageReferers,
                                       kAdClicks,
                                       kAdViews,
                                       kAuthDetail,
                                       kErrorReferersRow,
                                       kSearchPhrasesPerEngine,
                                       kSpiderActivityRow,
                                       kAuthUserDetail,
                                       kAuthUserDetailByIP,
                                       kPagesAuth,
                                       kPagesIP,
                                       kWhoIsOn,
                                       kErrorReferers,
                                       kSpiderActivity,
                                       kTopDestinations,
                                       kFileTypes,
                                       kClientErrors,
                                       kServerErrors,
                                       kRequestsCausingErrors,
                                       kDetailDailyErrors,
                                       kFilesDetail,
                                       kURLParameterQuery,
                                       kConversionPageByReferer,
                                       kLastVisitorsClickPath,
                                       kLastSpiderPaths,
                                       kLastVisitorsClickPathDetail,
                                       kLastSpiderPathsDetail,
                                       kReferersByCountry,
                                       kWhoClickedMyAds,
                                       kSuspiciousAdClicks,
                                       kRoiCampaignSourceKeyword,
                                       kTransactions,
                                       kSearchEngineAndPhrase,
                                       kRefererPage,
                                       kTopReferingSites,
                                       kTopReferingDomains};
    // Many of these repeat a constant above, "PagesTop" for one; the repeats are removed at the
    // end.
    for (const GroupRow& row : kGroupRows) v.push_back(row.name);
    // The arrays differ in length and so in type. Turning each into a span gives the braced list
    // the single element type it needs.
    for (auto list : {std::span<const std::string_view>(kSearchPhraseClass),
                      std::span<const std::string_view>(kUrlParameter),
                      std::span<const std::string_view>(kTitledLink),
                      std::span<const std::string_view>(kNoDrillDateLink)})
      v.insert(v.end(), list.begin(), list.end());
    // Sorting has to come before unique, which drops only neighbouring equals. "Most Downloaded
    // Files" comes in three times, from the constant, the group row and the titled links, and
    // leaves once.
    std::sort(v.begin(), v.end());
    // unique moves the kept names to the front and returns their end; erase then cuts off the
    // leftover tail.
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  }();
  return all;
}

}  // namespace orv::report::tables
