/*
 * Describes reports as constant rows of query text and page texts, and finds the row for a
 * request. FindReport scans the catalogue for the first row whose name, variant and drill-down
 * rule fit, so row order matters where names repeat. ReportCatalogue puts the rows of this table
 * in front of those of the other families and keeps them for the life of the program. The numbers
 * in braces in the query texts match the indexes of QueryPieces, so the period, the profile
 * filters and the drill-down value are not part of a row.
 */
#include "reportserver/data/report_catalogue.h"

#include <iterator>
#include <vector>

#include "reportserver/data/catalogue_rows.h"

namespace orv::report {

namespace {

// Pieces shared by several rows.
constexpr std::string_view kActivitySums =
    "sum(Hits) Hits, sum(PageViews) PageViews,sum(Clients) Clients,sum(nkb) NKB, sum(Clients) "
    "TheClients ";
// The result columns have the same names as in kActivitySums, so the rows of either variant can be
// read alike. The source columns carry the Complete prefix because the queries that use this text
// also join FilNames.
constexpr std::string_view kActivitySumsComplete =
    "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews,sum(Complete.Clients) Clients,"
    "sum(Complete.nkb) NKB, sum(Complete.Clients) TheClients ";
// The Interactive joins. A Complete row is one request: it meets the one FilNames row of its
// file and, where a report shows client columns, the one IP row of its client on its day (IP
// holds a row per client and day) and the client's IPMain row. Complete carries a referrer index
// on the first row of a visit only, and Referer holds a row per day, referrer and entry page, so
// the Interactive variants do not join Referer: such a join drops every other request of a visit
// and counts a request once per day and entry page of its referrer.
#define ORV_ACTIVITY_JOIN " and Complete.MyIndex = FilNames.MyIndex {17}{18} "
#define ORV_CLIENT_JOIN \
  " and Complete.IP = IP.IP and IP.DDate = str(int(Complete.DDateTime),5) and ip.ip = ipmain.ip "

// Page reports, summary variant.
constexpr std::string_view kPageJoin = "FileStat.MyIndex = FilNames.MyIndex {24}";
// Begins with " and ", so it has to follow another condition. The tests apply to single FileStat
// rows before they are summed: if a page has one row with 5 hits and 0 views and one with 3 hits
// and 2 views, just the second counts, and the page shows 3 hits. The $ operator asks whether the
// file type occurs in the text of piece 28. For the days 45292 to 45293, {13} becomes (DDate >=
// "45292") .and. (DDate <= "45293").
#define ORV_PAGE_TYPES " and trim(filestat.filetype) $ {28} and PageViews <> 0 and {13}"
// Clients carries the sum of ExitPage here, not the number of clients, so code that reads the
// column has to know which report it serves. ThePage repeats the page views under the name the
// order texts use.
constexpr std::string_view kPageSumsExits =
    "sum(Hits) Hits, sum(PageViews) PageViews, sum(FileStat.ExitPage) Clients,sum(nkb) NKB,"
    "sum(PageViews) ThePage";
// Same result columns as kPageSumsExits, but Clients is the sum of the Clients column. There is no
// comma at the end, because the aggregates close the select list.
constexpr std::string_view kPageSums =
    "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB,sum(PageViews) "
    "ThePage";
// Key texts end with a comma because the aggregates continue the same select list; without it the
// last key would run into the first sum. MyIndex has to be among the keys, since the rows that use
// this text name it as pass_result and detail_field.
constexpr std::string_view kPageKeys = "FilNames.filename,FilNames.PageTitle, FileStat.MyIndex,";
// Takes MyIndex from FilNames instead of FileStat. The where texts of the reports that use it
// equate the two columns, so the value is the same.
constexpr std::string_view kPageKeysLeast =
    "FilNames.filename,FilNames.PageTitle,FilNames.MyIndex,";
// Selects for the query by page and day. The alias gives the index the plain name MyIndex, which
// pass_result and detail_field refer to in the rows that use this text.
constexpr std::string_view kDailyKeys = "DDate,filestat.MyIndex MyIndex,filename, ";
// One result row per page and day: 3 pages over 7 days give at most 21 rows. The columns must fit
// kDailyKeys, which selects the same page index and day.
constexpr std::string_view kDailyGroup = "filestat.MyIndex,DDate ";
// Plain columns instead of sums, for drill-downs that list FileStat rows one by one. ThePage has
// to stay as an alias, because the reports that use this text order by it.
constexpr std::string_view kPlainColumns = "Hits, PageViews, Clients,NKB,PageViews ThePage";
// The day is selected twice, the second time under the name Filename: the column that holds the
// file name in the top list holds the day in the drill-down, where the rows belong to one chosen
// page.
constexpr std::string_view kDayRowKeys =
    "DDate,DDate Filename, FilNames.PageTitle,FileStat.MyIndex,";
// A page without query parameters: the first two parameter fields of its file name are blank.
#define ORV_STATIC_TEST                                                                           \
  " and filnames.param1 = \"   \" and filnames.param2 = \"   \" and AT(\"?\",filnames.filename) " \
  "= 0"
// The parentheses are needed because the text is appended to other conditions: "and" binds tighter
// than "or", so without them a row that meets the param2 test would pass whatever the join, the
// page type and the period say.
#define ORV_DYNAMIC_TEST \
  " and (trim(filnames.param1) <> \"   \" or trim(filnames.param2) <> \"   \")"

// Page reports, Interactive variant.
constexpr std::string_view kCompleteSums =
    "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews, sum(Complete.Clients) Clients,"
    "sum(Complete.nkb) NKB,sum(Complete.PageViews) ThePage";
// Like kPageKeys, but the index comes from Complete. The Interactive page reports group by file
// name and hand over MyIndex, so it has to stay in the list although it is not a group column.
constexpr std::string_view kCompleteKeys =
    "Complete.MyIndex,FilNames.filename,FilNames.PageTitle, ";
// Has to open the where text, as it has no leading "and"; the macros joined to it bring their own.
// Pieces 17 and 18 follow the join without a connecting word, so a filter that is not empty must
// begin with "and" itself, while piece 12 is a bare pair of comparisons and gets its "and" here.
// For the days 45292 to 45293 it reads (Complete.DDateTime >= 45292) .and. (Complete.DDateTime <
// 45294), which takes in the whole last day.
#define ORV_COMPLETE_JOIN "Complete.MyIndex = FilNames.MyIndex {17}{18} and {12}"
// Pages only, as the summary variant counts them: a request of a page type that made a page view.
#define ORV_COMPLETE_TYPES " and trim(Complete.filetype) $ {28} and Complete.PageViews <> 0"
// The Complete counterpart of kDailyKeys. MyIndex needs its table's name because FilNames has a
// column of that name too.
constexpr std::string_view kCompleteDailyKeys =
    "Complete.DDate,Complete.MyIndex MyIndex,FilNames.filename, ";
// Differs from the main query of these reports, which groups by file name: the daily rows are kept
// apart by index, then by day.
constexpr std::string_view kCompleteDailyGroup = "Complete.MyIndex,Complete.DDate ";
// The four places not given are empty names, which BuildTableList passes over. Tables named
// together here need their join in the where text, or each row of one would pair with each row of
// the other.
constexpr std::array<std::string_view, 6> kCompleteTables{"Complete", "FilNames"};
constexpr std::array<std::string_view, 6> kPageTables{"FileStat", "FilNames"};

// Reports ranked by page views share these page texts and differ in the key. The function must
// stay constexpr, because kRows is a compile-time table and calls it in its initialiser.
constexpr PageTexts PageViewsPage(std::string_view key) {
  return {.value_column = "Page Views",
          .key = key,
          .bottom_title = "Page",
          .left_title = "Page Views",
          .heading = "Page",
          .section_title = "Page Views",
          .section_value_field = "PageViews",
          .section_needs_no_error = true};
}

// The top list of one kind of page (static or dynamic), drilled down by its rows of a day.
constexpr ReportDef PagesOfOneKind(std::string_view name, std::string_view where,
                                   std::string_view page_key) {
  // Serves the summary variant alone. The Interactive rows for static and dynamic pages are
  // written out in kRows, so a change here does not reach them. The caller's where text must
  // contain the join, the page types and the period, as nothing is added to it here. The
  // drill-down uses kDayRowKeys with kPlainColumns, and so selects unsummed columns with the day
  // under the name Filename.
  return {.name = name,
          .variant = Variant::kSummary,
          .tables = kPageTables,
          .keys = kPageKeys,
          .aggregates = kPageSums,
          .where = where,
          .group_text = " group by FileStat.MyIndex ",
          .order = "ThePage desc",
          .into = Into::kSecondTable,
          .drill = DrillForm::kRowsByDay,
          .drill_keys = kDayRowKeys,
          .drill_columns = kPlainColumns,
          .daily_keys = kDailyKeys,
          .daily_group = kDailyGroup,
          .daily_order = "ThePage desc",
          .pass_column = "FileStat.MyIndex",
          .pass_result = "MyIndex",
          .detail = DetailSwitch::kOn,
          .detail_field = "MyIndex",
          .handover = Handover::kPage,
          .page = PageViewsPage(page_key)};
}

// A name may occur once per variant: "Hour of Day Activity" has a summary row and an Interactive
// one that joins FilNames, which the file filter {17} needs. A row that serves all variants must
// not stand before a narrower row of the same name, or it would hide it. For the days 45292 to
// 45293, {11} in the summary row becomes (DDateTime >= 45292) .and. (DDateTime < 45294).
// Designated initialisers must follow the order in which ReportDef declares its fields; fields
// left out take their defaults.
constexpr ReportDef kRows[] = {
    // Reports the page writer builds without a query.
    {.name = "No Referer Info", .family = Family::kNoQuery},
    {.name = "Summary Statistics", .family = Family::kNoQuery},
    {.name = "All Reports", .family = Family::kNoQuery},

    // Time activity.
    {.name = "Hour of Day Activity",
     .variant = Variant::kSummary,
     .family = Family::kActivity,
     .tables = {"Complete", "Hours"},
     .keys = "Complete.dHour,Hours.Descript,",
     .aggregates = kActivitySums,
     .where = "{11} and Complete.DHour = Hours.dHour ",
     .group = "Complete.dHour,Hours.Descript ",
     .order = "Complete.dHour,Hours.Descript ",
     .handover = Handover::kActivityPage,
     .bottom_title = "Hour of Day",
     .left_title = "Count"},
    {.name = "Hour of Day Activity",
     .variant = Variant::kInteractive,
     .family = Family::kActivity,
     .tables = {"Complete", "Hours", "FilNames"},
     .keys = "Complete.dHour,Hours.Descript,",
     .aggregates = kActivitySumsComplete,
     .where = "{12} and Complete.DHour = Hours.dHour " ORV_ACTIVITY_JOIN,
     .group = "Complete.dHour ",
     .order = "Complete.dHour ",
     .interactive_spacing = true,
     .handover = Handover::kActivityPage,
     .bottom_title = "Hour of Day",
     .left_title = "Count"},
    {.name = "Day of Week Activity",
     .variant = Variant::kSummary,
     .family = Family::kActivity,
     .tables = {"Complete", "WeekDay"},
     .keys = "Complete.DOW,WeekDay.Descript,",
     .aggregates = kActivitySums,
     .where = "{11} and Complete.DOW = WeekDay.DOW ",
     .group = "Complete.DOW ",
     .order = "Complete.DOW ",
     .handover = Handover::kActivityPage,
     .bottom_title = "Day of Week",
     .left_title = "Count"},
    {.name = "Day of Week Activity",
     .variant = Variant::kInteractive,
     .family = Family::kActivity,
     .tables = {"Complete", "WeekDay", "FilNames"},
     .keys = "Complete.DOW,WeekDay.Descript,",
     .aggregates = kActivitySumsComplete,
     .where = "{12} and Complete.DOW = WeekDay.DOW " ORV_ACTIVITY_JOIN,
     .group = "Complete.DOW ",
     .order = "Complete.DOW ",
     .interactive_spacing = true,
     .handover = Handover::kActivityPage,
     .bottom_title = "Day of Week",
     .left_title = "Count"},
    {.name = "Day of Month Activity",
     .variant = Variant::kSummary,
     .family = Family::kActivity,
     .tables = {"Complete"},
     .keys = "DOM,",
     .aggregates = kActivitySums,
     .where = "{11}",
     .group = "DOM ",
     .order = "DOM ",
     .handover = Handover::kActivityPage,
     .bottom_title = "Day of Month",
     .left_title = "Count"},
    {.name = "Day of Month Activity",
     .variant = Variant::kInteractive,
     .family = Family::kActivity,
     .tables = {"Complete", "FilNames"},
     .keys = "Complete.DDate DDate,Complete.DOM DOM, ",
     .aggregates = kActivitySumsComplete,
     .where = "{12}" ORV_ACTIVITY_JOIN,
     .group = "Complete.DOM ",
     .order = "Complete.DOM ",
     .interactive_spacing = true,
     .handover = Handover::kActivityPage,
     .bottom_title = "Day of Month",
     .left_title = "Count"},
    {.name = "Detail Daily Activity",
     .variant = Variant::kSummary,
     .family = Family::kActivity,
     .tables = {"Complete"},
     .keys = "DDate,",
     .aggregates = kActivitySums,
     .where = "{11}",
     .group = "DDate ",
     .order = "DDate ",
     .handover = Handover::kActivityPage,
     .bottom_title = "Day",
     .left_title = "Count"},
    {.name = "Detail Daily Activity",
     .variant = Variant::kInteractive,
     .family = Family::kActivity,
     .tables = {"Complete", "FilNames"},
     .keys = "Complete.DDate DDate,",
     .aggregates = kActivitySumsComplete,
     .where = "{12}" ORV_ACTIVITY_JOIN,
     .group = "Complete.DDate ",
     .order = "Complete.DDate ",
     .interactive_spacing = true,
     .handover = Handover::kActivityPage,
     .bottom_title = "Day",
     .left_title = "Count"},
    {.name = "Detail Weekly Activity",
     .variant = Variant::kSummary,
     .family = Family::kActivity,
     .tables = {"Complete"},
     .keys = "Complete.DWeekNo,",
     .aggregates = kActivitySums,
     .where = "{11}",
     .group = "Complete.DWeekNo ",
     .order = "Complete.DWeekNo ",
     .handover = Handover::kActivityPage,
     .bottom_title = "Week",
     .left_title = "Count"},
    {.name = "Detail Weekly Activity",
     .variant = Variant::kInteractive,
     .family = Family::kActivity,
     .tables = {"Complete", "FilNames"},
     .keys = "Complete.DWeekNo,",
     .aggregates = kActivitySumsComplete,
     .where = "{12}" ORV_ACTIVITY_JOIN,
     .group = "Complete.DWeekNo ",
     .order = "Complete.DWeekNo ",
     .interactive_spacing = true,
     .handover = Handover::kActivityPage,
     .bottom_title = "Week",
     .left_title = "Count"},
    {.name = "Detail Monthly Activity",
     .variant = Variant::kSummary,
     .family = Family::kActivity,
     .tables = {"Complete"},
     .keys = "Complete.DYearMonth,",
     .aggregates = kActivitySums,
     .where = "{11}",
     .group = "Complete.DYearMonth ",
     .order = "Complete.DYearMonth ",
     .handover = Handover::kActivityPage,
     .bottom_title = "Month",
     .left_title = "Count"},
    {.name = "Detail Monthly Activity",
     .variant = Variant::kInteractive,
     .family = Family::kActivity,
     .tables = {"Complete", "FilNames"},
     .keys = "Complete.DYearMonth,",
     .aggregates = kActivitySumsComplete,
     .where = "{12}" ORV_ACTIVITY_JOIN,
     .group = "Complete.DYearMonth ",
     .order = "Complete.DYearMonth ",
     .interactive_spacing = true,
     .handover = Handover::kActivityPage,
     .bottom_title = "Month",
     .left_title = "Count"},

    // Watch groups: the summary variant runs over WatchStats; the Interactive one only builds
    // its query text (nothing is run, no page is written).
    {.name = "Group1",
     .variant = Variant::kSummary,
     .family = Family::kWatchGroup,
     .tables = {"WatchStats"},
     .keys = "DDateTime DDateTime ,",
     .aggregates = "sum(watch1) watch1, sum(watch2) watch2,sum(watch3) watch3,sum(watch3) NKB, "
                   "sum(watch3) TheClients ",
     .where = "{11}",
     .group = "DDateTime ",
     .order = "DDateTime ",
     .handover = Handover::kActivityPage,
     .bottom_title = "Count",
     .left_title = "Day"},
    {.name = "Group2",
     .variant = Variant::kSummary,
     .family = Family::kWatchGroup,
     .tables = {"WatchStats"},
     .keys = "DDateTime DDateTime ,",
     .aggregates = "sum(watch4) watch4, sum(watch5) watch5,sum(watch6) watch6,sum(watch6) NKB, "
                   "sum(watch6) TheClients ",
     .where = "{11}",
     .group = "DDateTime ",
     .order = "DDateTime ",
     .handover = Handover::kActivityPage,
     .bottom_title = "Count",
     .left_title = "Day"},
    {.name = "Group3",
     .variant = Variant::kSummary,
     .family = Family::kWatchGroup,
     .tables = {"WatchStats"},
     .keys = "DDateTime DDateTime ,",
     .aggregates = "sum(watch7) watch7, sum(watch8) watch8,sum(watch9) watch9,sum(watch9) NKB, "
                   "sum(watch9) TheClients ",
     .where = "{11}",
     .group = "DDateTime ",
     .order = "DDateTime ",
     .handover = Handover::kActivityPage,
     .bottom_title = "Count",
     .left_title = "Day"},
    {.name = "Group1",
     .variant = Variant::kInteractive,
     .family = Family::kWatchGroup,
     .tables = {"Complete", "FilNames"},
     .where = "{11}" ORV_ACTIVITY_JOIN,
     .handover = Handover::kNone},
    {.name = "Group2",
     .variant = Variant::kInteractive,
     .family = Family::kWatchGroup,
     .tables = {"Complete", "FilNames"},
     .where = "{11}" ORV_ACTIVITY_JOIN,
     .handover = Handover::kNone},
    {.name = "Group3",
     .variant = Variant::kInteractive,
     .family = Family::kWatchGroup,
     .tables = {"Complete", "FilNames"},
     .where = "{11}" ORV_ACTIVITY_JOIN,
     .handover = Handover::kNone},

    // General summary (hand-written: four queries for the server's general totals).
    {.name = "GeneralFirst",
     .variant = Variant::kSummary,
     .family = Family::kGeneral,
     .tables = {"ip"}},
    {.name = "GeneralFirst",
     .variant = Variant::kInteractive,
     .family = Family::kGeneral,
     .tables = {"Complete", "FilNames"},
     .where = "{12}" ORV_ACTIVITY_JOIN},

    // Visits (the example of the skeleton).
    // The visit table counts visits only (no kilobytes), and keeps the page count as text: the
    // rows are ordered by its number, so 10 pages come after 2.
    {.name = "Views per Visit",
     .tables = {"viewspervisit"},
     .keys = "viewspervisit.PageVwCnt,val(viewspervisit.PageVwCnt) PageCount,",
     .aggregates = "sum(Clients) Hits, sum(Clients) PageViews,sum(Clients) Clients,0 NKB, "
                   "sum(Clients) TheClients ",
     .where = "{13}",
     .group = "viewspervisit.PageVwCnt ",
     .order = "PageCount ",
     .handover = Handover::kPage,
     .page = {.value_column = "Visits",
              .key = "ViewsPerVisit",
              .title = "Views Per Visit",
              .bottom_title = "NumberOfPagesViewed",
              .left_title = "Visits",
              .heading = "Number Of Pages Viewed"}},

    // Pages: summary variant ("Top Pages" and "Top Pages and Parameters" serve every profile).
    {.name = "Top Pages",
     .tables = kPageTables,
     .keys = "FilNames.Domainname Filename,LOWER(FilNames.Domainname) "
             "TheFilename,FilNames.PageTitle, FileStat.MyIndex,",
     .aggregates = kPageSumsExits,
     .where = "FileStat.MyIndex = FilNames.MyIndex {24}" ORV_PAGE_TYPES,
     .group_text = " group by TheFilename ",
     .order = "ThePage desc",
     .drill = DrillForm::kByDay,
     .daily_keys = kDailyKeys,
     .daily_group = kDailyGroup,
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex"},
    {.name = "Top Pages and Parameters",
     .tables = kPageTables,
     .keys = kPageKeys,
     .aggregates = kPageSumsExits,
     .where = "FileStat.MyIndex = FilNames.MyIndex {24}" ORV_PAGE_TYPES,
     .group_text = " group by FileStat.MyIndex ",
     .order = "ThePage desc",
     .drill = DrillForm::kByDay,
     .daily_keys = kDailyKeys,
     .daily_group = kDailyGroup,
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex"},
    PagesOfOneKind("Top Static Pages",
                   "FileStat.MyIndex = FilNames.MyIndex {24}" ORV_PAGE_TYPES ORV_STATIC_TEST,
                   "PagesTopStatic"),
    PagesOfOneKind("Top Dynamic Pages",
                   "FileStat.MyIndex = FilNames.MyIndex {24}" ORV_PAGE_TYPES ORV_DYNAMIC_TEST,
                   "PagesTopDynamic"),
    {.name = "Least Requested Pages",
     .variant = Variant::kSummary,
     .tables = kPageTables,
     .keys = kPageKeysLeast,
     .aggregates = "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB, "
                   "sum(Clients) TheClients,sum(PageViews) ThePage",
     .where = "FileStat.MyIndex = FilNames.MyIndex {24}" ORV_PAGE_TYPES,
     .group_text = " group by FileStat.MyIndex ",
     .order = "ThePage",
     .drill = DrillForm::kDropGroup,
     .drill_columns = kPlainColumns,
     .daily_keys = kDailyKeys,
     .daily_group = kDailyGroup,
     .daily_order = "ThePage",
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .handover = Handover::kPage,
     .page = PageViewsPage("PagesLeast")},
    {.name = "Entry Pages Bounce Rate",
     .variant = Variant::kSummary,
     .tables = kPageTables,
     .keys = kPageKeysLeast,
     .aggregates =
         "sum(Hits) Hits, sum(PageViews) PageViews, sum(FileStat.ExitPage) Clients,sum(nkb) NKB, "
         "sum(Clients) TheClients,sum(Clients) ThePage,sum(PageViews) TheHits , 100.00 BounceRate ",
     .where =
         "FileStat.MyIndex = FilNames.MyIndex {24} and PageViews <> 0 and Clients >= 1 and {13}",
     .group = "FileStat.MyIndex",
     .order = "TheHits desc",
     .drill = DrillForm::kByDay,
     .daily_keys = kDailyKeys,
     .daily_group = kDailyGroup,
     .daily_order = "TheHits desc",
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .post = PostPass::kBounceRate},
    {.name = "Top Exit Pages",
     .variant = Variant::kSummary,
     .tables = kPageTables,
     .keys = kPageKeysLeast,
     .aggregates = "sum(Hits) Hits, sum(PageViews) PageViews, sum(ExitPage) Clients,sum(nkb) NKB, "
                   "sum(Clients) TheClients,sum(ExitPage) ThePage",
     .where = "FileStat.MyIndex = FilNames.MyIndex {24} and trim(filestat.filetype) $ {28} "
              "and PageViews <> 0 and FileStat.ExitPage >= 1 and {13}",
     .group = "FileStat.MyIndex",
     .order = "ThePage desc",
     .drill = DrillForm::kByDay,
     .daily_keys = kDailyKeys,
     .daily_group = kDailyGroup,
     .daily_order = "ThePage desc",
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex"},
    {.name = "Single Access Pages",
     .variant = Variant::kSummary,
     .tables = kPageTables,
     .keys = "FileStat.MyIndex,FilNames.PageTitle,FilNames.filename,",
     .aggregates =
         "sum(Hits) Hits, sum(PageViews) PageViews, sum(ExitPage) TheClients,sum(ExitPage) Clients,"
         "sum(nkb) NKB,sum(Clients) ThePage",
     .where =
         "FileStat.MyIndex = FilNames.MyIndex {24} and Clients >= 1 and ExitPage >= 1 and {13}",
     .group = "FileStat.MyIndex",
     .order = "TheClients desc",
     .drill = DrillForm::kByDay,
     .daily_keys = kDailyKeys,
     .daily_group = kDailyGroup,
     .daily_order = "TheClients desc",
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOff,
     .detail_field = "MyIndex"},
    {.name = "Site Bookmarked",
     .variant = Variant::kSummary,
     .tables = kPageTables,
     .keys = kPageKeys,
     .aggregates = "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB, "
                   "sum(Clients) TheClients,sum(PageViews) ThePage",
     .where =
         "FileStat.MyIndex = FilNames.MyIndex {24} and trim(filename) like \"%favicon%\" and {13}",
     .group = "FileStat.MyIndex",
     .order = "FileStat.MyIndex",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,filestat.MyIndex, FilNames.filename, ",
     .daily_group = kDailyGroup,
     .daily_order = "FileStat.MyIndex",
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOff,
     .detail_field = "MyIndex"},

    // Pages: Interactive variant.
    {.name = "Top Static Pages",
     .variant = Variant::kInteractive,
     .tables = kCompleteTables,
     .keys = kCompleteKeys,
     .aggregates = kCompleteSums,
     .where = ORV_COMPLETE_JOIN ORV_STATIC_TEST ORV_COMPLETE_TYPES,
     .group = "FilNames.filename ",
     .order = "ThePage desc ",
     .daily_keys = kCompleteDailyKeys,
     .daily_group = kCompleteDailyGroup,
     .daily_order = "ThePage desc",
     .pass_column = "Complete.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = PageViewsPage("PagesTopStatic")},
    {.name = "Top Dynamic Pages",
     .variant = Variant::kInteractive,
     .tables = kCompleteTables,
     .keys = kCompleteKeys,
     .aggregates = kCompleteSums,
     .where = ORV_COMPLETE_JOIN ORV_DYNAMIC_TEST ORV_COMPLETE_TYPES,
     .group = "FilNames.filename ",
     .order = "ThePage desc ",
     .daily_keys = kCompleteDailyKeys,
     .daily_group = kCompleteDailyGroup,
     .daily_order = "ThePage desc",
     .pass_column = "Complete.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = PageViewsPage("PagesTopDynamic")},
    {.name = "Least Requested Pages",
     .variant = Variant::kInteractive,
     .tables = kCompleteTables,
     .keys = kCompleteKeys,
     .aggregates = kCompleteSums,
     .where = ORV_COMPLETE_JOIN ORV_COMPLETE_TYPES,
     .group = "FilNames.filename ",
     .order = "ThePage ",
     .daily_keys = kCompleteDailyKeys,
     .daily_group = kCompleteDailyGroup,
     .daily_order = "ThePage",
     .pass_column = "Complete.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = PageViewsPage("PagesLeast")},
    {.name = "Entry Pages Bounce Rate",
     .variant = Variant::kInteractive,
     .tables = kCompleteTables,
     .keys = kCompleteKeys,
     .aggregates = kCompleteSums,
     .where = ORV_COMPLETE_JOIN " and Complete.Clients = 1" ORV_COMPLETE_TYPES,
     .group = "FilNames.filename ",
     .order = "ThePage desc ",
     .daily_keys = kCompleteDailyKeys,
     .daily_group = kCompleteDailyGroup,
     .daily_order = "ThePage desc",
     .pass_column = "Complete.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .interactive_spacing = true},
    {.name = "Top Exit Pages",
     .variant = Variant::kInteractive,
     .tables = kCompleteTables,
     .keys = kCompleteKeys,
     .aggregates = kCompleteSums,
     .where = ORV_COMPLETE_JOIN " and ExitPage >= 1" ORV_COMPLETE_TYPES,
     .group = "FilNames.filename ",
     .order = "ThePage desc ",
     .daily_keys = kCompleteDailyKeys,
     .daily_group = kCompleteDailyGroup,
     .daily_order = "ThePage desc",
     .pass_column = "Complete.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .interactive_spacing = true},
    {.name = "Single Access Pages",
     .variant = Variant::kInteractive,
     .tables = kCompleteTables,
     .keys = kCompleteKeys,
     .aggregates = kCompleteSums,
     .where = ORV_COMPLETE_JOIN
     " and Complete.Clients >= 1 and Complete.ExitPage >= 1" ORV_COMPLETE_TYPES,
     .group = "FilNames.filename ",
     .order = "ThePage desc ",
     .daily_keys = kCompleteDailyKeys,
     .daily_group = kCompleteDailyGroup,
     .daily_order = "ThePage desc",
     .pass_column = "Complete.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOff,
     .detail_field = "MyIndex",
     .interactive_spacing = true},
    {.name = "Site Bookmarked",
     .variant = Variant::kInteractive,
     .tables = kCompleteTables,
     .keys = kCompleteKeys,
     .aggregates = kCompleteSums,
     .where = ORV_COMPLETE_JOIN " and trim(FilNames.filename) like \"%favicon%\" ",
     .group = "FilNames.filename ",
     .order = "ThePage desc ",
     .daily_keys = kCompleteDailyKeys,
     .daily_group = kCompleteDailyGroup,
     .daily_order = "ThePage desc",
     .pass_column = "Complete.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOff,
     .detail_field = "MyIndex",
     .interactive_spacing = true},
};

#undef ORV_ACTIVITY_JOIN
#undef ORV_CLIENT_JOIN
#undef ORV_PAGE_TYPES
#undef ORV_STATIC_TEST
#undef ORV_DYNAMIC_TEST
#undef ORV_COMPLETE_JOIN
#undef ORV_COMPLETE_TYPES

// Rows marked kAll fit either kind of request; the others fit when their variant agrees with the
// flag, so kSummary with interactive true gives false.
bool Serves(const ReportDef& row, bool interactive) {
  switch (row.variant) {
    case Variant::kAll:
      return true;
    case Variant::kSummary:
      return !interactive;
    case Variant::kInteractive:
      return interactive;
  }
  // Reached just when the variant holds a value without a case. As the switch has no default
  // label, a compiler can warn about a new enumerator that was not added; its rows would end here
  // and serve no request.
  return false;
}

// Lets two rows share a name and a variant when one is for the plain list and the other for the
// drill-down: kPlain refuses a request with a drill-down, kDrillDown one without.
bool Matches(const ReportDef& row, bool drill_down) {
  switch (row.drill_match) {
    case DrillMatch::kAny:
      return true;
    case DrillMatch::kPlain:
      return !drill_down;
    case DrillMatch::kDrillDown:
      return drill_down;
  }
  // As in Serves, a value without a case matches no request.
  return false;
}

}  // namespace

// The vector is built on the first call, once even if several threads call at the same time, and
// is not changed afterwards. Spans and row pointers handed out therefore stay valid until static
// objects are destroyed at program end.
std::span<const ReportDef> ReportCatalogue() {
  // The rows of every family, in the order in which the engine compares the names.
  static const std::vector<ReportDef> all = [] {
    // The rows of this table come first, so one of them wins over a row of the same name, variant
    // and drill-down rule in a later family.
    std::vector<ReportDef> rows(std::begin(kRows), std::end(kRows));
    // The order of the families is part of the search order. The braced list needs the four
    // functions to return the same type, since its element type is deduced from all of them.
    // insert may move the rows already there, which does no harm while no pointer to them has been
    // given out.
    for (std::span<const ReportDef> family :
         {VisitorRows(), SiteRows(), CommerceRows(), FileRows()})
      rows.insert(rows.end(), family.begin(), family.end());
    return rows;
  }();
  return all;
}

// Names are compared exactly, with case and blanks. For "Top Exit Pages" with interactive true,
// the summary row matches by name but fails Serves, and the search goes on to the Interactive row
// further down. The pointer leads into the catalogue itself, so the caller must not delete it.
const ReportDef* FindReport(std::string_view name, bool interactive, bool drill_down) {
  // The loop variable has to be a reference: with a copy, the returned address would point to a
  // local that is gone after the return.
  for (const ReportDef& row : ReportCatalogue())
    if (row.name == name && Serves(row, interactive) && Matches(row, drill_down)) return &row;
  // Null also covers a known name that has no row for this variant or drill-down state;
  // IsCatalogueReport tells the two cases apart.
  return nullptr;
}

// Looks at the name alone, so true does not promise that FindReport has a row for a given variant
// and drill-down state.
bool IsCatalogueReport(std::string_view name) {
  for (const ReportDef& row : ReportCatalogue())
    if (row.name == name) return true;
  return false;
}

}  // namespace orv::report
