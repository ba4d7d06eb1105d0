// Rows of the visit and visitor lists, the conversion and search-phrase reports and the visitor,
// spider, country and region reports.

#include <iterator>

#include "reportserver/data/catalogue_rows.h"

namespace orv::report {

namespace {

// Conversion reports: every row carries the conversion columns; Ratio is filled after the run.
constexpr std::string_view kRefererSums =
    " sum(xReferer.Clients) Hits, sum(xReferer.Clients) Pageviews,sum(xReferer.Clients) Clients,0 "
    "NKB, sum(xReferer.Cost) cost, sum(xReferer.revenue) revenue, sum(xReferer.Converted) "
    "Converted, sum(xReferer.Clients) Ratio ";
// Main-list counterpart of kRefererSums, used with it by "Conversion Page by Referer". Hits and
// Pageviews are constant 0 here while the sums text fills them from Clients, and Converted and
// Ratio come before cost and revenue instead of after them. The aliases are the same in both texts
// but their positions are not, so a reader must go by column name. Ratio starts out as the plain
// sum of Clients and only becomes a ratio in the kConversionRatio pass.
constexpr std::string_view kRefererList =
    " 0 Hits, 0 Pageviews,sum(xReferer.Clients) Clients,0 NKB, sum(xReferer.Converted) Converted, "
    "sum(xReferer.Clients) Ratio, sum(xReferer.Cost) cost, sum(xReferer.revenue) revenue ";
// The columns of kRefererSums plus kConverted, a second alias for the sum behind Converted.
// "Referer Page" needs it because its HAVING text tests kConverted > 0, which would name an
// unknown column without it. A referer with 40 Clients and 0 Converted is dropped; one with 40 and
// 3 stays, with Ratio holding 40 until the post pass.
constexpr std::string_view kRefererSumsK =
    " sum(xReferer.Clients) Hits, sum(xReferer.Clients) Pageviews,sum(xReferer.Clients) Clients,0 "
    "NKB, sum(xReferer.Cost) cost, sum(xReferer.revenue) revenue, sum(xReferer.Converted) "
    "Converted, sum(xReferer.Clients) Ratio , sum(xReferer.Converted) kConverted ";
// The columns of kRefererList plus kConverted, so that the HAVING text of "Referer Page" finds its
// column in the main list as well as in kRefererSumsK. Keep the alias in both texts when either
// one is edited.
constexpr std::string_view kRefererListK =
    " 0 Hits, 0 Pageviews,sum(xReferer.Clients) Clients,0 NKB, sum(xReferer.Converted) Converted, "
    "sum(xReferer.Clients) Ratio, sum(xReferer.Cost) cost, sum(xReferer.revenue) revenue, "
    "sum(xReferer.Converted) kConverted ";
// Sums for the "Country" report. The column names carry no table prefix because xIPCountry is the
// only table of that row; joining a second table that also has Clients or Cost would make them
// ambiguous. Unlike the referer texts, NKB is filled from Clients rather than set to 0. kConverted
// serves the row's HAVING condition.
constexpr std::string_view kCountrySums =
    " sum(Clients) Hits, sum(Clients) Pageviews,sum(Clients) Clients,sum(Clients) NKB, sum(Cost) "
    "cost, sum(revenue) revenue, sum(Converted) Converted, sum(Clients) Ratio, sum(Converted) "
    "kConverted ";
// Sums for "Scenario Analysis", where the Clients column deliberately carries the converted count
// and not the visitors. A step with 200 Clients and 10 Converted gives Hits 200, Clients 10,
// Converted 10 and a starting Ratio of 200. The names have no prefix although conversion is joined
// to xIPCountry, so each summed column has to exist in just one of the two tables.
constexpr std::string_view kScenarioSums =
    " sum(Clients) Hits, sum(Clients) Pageviews,sum(Converted) Clients,sum(Clients) NKB, sum(Cost) "
    "cost, sum(revenue) revenue, sum(Converted) Converted, sum(Clients) Ratio, sum(Converted) "
    "kConverted ";
// The same values as kScenarioSums, with Converted and Ratio moved ahead of Cost and revenue.
// Clients again takes sum(Converted), so both texts must change together if the meaning of that
// column changes.
constexpr std::string_view kScenarioList =
    " sum(Clients) Hits, sum(Clients) Pageviews,sum(Converted) Clients,sum(Clients) NKB, "
    "sum(Converted) Converted,sum(Clients) Ratio, sum(Cost) cost, sum(revenue) revenue, "
    "sum(Converted) kConverted ";
// Main list of the "Country" report. It differs from kScenarioList in a single expression: Clients
// is sum(Clients) here and sum(Converted) there. With 200 Clients and 10 Converted this text
// yields Clients 200 where the scenario text yields 10, so the two constants can't be merged.
constexpr std::string_view kCountryList =
    " sum(Clients) Hits, sum(Clients) Pageviews,sum(Clients) Clients,sum(Clients) NKB, "
    "sum(Converted) Converted,sum(Clients) Ratio, sum(Cost) cost, sum(revenue) revenue, "
    "sum(Converted) kConverted ";
// Sums for the "Search Engine" report over keywords and srcphrases. The Hits column stands in for
// every count, so Hits, Pageviews, Clients, NKB and the starting Ratio are all equal for a row: an
// engine with 70 hits shows 70 in each. kConverted is there for the row's HAVING condition, which
// leaves out engines with no conversions.
constexpr std::string_view kEngineSums =
    " sum(Hits) Hits, sum(Hits) Pageviews,sum(Hits) Clients,sum(Hits) NKB, sum(Cost) cost, "
    "sum(revenue) revenue, sum(Converted) Converted, sum(Hits) Ratio, sum(Converted) kConverted ";
// Main-list counterpart of kEngineSums. NKB is a constant 0 here but sum(Hits) there, and
// Converted and Ratio precede cost and revenue, as in the other main lists of the conversion
// reports.
constexpr std::string_view kEngineList =
    " sum(Hits) Hits, sum(Hits) Pageviews,sum(Hits) Clients,0 NKB, sum(Converted) Converted, "
    "sum(Hits) Ratio, sum(Cost) cost, sum(revenue) revenue, sum(Converted) kConverted ";
// Condition shared by the Comparison rows, "Search Engine" and "Search Engine and Phrase". The
// keysindex equality ties each keywords row to its phrase; without it the two tables would form a
// cross product and every sum would be inflated. The two "Compare Search Engines" rows spell out
// their own text because they add further conditions or a third table.
#define ORV_PHRASE_JOIN " keywords.keysindex = srcphrases.keysindex and {15:keywords} {24}"

// A search-engine comparison by the measure X: every sum of the measure in both lists.
#define ORV_COMPARISON_SUMS(X)                                       \
  " sum(" X ") Hits, sum(" X ") Pageviews,sum(" X ") Clients,sum(" X \
  ") NKB, sum(Cost) cost, "                                          \
  "sum(revenue) revenue, sum(Converted) Converted, sum(" X ") Ratio "
// Must be a macro because X is joined to its neighbours as adjacent string literals, which a
// string_view argument can't do. With "Optins" the text begins " sum(Optins) Hits, sum(Optins)
// Pageviews,sum(Optins) Clients". It has the same aliases as ORV_COMPARISON_SUMS in another order,
// and neither text selects kConverted, so a HAVING condition on that name can't be added to these
// rows.
#define ORV_COMPARISON_LIST(X)                                       \
  " sum(" X ") Hits, sum(" X ") Pageviews,sum(" X ") Clients,sum(" X \
  ") NKB, sum(Converted) "                                           \
  "Converted, sum(" X ") Ratio, sum(Cost) cost, sum(revenue) revenue "

// Builds one "by Search Phrase" row. The sums, the list and the measure are separate arguments and
// nothing checks that they agree, so all three must name the same column: "Trials" in one and
// "Orders" in another would still compile. The data test is chosen apart from the measure:
// opt-ins, trials and orders use kHits, while revenue and cost have tests of their own.
constexpr ReportDef Comparison(std::string_view name, std::string_view sums, std::string_view list,
                               std::string_view measure, DataTest test) {
  // Designated initializers must follow the declaration order of ReportDef, and fields left out
  // keep their defaults. Grouping by Keyword and SearchEng gives one row per phrase and engine.
  // Sorting by Keyword first keeps the engines of a phrase together, the largest first: engines
  // with 5 and 9 for the same phrase come out as 9, 5. The engine_where text repeats the filter
  // part of the condition without the keysindex join.
  return {.name = name,
          .variant = Variant::kSummary,
          .family = Family::kComparison,
          .tables = {"keywords", "srcphrases"},
          .keys = "Keyword,SearchEng Filename,SearchEng ",
          .aggregates = sums,
          .main_list = list,
          .where = ORV_PHRASE_JOIN,
          .group = "Keyword,SearchEng ",
          .order = "Keyword, Clients desc ",
          .measure = measure,
          .engine_where = "{15:keywords} {24}",
          .data_test = test};
}

// Client lists of the summary tables ip and ipmain.
constexpr std::string_view kKeysK1 =
    "ip.IP,ip.IP filename,IPResolved,IPResolved filename2,Spider,ip.CountryCod,";
// Covers every column that kKeysK1 selects; its filename and filename2 are only second aliases of
// ip.IP and IPResolved. A column added to kKeysK1 has to be considered here too. "New Visitors"
// and "Returning Visitors" don't use this constant: they repeat the same column list in their own
// group_text, because a HAVING condition follows it there, so a change here must be copied to
// them.
constexpr std::string_view kGroupG1 = "ip.IP,IPResolved,Spider,ip.CountryCod ";
// The nkb sum is selected twice: as NKB, the name the other reports use, and as Bandwidth, the
// name the bandwidth rows sort by. TheClients likewise repeats Clients. A client with 300 and 200
// nkb on two days gets 500 in both NKB and Bandwidth.
constexpr std::string_view kBandwidthSums =
    "sum(Hits) Hits, sum(PageViews) PageViews,sum(Clients) Clients,sum(nkb) NKB, sum(nkb) "
    "Bandwidth, sum(Clients) TheClients ";
// Interactive form of kBandwidthSums. Each column is prefixed with Complete because these rows
// join four tables. There is no TheClients column here, so a row using this text must not sort by
// it: the two bandwidth rows therefore replace the default daily order of CompleteClients with
// "Bandwidth desc".
constexpr std::string_view kBandwidthSumsAC =
    "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews, sum(Complete.Clients) Clients,"
    "sum(Complete.nkb) NKB,sum(Complete.nkb) Bandwidth ";
// A macro and not a constant, so that it can be pasted between string literals in the two WHERE
// macros. It opens with "and", so some condition must come before it, and the blanks at both ends
// keep it from running into the neighbouring words.
#define ORV_NOT_SPIDER " and (not spider) "
// Expands for visitors to "{15} and (not spider)  and ip.ip = ipmain.ip {24}". SPIDER must be a
// string literal that starts with " and ", since it follows the first placeholder directly, and
// must not end in "and", since one comes after it. The equality on ip limits each ip row to its
// own ipmain data; dropping it would multiply the sums.
#define ORV_CLIENT_WHERE(SPIDER) "{15}" SPIDER " and ip.ip = ipmain.ip {24}"

// A client list of the summary variant: by client, drilled down by day.
constexpr ReportDef ClientList(std::string_view name, std::string_view keys,
                               std::string_view aggregates, std::string_view where,
                               std::string_view order, std::string_view detail_field = "IP") {
  // The main grouping gives one row per client, and the daily texts add DDate, giving one row per
  // client and day. The pass column is written "ip.ip" because both joined tables have an ip
  // column, while pass_result is the bare name the result carries. The group is fixed to kGroupG1,
  // so a list that needs HAVING or another grouping, such as "New Visitors" or "Top Visitor
  // Organizations", is written out in full in kRows.
  return {.name = name,
          .variant = Variant::kAll,
          .tables = {"ip", "ipmain"},
          .keys = keys,
          .aggregates = aggregates,
          .where = where,
          .group = kGroupG1,
          .order = order,
          .drill = DrillForm::kByDay,
          .daily_keys = "DDate,ip.ip, ",
          .daily_group = "ip.ip,DDate ",
          .pass_column = "ip.ip",
          .pass_result = "IP",
          .detail = DetailSwitch::kOn,
          .detail_field = detail_field,
          .not_from_query = true};
}

// An Interactive client list over Complete with the client's IP and IPMain rows.
constexpr ReportDef CompleteClients(std::string_view name, std::string_view spider,
                                    std::string_view keys, std::string_view aggregates,
                                    std::string_view group, std::string_view order,
                                    std::string_view daily_keys, std::string_view daily_group,
                                    std::string_view pass_column, std::string_view pass_result,
                                    std::string_view daily_order = "TheClients") {
  // The spider argument becomes the entire WHERE text, not just the spider test, so callers pass
  // the result of ORV_COMPLETE_CLIENTS; a bare " and spider " would leave the tables unjoined.
  // pass_result also serves as the detail field. Each name built here has a kSummary row of the
  // same name in kRows, so the kInteractive variant is what tells the two apart. The default daily
  // order needs a TheClients column among the aggregates.
  return {.name = name,
          .variant = Variant::kInteractive,
          .tables = {"Complete", "IPMain", "IP", "FilNames"},
          .keys = keys,
          .aggregates = aggregates,
          .where = spider,
          .group = group,
          .order = order,
          .daily_keys = daily_keys,
          .daily_group = daily_group,
          .daily_order = daily_order,
          .pass_column = pass_column,
          .pass_result = pass_result,
          .detail = DetailSwitch::kOn,
          .detail_field = pass_result,
          .not_from_query = true,
          .interactive_spacing = true};
}
// Puts the joins first, then the spider test, then the filters. The order matters because the
// spider text begins with "and" and has to follow a condition. All parts must be string literals,
// as they are combined by adjacency. The joins bring together the four tables that the rows using
// this macro list: Complete, IPMain, IP and FilNames.
#define ORV_COMPLETE_CLIENTS(SPIDER) ORV_FILE_JOIN ORV_CLIENT_JOIN SPIDER ORV_COMPLETE_FILTERS
// Interactive counterpart of kKeysK1, with the address taken from Complete and the country from
// IPMain. IP and IPResolved are selected again as Filename and Filename2, so code that reads those
// names finds them in both variants. The text ends in a comma, like the other visitor and spider
// key lists, so that the aggregates can follow; most conversion key lists end without one.
constexpr std::string_view kCompleteClientKeys =
    "Complete.IP,Complete.IP Filename,IPResolved,IPResolved Filename2, Spider,IPMain.CountryCod, ";
// Used by the Interactive "Most Active Users" row and selects the same four values as the summary
// row of that name, without the Filename aliases. It lists clients, not countries: the country
// reports select IPMain.CountryCod alone.
constexpr std::string_view kCompleteCountryKeys =
    "Complete.IP,IPResolved,Spider,IPMain.CountryCod, ";

// The last visits and their pages.
constexpr std::string_view kLastVisitSums =
    "sum(vislast200.PageViews) Hits, sum(vislast200.PageViews) PageViews,sum(vislast200.PageViews) "
    "Clients,sum(vislast200.PageViews) NKB, sum(vislast200.PageViews) TheClients ";
// Builds the drill-down half of a last-visits report: the pages behind the visits that the kPlain
// row of the same name lists. In kRows this row comes before its plain partner for the click path
// and after it for the spider paths, so drill_match and not the position must tell the two apart.
// The name given here has to match the partner's exactly.
constexpr ReportDef LastVisitPages(std::string_view name) {
  // There is no group and the counts are the constant 1, so the result has one row per page
  // viewed: a visit of 5 pages gives 5 rows, each counting 1. Adding a GROUP BY would merge pages
  // while the counts stayed at 1. Ascending MyDateTime puts the pages in the order they were
  // viewed. The equality on Myindex finds the file name and title of each page.
  return {.name = name,
          .drill_match = DrillMatch::kDrillDown,
          .tables = {"vislastpg", "filnames"},
          .keys = "vislastpg.ddatetime MyDateTime,filnames.filename Filename,filnames.PageTitle,",
          .aggregates = "1 Hits, 1 PageViews,1 Clients,1 NKB, 1 TheClients ",
          .where = " vislastpg.Myindex = filnames.Myindex {24}",
          .order = "MyDateTime ",
          .pass_column = "ip.ip",
          .pass_result = "IP",
          .detail = DetailSwitch::kOff,
          .detail_field = "Filename",
          .not_from_query = true};
}

// "Who is on" and "Recent Spiders": the clients of the last visits that ended in the period, the
// latest first.
constexpr ReportDef RecentClients(std::string_view name, Variant variant, std::string_view spider,
                                  std::string_view key) {
  // One row per client, folding its visits together. TimeSpent subtracts two dates, which gives
  // days, and multiplies by 1440 to get minutes. For visits from 10:00 to 10:10 and from 11:00 to
  // 11:30, LastSeen is 11:30, TimeSpent is 30 and Clients is 2, because count(*) counts visit rows
  // and not addresses. The spider argument must hold the whole WHERE text including the join to
  // ipmain. The report name doubles as the page title, and the page option is switched on for the
  // summary variant only.
  return {.name = name,
          .variant = variant,
          .tables = {"vislast200", "ipmain"},
          .keys =
              "vislast200.IP,vislast200.IP filename,IPResolved,Spider,max(vislast200.EndDate) "
              "LastSeen,max(vislast200.StartDate) PrevVisit,max(vislast200.EndDate) FirstVisit,"
              "(max(vislast200.EndDate) - max(vislast200.StartDate)) * 1440 TimeSpent,",
          .aggregates =
              "sum(vislast200.PageViews) Hits, sum(vislast200.PageViews) PageViews,"
              "count(*) Clients,0 NKB, count(*) TheClients ",
          .where = spider,
          .group = "vislast200.IP,IPResolved,Spider ",
          .order = "LastSeen desc ",
          .detail = DetailSwitch::kOff,
          .detail_field = "IP",
          .not_from_query = true,
          .handover = Handover::kPage,
          .page = {.value_column = "Visits",
                   .key = key,
                   .title = name,
                   .bottom_title = "Domain Name/IP Address",
                   .left_title = "Page Views",
                   .heading = "Domain Name/IP Address",
                   .page_option_on = variant == Variant::kSummary}};
}

// Page texts shared by both "Most Active Users" rows. The Interactive row takes the object whole;
// the summary row copies it field by field because it also switches page_option_on on. A field
// added here therefore reaches the summary row only if it is copied there as well. No title is
// set, so both rows keep the default.
constexpr PageTexts kMostActivePage{.value_column = "Page Views",
                                    .key = "MostActiveUsers",
                                    .bottom_title = "Domain Name/IP Address",
                                    .left_title = "Visits",
                                    .heading = "Domain Name/IP Address",
                                    .section_title = "Visits",
                                    .section_value_field = "Clients"};

// A name can occur more than once, so a row is identified by its name together with its variant or
// drill_match, and a new row must not repeat an existing combination. Field order within a row
// follows ReportDef. "New Visitors" and "Returning Visitors" split the same clients at TheClients:
// a sum of 1 goes to the first, 2 to the second, and none appears in both, so the two limits must
// move together. Conversion rows with a HAVING text leave out groups whose kConverted is 0.
constexpr ReportDef kRows[] = {
    // Visits and visitor lists.
    {.name = "Length of Visit",
     .tables = {"LengthOfVisit"},
     .keys = "LengthOfVisit.TimeSpent,val(LengthOfVisit.TimeSpent) Minutes,",
     .aggregates = "sum(Clients) Hits, sum(PageViews) PageViews,sum(Clients) Clients,0 NKB, "
                   "sum(Clients) TheClients ",
     .where = "{13}",
     .group = "LengthOfVisit.TimeSpent ",
     .order = "Minutes ",
     .handover = Handover::kPage,
     .page = {.value_column = "Visits",
              .key = "LengthOfVisit",
              .title = "Length of Visit",
              .bottom_title = "Minutes",
              .left_title = "Visits",
              .heading = "Length Of Visit (Minutes)"}},
    RecentClients("Who is on", Variant::kSummary,
                  " (not spider) and vislast200.ip = ipmain.ip and {11:vislast200.EndDate} {24}",
                  "WhoIsOn"),
    RecentClients("Who is on", Variant::kInteractive,
                  " (not spider) and vislast200.ip = ipmain.ip and {11:vislast200.EndDate} {24}",
                  "WhoIsOn"),
    RecentClients("Recent Spiders", Variant::kSummary,
                  " spider and vislast200.ip = ipmain.ip and {11:vislast200.EndDate} {24}",
                  "RecentSpiders"),
    RecentClients("Recent Spiders", Variant::kInteractive,
                  " spider and vislast200.ip = ipmain.ip and {11:vislast200.EndDate} {24}",
                  "RecentSpiders"),

    // Conversions and search phrases.
    {.name = "Referer Page",
     .variant = Variant::kSummary,
     .tables = {"xReferer", "referer"},
     .keys = "RefMain Referer,RefMain Filename,xReferer.RefIndex ",
     .aggregates = kRefererSumsK,
     .main_list = kRefererListK,
     .where = " xReferer.RefIndex = referer.RefIndex and {15:xreferer} {24}",
     .having = " HAVING kConverted > 0 ",
     .group = "RefMain ",
     .order = "Ratio desc ",
     .drill = DrillForm::kOtherKeys,
     .drill_keys = "Referer,Referer Filename,xReferer.RefIndex ",
     .drill_group = "Referer ",
     .daily_keys = "xreferer.DDate DDate,xreferer.DDate TheDate,Referer, Referer Filename, ",
     .daily_group = "Filename, TheDate ",
     .pass_result = "Referer",
     .detail = DetailSwitch::kOn,
     .detail_field = "Referer",
     .post = PostPass::kConversionRatio},
    {.name = "Compare Search Engines",
     .variant = Variant::kAll,
     .family = Family::kComparison,
     .tables = {"keywords", "srcphrases"},
     .keys = "Keyword,SearchEng Filename,SearchEng ",
     .aggregates = ORV_COMPARISON_SUMS("Hits"),
     .main_list = ORV_COMPARISON_LIST("Hits"),
     .where = " Keyword <> \"NotSpec\" and keywords.keysindex = srcphrases.keysindex and Hits > 0 "
              "and {15:keywords} {24}",
     .group = "Keyword,SearchEng ",
     .order = "Keyword, Clients desc ",
     .measure = "Hits",
     .engine_where = "{15:keywords} {24}"},
    {.name = "Compare Search Engines2",
     .variant = Variant::kAll,
     .family = Family::kComparison,
     .tables = {"keywords", "srcphrases", "filnames"},
     .keys = "Keyword,Filename,SearchEng ",
     .aggregates = ORV_COMPARISON_SUMS("Hits"),
     .main_list = ORV_COMPARISON_LIST("Hits"),
     .where = " keywords.keysindex = srcphrases.keysindex and keywords.myindex = Filnames.MyIndex "
              "and {15:keywords} {24}",
     .group = "Keyword,Filename,SearchEng ",
     .order = "Keyword, Clients desc ",
     .measure = "Hits",
     .engine_where = "{15:keywords} {24}",
     .data_test = DataTest::kHitsOrFurther},
    {.name = "Conversion Page by Referer",
     .tables = {"xReferer", "referer", "conversion"},
     .keys = "RefBase Referer,RefBase Filename, Pagename ",
     .aggregates = kRefererSums,
     .main_list = kRefererList,
     .where = " xReferer.RefIndex = referer.RefIndex and xReferer.MyConIndex = "
              "conversion.MyConIndex and {15:xreferer} {24}",
     .group = "RefBase,xReferer.MyConIndex ",
     .daily_keys = "xreferer.DDate DDate,Referer, Referer Filename, ",
     .daily_group = "Referer,xreferer.DDate ",
     .pass_column = "Referer",
     .pass_result = "Referer",
     .detail = DetailSwitch::kOff,
     .detail2_off = true,
     .detail_field = "Referer",
     .conversion_page = true,
     .post = PostPass::kConversionRatio},
    Comparison("Opt-Ins by Search Phrase", ORV_COMPARISON_SUMS("Optins"),
               ORV_COMPARISON_LIST("Optins"), "Optins", DataTest::kHits),
    Comparison("Trials by Search Phrase", ORV_COMPARISON_SUMS("Trials"),
               ORV_COMPARISON_LIST("Trials"), "Trials", DataTest::kHits),
    Comparison("Orders by Search Phrase", ORV_COMPARISON_SUMS("Orders"),
               ORV_COMPARISON_LIST("Orders"), "Orders", DataTest::kHits),
    Comparison("Revenue by Search Phrase", ORV_COMPARISON_SUMS("Revenue"),
               ORV_COMPARISON_LIST("Revenue"), "Revenue", DataTest::kRevenue),
    Comparison("Cost by Search Phrase", ORV_COMPARISON_SUMS("Cost"), ORV_COMPARISON_LIST("Cost"),
               "Cost", DataTest::kCost),
    {.name = "Search Engine",
     .variant = Variant::kSummary,
     .tables = {"keywords", "srcphrases"},
     .keys = "SearchEng Filename,SearchEng ",
     .aggregates = kEngineSums,
     .main_list = kEngineList,
     .where = ORV_PHRASE_JOIN,
     .having = " HAVING kConverted > 0 ",
     .group = "SearchEng ",
     .pass_result = "Referer",
     .detail = DetailSwitch::kOff,
     .detail_field = "SearchEng",
     .extra_argument = "SearchEng",
     .post = PostPass::kConversionRatio},
    {.name = "Search Engine and Phrase",
     .family = Family::kCrossTab,
     .tables = {"keywords", "srcphrases"},
     .keys = "Keyword,SearchEng,SearchEng Filename ,",
     .aggregates = " sum(Hits) Hits, sum(Hits) Pageviews,sum(Hits) Clients,sum(Hits) NKB, "
                   "sum(Cost) cost, sum(revenue) revenue, sum(Converted) Converted, sum(Hits) "
                   "Ratio, sum(Converted) kConverted, sum(Hits) TheClients ",
     .main_list = " 0 Hits, 0 Pageviews,sum(Hits) Clients,0 NKB, sum(Converted) Converted, "
                  "sum(Hits) Ratio, sum(Cost) cost, sum(revenue) revenue, sum(Converted) "
                  "kConverted, sum(Hits) TheClients ",
     .where = ORV_PHRASE_JOIN,
     .group = "SearchEng, Keyword ",
     .order = "SearchEng, TheClients desc ",
     .into = Into::kServerTable,
     .detail = DetailSwitch::kOff,
     .detail2_off = true,
     .detail_field = "SearchEng",
     .extra_argument = "SearchEng",
     .extra_argument2 = "Keyword",
     .first_group = "SearchEng ",
     .post = PostPass::kConversionRatio},
    {.name = "Country",
     .tables = {"xIPCountry"},
     .keys = "Countrycod,MyConIndex Filename,MyConIndex MyIndex ",
     .aggregates = kCountrySums,
     .main_list = kCountryList,
     .where = " {15:xIPCountry} {24}",
     .having = " HAVING kConverted > 0 ",
     .group = "Countrycod ",
     .order = "Hits desc ",
     .daily_keys = "DDate,Countrycod, Countrycod Filename, ",
     .daily_group = "DDate ",
     .pass_result = "Countrycod",
     .detail = DetailSwitch::kOn,
     .detail_field = "Countrycod",
     .post = PostPass::kConversionRatio},
    // The conversions of the pages of one funnel, step by step. The funnel name is bound and
    // compared whole (a name never matches a longer one).
    {.name = "Scenario Analysis",
     .tables = {"xIPCountry", "conversion"},
     .keys =
         "PageDesc Pagename,stepdesc,stepnum,xIPCountry.MyConIndex Filename,xIPCountry.MyConIndex "
         "MyIndex ",
     .aggregates = kScenarioSums,
     .main_list = kScenarioList,
     .where = " {15:xIPCountry} {24} and xIPCountry.myconindex = conversion.myconindex "
              "{and_funnel} ",
     .having = " having kConverted > 0 ",
     .group = "Stepnum,Filename ",
     .order = "stepnum ",
     .daily_keys = "DDate,xIPCountry.myconindex TheIndex,PageDesc Pagename, PageDesc  Filename, ",
     .daily_group = "TheIndex,DDate ",
     .pass_result = "PageDesc",
     .detail = DetailSwitch::kOn,
     .detail_field = "PageName",
     .clears_drill_down = true,
     .post = PostPass::kConversionRatio},

    // Visitors and spiders.
    ClientList("Top Visitors", kKeysK1, kSumsA1, ORV_CLIENT_WHERE(ORV_NOT_SPIDER),
               "TheClients desc "),
    LastVisitPages("Last Visitors Click Path"),
    {.name = "Last Visitors Click Path",
     .drill_match = DrillMatch::kPlain,
     .tables = {"vislast200", "ipmain", "referer"},
     .keys = "startdate,keysindex Keyword,startdate MyDateTime,vislast200.IP,visitindex,referer,"
             "vislast200.IP filename,IPResolved,IPResolved filename2,Spider,ipmain.CountryCod,",
     .aggregates = kLastVisitSums,
     .where = " (not spider) and vislast200.ip = ipmain.ip and vislast200.refindex = "
              "referer.refindex {24}",
     .group = " visitindex ",
     .order = "startdate desc ",
     .pass_column = "ip.ip",
     .pass_result = "IP",
     .detail = DetailSwitch::kOff,
     .detail_field = "IP",
     .not_from_query = true},
    {.name = "Last Spider Paths",
     .drill_match = DrillMatch::kPlain,
     .tables = {"vislast200", "ipmain", "referer"},
     .keys = "startdate,keysindex Keyword,startdate MyDateTime,vislast200.IP,visitindex,"
             "ipmain.BrowShort BrShort,referer,vislast200.IP filename,IPResolved,IPResolved "
             "filename2,Spider,ipmain.CountryCod,",
     .aggregates = kLastVisitSums,
     .where = " spider and vislast200.ip = ipmain.ip and vislast200.refindex = referer.refindex "
              "{24}",
     .group = " visitindex ",
     .order = "startdate desc ",
     .pass_column = "ip.ip",
     .pass_result = "IP",
     .detail = DetailSwitch::kOff,
     .detail_field = "IP",
     .not_from_query = true},
    LastVisitPages("Last Spider Paths"),
    {.name = "New Visitors",
     .tables = {"ip", "ipmain"},
     .keys = kKeysK1,
     .aggregates = kSumsA1,
     .where = ORV_CLIENT_WHERE(ORV_NOT_SPIDER),
     .group_text = " GROUP BY ip.IP,IPResolved,Spider,ip.CountryCod  HAVING TheClients <= 1 ",
     .order = "pageviews desc ",
     .drill = DrillForm::kByDay,
     .drill_group = " GROUP BY ip.IP,IPResolved,Spider,ip.CountryCod ",
     .daily_keys = "DDate,ip.ip, ",
     .daily_group = "ip.ip,DDate ",
     .pass_column = "ip.ip",
     .pass_result = "IP",
     .detail = DetailSwitch::kOn,
     .detail_field = "IP",
     .not_from_query = true},
    {.name = "Returning Visitors",
     .tables = {"ip", "ipmain"},
     .keys = kKeysK1,
     .aggregates = kSumsA1,
     .where = ORV_CLIENT_WHERE(ORV_NOT_SPIDER),
     .group_text = " GROUP BY ip.IP,IPResolved,Spider,ip.CountryCod  HAVING TheClients > 1 ",
     .order = "TheClients desc ",
     .drill = DrillForm::kByDay,
     .drill_group = " GROUP BY ip.IP,IPResolved,Spider,ip.CountryCod ",
     .daily_keys = "DDate,ip.ip, ",
     .daily_group = "ip.ip,DDate ",
     .pass_column = "ip.ip",
     .pass_result = "IP",
     .detail = DetailSwitch::kOn,
     .detail_field = "IP",
     .not_from_query = true},
    ClientList("Top Spiders",
               "ip.IP,ip.IP filename,IPResolved,IPResolved filename2,Spider,"
               "ip.CountryCod,ipmain.BrowShort BrShort, ",
               kSumsA1, ORV_CLIENT_WHERE(" and spider "), "TheClients desc "),
    {.name = "Top Visitor Organizations",
     .variant = Variant::kSummary,
     .tables = {"ip", "ipmain"},
     .keys = kKeysK1,
     .aggregates = kSumsA1,
     .where = ORV_CLIENT_WHERE(ORV_NOT_SPIDER),
     .group = "IPResolved ",
     .order = "TheClients desc ",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,ip.ip,IPResolved, ",
     .daily_group = "ip.ip,DDate ",
     .pass_column = "ip.ip",
     .pass_result = "IP",
     .detail = DetailSwitch::kOn,
     .detail_field = "IPResolved",
     .not_from_query = true},
    CompleteClients("Top Visitor Organizations", ORV_COMPLETE_CLIENTS(ORV_NOT_SPIDER),
                    kCompleteClientKeys, kSumsAC, "IPResolved ", "TheClients desc ",
                    "Complete.DDate,ip.ip,IPResolved, ", "ip.ip,Complete.DDate ", "IP.ip", "IP"),
    // Grouped by the spider's name, its first key: the name labels the rows on the page and in
    // the chart and keys their drill-down (an address first would label a row by one client).
    {.name = "Top Spider Organizations",
     .tables = {"ip", "ipmain"},
     .keys = "ipmain.BrowShort BrShort,ip.IP,ip.IP filename,IPResolved,IpResolved filename2,"
             "Spider,ip.CountryCod,",
     .aggregates = kSumsA1,
     .where = "{15} and ip.ip = ipmain.ip {24} and spider ",
     .group = "BrShort ",
     .order = "TheClients desc ",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,ipmain.BrowShort BrShort, ",
     .daily_group = "BrShort,DDate ",
     .pass_column = "BrowShort",
     .pass_result = "BrShort",
     .detail = DetailSwitch::kOn,
     .detail_field = "BrShort",
     .not_from_query = true},
    {.name = "Top Visitors by Bandwidth",
     .variant = Variant::kSummary,
     .tables = {"ip", "ipmain"},
     .keys = kKeysK1,
     .aggregates = kBandwidthSums,
     .where = ORV_CLIENT_WHERE(ORV_NOT_SPIDER),
     .group = kGroupG1,
     .order = "Bandwidth desc ",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,ip.ip, ",
     .daily_group = "ip.ip,DDate ",
     .daily_order = "Bandwidth desc ",
     .pass_column = "ip.ip",
     .pass_result = "IP",
     .detail = DetailSwitch::kOn,
     .detail_field = "IP",
     .not_from_query = true},
    CompleteClients("Top Visitors by Bandwidth", ORV_COMPLETE_CLIENTS(ORV_NOT_SPIDER),
                    kCompleteClientKeys, kBandwidthSumsAC, "ip.ip ", "Bandwidth desc ",
                    "Complete.DDate,ip.ip, ", "ip.ip,Complete.DDate ", "IP.ip", "IP",
                    "Bandwidth desc"),
    {.name = "Top Spiders by Bandwidth",
     .variant = Variant::kSummary,
     .tables = {"ip", "ipmain"},
     .keys = "ip.IP,ip.IP filename,IPResolved,IPResolved filename2,Spider,ip.CountryCod,"
             "ipmain.BrowShort BrShort,",
     .aggregates = kBandwidthSums,
     .where = ORV_CLIENT_WHERE(" and spider "),
     .group = kGroupG1,
     .order = "Bandwidth desc ",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,ip.ip, ",
     .daily_group = "ip.ip,DDate ",
     .daily_order = "Bandwidth desc ",
     .pass_column = "ip.ip",
     .pass_result = "IP",
     .detail = DetailSwitch::kOn,
     .detail_field = "IP",
     .not_from_query = true},
    CompleteClients("Top Spiders by Bandwidth", ORV_COMPLETE_CLIENTS(" and (spider) "),
                    kCompleteClientKeys, kBandwidthSumsAC, "ip.ip ", "Bandwidth desc ",
                    "Complete.DDate,ip.ip, ", "ip.ip,Complete.DDate ", "IP.ip", "IP",
                    "Bandwidth desc"),
    {.name = "Most Active Users",
     .variant = Variant::kSummary,
     .tables = {"ip", "ipmain"},
     .keys = "ip.IP,IPResolved,Spider,ip.CountryCod,",
     .aggregates = kSumsA1,
     .where = "(not spider) and {15} and ip.ip = ipmain.ip ",
     .group = kGroupG1,
     .order = "TheClients desc ",
     .daily_keys = "DDate,ip.ip, ",
     .daily_group = "ip.ip,DDate ",
     .daily_order = "TheClients desc ",
     .pass_column = "ip.ip",
     .pass_result = "IP",
     .detail = DetailSwitch::kOn,
     .detail_field = "IP",
     .not_from_query = true,
     .handover = Handover::kPage,
     .page = {.value_column = kMostActivePage.value_column,
              .key = kMostActivePage.key,
              .bottom_title = kMostActivePage.bottom_title,
              .left_title = kMostActivePage.left_title,
              .heading = kMostActivePage.heading,
              .section_title = kMostActivePage.section_title,
              .section_value_field = kMostActivePage.section_value_field,
              .page_option_on = true}},
    {.name = "Most Active Users",
     .variant = Variant::kInteractive,
     .tables = {"Complete", "IPMain", "IP", "FilNames"},
     .keys = kCompleteCountryKeys,
     .aggregates = kSumsAC,
     .where = ORV_COMPLETE_CLIENTS(ORV_NOT_SPIDER),
     .group = "ip.ip ",
     .order = "TheClients desc ",
     .daily_keys = "Complete.DDate,ip.ip, ",
     .daily_group = "ip.ip,Complete.DDate ",
     .daily_order = "TheClients",
     .pass_column = "IP.ip",
     .pass_result = "IP",
     .detail = DetailSwitch::kOn,
     .detail_field = "IP",
     .not_from_query = true,
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = kMostActivePage},

    // Countries and regions.
    {.name = "Top Visitor Countries",
     .variant = Variant::kSummary,
     .tables = {"ip", "ipmain"},
     .keys = "ip.CountryCod,",
     .aggregates = kSumsA1,
     .where = "{15} and ip.ip = ipmain.ip and (not spider) {24}",
     .group = "ip.CountryCod ",
     .order = "TheClients desc ",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,ip.CountryCod, ",
     .daily_group = "ip.CountryCod,DDate ",
     .pass_column = "ip.CountryCod",
     .pass_result = "CountryCod",
     .detail = DetailSwitch::kOn,
     .detail_field = "CountryCod",
     .post = PostPass::kWorldMap},
    CompleteClients("Top Visitor Countries", ORV_COMPLETE_CLIENTS(ORV_NOT_SPIDER),
                    "IPMain.CountryCod, ", kSumsAC, "ipmain.CountryCod ", "TheClients desc ",
                    "Complete.DDate,ipmain.CountryCod, ", "ipmain.CountryCod,Complete.DDate ",
                    "ipMain.CountryCod", "CountryCod"),
    {.name = "Top Spider Countries",
     .variant = Variant::kSummary,
     .tables = {"ip", "ipmain"},
     .keys = "ip.CountryCod,",
     .aggregates = kSumsA1,
     .where = "{15} and ip.ip = ipmain.ip and Spider {24}",
     .group = "ip.CountryCod ",
     .order = "TheClients desc ",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,ip.CountryCod, ",
     .daily_group = "ip.CountryCod,DDate ",
     .pass_column = "ip.CountryCod",
     .pass_result = "CountryCod",
     .detail = DetailSwitch::kOn,
     .detail_field = "CountryCod"},
    CompleteClients("Top Spider Countries", ORV_COMPLETE_CLIENTS(" and spider "),
                    "IPMain.CountryCod, ", kSumsAC, "ipmain.CountryCod ", "TheClients desc ",
                    "Complete.DDate,ipmain.CountryCod, ", "ipmain.CountryCod,Complete.DDate ",
                    "ipMain.CountryCod", "CountryCod"),
    {.name = "Top Visitor Regions",
     .tables = {"ip", "ipmain"},
     .keys = "ipmain.RegionCode,",
     .aggregates = kSumsA1,
     .where = "{15} and ip.ip = ipmain.ip and (not Spider) {24}",
     .group = "ipmain.RegionCode ",
     .order = "TheClients desc ",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,ipmain.RegionCode, ",
     .daily_group = "ipmain.RegionCode,DDate ",
     .daily_order = "TheClients desc ",
     .pass_column = "ipmain.RegionCode",
     .pass_result = "RegionCode",
     .detail = DetailSwitch::kOn,
     .detail_field = "RegionCode"},
    {.name = "Top Visitor Regions and Countries",
     .family = Family::kCrossTab,
     .tables = {"ip", "ipmain"},
     .keys = "ipmain.RegionCode,ipmain.CountryCod,",
     .aggregates = "sum(Hits) Hits, sum(PageViews) PageViews,sum(Clients) Clients,sum(nkb) NKB, "
                   "sum(Hits) TheClients ",
     .where = "{15} and ip.ip = ipmain.ip and (not Spider) ",
     .group = "ipmain.RegionCode,ipmain.CountryCod ",
     .order = "ipmain.RegionCode,TheClients desc ",
     .into = Into::kServerTable,
     .daily_keys = "DDate,ipmain.RegionCode,ipmain.CountryCod, ",
     .daily_group = "ipmain.RegionCode,DDate ",
     .daily_order = "ipmain.RegionCode,TheClients desc ",
     .pass_column = "ipmain.RegionCode",
     .pass_result = "RegionCode",
     .detail_field = "RegionCode",
     .extra_argument = "RegionCode",
     .extra_argument2 = "CountryCod",
     .first_group = "ipmain.RegionCode "},
    {.name = "Top Spider Regions",
     .variant = Variant::kSummary,
     .tables = {"ip", "ipmain"},
     .keys = "ip.RegionCode,",
     .aggregates = kSumsA1,
     .where = "{15} and ip.ip = ipmain.ip and Spider {24}",
     .group = "ip.RegionCode ",
     .order = "TheClients desc ",
     .drill = DrillForm::kByDay,
     .daily_keys = "DDate,ip.RegionCode, ",
     .daily_group = "ip.RegionCode,DDate ",
     .daily_order = "TheClients desc ",
     .pass_column = "ip.RegionCode",
     .pass_result = "RegionCode",
     .detail = DetailSwitch::kOff,
     .detail_field = "RegionCode"},
    CompleteClients("Top Spider Regions", ORV_COMPLETE_CLIENTS(" and spider "),
                    "Complete.IP,IPResolved,Spider,IPMain.CountryCod,IPMain.RegionCode, ", kSumsAC,
                    "ipmain.RegionCode ", "TheClients desc ",
                    "Complete.DDate,ipmain.CountryCod,ipmain.RegionCode, ",
                    "ipmain.RegionCode,Complete.DDate ", "ipMain.RegionCode", "RegionCode"),
};

}  // namespace

// Returns a view of the table without copying it. kRows has static storage and its texts are
// string literals, so the span and the views inside it stay valid for the whole run and callers
// own nothing. The length comes from std::begin and std::end, so rows can be added or removed
// without touching this function. As kRows is local to this source file, this is the way other
// code reaches it.
std::span<const ReportDef> VisitorRows() { return {std::begin(kRows), std::end(kRows)}; }

}  // namespace orv::report
