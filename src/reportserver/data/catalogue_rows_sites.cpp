// Rows of the site, proxy and authenticated-user reports, the organization and category reports,
// the individual-user, download and attack reports and the pages by client and URL parameters.
//
// FilNames.Acceptable is a logical field: the reports test it as a condition ("Acceptable",
// "(not Acceptable)") where they compare it with "T" and "F".

#include <iterator>

#include "reportserver/data/catalogue_rows.h"

namespace orv::report {

namespace {

constexpr std::string_view kPageSums =
    "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB,sum(PageViews) "
    "ThePage ";
constexpr std::string_view kDayRowKeys =
    "DDate,DDate Filename, FilNames.PageTitle,FileStat.MyIndex,";
#define ORV_PAGE_WHERE                                                            \
  " FileStat.MyIndex = FilNames.MyIndex {24} and trim(filestat.filetype) $ {28} " \
  "and PageViews <> 0 and {13}"
#define ORV_SITE_WHERE " Filnames.filename <> \"Image Files/\" and" ORV_PAGE_WHERE
// The Interactive requests of a user: the user's AuthUser row of the request's day (AuthUser
// keeps its day as a day number, Complete's DDate is the date text "yyyymmdd").
#define ORV_USER_JOIN                                 \
  " and Complete.AuthIndex = AuthUser.AuthIndex and " \
  "AuthUser.DDate = str(int(Complete.DDateTime),5) "

constexpr PageTexts Page(std::string_view key, std::string_view value = "Page Views",
                         std::string_view bottom = "Page", std::string_view left = "Page Views",
                         std::string_view heading = "Page",
                         std::string_view section_field = "PageViews") {
  return {.value_column = value,
          .key = key,
          .bottom_title = bottom,
          .left_title = left,
          .heading = heading,
          .section_title = value,
          .section_value_field = section_field};
}

// A site or page list of the summary tables: by site or page, a drill-down lists its days.
constexpr ReportDef SummaryPages(std::string_view name, std::string_view keys,
                                 std::string_view where, std::string_view group_text,
                                 std::string_view pass_column, std::string_view pass_result) {
  return {.name = name,
          .variant = Variant::kSummary,
          .tables = {"FileStat", "FilNames"},
          .keys = keys,
          .aggregates = kPageSums,
          .where = where,
          .group_text = group_text,
          .order = "ThePage desc ",
          .drill = DrillForm::kRowsByDay,
          .drill_keys = kDayRowKeys,
          .drill_columns = kPlainDayColumns,
          .daily_keys = "DDate,filestat.MyIndex MyIndex,filename, ",
          .daily_group = "filestat.MyIndex,DDate ",
          .daily_order = "ThePage",
          .pass_column = pass_column,
          .pass_result = pass_result,
          .detail = DetailSwitch::kOn,
          .detail_field = "Filename"};
}

// An Interactive list over Complete with its file, client and (where named) user rows.
constexpr ReportDef CompleteList(std::string_view name, std::array<std::string_view, 6> tables,
                                 std::string_view keys, std::string_view where,
                                 std::string_view group, std::string_view order,
                                 std::string_view pass_column, PageTexts page,
                                 std::string_view detail_field = "Domainname") {
  return {.name = name,
          .variant = Variant::kInteractive,
          .tables = tables,
          .keys = keys,
          .aggregates = kSumsPageViewsAC,
          .where = where,
          .group = group,
          .order = order,
          .daily_keys = "Complete.DDate,Domainname,Domainname filename, ",
          .daily_group = "Domainname,Complete.DDate ",
          .daily_order = "ThePageViews",
          .pass_column = pass_column,
          .pass_result = pass_column,
          .detail = DetailSwitch::kOn,
          .detail_field = detail_field,
          .interactive_spacing = true,
          .handover = Handover::kPage,
          .page = page};
}
constexpr std::array<std::string_view, 6> kClientTables{"Complete", "IPMain", "IP", "FilNames"};
constexpr std::array<std::string_view, 6> kUserTables{"Complete", "AuthUser", "IPMain", "IP",
                                                      "FilNames"};
#define ORV_COMPLETE_CLIENTS(EXTRA) ORV_FILE_JOIN ORV_CLIENT_JOIN EXTRA ORV_COMPLETE_FILTERS
#define ORV_COMPLETE_USERS(EXTRA) \
  ORV_FILE_JOIN ORV_CLIENT_JOIN ORV_USER_JOIN EXTRA ORV_COMPLETE_FILTERS

// Visits of sites by user (VisitAuth) and by client (VisitIP).
constexpr ReportDef UserVisits(std::string_view name, std::string_view detail_field,
                               std::string_view where) {
  return {.name = name,
          .variant = Variant::kAll,
          .tables = {"visitAuth", "filnames", "AuthUser"},
          .keys =
              "visitAuth.AuthIndex,Filnames.Acceptable Acceptable,Filnames.categoryin "
              "categoryin,Filnames.filename filename,domainname, AuthUser.UserName UserName, ",
          .aggregates =
              "sum(visitAuth.Hits) Hits, sum(visitAuth.PageViews) PageViews, "
              "sum(visitAuth.Clients) Clients,sum(visitAuth.nkb) NKB,"
              "sum(visitAuth.PageViews) TheClients ",
          .where = where,
          .group = "visitAuth.AuthIndex,filename ",
          .order = "visitAuth.AuthIndex,TheClients desc ",
          .daily_keys = "visitAuth.DDate,visitAuth.AuthIndex, ",
          .daily_group = "visitAuth.AuthIndex,visitAuth.DDate ",
          .daily_order = "visitAuth.AuthIndex,TheClients desc ",
          .pass_column = "visitAuth.AuthIndex",
          .pass_result = "AuthIndex",
          .detail = DetailSwitch::kOff,
          .detail2_off = true,
          .detail_field = detail_field,
          .extra_argument = "AuthIndex"};
}
#define ORV_USER_VISITS(TEST)                                                                 \
  TEST " Filnames.filename <> \"Image Files/\" and visitAuth.MyIndex = FilNames.MyIndex and " \
       "visitAuth.AuthIndex = AuthUser.AuthIndex and AuthUser.DDate = visitAuth.DDate and "   \
       "{15:visitAuth} {24}"
constexpr ReportDef ClientVisits(std::string_view name, std::string_view detail_field,
                                 std::string_view where) {
  return {.name = name,
          .variant = Variant::kAll,
          .tables = {"visitip", "filnames"},
          .keys =
              "visitip.IP,Filnames.filename filename,Filnames.categoryin categoryin,"
              "Filnames.Acceptable Acceptable,Filnames.domainname domainname, ",
          .aggregates =
              "sum(visitip.Hits) Hits, sum(visitip.PageViews) PageViews,"
              "sum(visitip.Clients) Clients,sum(visitip.nkb) NKB, sum(visitip.Clients) "
              "TheClients ",
          .where = where,
          .group = "visitip.IP,filename ",
          .order = "visitip.IP, TheClients desc ",
          .drill = DrillForm::kByDay,
          .daily_keys = "DDate,visitip.ip, ",
          .daily_group = "visitip.ip,DDate ",
          .daily_order = "visitip.IP, TheClients desc ",
          .pass_column = "visitip.ip",
          .pass_result = "IP",
          .detail = DetailSwitch::kOff,
          .detail2_off = true,
          .detail_field = detail_field,
          .extra_argument = "IP"};
}
#define ORV_CLIENT_VISITS(TEST)                                                                  \
  TEST " Filnames.filename <> \"Image Files/\" and {15} and visitip.MyIndex = Filnames.MyIndex " \
       "{24}"

// The client list of the summary tables that the detail reports of one user or client run, with
// the summary line of the period's pages. The list reaches its page under the report's own name,
// a key the table and chart rules read as a client list: its rows are clients (address, resolved
// name, country), which the page list's rules would show as empty page names linked to the site.
constexpr std::string_view kPagesOfPeriodFrom =
    "from FileStat,FilNames where FileStat.MyIndex = FilNames.MyIndex and {27} and PageViews <> 0 "
    "and {13}";
constexpr std::string_view kPagesOfPeriodSection =
    "select ddate, filename,sum(Hits) Hits,  sum(PageViews) PageViews,sum(nkb) NKB,sum(Clients) "
    "Clients from FileStat,FilNames where FileStat.MyIndex = FilNames.MyIndex and {27} and "
    "PageViews <> 0 and {13}{0} group by ddate, filename order by PageViews desc";
constexpr ReportDef ClientsThenPages(std::string_view name, DetailSwitch detail,
                                     std::string_view summary_from, std::string_view summary_select,
                                     std::string_view section_query, PageTexts page) {
  page.key = name;
  page.summary_from = summary_from;
  page.summary_select = summary_select;
  page.section_query = section_query;
  return {.name = name,
          .variant = Variant::kSummary,
          .tables = {"ip", "ipmain"},
          .keys = "ip.IP,IPResolved,Spider,ip.CountryCod,",
          .aggregates = kSumsA1,
          .where = "{15} and ip.ip = ipmain.ip ",
          .group = "ip.IP,IPResolved,Spider,ip.CountryCod ",
          .order = "TheClients desc ",
          .daily_keys = "DDate,ip.ip, ",
          .daily_group = "ip.ip,DDate ",
          .daily_order = "TheClients desc ",
          .pass_column = "ip.ip",
          .pass_result = "IP",
          .detail = detail,
          .detail_field = "IP",
          .handover = Handover::kPage,
          .page = page};
}
constexpr PageTexts kClientPage = Page({}, "Page Views", "Client", "Page Views", "Client");
constexpr PageTexts kClientVisitsPage = Page({}, "Visits", "Client", "Visits", "Client", "Clients");
constexpr std::string_view kDefaultSummarySelect =
    "select sum(Hits) Hits, sum(PageViews) PageViews,sum(nkb) NKB,sum(Clients) Clients ";

// "Individual Users" of an Interactive profile: the sites of the period with their days, then
// the clients of the chosen category (the second page). Complete meets its FilNames row only:
// the profile filters test Complete's own columns, and a Referer or IP join would drop or repeat
// requests.
#define ORV_SITES_OF_PERIOD "from Complete,FilNames where" ORV_FILE_JOIN ORV_COMPLETE_FILTERS
constexpr std::string_view kSitesOfPeriodFrom = ORV_SITES_OF_PERIOD;
constexpr std::string_view kSitesOfPeriodSection =
    "select Domainname,Complete.DDate DDate, sum(Hits) Hits, sum(PageViews) PageViews,sum(nkb) "
    "NKB,sum(Clients) Clients " ORV_SITES_OF_PERIOD
    "{0} group by domainname,Complete.DDate order by domainname,Complete.DDate";
// The clients of a category show no user: no AuthUser join, which would drop every request
// made without a login.
constexpr ReportDef kIndividualUsersByClient =
    CompleteList("Individual Users", kClientTables, "Complete.IP,CategoryIn, ",
                 ORV_COMPLETE_CLIENTS(" and CategoryIn = {category} "), "CategoryIn, Complete.IP ",
                 "ThePageViews desc ", "Complete.IP", Page("CategoryDetailByIP"), "IP");

// The requests of one chosen user or client, one by one in time order (Interactive).
constexpr ReportDef ChosenRequests(std::string_view name, std::string_view keys,
                                   std::string_view chosen_test, std::string_view pass,
                                   std::string_view detail_field, std::string_view key) {
  return {.name = name,
          .variant = Variant::kInteractive,
          .tables = kUserTables,
          .keys = keys,
          .aggregates =
              "Complete.Hits Hits, Complete.PageViews PageViews, Complete.Clients "
              "Clients,Complete.nkb NKB,Complete.PageViews ThePageViews ",
          .where = chosen_test,
          .order = "Complete.DDateTime ",
          .pass_column = pass,
          .pass_result = pass,
          .detail_field = detail_field,
          .interactive_spacing = true,
          .handover = Handover::kPage,
          .page = {.value_column = "Page Views",
                   .key = key,
                   .bottom_title = "Page",
                   .left_title = "Page Views",
                   .heading = "Page"}};
}
#define ORV_CHOSEN_USER ORV_COMPLETE_USERS("") " and Username == {chosen} "
#define ORV_CHOSEN_CLIENT ORV_COMPLETE_USERS("") " and Complete.IP == {chosen} "
constexpr std::string_view kChosenUserKeys =
    "Acceptable,Complete.DDateTime,username,filename, CategoryIn, ";
constexpr std::string_view kChosenClientKeys =
    "Acceptable,Complete.DDateTime,Complete.ip,filename, CategoryIn, ";

// Category reports of the summary tables.
constexpr ReportDef CategoryPages(std::string_view name, std::string_view keys,
                                  std::string_view where, std::string_view group_text,
                                  std::string_view pass, bool integers, Handover handover,
                                  PageTexts page, Into into = Into::kCursor) {
  return {.name = name,
          .variant = Variant::kSummary,
          .tables = {"FileStat", "FilNames"},
          .keys = keys,
          .aggregates = kPageSums,
          .where = where,
          .group_text = group_text,
          .order = "ThePage desc ",
          .into = into,
          .drill = DrillForm::kRowsByDay,
          .drill_keys = kDayRowKeys,
          .drill_columns = kPlainDayColumns,
          .daily_keys = "DDate,filestat.MyIndex MyIndex,filename, ",
          .daily_group = "filestat.MyIndex,DDate ",
          .daily_order = "DDate",
          .pass_column = pass,
          .pass_result = pass,
          .detail = DetailSwitch::kOn,
          .detail_field = pass,
          .integer_values = integers,
          .handover = handover,
          .page = page};
}
constexpr std::string_view kClassKeys = "FilNames.filename,FilNames.Acceptable,";
constexpr PageTexts kClassPage = Page("URLClas");

// Download and attack reports of the summary tables.
constexpr ReportDef FileList(std::string_view name, std::string_view keys,
                             std::string_view aggregates, std::string_view where,
                             std::string_view order, Handover handover, PageTexts page,
                             DrillForm drill) {
  return {.name = name,
          .variant = Variant::kSummary,
          .tables = {"FileStat", "FilNames"},
          .keys = keys,
          .aggregates = aggregates,
          .where = where,
          .group_text = " group by FileStat.MyIndex ",
          .order = order,
          .drill = drill,
          .drill_keys = kDayRowKeys,
          .drill_columns = kPlainDayColumns,
          .daily_keys = "DDate,filestat.MyIndex MyIndex,filename, ",
          .daily_group = "filestat.MyIndex,DDate ",
          .pass_column = "FileStat.MyIndex",
          .pass_result = "MyIndex",
          .detail = DetailSwitch::kOn,
          .detail_field = "MyIndex",
          .handover = handover,
          .page = page};
}
// The same files of an Interactive profile over Complete, pages only where said.
constexpr ReportDef CompleteFiles(std::string_view name, std::string_view aggregates,
                                  std::string_view where, std::string_view order, Handover handover,
                                  PageTexts page) {
  return {.name = name,
          .variant = Variant::kInteractive,
          .tables = {"Complete", "FilNames"},
          .keys = "Complete.MyIndex,FilNames.filename,FilNames.PageTitle, ",
          .aggregates = aggregates,
          .where = where,
          .group = "FilNames.filename ",
          .order = order,
          .daily_keys = "Complete.DDate,Complete.MyIndex MyIndex,FilNames.filename, ",
          .daily_group = "Complete.MyIndex,Complete.DDate ",
          .daily_order = "ThePage",
          .pass_column = "Complete.MyIndex",
          .pass_result = "MyIndex",
          .detail = DetailSwitch::kOn,
          .detail_field = "MyIndex",
          .interactive_spacing = true,
          .handover = handover,
          .page = page};
}
constexpr std::string_view kHitsSumsAC =
    "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews, sum(Complete.Clients) Clients,"
    "sum(Complete.nkb) NKB,sum(Complete.PageViews) ThePage,sum(Complete.Hits) TheHits ";

// URL parameter analysis over the parameter statistics of a conversion page.
constexpr std::string_view kParamKeys =
    " myconindex filename,param1 ,param2, param3, param4,param5 , ";
constexpr std::string_view kParamWhere =
    "{15:filestatc} and filnamesc.subindex = filestatc.subindex and alltrim(myconindex) == "
    "{lookup} ";

constexpr ReportDef kRows[] = {
    // Sites, proxy cache, authenticated users.
    SummaryPages("Most Visited Sites",
                 "FilNames.domainname Filename,Filnames.categoryin categoryin,Filnames.Acceptable "
                 "Acceptable,FilNames.PageTitle, FileStat.MyIndex,",
                 ORV_SITE_WHERE, " group by FilNames.domainname ", "FileStat.MyIndex", "MyIndex"),
    SummaryPages("Top Acceptable Sites",
                 "FilNames.domainname Filename,Filnames.categoryin categoryin,Filnames.Acceptable "
                 "Acceptable,FilNames.PageTitle, FileStat.MyIndex,",
                 " Acceptable and" ORV_SITE_WHERE, " group by FilNames.domainname ",
                 "FileStat.MyIndex", "MyIndex"),
    SummaryPages("Top Unacceptable Sites",
                 "FilNames.domainname Filename,Filnames.categoryin categoryin,Filnames.Acceptable "
                 "Acceptable,FilNames.PageTitle, FileStat.MyIndex,",
                 " (not Acceptable) and" ORV_SITE_WHERE, " group by FilNames.domainname ",
                 "FileStat.MyIndex", "MyIndex"),
    CompleteList("Most Visited Sites", kClientTables, "domainname filename,domainname, ",
                 ORV_COMPLETE_CLIENTS(" and (not spider) "), "domainname ", "ThePageViews desc ",
                 "domainname", Page("MostVisitedSites")),
    CompleteList("Top Acceptable Sites", kClientTables, "domainname filename,domainname, ",
                 ORV_COMPLETE_CLIENTS(" and (not spider) "), "domainname ", "ThePageViews desc ",
                 "domainname", Page("MostVisitedSites")),
    CompleteList("Top Unacceptable Sites", kClientTables, "domainname filename,domainname, ",
                 ORV_COMPLETE_CLIENTS(" and (not spider) "), "domainname ", "ThePageViews desc ",
                 "domainname", Page("MostVisitedSites")),
    {.name = "Detail Proxy Cache",
     .variant = Variant::kSummary,
     .tables = {"complete"},
     .keys = "Complete.Cached Cached,Complete.Cached Filename, ",
     .aggregates = kSumsA1,
     .where = "{14}",
     .group = "Cached ",
     .order = "TheClients desc ",
     .daily_keys = "DDate,Complete.Cached, ",
     .daily_group = "Complete.Cached,DDate ",
     .daily_order = "TheClients desc ",
     .pass_column = "Complete.Cached",
     .pass_result = "Cached",
     .detail = DetailSwitch::kOff,
     .detail_field = "Cached"},
    {.name = "Detail Proxy Cache",
     .variant = Variant::kInteractive,
     .tables = {"Complete", "FilNames"},
     .keys = "Complete.Cached, ",
     .aggregates =
         "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews, "
         "sum(Complete.Clients) Clients,sum(Complete.nkb) NKB,sum(Complete.Hits) TheHits ",
     .where = ORV_FILE_JOIN ORV_COMPLETE_FILTERS,
     .group = "Cached ",
     .order = "TheHits desc ",
     .daily_keys = "Complete.DDate,Complete.Cached, ",
     .daily_group = "Complete.Cached,Complete.DDate ",
     .daily_order = "TheHits",
     .pass_column = "Complete.Cached",
     .pass_result = "Cached",
     .detail = DetailSwitch::kOff,
     .detail_field = "Cached",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = {.value_column = "Hits",
              .key = "ProxyCache",
              .bottom_title = "Hits",
              .left_title = "Hits",
              .heading = "From",
              .section_title = "Hits",
              .section_value_field = "Hits",
              .section_key_column = "Cached"}},
    UserVisits("Sites Visited by Auth Users", "AuthIndex", ORV_USER_VISITS("")),
    ClientVisits("Sites Visited by IP", "IP", ORV_CLIENT_VISITS("")),
    ClientVisits("Acceptable Visits by IP", "IP;domainname", ORV_CLIENT_VISITS(" Acceptable and")),
    ClientVisits("Unacceptable Visits by IP", "IP;domainname",
                 ORV_CLIENT_VISITS(" (not Acceptable) and")),
    UserVisits("Acceptable Visits by Auth Users", "UserName", ORV_USER_VISITS(" Acceptable and")),
    {.name = "Unacceptable Visits by Auth Users",
     .variant = Variant::kSummary,
     .tables = {"visitAuth", "filnames", "AuthUser"},
     .keys = "visitAuth.AuthIndex,Filnames.Acceptable Acceptable,Filnames.categoryin "
             "categoryin,Filnames.filename filename,domainname, AuthUser.UserName UserName, ",
     .aggregates = "sum(visitAuth.Hits) Hits, sum(visitAuth.PageViews) PageViews, "
                   "sum(visitAuth.Clients) Clients,sum(visitAuth.nkb) NKB,"
                   "sum(visitAuth.PageViews) TheClients ",
     .where = ORV_USER_VISITS(" (not Acceptable) and"),
     .group = "visitAuth.AuthIndex,filename ",
     .order = "visitAuth.AuthIndex,TheClients desc ",
     .daily_keys = "visitAuth.DDate,visitAuth.AuthIndex, ",
     .daily_group = "visitAuth.AuthIndex,visitAuth.DDate ",
     .daily_order = "visitAuth.AuthIndex,TheClients desc ",
     .pass_column = "visitAuth.AuthIndex",
     .pass_result = "AuthIndex",
     .detail = DetailSwitch::kOff,
     .detail2_off = true,
     .detail_field = "UserName",
     .extra_argument = "AuthIndex"},
    CompleteList("Unacceptable Visits by Auth Users", kUserTables, "username filename,domainname, ",
                 ORV_COMPLETE_USERS(" and (not Acceptable) "), "username,domainname ",
                 "username,ThePageViews desc ", "domainname", Page("SitesVisitedByAuth")),
    {.name = "Authenticated Top Visitors",
     .variant = Variant::kSummary,
     .tables = {"AuthUser"},
     .keys = "UserName,",
     .aggregates = kSumsA1,
     .where = "{15} {24}",
     .group = "UserName ",
     .order = "TheClients desc ",
     .daily_keys = "DDate,UserName, ",
     .daily_group = "UserName,DDate ",
     .daily_order = "TheClients desc ",
     .pass_column = "AuthUser.UserName",
     .pass_result = "UserName",
     .detail = DetailSwitch::kOff,
     .detail_field = "UserName",
     .handover = Handover::kPage,
     .page = {.value_column = "Page Views",
              .key = "AuthTopClients",
              .bottom_title = "Client",
              .left_title = "Visits",
              .heading = "Client"}},
    {.name = "Authenticated Top Visitors",
     .variant = Variant::kInteractive,
     .tables = kUserTables,
     .keys = "UserName, ",
     .aggregates = kSumsAC,
     .where = ORV_COMPLETE_USERS(" and UserName <> \"-\" "),
     .group = "UserName ",
     .order = "TheClients desc ",
     .daily_keys = "Complete.DDate,Username, ",
     .daily_group = "Username,Complete.DDate ",
     .daily_order = "TheClients",
     .pass_column = "AuthUser.UserName",
     .pass_result = "UserName",
     .detail = DetailSwitch::kOff,
     .detail_field = "UserName",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = {.value_column = "Page Views",
              .key = "AuthTopClients",
              .bottom_title = "Client",
              .left_title = "Visits",
              .heading = "Client"}},
    {.name = "Authenticated Top Users",
     .variant = Variant::kSummary,
     .tables = {"AuthUser"},
     .keys = "UserName,",
     .aggregates = kSumsA1,
     .where = "{15}",
     .group = "UserName ",
     .order = "TheClients desc ",
     .daily_keys = "DDate,UserName, ",
     .daily_group = "UserName,DDate ",
     .daily_order = "TheClients desc ",
     .pass_column = "AuthUser.UserName",
     .pass_result = "UserName",
     .detail = DetailSwitch::kOn,
     .detail_field = "UserName"},
    {.name = "Authenticated Top Users",
     .variant = Variant::kInteractive,
     .tables = kUserTables,
     .keys = "UserName, ",
     .aggregates = kSumsAC,
     .where = ORV_COMPLETE_USERS(" and UserName <> \"-\" "),
     .group = "UserName ",
     .order = "TheClients desc ",
     .daily_keys = "Complete.DDate,Username, ",
     .daily_group = "Username,Complete.DDate ",
     .daily_order = "TheClients",
     .pass_column = "AuthUser.UserName",
     .pass_result = "UserName",
     .detail = DetailSwitch::kOn,
     .detail_field = "UserName",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = Page("AuthTopUsers", "Page Views", "Client", "Visits", "Client", "Clients")},
    ClientsThenPages("Authenticated User Detail", DetailSwitch::kOff, kPagesOfPeriodFrom,
                     kDefaultSummarySelect, kPagesOfPeriodSection, kClientPage),
    ChosenRequests("Authenticated User Detail", kChosenUserKeys, ORV_CHOSEN_USER, "Username",
                   "Domainname", "AuthUserDetail"),
    ClientsThenPages("Authenticated User Detail by IP", DetailSwitch::kOn, kPagesOfPeriodFrom,
                     kDefaultSummarySelect, kPagesOfPeriodSection, kClientPage),
    ChosenRequests("Authenticated User Detail by IP", kChosenClientKeys, ORV_CHOSEN_CLIENT, "IP",
                   "IP", "AuthUserDetailByIP"),
    ClientsThenPages(
        "User Detail", DetailSwitch::kOn, "from AuthUser where {13}",
        "select sum(Clients) Hits, sum(PageViews) PageViews,sum(nkb) NKB,sum(Clients) Clients ",
        "select DDate, UserName, sum(Clients) Hits,sum(nkb) NKB,sum(PageViews) PageViews, "
        "sum(Clients) Clients from AuthUser where {13}{0} group by DDate, UserName Order by "
        "Clients desc",
        kClientVisitsPage),
    {.name = "User Detail",
     .variant = Variant::kInteractive,
     .tables = kUserTables,
     .keys = "UserName, ",
     .aggregates = kSumsAC,
     .where = ORV_COMPLETE_USERS(" and UserName <> \"-\" "),
     .group = "UserName ",
     .order = "TheClients desc ",
     .detail = DetailSwitch::kOn,
     .detail_field = "UserName",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = {.value_column = "Visits",
              .key = "UserDetail",
              .bottom_title = "Client",
              .left_title = "Visits",
              .heading = "Client"}},
    ClientsThenPages("Authenticated Visitor Detail", DetailSwitch::kOff, "from AuthUser where {13}",
                     kDefaultSummarySelect, {},
                     {.value_column = "Visits",
                      .bottom_title = "Client",
                      .left_title = "Visits",
                      .heading = "Client"}),
    {.name = "Authenticated Visitor Detail",
     .variant = Variant::kInteractive,
     .tables = kUserTables,
     .keys = "Complete.DDateTime, FilNames.Filename, AuthUser.UserName, AuthUser.UserName "
             "IPResolved, ",
     .aggregates = "Complete.Hits Hits, Complete.PageViews PageViews, Complete.Clients Clients,"
                   "Complete.nkb NKB,Complete.Clients TheClients ",
     .where = ORV_COMPLETE_USERS(" and UserName <> \"-\" "),
     .order = "FilNames.FileName,AuthUser.UserName,Complete.DDateTime desc ",
     .pass_column = "AuthUser.UserName",
     .pass_result = "UserName",
     .detail = DetailSwitch::kOff,
     .detail_field = "UserName",
     .interactive_spacing = true,
     .handover = Handover::kPage,
     .page = {.value_column = "Visits",
              .key = "AuthDetail",
              .bottom_title = "Client",
              .left_title = "Visits",
              .heading = "Client"}},

    // Organizations and categories.
    {.name = "Organizations Summary",
     .tables = {"ip", "ipmain"},
     .keys = "ip.IP,IPResolved,Spider,ip.CountryCod,",
     .aggregates = kSumsA1,
     .where = "{15} and ip.ip = ipmain.ip and (\"com\" $ ip.Countrycod or \"net\" $ ip.Countrycod "
              "or \"edu\" $ ip.Countrycod or \"mil\" $ ip.Countrycod or \"org\" $ ip.Countrycod)",
     .group = "ip.CountryCod ",
     .order = "TheClients desc ",
     .daily_keys = "DDate,ip.CountryCod, ",
     .daily_group = "ip.CountryCod,DDate ",
     .pass_column = "ip.ip",
     .pass_result = "IP",
     .handover = Handover::kPage,
     .page = {.value_column = "Visits",
              .key = "Organize",
              .bottom_title = "Organization",
              .left_title = "Visits",
              .heading = "Organization"}},
    CategoryPages("Category Classification Activity",
                  "FilNames.filename,FilNames.Acceptable,Filnames.categoryin categoryin,",
                  " Filnames.filename <> \"Image Files/\" and" ORV_PAGE_WHERE,
                  " group by Acceptable ", "Acceptable", false, Handover::kCatalogue, {}),
    CategoryPages("Category Summary", "CategoryIn,CategoryIn Filename,", ORV_PAGE_WHERE,
                  " group by CategoryIn ", "CategoryIn", true, Handover::kCatalogue, {}),
    CategoryPages("Most Popular Acceptable Web Pages", "FilNames.filename Filename,CategoryIn,",
                  ORV_PAGE_WHERE " and Acceptable ", " group by CategoryIn ", "CategoryIn", true,
                  Handover::kPage, Page("MostPopAcceptWeb"), Into::kSecondTable),
    CategoryPages("Most Popular Unacceptable Web Pages", "FilNames.filename Filename,CategoryIn,",
                  ORV_PAGE_WHERE " and (not Acceptable) ", " group by CategoryIn ", "CategoryIn",
                  true, Handover::kPage, Page("MostPopUnacceptWeb"), Into::kSecondTable),
    CategoryPages("Most Popular Acceptable Categories", kClassKeys, ORV_PAGE_WHERE,
                  " group by Acceptable ", "Acceptable", false, Handover::kPage, kClassPage),
    CategoryPages("Most Popular Unacceptable Categories", kClassKeys, ORV_PAGE_WHERE,
                  " group by Acceptable ", "Acceptable", false, Handover::kPage, kClassPage),
    CategoryPages("Auth Users visiting Acceptable Pages", kClassKeys, ORV_PAGE_WHERE,
                  " group by Acceptable ", "Acceptable", false, Handover::kPage, kClassPage),
    CategoryPages("Auth Users visiting Unacceptable Pages", kClassKeys, ORV_PAGE_WHERE,
                  " group by Acceptable ", "Acceptable", false, Handover::kPage, kClassPage),
    CategoryPages("Category Detail", kClassKeys, ORV_PAGE_WHERE, " group by Acceptable ",
                  "Acceptable", false, Handover::kPage, kClassPage),
    CategoryPages("Category Detail by IP", kClassKeys, ORV_PAGE_WHERE, " group by Acceptable ",
                  "Acceptable", false, Handover::kPage, kClassPage),
    CompleteList("Category Classification Activity", kUserTables, "Acceptable, ",
                 ORV_COMPLETE_USERS(""), "Acceptable ", "ThePageViews desc ", "Acceptable",
                 Page("URLClas")),
    CompleteList("Category Summary", kUserTables, "CategoryIn, ", ORV_COMPLETE_USERS(""),
                 "CategoryIn ", "ThePageViews desc ", "CategoryIn", Page("URLCatSummary")),
    CompleteList("Most Popular Acceptable Web Pages", kUserTables, "filename,CategoryIn, ",
                 ORV_COMPLETE_USERS(" and Complete.PageViews <> 0 and Acceptable "), "CategoryIn ",
                 "ThePageViews desc ", "CategoryIn", Page("MostPopAcceptWeb")),
    CompleteList("Most Popular Acceptable Categories", kUserTables, "filename,CategoryIn, ",
                 ORV_COMPLETE_USERS(" and Complete.PageViews <> 0 and Acceptable "), "CategoryIn ",
                 "ThePageViews desc ", "CategoryIn", Page("MostPopAcceptCat")),
    CompleteList("Most Popular Unacceptable Web Pages", kUserTables, "filename,CategoryIn, ",
                 ORV_COMPLETE_USERS(" and Complete.PageViews <> 0 and (not Acceptable) "),
                 "CategoryIn ", "ThePageViews desc ", "CategoryIn", Page("MostPopUnacceptWeb")),
    CompleteList("Most Popular Unacceptable Categories", kUserTables, "filename,CategoryIn, ",
                 ORV_COMPLETE_USERS(" and Complete.PageViews <> 0 and (not Acceptable) "),
                 "CategoryIn ", "ThePageViews desc ", "CategoryIn", Page("MostPopUnacceptCat")),
    CompleteList("Organizations Summary", kClientTables, "IPMain.CountryCod, ",
                 ORV_COMPLETE_CLIENTS(" and (\"com\" $ IPMain.Countrycod or \"net\" $ "
                                      "IPMain.Countrycod or \"edu\" $ IPMain.Countrycod or "
                                      "\"mil\" $ IPMain.Countrycod or \"org\" $ "
                                      "IPMain.Countrycod) "),
                 "IPMain.CountryCod ", "ThePageViews desc ", "CountryCod",
                 Page("Organize", "Visits", "Organization", "Visits", "Organization", "Clients")),
    CompleteList("Auth Users visiting Acceptable Pages", kUserTables,
                 "username filename,domainname, ", ORV_COMPLETE_USERS(" and Acceptable "),
                 "username,domainname ", "ThePageViews desc ", "domainname", Page("AuthAccept")),
    CompleteList("Auth Users visiting Unacceptable Pages", kUserTables,
                 "username filename,domainname, ", ORV_COMPLETE_USERS(" and (not Acceptable) "),
                 "username,domainname ", "ThePageViews desc ", "domainname", Page("AuthUnaccept")),
    // The users of the chosen category, one row each (as its by-IP twin lists the clients).
    CompleteList("Category Detail", kUserTables, "Username,CategoryIn, ",
                 ORV_COMPLETE_USERS(" and CategoryIn = {category} "), "CategoryIn, Username ",
                 "ThePageViews desc ", "Username", Page("CategoryDetail"), "Username"),
    CompleteList("Category Detail by IP", kClientTables, "Complete.IP,CategoryIn, ",
                 ORV_COMPLETE_CLIENTS(" and CategoryIn = {category} "), "CategoryIn, Complete.IP ",
                 "ThePageViews desc ", "Complete.IP", Page("CategoryDetailByIP"), "IP"),

    // Individual users, downloads and attacks.
    ClientsThenPages("Individual Users", DetailSwitch::kOn, kPagesOfPeriodFrom,
                     kDefaultSummarySelect, kPagesOfPeriodSection, kClientPage),
    {.name = "Individual Users",
     .variant = Variant::kInteractive,
     .tables = {"Complete", "FilNames"},
     .detail = DetailSwitch::kOn,
     .detail_field = "Domainname",
     .no_run = true,
     .handover = Handover::kPage,
     .page = {.value_column = "Page Views",
              .key = "URLCatSummary",
              .bottom_title = "Page",
              .left_title = "Page Views",
              .heading = "Page",
              .section_title = "Page Views",
              .section_value_field = "PageViews",
              .section_query = kSitesOfPeriodSection,
              .summary_from = kSitesOfPeriodFrom,
              .summary_select = kDefaultSummarySelect},
     .next_page = &kIndividualUsersByClient},
    ClientsThenPages("Pages by Auth User", DetailSwitch::kOff, kPagesOfPeriodFrom,
                     kDefaultSummarySelect, kPagesOfPeriodSection, kClientPage),
    ChosenRequests("Pages by Auth User", kChosenUserKeys, ORV_CHOSEN_USER, "Username", "Username",
                   "PagesAuth"),
    FileList("Most Downloaded Files", "FilNames.filename,FilNames.PageTitle, FileStat.MyIndex,",
             "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB,"
             "sum(Hits) TheHits ",
             " FileStat.MyIndex = FilNames.MyIndex {24} and trim(filestat.filetype) $ "
             "{download_list} and {13}",
             "TheHits desc ", Handover::kCatalogue, {}, DrillForm::kByDay),
    FileList("Least Downloaded Files", "FilNames.filename,FilNames.PageTitle,FilNames.MyIndex,",
             "sum(Hits) Hits,sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB, "
             "sum(Clients) TheClients, sum(Hits) TheHits,sum(PageViews) ThePage ",
             " FileStat.MyIndex = FilNames.MyIndex {24} and trim(filestat.filetype) $ "
             "{download_list} and {13}",
             "TheHits ", Handover::kPage,
             Page("FilesLeast", "File Requests", "File name", "File Requests", "File name"),
             DrillForm::kDropGroup),
    FileList("Server File Attacks", "FilNames.filename,FilNames.PageTitle, FileStat.MyIndex,",
             kPageSums, " FileStat.MyIndex = FilNames.MyIndex {24} and {attack} and {13}",
             "ThePage desc ", Handover::kPage,
             Page("ServerAttacks", "File Requests", "Page", "Page Views", "File name"),
             DrillForm::kRowsByDay),
    CompleteFiles("Most Downloaded Files", kHitsSumsAC,
                  ORV_FILE_JOIN ORV_COMPLETE_FILTERS
                  " and trim(Complete.filetype) $ {download_list}",
                  "TheHits desc ", Handover::kCatalogue, {}),
    CompleteFiles("Least Downloaded Files", kHitsSumsAC,
                  ORV_FILE_JOIN ORV_COMPLETE_FILTERS
                  " and trim(Complete.filetype) $ {download_list}",
                  "TheHits ", Handover::kPage,
                  Page("FilesLeast", "File Requests", "Filename", "File Requests", "File name")),
    CompleteFiles("Server File Attacks", kHitsSumsAC,
                  ORV_FILE_JOIN " and {attack} " ORV_COMPLETE_FILTERS, "ThePage desc ",
                  Handover::kPage,
                  Page("ServerAttacks", "File Requests", "Filename", "File Requests", "File name")),

    // Pages by client and URL parameters.
    ClientsThenPages("Pages by IP User", DetailSwitch::kOn, kPagesOfPeriodFrom,
                     kDefaultSummarySelect, kPagesOfPeriodSection, kClientPage),
    ChosenRequests("Pages by IP User", kChosenClientKeys, ORV_CHOSEN_CLIENT, "IP", "Filename",
                   "PagesIP"),
    {.name = "URL Parameter Analysis",
     .tables = {"filestatc", "filnamesc"},
     .keys = kParamKeys,
     .aggregates = kSumsA1,
     .where = kParamWhere,
     .group = "param1 ",
     .detail = DetailSwitch::kOff,
     .detail2_off = true,
     .detail_field = "Param1",
     .no_paging = true,
     .conversion_parameters = true},
    {.name = "URL 2D Parameter Analysis",
     .family = Family::kCrossTab,
     .tables = {"filestatc", "filnamesc"},
     .keys = "Param1 P1, Param2 P2, Param3 P3, myconindex "
             "filename,param1,param2,param3,param4,param5 , ",
     .aggregates = kSumsA1,
     .where = kParamWhere,
     .group = " P1,P2,P3 ",
     .into = Into::kServerTable,
     .pass_column = "Param1",
     .pass_result = "Param1",
     .detail_field = "Param1",
     .extra_argument = "Param1",
     .extra_argument2 = "Param2",
     .conversion_parameters = true,
     .first_group = "P1 ",
     .first_order = " TheClients desc"},
    {.name = "URL 2D+ Parameter Analysis",
     .family = Family::kCrossTab,
     .tables = {"filestatc", "filnamesc"},
     .keys = "Param1 P1, Param2 P2, Param3 P3, myconindex "
             "filename,param1,param2,param3,param4,param5 , ",
     .aggregates = kSumsA1,
     .where = kParamWhere,
     .group = " P1,P2,P3 ",
     .into = Into::kServerTable,
     .pass_column = "Param1",
     .pass_result = "Param1",
     .detail_field = "Param1",
     .extra_argument = "Param1",
     .extra_argument2 = "Param2",
     .conversion_parameters = true,
     .first_group = "P1 ",
     .first_order = " TheClients desc"},
    {.name = "URL Parameter Query",
     .tables = {"filestat", "filnames"},
     .aggregates = kSumsA1,
     .where = "{15:filestat} and filestat.myindex = filnames.myindex ",
     .detail = DetailSwitch::kOff,
     .detail2_off = true,
     .detail_field = "Param1",
     .no_paging = true,
     .pending_query = true},
};

}  // namespace

std::span<const ReportDef> SiteRows() { return {std::begin(kRows), std::end(kRows)}; }

}  // namespace orv::report
