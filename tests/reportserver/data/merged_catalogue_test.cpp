// The report catalogue over profiles merged by the real brakkon program from one small combined
// log (tests/fixtures/reportserver/catalogue/access_log): "Shop" of the ordinary site type and
// "Live" of the site type "Interactive", over the same lines. Every report case runs in the
// variant of its profile's type and must return the rows of its query, with sums that agree with
// the tables the rows come from; the Interactive variants must agree with the Complete table and
// with the summary variants.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "brakkon_harness.h"
#include "mergemonitor/data/address_names.h"
#include "reportserver/data/foxpro_query_server.h"
#include "reportserver/data/recording_reporter.h"
#include "reportserver/data/tfrmdatetraffic.h"
#include "tools/orvreport/report_command.h"

namespace orv::report {
namespace {

using merge::testing::BrakkonRoot;
namespace fs = std::filesystem;

const fs::path kLog =
    fs::path(ORV_SOURCE_DIR) / "tests" / "fixtures" / "reportserver" / "catalogue" / "access_log";

// The two days of the log (4 and 5 March 2024) as whole-day numbers.
constexpr std::int64_t kFirstDay = 45355;
constexpr std::int64_t kLastDay = 45356;

// The rows of a CSV text: the first line the column names.
struct Rows {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;

  static Rows Parse(const std::string& csv) {
    Rows out;
    std::istringstream in(csv);
    std::string line;
    bool head = true;
    while (std::getline(in, line)) {
      std::vector<std::string> cells;
      std::string cell;
      bool quoted = false;
      for (char c : line) {
        if (c == '"') {
          quoted = !quoted;
        } else if (c == ',' && !quoted) {
          cells.push_back(cell);
          cell.clear();
        } else {
          cell.push_back(c);
        }
      }
      cells.push_back(cell);
      if (head) {
        out.columns = std::move(cells);
        head = false;
      } else {
        out.rows.push_back(std::move(cells));
      }
    }
    return out;
  }
  int Index(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (ascii::EqualsIgnoreCase(columns[i], name)) return static_cast<int>(i);
    return -1;
  }
  // The trimmed values of a column, in row order; empty when there is no such column.
  std::vector<std::string> Column(std::string_view name) const {
    std::vector<std::string> out;
    const int i = Index(name);
    if (i < 0) return out;
    for (const auto& r : rows) out.emplace_back(ascii::Trim(r[static_cast<std::size_t>(i)]));
    return out;
  }
  double Sum(std::string_view name) const {
    double total = 0;
    for (const std::string& v : Column(name)) total += v.empty() ? 0 : std::stod(v);
    return total;
  }
};

struct RunOutcome {
  std::string error;
  bool page = false;
  bool has_data = false;
  Rows rows;
  PageRequest request;
  std::vector<std::string> titles;        // of every page written, in order
  std::vector<RecordedSection> sections;  // every section written, in order
};

class MergedCatalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new BrakkonRoot("catalogue");
    AddAddressNames();
    root_->AddProfile("Shop", {{"LOGINDIR", kLog.string()}});
    root_->AddProfile("Live", {{"LOGINDIR", kLog.string()}, {"SITETYPE", "Interactive"}});
    const merge::testing::RunResult run = root_->Run();
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  // Ten named address ranges in IPMasternew (fewer leave every client unresolved): 10.0.0.0/24
  // is "Example Net", the others lie elsewhere.
  static void AddAddressNames() {
    auto db = shared::OpenDatamain(root_->root());
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    auto table = xbase::Table::Open(**db, "IPMasternew");
    ASSERT_TRUE(table.ok()) << table.status().ToString();
    for (int i = 0; i < 10; ++i) {
      const std::string first = i == 0 ? "10.0.0.0" : "172.16." + std::to_string(i) + ".0";
      const std::string last = i == 0 ? "10.0.0.255" : "172.16." + std::to_string(i) + ".255";
      const std::string name = i == 0 ? "Example Net" : "Range " + std::to_string(i);
      xbase::Table& t = **table;
      ASSERT_TRUE(t.Append().ok());
      ASSERT_TRUE(t.SetDouble("INTIPSTART", static_cast<double>(shared::IpToNumber(first))).ok());
      ASSERT_TRUE(t.SetDouble("INTIPEND", static_cast<double>(shared::IpToNumber(last))).ok());
      // The cipher is its own inverse: deciphering the plain name enciphers it.
      ASSERT_TRUE(
          t.SetBytes("IPENCRYPT", merge::DecipherName(name, shared::DefaultStoredValueKey())).ok());
      ASSERT_TRUE(t.Post().ok());
    }
    ASSERT_TRUE((*table)->Close().ok());
  }

  // Runs one report over a profile, in the variant of the profile's SITETYPE.
  static RunOutcome Run(const std::string& profile, const std::string& name,
                        const std::function<void(ReportRequestState&)>& prepare = {},
                        const std::function<void(DetailFlags&)>& prepare_detail = {}) {
    RecordingReporter reporter(root_->root().string(), profile);
    reporter.SetPeriod(kFirstDay, kLastDay);
    auto site_type = tools::ProfileSiteType(root_->root().string(), profile);
    EXPECT_TRUE(site_type.ok()) << site_type.status().ToString();
    reporter.Request().site_type = site_type.ok() ? *site_type : std::string();
    reporter.Request().query_pieces[QueryPieces::kPageTypes] =
        SqlFragment::Param(std::string(".html.htm.php."));
    reporter.Paging().page_size = 500;
    reporter.layouts().Add({.emfname = name, .descript = name});
    if (prepare) prepare(reporter.Request());
    if (prepare_detail) prepare_detail(reporter.Detail());
    TfrmDateTraffic engine(FoxProFactory(root_->root().string()));
    engine.SetReporter(&reporter);
    engine.BuildReportData(name);
    RunOutcome out;
    out.error = engine.ErrorText();
    for (const RecordedPage& p : reporter.pages()) out.titles.push_back(p.request.title);
    out.sections = reporter.sections();
    if (!reporter.pages().empty()) {
      const RecordedPage& p = reporter.pages().back();
      out.page = true;
      out.has_data = p.has_data;
      out.rows = Rows::Parse(p.result_csv);
      out.request = p.request;
    }
    return out;
  }

  static std::int64_t Scalar(const std::string& profile, const std::string& sql) {
    return root_->QueryInt(profile, sql.c_str());
  }

  static BrakkonRoot* root_;
};
BrakkonRoot* MergedCatalogue::root_ = nullptr;

TEST_F(MergedCatalogue, InteractiveMergeFillsTheVisitTables) {
  // The same log gives both profile types the same visit statistics.
  for (const char* table : {"Referer", "Browser", "Platform", "SearchEn", "VisLast200", "xReferer",
                            "XIPCountry", "ViewsPerVisit", "LengthOfVisit", "IP", "IPMain"}) {
    SCOPED_TRACE(table);
    const std::string count = std::string("SELECT count(*) FROM ") + table + " WHERE _DELETED = 0";
    EXPECT_GT(Scalar("Live", count), 0);
    EXPECT_EQ(Scalar("Live", count), Scalar("Shop", count));
  }
  const char* visits = "SELECT sum(CLIENTS) FROM ViewsPerVisit";
  EXPECT_EQ(Scalar("Live", visits), Scalar("Shop", visits));
  EXPECT_EQ(Scalar("Live", visits), 8) << "eight visits in the log";
  // Every client and day carries the client's country, as in the ordinary merge.
  EXPECT_EQ(Scalar("Live", "SELECT count(*) FROM IP WHERE trim(COUNTRYCOD) = ''"), 0);
}

TEST_F(MergedCatalogue, TheSaveStepNamesClientsFromTheAddressRanges) {
  for (const char* profile : {"Shop", "Live"}) {
    SCOPED_TRACE(profile);
    EXPECT_EQ(Scalar(profile,
                     "SELECT count(*) FROM IPMain WHERE trim(IPRESOLVED) = 'Example Net' AND "
                     "RESOLVED = 1 AND IP LIKE '10.0.0.%'"),
              4);
    // A client outside every range keeps its address as its name.
    EXPECT_EQ(Scalar(profile, "SELECT count(*) FROM IPMain WHERE trim(IPRESOLVED) = '66.249.66.1'"),
              1);
  }
}

// One case per report and profile: the key column's values in row order, and sums of result
// columns that must equal a query over the profile's tables.
struct SumCheck {
  const char* column;
  const char* table_sql;  // one number over the profile's tables
};
struct ReportCase {
  const char* report;
  const char* profile;
  const char* key_column;
  std::vector<std::string> keys;
  std::vector<SumCheck> sums;
};

constexpr const char* kCompleteHits = "SELECT sum(HITS) FROM Complete WHERE _DELETED = 0";
constexpr const char* kPageViewsOfPages =
    "SELECT sum(PAGEVIEWS) FROM FileStat WHERE _DELETED = 0 AND PAGEVIEWS <> 0 AND "
    "trim(FILETYPE) IN ('.html', '.htm', '.php')";

std::vector<ReportCase> ActivityAndPageCases() {
  std::vector<ReportCase> cases;
  for (const char* profile : {"Shop", "Live"}) {
    cases.push_back({"Detail Daily Activity",
                     profile,
                     "DDate",
                     {"20240304", "20240305"},
                     {{"Hits", kCompleteHits}}});
    cases.push_back({"Hour of Day Activity",
                     profile,
                     "dHour",
                     {"07", "08", "09", "10", "11", "12", "13"},
                     {{"Hits", kCompleteHits}}});
    cases.push_back(
        {"Day of Week Activity", profile, "DOW", {"1", "2"}, {{"Hits", kCompleteHits}}});
    cases.push_back(
        {"Detail Monthly Activity", profile, "DYearMonth", {"202403"}, {{"Hits", kCompleteHits}}});
    cases.push_back(
        {"Day of Month Activity", profile, "DOM", {"04", "05"}, {{"Hits", kCompleteHits}}});
    cases.push_back({"Top Pages", profile, "TheFilename", {}, {{"ThePage", kPageViewsOfPages}}});
  }
  return cases;
}

void CheckCase(const ReportCase& c, const RunOutcome& got,
               const std::function<std::int64_t(const std::string&, const std::string&)>& scalar) {
  EXPECT_EQ(got.error, "");
  ASSERT_TRUE(got.page) << "no page";
  EXPECT_TRUE(got.has_data);
  if (!c.keys.empty()) {
    EXPECT_EQ(got.rows.Column(c.key_column), c.keys);
  }
  EXPECT_FALSE(got.rows.rows.empty());
  for (const SumCheck& s : c.sums) {
    SCOPED_TRACE(s.column);
    EXPECT_EQ(static_cast<std::int64_t>(got.rows.Sum(s.column)), scalar(c.profile, s.table_sql));
  }
}

TEST_F(MergedCatalogue, ReportsReturnTheRowsOfTheirQueriesInTheVariantOfTheProfile) {
  for (const ReportCase& c : ActivityAndPageCases()) {
    SCOPED_TRACE(std::string(c.report) + " / " + c.profile);
    CheckCase(c, Run(c.profile, c.report), &MergedCatalogue::Scalar);
  }
}

TEST_F(MergedCatalogue, InteractivePageReportsAgreeWithTheSummaryVariant) {
  for (const char* report : {"Top Static Pages", "Top Dynamic Pages", "Least Requested Pages"}) {
    SCOPED_TRACE(report);
    const RunOutcome shop = Run("Shop", report);
    const RunOutcome live = Run("Live", report);
    ASSERT_EQ(shop.error, "");
    ASSERT_EQ(live.error, "");
    std::map<std::string, std::string> shop_views, live_views;
    const auto sf = shop.rows.Column("filename"), sv = shop.rows.Column("ThePage");
    const auto lf = live.rows.Column("filename"), lv = live.rows.Column("ThePage");
    if (std::string(report) != "Top Dynamic Pages") {
      ASSERT_FALSE(sf.empty());
    }
    for (std::size_t i = 0; i < sf.size(); ++i) shop_views[sf[i]] = sv[i];
    for (std::size_t i = 0; i < lf.size(); ++i) live_views[lf[i]] = lv[i];
    EXPECT_EQ(live_views, shop_views);
  }
}

TEST_F(MergedCatalogue, DetailDailyActivityOfAPeriodCountsTheCompleteTableOfThatPeriod) {
  for (const char* profile : {"Shop", "Live"}) {
    SCOPED_TRACE(profile);
    const RunOutcome got = Run(profile, "Detail Daily Activity", [](ReportRequestState& st) {
      st.query_pieces.SetPeriod(kLastDay, kLastDay);
    });
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(got.rows.Column("DDate"), (std::vector<std::string>{"20240305"}));
    EXPECT_EQ(static_cast<std::int64_t>(got.rows.Sum("Hits")),
              Scalar(profile,
                     "SELECT sum(HITS) FROM Complete WHERE _DELETED = 0 AND "
                     "DDATETIME >= 45356 AND DDATETIME < 45357"));
  }
}

TEST_F(MergedCatalogue, TheReportCommandTakesTheVariantFromTheProfile) {
  EXPECT_EQ(tools::ProfileSiteType(root_->root().string(), "Live").value_or(""), "Interactive");
  EXPECT_EQ(tools::ProfileSiteType(root_->root().string(), "Shop").value_or(""), "Fast");
  EXPECT_EQ(tools::ProfileSiteType(root_->root().string(), "Nobody").status().code(),
            Code::kNotFound);
  // "Top Static Pages" of an Interactive profile reads Complete and lists its index first; the
  // summary variant reads FileStat and lists the file name first.
  for (const auto& [profile, first_column] : std::vector<std::pair<std::string, std::string>>{
           {"Live", "MYINDEX"}, {"Shop", "FILENAME"}}) {
    SCOPED_TRACE(profile);
    const tools::ReportRequest request{.base_folder = root_->root().string(), .profile = profile};
    const Result<std::string> csv = tools::RunReport(request, "Top Static Pages");
    ASSERT_TRUE(csv.ok()) << csv.status().ToString();
    EXPECT_EQ(csv->rfind(first_column + ",", 0), 0u) << *csv;
  }
}

}  // namespace
}  // namespace orv::report

namespace orv::report {
namespace {

// Every report of the catalogue runs over both merged profiles, in the variant of the profile's
// type, without an error.
TEST_F(MergedCatalogue, EveryReportOfTheCatalogueRunsWithoutAnError) {
  std::set<std::string> names;
  for (const ReportDef& def : ReportCatalogue())
    if (def.family != Family::kNoQuery) names.insert(std::string(def.name));
  for (const char* profile : {"Shop", "Live"}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name + " / " + profile);
      // The reports of one chosen category, user or query get their choice.
      const RunOutcome got = Run(
          profile, name, [](ReportRequestState& st) { st.chosen_user = "0"; },
          [](DetailFlags& d) { d.pending_list = "filename;filename;hits > 0;;"; });
      EXPECT_EQ(got.error, "");
    }
  }
}

// The client lists, counted by hand from the log: 10.0.0.1 made three visits (one on the 4th,
// two on the 5th, 90 minutes apart) with eight requests; 10.0.0.2, 10.0.0.3 and 10.0.0.4 one
// each; the spider 66.249.66.1 two.
TEST_F(MergedCatalogue, ClientListsCountTheVisitsOfTheLog) {
  const RunOutcome top = Run("Shop", "Top Visitors");
  ASSERT_EQ(top.error, "");
  ASSERT_FALSE(top.rows.rows.empty());
  EXPECT_EQ(top.rows.Column("IP").front(), "10.0.0.1");
  EXPECT_EQ(top.rows.Column("TheClients").front(), "3");
  EXPECT_EQ(top.rows.Column("Hits").front(), "8");
  EXPECT_EQ(top.rows.Sum("TheClients"), 6) << "the spider is no visitor";
  const auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(Run("Shop", "New Visitors").rows.Column("IP")),
            (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "10.0.0.4"}));
  EXPECT_EQ(Run("Shop", "Returning Visitors").rows.Column("IP"),
            (std::vector<std::string>{"10.0.0.1"}));
  EXPECT_EQ(Run("Shop", "Top Spiders").rows.Column("IP"),
            (std::vector<std::string>{"66.249.66.1"}));
  // A drill-down of one client lists its days.
  const RunOutcome days = Run("Shop", "Top Visitors", [](ReportRequestState& st) {
    ASSERT_TRUE(st.query_pieces.SetDrillDown("ip.IP", "10.0.0.1").ok());
  });
  ASSERT_EQ(days.error, "");
  EXPECT_EQ(days.rows.Column("TheClients"), (std::vector<std::string>{"1", "2"}));
}

// "Who is on" and "Recent Spiders" list the latest visits that ended in the report period.
TEST_F(MergedCatalogue, TheLatestVisitListsKeepToThePeriod) {
  const auto visits_of = [](const RunOutcome& got) {
    std::map<std::string, std::string> out;
    const auto ips = got.rows.Column("IP"), visits = got.rows.Column("Clients");
    for (std::size_t i = 0; i < ips.size(); ++i) out[ips[i]] = visits[i];
    return out;
  };
  const auto period = [](std::int64_t first, std::int64_t last) {
    return [=](ReportRequestState& st) { st.query_pieces.SetPeriod(first, last); };
  };
  for (const char* profile : {"Shop", "Live"}) {
    SCOPED_TRACE(profile);
    const RunOutcome all = Run(profile, "Who is on");
    ASSERT_EQ(all.error, "");
    EXPECT_EQ(visits_of(all),
              (std::map<std::string, std::string>{
                  {"10.0.0.1", "3"}, {"10.0.0.2", "1"}, {"10.0.0.3", "1"}, {"10.0.0.4", "1"}}));
    // Each client's row carries its latest visit: its start and end (the chart's bar) and the
    // minutes it lasted (the time-spent column).
    const auto ips = all.rows.Column("IP"), spent = all.rows.Column("TimeSpent"),
               start = all.rows.Column("PrevVisit"), end = all.rows.Column("FirstVisit");
    ASSERT_EQ(spent.size(), ips.size());
    ASSERT_EQ(end.size(), ips.size());
    double minutes = 0;
    for (std::size_t i = 0; i < ips.size(); ++i) {
      const std::string latest =
          " FROM VisLast200 WHERE _DELETED = 0 AND trim(IP) = '" + ips[i] + "'";
      EXPECT_EQ(std::llround(std::stod(spent[i])),
                Scalar(profile,
                       "SELECT CAST(round((max(ENDDATE) - max(STARTDATE)) * 1440) AS "
                       "INTEGER)" +
                           latest))
          << ips[i];
      EXPECT_EQ(std::llround(std::stod(end[i]) * 86400),
                Scalar(profile, "SELECT CAST(round(max(ENDDATE) * 86400) AS INTEGER)" + latest));
      EXPECT_LE(std::stod(start[i]), std::stod(end[i]));
      minutes += std::stod(spent[i]);
    }
    EXPECT_GT(minutes, 0) << "some visit of the log lasts minutes";
    const RunOutcome last_day = Run(profile, "Who is on", period(kLastDay, kLastDay));
    ASSERT_EQ(last_day.error, "");
    EXPECT_EQ(visits_of(last_day)["10.0.0.1"], "2") << "one of its three visits was the day before";
    EXPECT_EQ(static_cast<std::int64_t>(last_day.rows.Sum("Clients")),
              Scalar(profile,
                     "SELECT count(*) FROM VisLast200 v JOIN IPMain m ON m.IP = v.IP AND "
                     "m._DELETED = 0 WHERE v._DELETED = 0 AND NOT m.SPIDER AND v.ENDDATE >= "
                     "45356 AND v.ENDDATE < 45357"));
    EXPECT_TRUE(Run(profile, "Who is on", period(kLastDay + 1, kLastDay + 30)).rows.rows.empty());
    EXPECT_EQ(visits_of(Run(profile, "Recent Spiders")),
              (std::map<std::string, std::string>{{"66.249.66.1", "2"}}));
    EXPECT_TRUE(
        Run(profile, "Recent Spiders", period(kFirstDay - 30, kFirstDay - 1)).rows.rows.empty());
  }
}

// The click paths name each visit's own country: the visitor's, not that stored on the referrer's
// row (which the first visitor from that referrer, or of no referrer, gave it).
TEST_F(MergedCatalogue, ClickPathsShowTheVisitorsCountry) {
  for (const char* profile : {"Shop", "Live"}) {
    SCOPED_TRACE(profile);
    const std::string ip = Run(profile, "Last Visitors Click Path").rows.Column("IP").at(0);
    // The visitor's own record is given a country no referrer row holds.
    const auto folders = shared::ResolveSiteFolders(root_->root(), profile);
    ASSERT_TRUE(folders.ok());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folders->statistics.c_str(), &db), SQLITE_OK);
    const auto set_country = [&](const std::string& code) {
      const std::string sql =
          "UPDATE IPMain SET COUNTRYCOD = '" + code + "' WHERE trim(IP) = '" + ip + "'";
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    };
    std::string before;
    sqlite3_stmt* st = nullptr;
    const std::string read = "SELECT COUNTRYCOD FROM IPMain WHERE trim(IP) = '" + ip + "'";
    ASSERT_EQ(sqlite3_prepare_v2(db, read.c_str(), -1, &st, nullptr), SQLITE_OK);
    if (sqlite3_step(st) == SQLITE_ROW)
      before = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    set_country("nz");
    const RunOutcome got = Run(profile, "Last Visitors Click Path");
    set_country(before);
    sqlite3_close(db);
    ASSERT_EQ(got.error, "");
    const auto ips = got.rows.Column("IP"), countries = got.rows.Column("CountryCod");
    ASSERT_EQ(countries.size(), ips.size());
    bool seen = false;
    for (std::size_t i = 0; i < ips.size(); ++i) {
      if (ips[i] != ip) continue;
      seen = true;
      EXPECT_EQ(countries[i], "nz") << ip;
    }
    EXPECT_TRUE(seen) << ip;
  }
}

// Rows of a query handed with a page or section, run in the profile's Data folder.
std::vector<std::string> RunHandedQuery(const fs::path& root, const std::string& profile,
                                        const SqlFragment& query) {
  FoxProQueryServer server(root.string());
  const std::string folder = (root / "Sites" / profile / "Data").string();
  EXPECT_TRUE(server.RunCommand(SqlFragment("set default to \"" + folder + "\"")).ok());
  auto lines = server.QueryToLines(query);
  EXPECT_TRUE(lines.ok()) << lines.status().ToString() << "\n" << query.text();
  return lines.ok() ? *lines : std::vector<std::string>{};
}

// The number in a tab-separated column of a query's lines, summed.
double SumOfField(const std::vector<std::string>& lines, std::size_t field) {
  double total = 0;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string cell;
    for (std::size_t i = 0; i <= field && std::getline(in, cell, '\t'); ++i) {
    }
    total += cell.empty() ? 0 : std::stod(cell);
  }
  return total;
}

TEST_F(MergedCatalogue, InteractiveTwoPageReportsWriteBothPages) {
  const std::int64_t category =
      Scalar("Live", "SELECT min(CATEGORYIN) FROM FilNames WHERE _DELETED = 0");
  const RunOutcome users = Run("Live", "Individual Users", [&](ReportRequestState& st) {
    st.chosen_user = std::to_string(category);
  });
  ASSERT_EQ(users.error, "");
  EXPECT_EQ(users.titles, (std::vector<std::string>{"URLCatSummary", "CategoryDetailByIP"}));
  ASSERT_EQ(users.sections.size(), 2u);
  EXPECT_EQ(users.sections[0].request.section_name, "URLCatSummaryDetail");
  EXPECT_EQ(users.sections[1].request.section_name, "CategoryDetailByIPDetail");
  // The first page's sites by day count every request of the period once.
  ASSERT_TRUE(users.sections[0].request.query.has_value());
  const auto sites = RunHandedQuery(root_->root(), "Live", *users.sections[0].request.query);
  ASSERT_FALSE(sites.empty());
  EXPECT_EQ(static_cast<std::int64_t>(SumOfField(sites, 3)),
            Scalar("Live", "SELECT sum(PAGEVIEWS) FROM Complete WHERE _DELETED = 0"));
  // The second page: the clients of the chosen category, with or without a login (the log has
  // none), as "Category Detail by IP" lists them.
  const std::int64_t category_views =
      Scalar("Live",
             "SELECT sum(c.PAGEVIEWS) FROM Complete c JOIN FilNames f ON "
             "f.MYINDEX = c.MYINDEX AND f._DELETED = 0 WHERE c._DELETED = 0 AND "
             "f.CATEGORYIN = " +
                 std::to_string(category));
  EXPECT_GT(category_views, 0);
  EXPECT_EQ(static_cast<std::int64_t>(users.rows.Sum("ThePageViews")), category_views);
  const RunOutcome by_ip = Run("Live", "Category Detail by IP", [&](ReportRequestState& st) {
    st.chosen_user = std::to_string(category);
  });
  EXPECT_EQ(by_ip.rows.rows, users.rows.rows);
  // Without a chosen category only the first page is written.
  const RunOutcome first_only = Run("Live", "Individual Users");
  EXPECT_EQ(first_only.error, "");
  EXPECT_EQ(first_only.titles, (std::vector<std::string>{"URLCatSummary"}));

  // The advertisement pages of an Interactive profile: the page list, under the report's own
  // name (its rows are pages, not ads), and its detail section.
  const RunOutcome ads = Run("Live", "Ad Views and Clicks");
  ASSERT_EQ(ads.error, "");
  EXPECT_EQ(ads.titles, (std::vector<std::string>{"Ad Views and Clicks"}));
  ASSERT_EQ(ads.sections.size(), 1u);
  EXPECT_EQ(ads.sections[0].request.section_name, "Ad Views and ClicksDetail");
  EXPECT_EQ(ads.sections[0].request.value_field, "Hits");
  for (const auto& [report, key] : std::vector<std::pair<std::string, std::string>>{
           {"Ad Views", "AdViews"}, {"Ad Clicks", "AdClicks"}}) {
    SCOPED_TRACE(report);
    const RunOutcome got = Run("Live", report);
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(got.titles, (std::vector<std::string>{key}));
    EXPECT_EQ(got.request.value_column, "Hits");
    EXPECT_EQ(got.request.heading, "Filename");
    ASSERT_EQ(got.sections.size(), 1u);
    EXPECT_EQ(got.sections[0].request.section_name, key + "Detail");
  }
}

// Reports that run no query of their own hand their page a query of rows: the page is written
// from that query's rows, which agree with the tables they come from.
TEST_F(MergedCatalogue, ReportsOfNoQueryOfTheirOwnShowTheRowsOfTheQueryTheyHand) {
  const std::string days =
      " BETWEEN " + std::to_string(kFirstDay) + " AND " + std::to_string(kLastDay);
  struct Case {
    const char* profile;
    const char* report;
    std::string hits_of_tables;
  };
  const Case cases[] = {
      {"Shop", "Path through Site",
       "SELECT sum(k.HITS) FROM KeyWords k JOIN srcphrases s ON k.KEYSINDEX = s.KEYSINDEX "
       "WHERE k._DELETED = 0 AND s._DELETED = 0 AND CAST(k.DDATE AS INTEGER)" +
           days},
      {"Live", "Search Robot Activity",
       "SELECT sum(c.HITS) FROM Complete c JOIN FilNames f ON c.MYINDEX = f.MYINDEX WHERE "
       "c._DELETED = 0 AND f._DELETED = 0 AND f.FILENAME LIKE '%robots.txt%'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    const std::int64_t expected = Scalar(c.profile, c.hits_of_tables);
    ASSERT_GT(expected, 0) << "the log gives this report rows";
    const RunOutcome got = Run(c.profile, c.report);
    ASSERT_EQ(got.error, "");
    ASSERT_TRUE(got.page);
    EXPECT_TRUE(got.has_data);
    EXPECT_EQ(got.rows.Sum("Hits"), expected);
  }
}

TEST_F(MergedCatalogue, InteractiveClientReportsAgreeWithTheSummaryVariant) {
  for (const char* report : {"Most Active Users", "Top Visitors by Bandwidth"}) {
    SCOPED_TRACE(report);
    const RunOutcome shop = Run("Shop", report);
    const RunOutcome live = Run("Live", report);
    ASSERT_EQ(shop.error, "");
    ASSERT_EQ(live.error, "");
    std::map<std::string, std::pair<std::string, std::string>> s, l;
    const auto fill = [](const Rows& rows, std::string_view ip_column, auto& out) {
      const auto ips = rows.Column(ip_column), hits = rows.Column("Hits"),
                 visits = rows.Column("Clients");
      for (std::size_t i = 0; i < ips.size(); ++i) out[ips[i]] = {hits[i], visits[i]};
    };
    fill(shop.rows, "IP", s);
    fill(live.rows, "IP", l);
    EXPECT_FALSE(s.empty());
    EXPECT_EQ(l, s);
  }
  // The visit tables are filled alike, so the visit reports agree as well.
  for (const char* report : {"Views per Visit", "Length of Visit", "Top Search Engines"}) {
    SCOPED_TRACE(report);
    const RunOutcome shop = Run("Shop", report);
    const RunOutcome live = Run("Live", report);
    ASSERT_EQ(live.error, "");
    EXPECT_EQ(live.rows.rows, shop.rows.rows);
    EXPECT_FALSE(shop.rows.rows.empty());
  }
  const RunOutcome views = Run("Live", "Views per Visit");
  EXPECT_EQ(views.request.title, "Views Per Visit");
  EXPECT_EQ(views.rows.Sum("Clients"), 8);
}

}  // namespace
}  // namespace orv::report
