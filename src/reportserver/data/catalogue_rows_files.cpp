// Rows of the file, directory and advertisement reports, the error reports, the browser,
// capability, platform and spider reports and the referrer and search reports.
//
// The failed requests (FilesErr) carry hits only: their page-view, visit and kilobyte columns
// are 0. Status codes are compared as numbers. The referrer and search tables are filled alike
// for every profile type, so their reports read them on Interactive profiles too.

#include <iterator>

#include "reportserver/data/catalogue_rows.h"

namespace orv::report {

namespace {

// Builds a constant table of report definitions and hands it out as a read-only span; no query is
// run here. Small constexpr helpers each fill in one family of rows that share a shape, and rows
// that fit no family are written out in full. The query texts are pieced together from adjacent
// string literals, which is why the shared fragments are macros. Names in braces stay in the text
// as placeholders. Many reports appear twice under one name, once per variant, so a row is
// identified by its name and variant together.
constexpr std::string_view kFileKeys = "FilNames.filename,FilNames.PageTitle,FilNames.MyIndex,";
// Differs from kFileKeys in taking MyIndex from FileStat, the column these lists group by; the
// join makes both values equal. Like every key list in the table it ends with a comma, because the
// aggregates follow it in the select list and never start with one. Dropping that comma would run
// the last key into the first sum.
constexpr std::string_view kFileKeys2 = "FilNames.filename,FilNames.PageTitle, FileStat.MyIndex,";
#define ORV_FILE_STAT " FileStat.MyIndex = FilNames.MyIndex {24}"

// A file list of the summary tables, drilled down by day.
constexpr ReportDef StatFiles(std::string_view name, std::string_view keys,
                              std::string_view aggregates, std::string_view where,
                              std::string_view order, DetailSwitch detail = DetailSwitch::kOn) {
  // The order text also serves as the daily order, so the alias it names must be defined by the
  // aggregates passed in. That alias does not mean the same in each row: ThePage is sum(Hits) for
  // images but sum(PageViews) for audio and video. The image test appends a dot before searching
  // the list with $, "is contained in": if the list holds "jpg.", the type "jpg" matches, while
  // "jp" does not through that entry, as "jp." is not part of it.
  return {.name = name,
          .variant = Variant::kSummary,
          .tables = {"FileStat", "FilNames"},
          .keys = keys,
          .aggregates = aggregates,
          .where = where,
          .group = "FileStat.MyIndex",
          .order = order,
          .drill = DrillForm::kByDay,
          .daily_keys = "DDate,filestat.MyIndex MyIndex,filename, ",
          .daily_group = "filestat.MyIndex,DDate ",
          .daily_order = order,
          .pass_column = "FileStat.MyIndex",
          .pass_result = "MyIndex",
          .detail = detail,
          .detail_field = "MyIndex"};
}
// The same list of an Interactive profile over Complete.
constexpr ReportDef CompleteFiles(
    std::string_view name, std::string_view where, DetailSwitch detail = DetailSwitch::kOn,
    std::string_view keys = "Complete.MyIndex,FilNames.filename,FilNames.PageTitle, ",
    std::string_view group = "FilNames.filename ", bool daily = true) {
  // The three daily texts and the two pass fields are switched off together by daily = false. They
  // all work per MyIndex, which identifies a file, so the two lists that group by file type or by
  // directory turn them off. As daily is the last parameter, such a caller has to spell out
  // detail, keys and group as well. The order is fixed to ThePage, here the sum of page views,
  // even for images, which the summary list ranks by hits.
  return {.name = name,
          .variant = Variant::kInteractive,
          .tables = {"Complete", "FilNames"},
          .keys = keys,
          .aggregates =
              "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews, "
              "sum(Complete.Clients) Clients,sum(Complete.nkb) NKB,"
              "sum(Complete.PageViews) ThePage, sum(Complete.Hits) TheHits ",
          .where = where,
          .group = group,
          .order = "ThePage desc ",
          .daily_keys = daily ? "Complete.DDate,Complete.MyIndex MyIndex,FilNames.filename, " : "",
          .daily_group = daily ? "Complete.MyIndex,Complete.DDate " : "",
          .daily_order = daily ? "ThePage desc" : "",
          .pass_column = daily ? "Complete.MyIndex" : "",
          .pass_result = daily ? "MyIndex" : "",
          .detail = detail,
          .detail_field = "MyIndex",
          .interactive_spacing = true};
}
// EXTRA goes between the file join and the filters and must be a string literal, or a macro that
// expands to one, for the pieces to join up. It has to start with its own " and"; an empty literal
// is allowed and leaves just the join and the filters, as for the directories list.
#define ORV_COMPLETE_WHERE(EXTRA) ORV_FILE_JOIN EXTRA ORV_COMPLETE_FILTERS

// The key comes first and the value column second, though the struct has them the other way round.
// Every parameter is a string_view, so swapped arguments still compile. The defaults describe a
// page of page views without a section. Passing {} does not select a default but an empty text:
// PageOf("ServerErrors", "Hits", "Errors", "Count", {}) gives value column "Hits", bottom title
// "Errors", left title "Count" and an empty heading.
constexpr PageTexts PageOf(std::string_view key, std::string_view value = "Page Views",
                           std::string_view bottom = "Page", std::string_view left = "Page Views",
                           std::string_view heading = "Page", std::string_view section = {},
                           std::string_view section_field = {}) {
  // Page fields without a parameter here, such as the chart, the section flag and the page's own
  // queries, keep the defaults of PageTexts. Callers that need one of them set it on the returned
  // copy or write the whole struct out.
  return {.value_column = value,
          .key = key,
          .bottom_title = bottom,
          .left_title = left,
          .heading = heading,
          .section_title = section,
          .section_value_field = section_field};
}

// "Ad Views and Clicks" lists pages, not advertisements: under its own name, a page list's key,
// its rows show their pages (the advertisements' key showed each page by an ad description, empty
// for every page that is no ad).
constexpr PageTexts kAdViewsAndClicksPage =
    PageOf("Ad Views and Clicks", "Page Views", "Page", "Page Views", "Page", "Hits", "Hits");

// A row handed over with its own page and section.
constexpr ReportDef WithPage(ReportDef row, PageTexts page) {
  // The row is a copy, so the helper's result is changed before it goes into the table and
  // everything stays a constant expression. Handover and page are set as a pair: each row of the
  // table that has page texts also has Handover::kPage.
  row.handover = Handover::kPage;
  row.page = page;
  return row;
}
// The page of "Ad Views" and "Ad Clicks" of an Interactive profile: hits, listed by file name.
constexpr PageTexts InteractiveAdPage(std::string_view key) {
  // Takes the same keys as the summary rows but shows other columns: with "AdViews" the value
  // column is "Hits" and the heading "Filename", where the summary page of that key shows "Page
  // Views" under "Page". A change to one variant's page therefore does not reach the other.
  PageTexts page = PageOf(key, "Hits", "Hits", "Hits", "Filename", "Hits", "Hits");
  // PageOf has no parameter for this flag. Both Interactive rows get it here, while of the three
  // summary advertisement rows only "Ad Views" sets it, so the variants should not be merged
  // without checking it.
  page.section_needs_no_error = true;
  return page;
}

// Errors.
constexpr std::string_view kErrorSums =
    "sum(Hits) Hits, 0 PageViews,0 Clients,0 NKB, 0 TheClients, sum(Hits) TheHits ";
// The code is text in FilesErr and a number in Errors, hence val() on one side only. As an inner
// join it drops failed requests whose code has no row in Errors; "Detail Daily Errors" reads
// FilesErr alone and still counts those, so its total can be higher. The closing blank matters:
// "Requests causing Errors" appends a condition that starts directly with "and".
#define ORV_ERROR_JOIN "{13} and val(FilesErr.StatusCode) = Errors.StatusCode "
// Both bounds are included, and the test is numeric: "503" becomes 503 and passes, "404" becomes
// 404 and fails the first comparison. It starts with " and", so it can only be appended to another
// condition.
#define ORV_SERVER_CODES " and val(FilesErr.StatusCode) >= 500 and val(FilesErr.StatusCode) <= 800 "
// The page writer's colour of the error charts' series.
constexpr int kErrorChartColour = 11;
// A table list shorter than six entries leaves the rest as empty names. The chart colour is passed
// on as -1 unless the caller gives one, as "Summary of HTTP Errors" does not. The variant is not a
// parameter: it keeps the ReportDef default, and ServerErrors sets it afterwards.
constexpr ReportDef Errors(std::string_view name, std::array<std::string_view, 6> tables,
                           std::string_view keys, std::string_view where, std::string_view group,
                           Handover handover, PageTexts page, int chart_colour = -1) {
  // TheHits is a second copy of sum(Hits) in kErrorSums, there to be sorted by, so it has to stay
  // while the order texts name it. The daily texts group by status code and day for each row built
  // here. For "Requests causing Errors", whose main list is per code and file, the daily figures
  // therefore take all files of a code together.
  return {.name = name,
          .tables = tables,
          .keys = keys,
          .aggregates = kErrorSums,
          .where = where,
          .group = group,
          .order = "TheHits Desc",
          .daily_keys = "DDate, FilesErr.StatusCode, ",
          .daily_group = "FilesErr.StatusCode,DDate ",
          .daily_order = "TheHits Desc",
          .pass_column = "FilesErr.StatusCode",
          .pass_result = "StatusCode",
          .detail = DetailSwitch::kOff,
          .detail_field = "StatusCode",
          .error_chart_colour = chart_colour,
          .handover = handover,
          .page = page};
}
// "Server Errors": codes 500 to 800; the Interactive variant hands the error chart with its page.
constexpr ReportDef ServerErrors(Variant variant, Chart chart) {
  PageTexts page = PageOf("ServerErrors", "Hits", "Errors", "Count", {});
  // The chart has to be set before the page is passed to Errors below, because the row takes its
  // own copy of the page.
  page.chart = chart;
  // The status code is selected twice, once under the alias Filename, the label column the file
  // lists also deliver, and once under its own name, which detail_field and pass_result refer to.
  // Removing either copy would break one of these uses.
  ReportDef row = Errors("Server Errors", {"FilesErr", "Errors"},
                         "FilesErr.StatusCode Filename,FilesErr.Statuscode,Errors.Descript,",
                         ORV_ERROR_JOIN ORV_SERVER_CODES, "FilesErr.Statuscode", Handover::kPage,
                         page, kErrorChartColour);
  // Without this both "Server Errors" rows would carry the same name and the same default variant,
  // and nothing but their chart would tell them apart.
  row.variant = variant;
  return row;
}

// Browsers and platforms.
constexpr std::string_view kSumsA1Browser =
    "sum(Hits) Hits, sum(PageViews) PageViews,sum(Clients) Clients,sum(nkb) NKB, sum(Clients) "
    "TheClients";
// The parentheses are essential. "and" binds tighter than "or", so without them "{13} and A or B
// or C" would let in every row of the second and third browser, whatever {13} says. The text
// starts with " and" and so has to follow another condition.
#define ORV_THREE_BROWSERS                                                                      \
  " and (BrowShort = \"Netscape\" or BrowShort = \"Microsoft Internet Explorer\" or BrowShort " \
  "= \"Opera\")"
// The where text is the complete condition, so each caller includes {13} itself. The group decides
// how fine the list is: "Top Browsers" groups by BrowShort and puts all Browser values of one
// family on a single line, while "Netscape Browsers" selects that one family and gives each of its
// Browser values a line.
constexpr ReportDef Browsers(std::string_view name, std::string_view where, std::string_view group,
                             DetailSwitch detail) {
  // The daily texts group by Browser and day whatever the main group is, so under "Top Browsers"
  // the daily rows are finer than the family lines above them. TheClients repeats sum(Clients) as
  // the name to sort by, in the main list and in the daily one.
  return {.name = name,
          .variant = Variant::kSummary,
          .tables = {"Browser"},
          .keys = "Browser, BrowShort,",
          .aggregates = kSumsA1Browser,
          .where = where,
          .group = group,
          .order = "TheClients desc",
          .daily_keys = "DDate,Browser,BrowShort, ",
          .daily_group = "Browser,DDate",
          .daily_order = "TheClients desc",
          .pass_column = "BrowShort",
          .pass_result = "BrowShort",
          .detail = detail,
          .detail_field = "Browser"};
}
// Ties each request in Complete to its one browser entry. Any query that lists both tables needs
// it; otherwise each request would be paired with every browser and the sums multiplied. It brings
// its own blanks on both sides, so it can stand between any two conditions.
#define ORV_BROWSER_JOIN " and Complete.BrowserNDX = Browser.BrowserNDX "
// Despite its name, the test parameter is the whole where text, made with ORV_COMPLETE_BROWSERS,
// and not just the extra condition. Passing a bare condition would compile but lose the joins and
// the profile's filters.
constexpr ReportDef CompleteBrowsers(std::string_view name, std::string_view test,
                                     DetailSwitch detail = DetailSwitch::kOn) {
  // Each of these lists groups by BrowShort, also the single-vendor ones, so "Netscape Browsers"
  // gives one line for the family here, where the summary variant lists its Browser values. The
  // order texts name TheClients, so the aggregates must go on defining that alias. The daily list
  // is in ascending order, as it has no "desc".
  return {.name = name,
          .variant = Variant::kInteractive,
          .tables = {"Complete", "Browser", "FilNames"},
          .keys = "Browser.Browser, Browser.BrowShort, ",
          .aggregates = kSumsAC,
          .where = test,
          .group = "Browser.BrowShort ",
          .order = "TheClients desc ",
          .daily_keys = "Complete.DDate,Browser.Browser,Browser.BrowShort, ",
          .daily_group = "Browser,Complete.DDate ",
          .daily_order = "TheClients",
          .pass_column = "Browser.BrowShort",
          .pass_result = "BrowShort",
          .detail = detail,
          .detail_field = "Browser",
          .interactive_spacing = true};
}
// Does the same as ORV_COMPLETE_WHERE with the browser join added after the test. TEST may use
// columns of Browser, because the join is part of the same condition. It needs its own leading "
// and" but no closing blank, and may be an empty literal. A macro such as ORV_THREE_BROWSERS also
// works as TEST, since it is expanded to its literals first.
#define ORV_COMPLETE_BROWSERS(TEST) ORV_FILE_JOIN TEST ORV_BROWSER_JOIN ORV_COMPLETE_FILTERS
// One line per value of a capability column, counted over three browser families only, so the sums
// are lower than those of "Top Browsers" wherever other browsers occur. The lines are ordered by
// the flag's value and not by a count. There are no daily texts, and the detail is off.
constexpr ReportDef Capability(std::string_view name, std::string_view flag, bool interactive) {
  // The flag must be passed with its closing comma, because it is used unchanged as the key list.
  // Group, order and detail field cut off the last character: "HasFrames," has 10 characters, and
  // substr(0, 9) gives "HasFrames". A flag without the comma would lose its last letter there. The
  // cut views point into the same literal, so nothing is copied. In the summary variant the second
  // and third table names are empty.
  return {
      .name = name,
      .variant = interactive ? Variant::kInteractive : Variant::kSummary,
      .tables = {interactive ? "Complete" : "Browser", interactive ? "Browser" : "",
                 interactive ? "FilNames" : ""},
      .keys = flag,
      .aggregates = interactive ? kSumsAC : kSumsA1Browser,
      .where = interactive ? ORV_COMPLETE_BROWSERS(ORV_THREE_BROWSERS) : "{13}" ORV_THREE_BROWSERS,
      .group = flag.substr(0, flag.size() - 1),
      .order = interactive ? flag.substr(0, flag.size() - 1) : flag.substr(0, flag.size() - 1),
      .detail = DetailSwitch::kOff,
      .detail_field = flag.substr(0, flag.size() - 1),
      .interactive_spacing = interactive};
}

// Referrers and searches.
constexpr std::string_view kRefererSums =
    "sum(Hits) Hits, sum(PageViews) PageViews,sum(Clients) Clients,sum(nkb) NKB, sum(Clients) "
    "TheClients";
// Fills each standard column with the hit count so that the result has the same columns as the
// other reports. A phrase with 7 hits shows 7 as page views, clients and even NKB, so none of
// these may be read as a separate measure. "Search Phrases per Engine" does not use it, because it
// puts sum(Converted) into PageViews.
constexpr std::string_view kSearchSums =
    "sum(Hits) Hits, sum(Hits) PageViews,sum(Hits) Clients,sum(Hits) NKB, sum(Hits) TheClients";
#define ORV_PPC "IIF(at(trim(PPCService),Referer)>0,\"\",PPCService) PPCService,"
// The three lists differ in their condition only. All leave out the engine "Unknown"; the paid and
// organic lists then split the rest by paytype being "Paid" or not. A row with a paytype value
// thus falls into exactly one of the two, and their sums add up to "Top Search Engines". A change
// to the common condition must be made in all three.
constexpr ReportDef Engines(std::string_view name, std::string_view where) {
  // The engine is selected a second time as Filename, the name under which the file lists deliver
  // their label. No variant and no daily order are set, so both keep the defaults of ReportDef.
  return {.name = name,
          .tables = {"Searchen"},
          .keys = "SrchEngine,SrchEngine Filename,",
          .aggregates = kRefererSums,
          .where = where,
          .group = "SrchEngine",
          .order = "TheClients desc",
          .daily_keys = "DDate,SrchEngine, ",
          .daily_group = "SrchEngine,DDate",
          .pass_column = "SrchEngine",
          .pass_result = "SrchEngine",
          .detail = DetailSwitch::kOn,
          .detail_field = "SrchEngine"};
}
// The row and column fields are names of result columns, so both must appear in the keys. The
// order has to begin with the row field: it keeps all lines of one row value together, with the
// highest TheClients first inside each group. All parameters but the tables are string_views, so
// arguments in the wrong order still compile.
constexpr ReportDef SearchCrossTab(std::string_view name, std::array<std::string_view, 6> tables,
                                   std::string_view keys, std::string_view aggregates,
                                   std::string_view where, std::string_view group,
                                   std::string_view order, std::string_view row_field,
                                   std::string_view column_field) {
  // The row field goes into three places, the detail field, the first extra argument and the first
  // group, and the column field into the second extra argument only. "Search Phrases per Engine"
  // passes SearchEng and Keyword, "Search by Keyword" the same two the other way round, which
  // turns the table on its side. Setting the row field here once keeps the three places equal.
  return {.name = name,
          .family = Family::kCrossTab,
          .tables = tables,
          .keys = keys,
          .aggregates = aggregates,
          .where = where,
          .group = group,
          .order = order,
          .into = Into::kServerTable,
          .detail_field = row_field,
          .extra_argument = row_field,
          .extra_argument2 = column_field,
          .first_group = row_field};
}
// Starts with a blank but not with "and", unlike most fragments here. It can therefore be a whole
// condition, as in "Search Phrase Grid", while a caller with conditions of its own must end them
// with "and". The period placeholder is the form that names the keywords table, and not the plain
// {13} of the single-table reports.
#define ORV_PHRASES " Keywords.keysindex = srcphrases.keysindex and {15:keywords}"

// The client list that the page-and-query reports run first (as "Error Referers" does).
constexpr ReportDef ClientsThenPage(std::string_view name, PageTexts page) {
  // The client query is the same for each report built here; only the page differs. The page's key
  // decides the handover: "Error Referers" passes an empty page and gets kNone, while
  // "SearchRobot" gives kPage. A page filled in without a key would therefore not be handed over.
  // The join leaves out addresses that have no row in ipmain, and the group repeats each key
  // column that is not a sum.
  return {.name = name,
          .variant = Variant::kSummary,
          .tables = {"ip", "ipmain"},
          .keys = "ip.IP,IPResolved,Spider,ip.CountryCod,",
          .aggregates = kRefererSums,
          .where = "{13} and ip.ip = ipmain.ip ",
          .group = "ip.IP,IPResolved,Spider,ip.CountryCod",
          .order = "TheClients desc",
          .daily_keys = "DDate,ip.ip, ",
          .daily_group = "ip.ip,DDate ",
          .daily_order = "TheClients desc",
          .pass_column = "ip.ip",
          .pass_result = "IP",
          .detail = DetailSwitch::kOff,
          .handover = page.key.empty() ? Handover::kNone : Handover::kPage,
          .page = page};
}

// Evaluated at compile time, so a helper call that is no constant expression fails the build.
// Designated initialisers must follow the field order of ReportDef, and fields left out take its
// defaults. No pair of name and variant occurs twice, and a new row should keep it so. Two rows,
// "Path through Site" and the Interactive "Search Robot Activity", set no_run and have no keys or
// sums: their queries are in the page texts.
constexpr ReportDef kRows[] = {
    // Files, directories and advertisements.
    StatFiles("Top Images", kFileKeys,
              "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB, "
              "sum(Clients) TheClients,sum(Hits) ThePage",
              ORV_FILE_STAT " and (trim(filestat.filetype) + \".\" $ {image_list}) and {13}",
              "ThePage desc"),
    StatFiles("Top Audio Files", kFileKeys,
              "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB, "
              "sum(Clients) TheClients,sum(PageViews) ThePage",
              ORV_FILE_STAT " and trim(filestat.filetype) $ {audio_list} and {13}", "ThePage desc"),
    StatFiles("Top Video Files", kFileKeys,
              "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB, "
              "sum(Clients) TheClients,sum(PageViews) ThePage",
              ORV_FILE_STAT " and trim(filestat.filetype) $ {video_list} and {13}", "ThePage desc"),
    StatFiles("Top Unknown Files", kFileKeys2,
              "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB,"
              "sum(Hits) TheHits",
              ORV_FILE_STAT " and not {known_stat} and {13}", "TheHits desc"),
    {.name = "Most Downloaded File Types",
     .variant = Variant::kSummary,
     .tables = {"FileStat", "FilNames"},
     .keys = "FileStat.Filetype,",
     .aggregates = "sum(Hits) Hits, sum(PageViews) PageViews,sum(Clients) Clients,sum(nkb) NKB,"
                   "sum(Hits) ThePage",
     .where = ORV_FILE_STAT " and {13}",
     .group = "FileStat.FileType",
     .order = "ThePage desc",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,FileStat.FileType, ",
     .daily_group = "FileStat.FileType,DDate ",
     .daily_order = "ThePage desc,DDate",
     .pass_column = "FileStat.FileType",
     .pass_result = "FileType",
     .detail = DetailSwitch::kOff,
     .detail_field = "FileType"},
    {.name = "Most Accessed Directories",
     .variant = Variant::kSummary,
     .tables = {"FileStat", "FilNames"},
     .keys = "MainDir Filename,Maindir,MainDir MainGroup, ",
     .aggregates = "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB, "
                   "sum(Clients) TheClients,sum(PageViews) MyPage",
     .where = ORV_FILE_STAT " and {13}",
     .group = "MainDir",
     .order = "MyPage Desc",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,MainDir Filename,Maindir,MainDir MainGroup, ",
     .daily_group = "MainGroup,DDate ",
     .pass_column = "Filnames.MainDir",
     .pass_result = "MainDir",
     .detail = DetailSwitch::kOn,
     .detail_field = "Filename"},
    {.name = "Path through Site",
     .tables = {"Keywords", "srcphrases"},
     .detail = DetailSwitch::kOn,
     .detail_field = "Filename",
     .no_run = true,
     .handover = Handover::kPage,
     .page = {.value_column = "Phrases",
              .key = "PathThroughSite",
              .bottom_title = "Phrases",
              .left_title = "Phrases",
              .heading = "Phrases",
              .page_query = "select SearchEng Filename,Keyword,Hits,Hits PageViews,Hits Clients, "
                            "Hits NKB from Keywords, srcphrases where Keywords.keysindex = "
                            "srcphrases.keysindex and {15:keywords} order by SearchEng,Hits "
                            "desc"}},
    {.name = "Ad Views and Clicks",
     .variant = Variant::kSummary,
     .tables = {"FileStat", "FilNames"},
     .keys = kFileKeys,
     .aggregates = "sum(Hits) Hits, sum(Hits) PageViews, sum(Clients) Clients,sum(nkb) NKB, "
                   "sum(Clients) TheClients,sum(PageViews) ThePage",
     .where = ORV_FILE_STAT " and trim(filestat.filetype) $ {28} and PageViews <> 0 and {13}",
     .group = "FileStat.MyIndex",
     .order = "ThePage desc",
     .daily_keys = "DDate,filestat.MyIndex MyIndex,filename, ",
     .daily_group = "filestat.MyIndex,DDate ",
     .daily_order = "ThePage desc",
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .handover = Handover::kPage,
     .page = kAdViewsAndClicksPage},
    {.name = "Ad Views",
     .variant = Variant::kSummary,
     .tables = {"FileStat", "FilNames"},
     .keys = kFileKeys2,
     .aggregates = "sum(Hits) Hits, sum(Hits) PageViews, sum(Clients) Clients,sum(nkb) NKB,"
                   "sum(PageViews) ThePage",
     .where = ORV_FILE_STAT "{and_ads} and {13}",
     .group_text = " group by FileStat.MyIndex ",
     .order = "ThePage desc",
     .drill = DrillForm::kRowsByDay,
     .drill_keys = "DDate,DDate Filename, FilNames.PageTitle,FileStat.MyIndex,",
     .drill_columns = kPlainDayColumns,
     .daily_keys = "DDate,filestat.MyIndex MyIndex,filename, ",
     .daily_group = "filestat.MyIndex,DDate ",
     .daily_order = "ThePage desc",
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .handover = Handover::kPage,
     .page = {.value_column = "Page Views",
              .key = "AdViews",
              .bottom_title = "Page",
              .left_title = "Page Views",
              .heading = "Page",
              .section_title = "Hits",
              .section_value_field = "Hits",
              .section_needs_no_error = true}},
    {.name = "Ad Clicks",
     .variant = Variant::kSummary,
     .tables = {"FileStat", "FilNames"},
     .keys = kFileKeys2,
     .aggregates = "sum(Hits) Hits, sum(Hits) PageViews, sum(Clients) Clients,sum(nkb) NKB,"
                   "sum(PageViews) ThePage",
     .where = ORV_FILE_STAT "{and_ads} and {13}",
     .group_text = " group by FileStat.MyIndex ",
     .order = "ThePage desc",
     .drill = DrillForm::kRowsByDay,
     .drill_keys = "DDate,DDate Filename, FilNames.PageTitle,FileStat.MyIndex,",
     .drill_columns = kPlainDayColumns,
     .daily_keys = "DDate,filestat.MyIndex MyIndex,filename, ",
     .daily_group = "filestat.MyIndex,DDate ",
     .daily_order = "ThePage desc",
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .handover = Handover::kPage,
     .page = PageOf("AdClicks", "Page Views", "Page", "Page Views", "Page", "Hits", "Hits")},
    CompleteFiles("Top Images",
                  ORV_COMPLETE_WHERE(" and trim(Complete.filetype) + \".\" $ {image_list} ")),
    CompleteFiles("Top Audio Files",
                  ORV_COMPLETE_WHERE(" and trim(Complete.filetype) $ {audio_list} ")),
    CompleteFiles("Top Video Files",
                  ORV_COMPLETE_WHERE(" and trim(Complete.filetype) $ {video_list} ")),
    CompleteFiles("Top Unknown Files", ORV_COMPLETE_WHERE(" and (not {known_complete}) "),
                  DetailSwitch::kOff),
    CompleteFiles("Most Downloaded File Types",
                  ORV_COMPLETE_WHERE(" and trim(Complete.filetype) $ {28} "), DetailSwitch::kOn,
                  "Complete.FileType, ", "Complete.FileType ", false),
    CompleteFiles("Most Accessed Directories", ORV_COMPLETE_WHERE(""), DetailSwitch::kOff,
                  "MainDir Filename, ", "FilNames.MainDir ", false),
    WithPage(CompleteFiles("Ad Views and Clicks",
                           ORV_COMPLETE_WHERE(" and trim(Complete.filetype) $ {28} ")),
             kAdViewsAndClicksPage),
    WithPage(CompleteFiles("Ad Views", ORV_FILE_JOIN "{and_ads}" ORV_COMPLETE_FILTERS),
             InteractiveAdPage("AdViews")),
    WithPage(CompleteFiles("Ad Clicks", ORV_FILE_JOIN "{and_ads}" ORV_COMPLETE_FILTERS),
             InteractiveAdPage("AdClicks")),

    // Errors.
    ClientsThenPage("Error Referers", {}),
    {.name = "Error Referers",
     .variant = Variant::kInteractive,
     .tables = {"FilesErr", "Errors", "FilNames"},
     .keys = "FilesErr.DDate DDateTime,FilNames.Filename,FilesErr.Statuscode,Errors.Descript,"
             "FilesErr.IP,",
     .aggregates = "FilesErr.Hits Hits, 0 PageViews, 0 Clients,FilesErr.Hits NKB,FilesErr.Hits "
                   "TheHits",
     .where = "{16} and val(FilesErr.StatusCode) = Errors.StatusCode and FilesErr.MyIndex = "
              "FilNames.MyIndex {17}",
     .order = "FilNames.FileName,FilesErr.DDate,FilesErr.StatusCode,Errors.Descript ",
     .detail = DetailSwitch::kOff,
     .handover = Handover::kPage,
     .page = PageOf("ErrorReferers", "Visits", "Client", "Visits", "Client")},
    ServerErrors(Variant::kSummary, Chart::kNone),
    ServerErrors(Variant::kInteractive, Chart::kError),
    Errors("Summary of HTTP Errors", {"FilesErr", "Errors"},
           "FilesErr.StatusCode Filename,FilesErr.Statuscode,Errors.Descript,", ORV_ERROR_JOIN,
           "FilesErr.Statuscode", Handover::kCatalogue, {}),
    Errors("Requests causing Errors", {"FilesErr", "Errors", "FilNames"},
           "FilNames.Filename,FilesErr.Statuscode,Errors.Descript,",
           ORV_ERROR_JOIN "and FilesErr.MyIndex = FilNames.MyIndex",
           "FilesErr.Statuscode,FilNames.Filename", Handover::kCatalogue, {}, kErrorChartColour),
    {.name = "Detail Daily Errors",
     .tables = {"FilesErr"},
     .keys = "DDate,",
     .aggregates = kErrorSums,
     .where = "{13}",
     .group = "DDate",
     .order = "DDate",
     .daily_keys = "DDate, ",
     .daily_group = "DDate ",
     .daily_order = "DDate",
     .pass_column = "FilesErr.DDate",
     .pass_result = "DDate",
     .detail = DetailSwitch::kOff,
     .detail_field = "DDate",
     .error_chart_colour = kErrorChartColour,
     .handover = Handover::kPage,
     .page = {.value_column = "Error Count",
              .key = "DetailDailyErrors",
              .bottom_title = "Errors",
              .left_title = "Count",
              .page_query = "select DDate DYearMonth ,sum(Hits) Hits, 0 NKB from FilesErr where "
                            "{13} group by DDate order by DDate ",
              .chart = Chart::kDailyError}},

    // Browsers, capabilities, platforms and spiders.
    Browsers("Top Browsers", "{13}", "BrowShort", DetailSwitch::kOn),
    Browsers("Netscape Browsers", "Browser.BrowShort = \"Netscape\" and {13}", "Browser",
             DetailSwitch::kUnchanged),
    Browsers("Internet Explorer Browsers",
             "Browser.BrowShort = \"Microsoft Internet Explorer\" and {13}", "Browser",
             DetailSwitch::kUnchanged),
    Browsers("WAP Devices", "Browser.Brtype = \"9\" and {13}", "Browser", DetailSwitch::kUnchanged),
    Browsers("Visiting Spiders", "BrType = \"1\" and {13}", "Browser", DetailSwitch::kOn),
    Browsers("Download Managers", "{download_managers} and {13}", "Browser", DetailSwitch::kOn),
    CompleteBrowsers("Top Browsers", ORV_COMPLETE_BROWSERS("")),
    CompleteBrowsers("Netscape Browsers",
                     ORV_COMPLETE_BROWSERS(" and Browser.BrowShort = \"Netscape\" ")),
    CompleteBrowsers(
        "Internet Explorer Browsers",
        ORV_COMPLETE_BROWSERS(" and Browser.BrowShort = \"Microsoft Internet Explorer\" ")),
    CompleteBrowsers("WAP Devices", ORV_COMPLETE_BROWSERS(" and Browser.Brtype = \"9\" ")),
    CompleteBrowsers("Visiting Spiders", ORV_COMPLETE_BROWSERS(" and BrType = \"1\" ")),
    CompleteBrowsers("Download Managers", ORV_COMPLETE_BROWSERS(" and {download_managers} ")),
    Capability("Frame Support", "HasFrames,", false),
    Capability("VBScript Support", "HasVBScr,", false),
    Capability("JavaScript Support", "HasJavaScr,", false),
    Capability("Java Applet Support", "HasJavaApp,", false),
    Capability("ActiveX Support", "HasActiveX,", false),
    Capability("Frame Support", "HasFrames,", true),
    Capability("VBScript Support", "HasVBScr,", true),
    Capability("JavaScript Support", "HasJavaScr,", true),
    Capability("Java Applet Support", "HasJavaApp,", true),
    Capability("ActiveX Support", "HasActiveX,", true),
    {.name = "Spider Activity",
     .variant = Variant::kInteractive,
     .tables = {"Complete", "Browser", "FilNames"},
     .keys = "Browser.Browser, Filename, ",
     .aggregates = kSumsAC,
     .where = ORV_COMPLETE_BROWSERS(" and BrType = \"1\" "),
     .group = "Browser.BrowShort, Filename ",
     .order = "Browser, Filename desc ",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = PageOf("SpiderActivity", "Visits", "Spider", "Visits", {})},
    ClientsThenPage("Search Robot Activity",
                    {.value_column = "Page Views",
                     .key = "SearchRobot",
                     .bottom_title = "Page",
                     .left_title = "Page Views",
                     .heading = "Page",
                     .summary_from = "from FileStat,FilNames where FileStat.MyIndex = "
                                     "FilNames.MyIndex and Filename like '%robots.txt%' and {13}",
                     .summary_select = "select sum(Hits) Hits, sum(Hits) PageViews,sum(nkb) "
                                       "NKB,sum(Clients) Clients"}),
    {.name = "Search Robot Activity",
     .variant = Variant::kInteractive,
     .tables = {"Complete", "FilNames"},
     .detail = DetailSwitch::kOn,
     .no_run = true,
     .handover = Handover::kPage,
     .page = {.value_column = "Hits",
              .key = "SearchRobot",
              .bottom_title = "Hits",
              .left_title = "Hits",
              .heading = "Filename",
              .section_title = "Hits",
              .section_value_field = "Hits",
              .section_query = "select DDate,filename,sum(Complete.Hits) Hits, "
                               "sum(Complete.Hits) PageViews,sum(Complete.nkb) NKB,"
                               "sum(Complete.Hits) Clients from Complete, FilNames where "
                               "Filename like '%robots.txt%' and" ORV_FILE_JOIN ORV_COMPLETE_FILTERS
                               " group by filename,DDate order by "
                               "filename,DDate",
              .page_query =
                  "select filename,sum(Complete.Hits) Hits, sum(Complete.Hits) "
                  "PageViews,sum(Complete.nkb) NKB,sum(Complete.Clients) Clients from "
                  "Complete, FilNames where Filename like '%robots.txt%' and" ORV_FILE_JOIN
                      ORV_COMPLETE_FILTERS " group by filename order by PageViews desc"}},
    {.name = "Top Platforms",
     .variant = Variant::kSummary,
     .tables = {"Platform"},
     .keys = "Platform,",
     .aggregates = kSumsA1Browser,
     .where = "{13}",
     .group = "Platform",
     .order = "TheClients desc",
     .daily_keys = "DDate,Platform, ",
     .daily_group = "Platform,DDate",
     .daily_order = "TheClients desc",
     .pass_column = "Platform",
     .pass_result = "Platform",
     .detail = DetailSwitch::kOn,
     .detail_field = "Platform"},
    {.name = "Top Platforms",
     .variant = Variant::kInteractive,
     .tables = {"Complete", "Platform", "FilNames"},
     .keys = "Platform, ",
     .aggregates = kSumsAC,
     .where = ORV_FILE_JOIN " and Complete.PlatforNDX = Platform.PlatforNDX " ORV_COMPLETE_FILTERS,
     .group = "Platform ",
     .order = "TheClients desc ",
     .daily_keys = "Complete.DDate,Platform, ",
     .daily_group = "Platform,Complete.DDate ",
     .daily_order = "TheClients",
     .pass_column = "Platform",
     .pass_result = "Platform",
     .detail = DetailSwitch::kOn,
     .detail_field = "Platform",
     .interactive_spacing = true},

    // Referrers and searches.
    {.name = "Top Refering Sites",
     .tables = {"Referer"},
     .keys = "RefMain Referer,RefMain Filename,Countrycod," ORV_PPC,
     .aggregates = kRefererSums,
     .where = "{13} {24}",
     .group = "RefMain,PPCService",
     .order = "TheClients desc",
     .drill = DrillForm::kByDay,
     .drill_keys = "Referer,Referer Filename,Countrycod," ORV_PPC,
     .drill_group = " GROUP BY Referer,PPCService",
     .daily_keys = "DDate,Referer, ",
     .daily_group = "Referer,DDate",
     .pass_column = "Referer",
     .pass_result = "Referer",
     .detail = DetailSwitch::kOn,
     .detail_field = "Referer"},
    SearchCrossTab("Referers by Country", {"Referer"},
                   "Referer,Referer Filename,countrycod," ORV_PPC, kRefererSums, "{13} {24}",
                   "Countrycod,Referer,PPCService", "CountryCod,TheClients desc", "Countrycod",
                   "Referer"),
    {.name = "Top Refering Domains",
     .tables = {"Referer"},
     .keys = "RefMain Referer,RefBase Filename,",
     .aggregates = kRefererSums,
     .where = "{13} {24}",
     .group = "Filename",
     .order = "TheClients desc",
     .drill = DrillForm::kByDay,
     .drill_keys = "RefMain Referer,RefMain Filename,",
     .drill_group = " GROUP BY Filename",
     .daily_keys = "DDate,RefBase Filename, ",
     .daily_group = "RefBase,DDate",
     .pass_column = "RefBase",
     .pass_result = "Filename",
     .detail = DetailSwitch::kOn,
     .detail_field = "Filename"},
    // The pages that referrers led visitors to, each page with its referrers: a visit's first
    // request carries its referrer's index (on every profile type), so the page requests with an
    // index are the pages a referrer led to. Ordered by page, the most page views first.
    {.name = "Page Referers",
     .tables = {"Complete", "Referer", "FilNames"},
     .keys = "FilNames.filename,Referer.Referer,",
     .aggregates = "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews, "
                   "sum(Complete.Clients) Clients,sum(Complete.nkb) NKB,"
                   "sum(Complete.PageViews) ThePage ",
     .where = ORV_COMPLETE_WHERE(
         " and Complete.RefIndex = Referer.RefIndex and Complete.PageViews > 0 "),
     .group = "FilNames.filename,Referer.Referer",
     .order = "FilNames.filename,ThePage desc",
     .detail = DetailSwitch::kOff,
     .detail_field = "filename",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = PageOf("PageReferers", "Visits", "Refering Site", "Visits", {})},
    Engines("Top Search Engines", "{13} and srchengine <> \"Unknown\""),
    Engines("Paid Search Engines", "{13} and srchengine <> \"Unknown\" and paytype = \"Paid\""),
    Engines("Organic Search Engines", "{13} and srchengine <> \"Unknown\" and paytype <> \"Paid\""),
    {.name = "No Hits from Search Engine",
     .tables = {"keywords"},
     .keys = "SearchEng,",
     .aggregates = kSearchSums,
     .where = "{13}",
     .group = "SearchEng",
     .order = "TheClients desc",
     .daily_keys = "DDate,SearchEng, ",
     .daily_group = "SearchEng,DDate",
     .pass_column = "SearchEng",
     .pass_result = "SearchEng",
     .detail_field = "SearchEng",
     .handover = Handover::kPage,
     .page = PageOf("NoHitsSearch", "Engines", "No Hits from Search Engine", "Count", {})},
    SearchCrossTab("Search Phrases per Engine", {"Keywords", "srcphrases"}, "SearchEng,Keyword,",
                   "sum(Hits) Hits, sum(Converted) PageViews,sum(Hits) Clients,sum(Hits) NKB, "
                   "sum(Hits) TheClients",
                   " Keyword <> \"NotSpec\" and Hits > 0 and" ORV_PHRASES, "SearchEng,Keyword",
                   "SearchEng,TheClients desc", "SearchEng", "Keyword"),
    SearchCrossTab("Search by Keyword", {"Keywords", "srcphrases"}, "Keyword,SearchEng,",
                   kSearchSums, " Keyword <> \"NotSpec\" and Hits > 0 and" ORV_PHRASES,
                   "Keyword,SearchEng", "Keyword,TheClients desc", "Keyword", "SearchEng"),
    SearchCrossTab(
        "Search by Keyword2", {"Keywords", "srcphrases", "Filnames"}, "Keyword,Filename,SearchEng,",
        "sum(Hits) Hits, sum(Hits) PageViews,sum(Hits) Clients,sum(Hits) NKB, "
        "sum(Hits) TheClients, sum(Cost) cost, sum(revenue) revenue, sum(Converted) "
        "Converted, sum(Hits) Ratio",
        " Keywords.MyIndex = Filnames.MyIndex and" ORV_PHRASES, "Keyword,Filename,SearchEng",
        "Keyword,Filename,TheClients desc", "Keyword", "SearchEng"),
    {.name = "Search Phrase Grid",
     .tables = {"Keywords", "srcphrases"},
     .keys = "SearchEng,Keyword,",
     .aggregates = kSearchSums,
     .where = ORV_PHRASES,
     .group = "SearchEng,Keyword",
     .order = "SearchEng,TheClients desc",
     .daily_keys = "DDate,SearchEng,Keyword, ",
     .daily_group = "SearchEng,DDate",
     .pass_column = "SearchEng",
     .pass_result = "SearchEng",
     .detail_field = "SearchEng"},
    ClientsThenPage(
        "Top Destinations",
        {.value_column = "File Requests",
         .key = "FilesTop",
         .bottom_title = "Filename",
         .left_title = "File Requests",
         .heading = "File name",
         .section_title = "File Requests",
         .section_value_field = "PageViews",
         .section_query = "select ddate, filename,sum(Hits) Hits,  sum(Hits) PageViews, sum(nkb) "
                          "NKB,sum(Clients) Clients from FileStat,FilNames where FileStat.MyIndex "
                          "= FilNames.MyIndex {17} and {13}{0} group by ddate,filename order by "
                          "PageViews desc",
         .summary_from = "from FileStat,FilNames where FileStat.MyIndex = FilNames.MyIndex {17} "
                         "and {13}",
         .summary_select = "select sum(Hits) Hits, sum(Hits) PageViews, sum(nkb) NKB,sum(Clients) "
                           "Clients"}),
    {.name = "Top Destinations",
     .variant = Variant::kInteractive,
     .tables = {"Complete", "Referer", "FilNames"},
     .keys = "Referer,FilNames.Filename, ",
     .aggregates = kSumsAC,
     .where = ORV_FILE_JOIN " and Complete.RefIndex = Referer.RefIndex and Referer.DDate = "
                            "Complete.DDate and Referer.MyIndex = Complete.MyIndex "
                            "and ((trim(Complete.filetype) $ {28}) or (trim(Complete.filetype) $ "
                            "{download_list})) " ORV_COMPLETE_FILTERS,
     .group = "Referer,filename ",
     .into = Into::kSecondTable,
     .detail = DetailSwitch::kOff,
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = PageOf("TopDestinations", "Hits", "Hits", "Hits", "Hits")},
    {.name = "Top Search Phrases",
     .tables = {"keywords", "srcphrases"},
     .keys = "Keyword,Keyword Filename,",
     .aggregates = kSearchSums,
     .where = " Keyword <> \"NotSpec\" and keywords.keysindex = srcphrases.keysindex and Hits > 0 "
              "and {15:keywords} {24}",
     .group = "Keyword",
     .order = "TheClients desc",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,Keyword, ",
     .daily_group = "Keyword,DDate",
     .pass_column = "Keyword",
     .pass_result = "Keyword",
     .detail = DetailSwitch::kOn,
     .detail_field = "Keyword"},
    {.name = "Top Search Keywords",
     .tables = {"keyword"},
     .keys = "Keyword,Keyword Filename,",
     .aggregates = kSearchSums,
     .where = " Keyword <> \"notspec\" and Hits > 0 and {13} {24}",
     .group = "Keyword",
     .order = "TheClients desc",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,Keyword, ",
     .daily_group = "Keyword,DDate",
     .pass_column = "Keyword",
     .pass_result = "Keyword",
     .detail = DetailSwitch::kOn,
     .detail_field = "Keyword"},
};

}  // namespace

// The only way to the table from outside, as kRows is local to this source file. The array has
// static storage, so the span stays valid for the whole run and callers need no copy. The length
// comes from the array itself; adding a row needs no change here.
std::span<const ReportDef> FileRows() { return {std::begin(kRows), std::end(kRows)}; }

}  // namespace orv::report
