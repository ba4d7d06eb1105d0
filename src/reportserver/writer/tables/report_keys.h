#pragma once
// The report keys that the table writers compare, in one place: every spelling the tables test
// for, and the report-name groups of the top list. A key is compared exactly (the report keys are
// the catalogue's own names). `AllTableKeys` lists them all, so a test can hold them against the
// report catalogue.

#include <cstdint>
#include <span>
#include <string_view>

namespace orv::report::tables {

// The top-list groups; a report may be in several (a page report with a trend column).
enum TopGroup : std::uint32_t {
  kSearchGroup = 1u << 0,
  kPageGroup = 1u << 1,
  kFileGroup = 1u << 2,
  kMediaGroup = 1u << 3,
  kVisitorGroup = 1u << 4,
  kOnlineGroup = 1u << 5,
  kCapabilityGroup = 1u << 6,
  kCategoryGroup = 1u << 7,
  kRefererGroup = 1u << 8,
  kAdGroup = 1u << 9,
  kTrendGroup = 1u << 10,
};

// The groups of a report key; 0 for a key of no group (the default layout).
std::uint32_t TopGroupsOf(std::string_view key);
inline bool InTopGroup(std::string_view key, TopGroup group) {
  return (TopGroupsOf(key) & group) != 0;
}

// True when the key is one of the names.
bool IsOneOf(std::string_view key, std::span<const std::string_view> names);
inline bool IsOneOf(std::string_view key, std::initializer_list<std::string_view> names) {
  return IsOneOf(key, std::span<const std::string_view>(names.begin(), names.size()));
}

namespace key {
// Top list.
inline constexpr std::string_view kNoHitsSearch = "NoHitsSearch";
inline constexpr std::string_view kViewsPerVisit = "Views per Visit";
inline constexpr std::string_view kLengthOfVisit = "Length of Visit";
inline constexpr std::string_view kAuthTopUsers = "Authenticated Top Users";
inline constexpr std::string_view kMostActiveUsers = "Most Active Users";
inline constexpr std::string_view kMostDownloaded = "Most Downloaded Files";
inline constexpr std::string_view kFilesLeast = "FilesLeast";
inline constexpr std::string_view kPagesTop = "PagesTop";
inline constexpr std::string_view kDirTop = "DirTop";
inline constexpr std::string_view kImagesTop = "ImagesTop";
inline constexpr std::string_view kUnknownTop = "UnknownTop";
inline constexpr std::string_view kBookmark = "Bookmark";
inline constexpr std::string_view kTopBrowsers = "TopBrowsers";
inline constexpr std::string_view kCategoryDetail = "CategoryDetail";
inline constexpr std::string_view kCategoryDetailByIP = "CategoryDetailByIP";
inline constexpr std::string_view kMostPopAcceptWeb = "MostPopAcceptWeb";
inline constexpr std::string_view kMostPopUnacceptWeb = "MostPopUnacceptWeb";
inline constexpr std::string_view kURLCatSummary = "URLCatSummary";
inline constexpr std::string_view kURLClas = "URLClas";
inline constexpr std::string_view kAuthAccept = "AuthAccept";
inline constexpr std::string_view kAuthUnaccept = "AuthUnaccept";
inline constexpr std::string_view kAuthTopClients = "AuthTopClients";
inline constexpr std::string_view kClientsTopOrg = "ClientsTopOrg";
inline constexpr std::string_view kSpidersTopOrg = "SpidersTopOrg";
inline constexpr std::string_view kCountriesTop = "CountriesTop";
inline constexpr std::string_view kCountriesTopSpider = "CountriesTopSpider";
inline constexpr std::string_view kOrganizations = "Organizations";
inline constexpr std::string_view kServerAttacks = "ServerAttacks";
inline constexpr std::string_view kPathThroughSite = "PathThroughSite";
inline constexpr std::string_view kRefererSite = "RefererSite";
inline constexpr std::string_view kRefererURL = "RefererURL";
inline constexpr std::string_view kReferers = "Referers";
inline constexpr std::string_view kPageReferers = "PageReferers";
inline constexpr std::string_view kAdClicks = "AdClicks";
inline constexpr std::string_view kAdViews = "AdViews";
inline constexpr std::string_view kAuthDetail = "AuthDetail";
inline constexpr std::string_view kErrorReferersRow = "ErrorReferers";
inline constexpr std::string_view kSearchPhrasesPerEngine = "SearchPhrasesPerEngine";
inline constexpr std::string_view kSpiderActivityRow = "SpiderActivity";
inline constexpr std::string_view kAuthUserDetail = "AuthUserDetail";
inline constexpr std::string_view kAuthUserDetailByIP = "AuthUserDetailByIP";
inline constexpr std::string_view kPagesAuth = "PagesAuth";
inline constexpr std::string_view kPagesIP = "PagesIP";
inline constexpr std::string_view kWhoIsOn = "Who is on";
// Grouped detail tables.
inline constexpr std::string_view kErrorReferers = "Error Referers";
inline constexpr std::string_view kSpiderActivity = "Spider Activity";
inline constexpr std::string_view kTopDestinations = "Top Destinations";
// Fixed tables.
inline constexpr std::string_view kFileTypes = "FileTypes";
inline constexpr std::string_view kClientErrors = "ClientErrors";
inline constexpr std::string_view kServerErrors = "Server Errors";
inline constexpr std::string_view kRequestsCausingErrors = "Requests causing Errors";
inline constexpr std::string_view kDetailDailyErrors = "Detail Daily Errors";
inline constexpr std::string_view kFilesDetail = "FilesDetail";
inline constexpr std::string_view kURLParameterQuery = "URLParameterQuery";
// Column tables.
inline constexpr std::string_view kConversionPageByReferer = "Conversion Page by Referer";
inline constexpr std::string_view kLastVisitorsClickPath = "Last Visitors Click Path";
inline constexpr std::string_view kLastSpiderPaths = "Last Spider Paths";
inline constexpr std::string_view kLastVisitorsClickPathDetail = "Last Visitors Click Path Detail";
inline constexpr std::string_view kLastSpiderPathsDetail = "Last Spider Paths Detail";
inline constexpr std::string_view kReferersByCountry = "Referers by Country";
inline constexpr std::string_view kWhoClickedMyAds = "Who clicked my ads";
inline constexpr std::string_view kSuspiciousAdClicks = "Suspicious ad clicks";
inline constexpr std::string_view kRoiCampaignSourceKeyword = "ROI Campaign Source and Keyword ";
inline constexpr std::string_view kTransactions = "Transactions";
inline constexpr std::string_view kSearchEngineAndPhrase = "Search Engine and Phrase";
inline constexpr std::string_view kRefererPage = "Referer Page";
inline constexpr std::string_view kTopReferingSites = "Top Refering Sites";
inline constexpr std::string_view kTopReferingDomains = "Top Refering Domains";
}  // namespace key

// The search-phrase reports whose cells take the second cell class.
std::span<const std::string_view> SearchPhraseClassReports();
// The URL parameter reports (their heads are not translated, their Param columns show display
// names).
std::span<const std::string_view> UrlParameterReports();
// Reports whose "l" link cell carries the page title of the MyIndex column.
std::span<const std::string_view> TitledLinkReports();
// Reports whose "l" cells keep their value in a drill-down.
std::span<const std::string_view> NoDrillDateLinkReports();

// The keyword and search-phrase reports (their key names a phrase or a keyword, any case):
// their key texts are shown as they are, never URL-decoded.
bool IsKeywordOrPhraseReport(std::string_view key);

// Every key above and every name of the top-list groups.
std::span<const std::string_view> AllTableKeys();

// The key the table code compares for the key a report's page is handed over with: a few
// reports reach the page under their page key ("ViewsPerVisit", "LengthOfVisit", "WhoIsOn",
// "AuthTopUsers" ...), which stands for the report name the tables test; any other key is
// itself.
std::string_view TableKeyOf(std::string_view handed_key);
// The page keys that TableKeyOf maps, with the report names they stand for.
struct PageKeyAlias {
  std::string_view page_key;
  std::string_view table_key;
};
std::span<const PageKeyAlias> PageKeyAliases();
// The report names that a top list compares under a key of its groups ("Top Pages" is
// "PagesTop"), and that key for a name (any other name is itself). Column tables keep the name.
std::span<const PageKeyAlias> TopListAliases();
std::string_view TopListKeyOf(std::string_view table_key);

}  // namespace orv::report::tables
