// A report request end to end: the bundled sample logs merged by the real brakkon program, then
// the report server object asked for report pages of the merged profile, as velmira asks it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iomanip>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "base/ascii.h"
#include "brakkon_harness.h"
#include "merged_root_fixture.h"
#include "page_checks.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/object/method_table.h"
#include "reportserver/object/torv_viewer_asp.h"
#include "shared/tdmasp/tdmasp.h"

namespace orv::object {
namespace {

using merge::testing::BrakkonRoot;
using testing::MissingKeyCell;
using testing::Occurrences;
using testing::RunShell;
namespace fs = std::filesystem;

const fs::path kSamples = fs::path(ORV_SOURCE_DIR) / "data" / "samples";
constexpr std::string_view kShopUrl = "http://www.example-shop.com";

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The files of the installation, without the lock files and journals of the table layer.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = e.path().lexically_relative(root).string();
    if (e.is_regular_file() && rel.find("/.locks/") == std::string::npos &&
        !rel.ends_with("-shm") && !rel.ends_with("-wal"))
      out.insert(rel);
  }
  return out;
}

class ReportRequest : public testing::MergedRootTest<ReportRequest> {
 protected:
  static void SetUpTestSuite() {
    root_ = new BrakkonRoot("viewer");
    root_->AddProfile("Demo", {{"LOGINDIR", (kSamples / "ncsa" / "access_log*").string() + "\r\n" +
                                                (kSamples / "w3c" / "ex*.log").string() + "\r\n" +
                                                (kSamples / "iis" / "in*.log").string()}});
    // An Interactive profile over the same logs: its reports read the visit table.
    root_->AddProfile("Live", {{"LOGINDIR", (kSamples / "ncsa" / "access_log*").string() + "\r\n" +
                                                (kSamples / "w3c" / "ex*.log").string()},
                               {"SITETYPE", "Interactive"}});
    // A profile with the address of its site: its page lists link their pages there.
    root_->AddProfile("Shop", {{"LOGINDIR", (kSamples / "ncsa" / "access_log*").string()},
                               {"WEBSITEURL", std::string(kShopUrl)}});
    const auto run = root_->Run();
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  Result<std::string> Call(NamedArgs args) {
    return CallMethod(*object_, "CreateSingleReportASP", args);
  }
  static NamedArgs Request(std::string report) {
    return {{"SiteName", "demo"},           {"ReportName", std::move(report)},
            {"DateStartStr", "03-01-2024"}, {"DateEndStr", "03-31-2024"},
            {"SessionID", "abc"},           {"Language", "English"}};
  }
  fs::path Html() const { return root_->root() / "Sites" / "Demo" / "HTML"; }
};

TEST_F(ReportRequest, TopPagesPageIsReturnedAndSavedWithDirectLinks) {
  auto page = Call(Request("Top Pages"));
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  EXPECT_NE(page->find("<TITLE>Orvix log analyzer - "), std::string::npos);
  EXPECT_NE(page->find("var nRowDeduct=2"), std::string::npos);
  EXPECT_NE(page->find("<TABLE ID=\"table0\" class=sortable"), std::string::npos);
  EXPECT_NE(page->find("<img  src=\"imageserver.asp?filename=toppagesabc"), std::string::npos)
      << "the web page links its chart through the image page";
  const fs::path saved = Html() / "toppages.htm";
  ASSERT_TRUE(fs::exists(saved));
  const std::string file = ReadFile(saved);
  EXPECT_EQ(file.find("imageserver.asp"), std::string::npos);
  const std::size_t img = file.find("<img  src=\"toppagesabc");
  ASSERT_NE(img, std::string::npos) << "the saved page links the image file directly";
  const std::size_t png = file.find(".png\" align=\"center\" >", img);
  ASSERT_NE(png, std::string::npos);
  const std::string image = file.substr(img + 11, png + 4 - img - 11);
  EXPECT_TRUE(fs::exists(Html() / image)) << image;
  EXPECT_TRUE(fs::exists(Html() / "sortTable.js")) << "the support files are copied beside it";
}

TEST_F(ReportRequest, TableRowsAgreeWithTheEngineRows) {
  // orvreport prints the engine's rows (checked against the statistics tables by the engine's
  // own tests); the page lists the same pages with the same hits, in the same order.
  const auto [csv, status] =
      RunShell("ORVANTA_ROOT='" + root_->root().string() +
               "' '" ORV_BIN_DIR "/orvreport' --from 20240301 --to 20240331 Demo 'Top Pages'");
  ASSERT_EQ(status, 0) << csv;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // == Top Pages
  std::getline(lines, line);  // the column names
  auto page = Call(Request("Top Pages"));
  ASSERT_TRUE(page.ok());
  std::size_t at = 0;
  for (int row = 0; row < 5 && std::getline(lines, line); ++row) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
    ASSERT_GE(cells.size(), 4u) << line;
    // A page list links each page to the site: the cell ends with the page's link text.
    const std::string name = cells[0].substr(cells[0].starts_with('/') ? 1 : 0) + "</a></TD>";
    at = page->find(name, at);
    ASSERT_NE(at, std::string::npos) << "row " << row << ": " << cells[0];
    const std::string hits = "<TD class=\"tdb\" >" + cells[3] + "</TD>";
    EXPECT_LE(page->find(hits, at + name.size()), at + name.size() + 2)
        << "row " << row << ": the hits of " << cells[0];
  }
}

TEST_F(ReportRequest, TheBounceRateReportShowsEachEntryPagesExitsAndRate) {
  // The shipped layout row gives the report its columns: page, page views, exits, the rate.
  const auto [csv, status] = RunShell("ORVANTA_ROOT='" + root_->root().string() +
                                      "' '" ORV_BIN_DIR
                                      "/orvreport' --from 20240301 --to 20240331 Demo "
                                      "'Entry Pages Bounce Rate'");
  ASSERT_EQ(status, 0) << csv;
  auto page = Call(Request("Entry Pages Bounce Rate"));
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  std::erase(*page, '\r');
  EXPECT_NE(page->find(">Bounce Rate</"), std::string::npos) << *page;
  EXPECT_NE(page->find(">Exits</"), std::string::npos);
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  ASSERT_EQ(line, "FILENAME,PAGETITLE,MYINDEX,HITS,PAGEVIEWS,CLIENTS,BYTES,THECLIENTS,BOUNCERATE");
  int rows = 0;
  for (std::size_t at = 0; rows < 5 && std::getline(lines, line); ++rows) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
    ASSERT_EQ(cells.size(), 9u) << line;
    const double views = std::stod(cells[4]), exits = std::stod(cells[5]);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f%%", exits * 100 / views);
    const std::string expected = ">" + cells[4] + "</TD>\n<TD class=\"tdb\"  align=\"right\" >" +
                                 cells[5] + "</TD>\n<TD class=\"tdb\"  align=\"right\" >" + rate +
                                 "</TD>";
    at = page->find(expected, at);
    ASSERT_NE(at, std::string::npos) << "row " << rows << " (" << cells[0] << "): " << expected;
  }
  EXPECT_EQ(rows, 5);
}

TEST_F(ReportRequest, CrossTablesGroupTheirRowsUnderTheFirstField) {
  // "Referers by Country": a group a country, shown by its name, that opens to its referrers.
  auto page = Call(Request("Referers by Country"));
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  EXPECT_NE(page->find("expandTable('DetailsOpen1','DetailsClose1')"), std::string::npos);
  EXPECT_NE(page->find("id=DetailsOpen1"), std::string::npos);
  // The group row names the country (here the profile has no address ranges: "Unknown").
  EXPECT_NE(page->find("(1) Unknown"), std::string::npos) << *page;
  for (const char* missing : {"(unknown)", "(Unknown)"})
    EXPECT_EQ(page->find(missing), std::string::npos) << "no country shows as its missing key";
  EXPECT_NE(page->find(">Referrer</"), std::string::npos);
}

TEST_F(ReportRequest, AReportHandedUnderAKeyOfItsOwnNamesItsRowsByItsCatalogueField) {
  // "Length of Visit" reaches its page as "LengthOfVisit"; its rows are still named by the
  // minutes of its catalogue row's field, not by the engine's default "Filename" (empty here).
  auto page = Call(Request("Length of Visit"));
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  EXPECT_NE(page->find("<TD class=\"tdb\" align=\"Left\">0 - 1</TD>"), std::string::npos) << *page;
  EXPECT_NE(page->find("<TD class=\"tdb\" align=\"Left\">1 - 2</TD>"), std::string::npos);
}

TEST_F(ReportRequest, EveryRunnableReportGivesAPageWithoutMissingKeys) {
  std::set<std::string> seen;
  for (const report::ReportDef& def : report::ReportCatalogue()) {
    // GeneralFirst fills the summary texts of the summary page and writes no page of its own;
    // the URL Parameter Query writes one only for a chosen page and parameters; on a summary
    // profile "Error Referers" runs its client queries without a page and "Spider Activity"
    // (Interactive profiles only) writes nothing.
    if (def.family == report::Family::kNoQuery || def.name == "GeneralFirst" ||
        def.name == "URL Parameter Query" || def.name == "Error Referers" ||
        def.name == "Spider Activity" || !seen.insert(std::string(def.name)).second)
      continue;
    auto page = Call(Request(std::string(def.name)));
    ASSERT_TRUE(page.ok()) << def.name << ": " << page.status().ToString();
    // A page with data ends "</body></html>", the no-data page "</BODY></HTML>".
    EXPECT_NE(ascii::Lower(*page).find("</body></html>"), std::string::npos) << def.name;
    EXPECT_EQ(page->find("(" + std::string(def.name) + ")"), std::string::npos)
        << def.name << ": the report's own title is missing";
    EXPECT_EQ(page->find("(Fin"), std::string::npos)
        << def.name << ": " << page->substr(page->find("(Fin"), 40);
    // Every frame the page opens is closed once: a second close leaves a stray frame bottom,
    // and an extra table end closes the frame before its bottom row.
    EXPECT_EQ(Occurrences(*page, "src=lefttop.gif "), Occurrences(*page, "src=leftbottom.gif "))
        << def.name;
    const std::string lower = ascii::Lower(*page);
    EXPECT_EQ(Occurrences(lower, "<table"), Occurrences(lower, "</table>")) << def.name;
    // Nor a cell that shows a language key it did not find, "(PagesTop)".
    const std::string cell = MissingKeyCell(*page);
    EXPECT_TRUE(cell.empty()) << def.name << ": " << cell;
  }
}

TEST_F(ReportRequest, PagesInPlaceOfAReport) {
  NamedArgs expired = Request("Top Pages");
  expired["DateStartStr"] = "   ";
  auto page = Call(expired);
  ASSERT_TRUE(page.ok());
  EXPECT_NE(page->find("The session has expired"), std::string::npos);
  NamedArgs none = Request("Top Pages");
  none["DateStartStr"] = "12-30-1899";
  none["ProfilType"] = "Hosted eCommerce";
  page = Call(none);
  ASSERT_TRUE(page.ok());
  EXPECT_NE(page->find("Tracking Script"), std::string::npos);
}

TEST_F(ReportRequest, HostileValuesAreRefusedAndTouchNothing) {
  const std::set<std::string> before = FilesUnder(root_->root());
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"Top Pages", "SiteName", "../../etc"},
      {"Top Pages", "SiteName", "Nobody"},
      {"Top Pages", "SessionID", "."},
      {"Top Pages", "SessionID", "../x"},
      {"Top Visitors", "FileIndex", "1.2.3.4\" or 1=1"},
      {"Acceptable Visits by IP", "FileIndex", "03-05-2024\" or 1=1"},
      {"URL Parameter Query Phase2", "CatList", "Q=filename;delete,1,a,2,b,-1,"},
      {"URL Parameter Query Phase2", "CatList", "Q=/a\" or \"1\"=\"1,1,a,2,b,-1,"},
      {"URL Parameter Query Phase2", "CatList", "Q=/index.html,1,a;b,2,b,-1,"},
      {"URL Parameter Query Phase2", "CatList", "Q=/index.html,1 or 1=1,a,2,b,-1,"},
      {"Top Pages", "BaseFolder", "/tmp"},
  };
  for (const auto& [report, name, value] : cases) {
    NamedArgs args = Request(report);
    args[name] = value;
    auto page = Call(args);
    EXPECT_FALSE(page.ok()) << report << ": " << name << "=" << value;
  }
  EXPECT_EQ(FilesUnder(root_->root()), before);
}

TEST_F(ReportRequest, VelmiraPrintsThePage) {
  const std::string cmd = "ORVANTA_ROOT='" + root_->root().string() +
                          "' '" ORV_BIN_DIR
                          "/velmira' CreateSingleReportASP SiteName=Demo 'ReportName=Top Pages' "
                          "DateStartStr=03-01-2024 DateEndStr=03-31-2024 SessionID=abc";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_NE(out.find("<TABLE ID=\"table0\" class=sortable"), std::string::npos);
  const std::string bad = "ORVANTA_ROOT='" + root_->root().string() +
                          "' '" ORV_BIN_DIR
                          "/velmira' CreateSingleReportASP BaseFolder=/ 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 2) << "a host-owned argument is refused";
}

// A profile whose record another program holds locked (the merge monitor while it writes) gets
// the updating page; once the lock is gone, the report. Another request's short probe of the same
// lock is no such lock (see the requests at once below).
TEST_F(ReportRequest, ALockedProfileGetsTheUpdatingPage) {
  dt::FixedClock clock(dt::EncodeDateTime(2024, 4, 1, 12, 0, 0, 0));
  shared::TDMASP merge(clock);
  ASSERT_TRUE(merge.OpenData(root_->root().string()).ok());
  xbase::Table& site = *merge.qrySite();
  ASSERT_TRUE(site.First().ok());
  while (!site.eof() && ascii::Trim(site.GetString("DESCRIPT")) != "Demo")
    ASSERT_TRUE(site.Next().ok());
  ASSERT_FALSE(site.eof());
  ASSERT_TRUE(site.LockRecord().ok());
  auto page = Call(Request("Top Pages"));
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  EXPECT_NE(page->find("Your Orvanta database is currently being updated"), std::string::npos);
  site.UnlockRecord();
  page = Call(Request("Top Pages"));
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  EXPECT_NE(page->find("<TABLE ID=\"table0\" class=sortable"), std::string::npos);
}

// The hits of one page over March, from the statistics tables themselves.
std::int64_t PageHits(const fs::path& root, const std::string& page) {
  sqlite3* db = nullptr;
  std::int64_t hits = -1;
  const std::string file = (root / "Sites" / "Demo" / "Data" / "statistics.db").string();
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT SUM(s.HITS) FROM FileStat s JOIN FilNames n ON s.MYINDEX = "
                       "n.MYINDEX WHERE n.FILENAME = ?1 AND s._DELETED = 0",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, page.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) hits = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return hits;
}

// One whole number the statistics database of `profile` answers `sql` with; -1 when none.
std::int64_t StatisticsScalar(const fs::path& root, const std::string& profile,
                              const std::string& sql) {
  sqlite3* db = nullptr;
  std::int64_t value = -1;
  const std::string file = (root / "Sites" / profile / "Data" / "statistics.db").string();
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

// The cells of the page's "Total" row, from the label on (a client list's label spans its two
// name columns).
std::string TotalRow(const std::string& page) {
  std::size_t at = page.find("<TD class=\"td1\">Total</TD>");
  if (at == std::string::npos) at = page.find("<TD class=\"td1\" colspan=\"2\">Total</TD>");
  if (at == std::string::npos) return {};
  return page.substr(at, page.find("</TR>", at) - at);
}

// The first page of "Individual Users" on an Interactive profile runs no report query of its own:
// its summary line, the sums of the period's requests, is its row and its total. A page with a
// result of its own (the same report on a plain profile) keeps the totals of its own rows.
TEST_F(ReportRequest, PagesHandedASummaryLineShowThePeriodsTotals) {
  NamedArgs live = Request("Individual Users");
  live["SiteName"] = "Live";
  auto page = Call(live);
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  const auto sum = [&](const char* column) {
    return std::to_string(StatisticsScalar(
        root_->root(), "Live",
        std::string("SELECT SUM(") + column + ") FROM Complete WHERE _DELETED = 0"));
  };
  const std::string cell = "</TD>\r\n<TD align=\"right\" class=\"td1\">";
  EXPECT_EQ(TotalRow(*page).substr(0, TotalRow(*page).find(" MB")),
            "<TD class=\"td1\">Total" + cell + sum("PAGEVIEWS") + cell + "100.00" + cell +
                sum("CLIENTS") + cell +
                (std::ostringstream()
                 << std::fixed << std::setprecision(2) << std::stod(sum("NKB")) / 1000 / 1024)
                    .str())
      << *page;
  EXPECT_EQ(page->find("No detail"), std::string::npos);

  page = Call(Request("Individual Users"));
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  const std::string total = TotalRow(*page);
  ASSERT_FALSE(total.empty()) << *page;
  EXPECT_NE(
      total.find(cell +
                 std::to_string(StatisticsScalar(
                     root_->root(), "Demo", "SELECT SUM(PAGEVIEWS) FROM IP WHERE _DELETED = 0")) +
                 cell + "100.00" + cell),
      std::string::npos)
      << total;
}

// "Scenario Analysis" takes its funnel from the request's item (FileIndex, its apostrophes
// removed): the page lists the conversion pages of that funnel only; without one, every page.
TEST_F(ReportRequest, TheScenarioShowsTheFunnelOfTheRequest) {
  {
    sqlite3* db = nullptr;
    const std::string file = (root_->root() / "Sites" / "Live" / "Data" / "statistics.db").string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO Conversion (PAGENAME, PAGEDESC, MYCONINDEX, FUNNELNAME, "
                           "STEPDESC, STEPNUM) VALUES ('/entry.htm', 'Entry', '         1', "
                           "'Shop', 'Arrive', 1), ('/news.htm', 'News', '         2', "
                           "'Newsletter', 'Sign up', 1);"
                           "INSERT INTO XIPCountry (DDATE, COUNTRYCOD, MYCONINDEX, CLIENTS, "
                           "CONVERTED) VALUES ('45352', 'de', '         1', 40, 8), ('45353', "
                           "'de', '         2', 30, 6);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  struct Case {
    const char* funnel;
    bool entry, news;
  };
  for (const Case& c : {Case{"Shop", true, false}, Case{"Sh'op", true, false},
                        Case{"Newsletter", false, true}, Case{"", true, true}}) {
    SCOPED_TRACE(c.funnel);
    NamedArgs args = Request("Scenario Analysis");
    args["SiteName"] = "Live";
    args["FileIndex"] = c.funnel;
    auto page = Call(args);
    ASSERT_TRUE(page.ok()) << page.status().ToString();
    EXPECT_EQ(page->find(">Entry<") != std::string::npos, c.entry) << *page;
    EXPECT_EQ(page->find(">News<") != std::string::npos, c.news);
  }
}

// The texts of the first column of every row `sql` gives over the statistics of `profile`.
std::set<std::string> StatisticsTexts(const fs::path& root, const std::string& profile,
                                      const std::string& sql) {
  sqlite3* db = nullptr;
  std::set<std::string> out;
  const std::string file = (root / "Sites" / profile / "Data" / "statistics.db").string();
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        if (const unsigned char* text = sqlite3_column_text(st, 0); text != nullptr)
          out.insert(std::string(ascii::Trim(reinterpret_cast<const char*>(text))));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// The detail reports of one user or client list the period's clients on a plain profile: each
// row names its client by address (linked to the client's own host) and by its resolved name,
// the chart is the report's own, and no client is shown as a page of the site.
TEST_F(ReportRequest, ClientListsOfTheDetailReportsShowTheirClients) {
  const std::set<std::string> addresses =
      StatisticsTexts(root_->root(), "Shop", "SELECT DISTINCT IP FROM IP WHERE _DELETED = 0");
  std::set<std::string> names = StatisticsTexts(
      root_->root(), "Shop", "SELECT DISTINCT IPRESOLVED FROM IPMain WHERE _DELETED = 0");
  names.insert(addresses.begin(), addresses.end());
  ASSERT_GT(addresses.size(), 5u);
  const std::regex row_start("<TR [^>]*onMouseOver=");
  const std::regex client_cells(
      "<TD class=\"tdb\" align=\"left\"><a href=\"http://([^\"]+)\" "
      "TARGET=\"window_name\">([^<]+)</a></TD>\n<TD class=\"tdb\" align=\"Left\">([^<]+)</TD>");
  for (const char* report :
       {"Individual Users", "Authenticated User Detail", "Authenticated User Detail by IP",
        "Pages by Auth User", "Pages by IP User", "User Detail", "Authenticated Visitor Detail"}) {
    NamedArgs args = Request(report);
    args["SiteName"] = "Shop";
    auto page = Call(args);
    ASSERT_TRUE(page.ok()) << report << ": " << page.status().ToString();
    std::erase(*page, '\r');
    EXPECT_NE(page->find("<TITLE>Orvix log analyzer - " + std::string(report) + " Report"),
              std::string::npos)
        << report << ": " << page->substr(0, 600);
    std::string image_key;
    for (char c : std::string_view(report))
      if (c != ' ') image_key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(page->find("imageserver.asp?filename=" + image_key + "abc"), std::string::npos)
        << report << ": the chart is named after the report, not shared with another";
    const std::size_t start = page->find("<TABLE ID=\"table0\"");
    ASSERT_NE(start, std::string::npos) << report;
    const std::string table = page->substr(start, page->find("</TABLE>", start) - start);
    EXPECT_EQ(table.find(std::string(kShopUrl)), std::string::npos)
        << report << ": a client shown as a page of the site";
    int rows = 0;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row_start);
         it != std::sregex_iterator(); ++it, ++rows) {
      const std::size_t at = static_cast<std::size_t>(it->position());
      const std::string row = table.substr(at, table.find("</TR>", at) - at);
      std::smatch cells;
      ASSERT_TRUE(std::regex_search(row, cells, client_cells)) << report << ": " << row;
      EXPECT_EQ(cells[1], cells[2]) << report << ": " << row;
      EXPECT_TRUE(addresses.count(cells[2]) || names.count(cells[2])) << report << ": " << row;
      EXPECT_TRUE(names.count(cells[3])) << report << ": " << row;
    }
    EXPECT_GT(rows, 5) << report;
  }
}

// The page lists of a profile with a site address label each row by its page, linked on the
// site (a list keyed by the page's index showed the index).
TEST_F(ReportRequest, PageListsLabelTheirRowsByThePage) {
  std::set<std::string> pages;
  for (const std::string& name :
       StatisticsTexts(root_->root(), "Shop", "SELECT DISTINCT FILENAME FROM FilNames"))
    pages.insert(name.starts_with('/') ? name.substr(1) : name);
  const std::regex label(
      "onMouseOver=[^\\n]*\\n<TD class=\"tdb\" align=\"left\">[0-9]+</TD>\\n"
      "<TD class=\"tdb\" align=\"Left\">(?:<B>[^<]*</B><BR>)?<a href=\"" +
      std::string(kShopUrl) + "/([^\"]*)\"");
  for (const char* report :
       {"Top Pages", "Top Pages and Parameters", "Top Static Pages", "Least Requested Pages",
        "Top Exit Pages", "Single Access Pages", "Ad Views and Clicks"}) {
    NamedArgs args = Request(report);
    args["SiteName"] = "Shop";
    auto page = Call(args);
    ASSERT_TRUE(page.ok()) << report << ": " << page.status().ToString();
    std::erase(*page, '\r');
    int rows = Occurrences(*page, "onMouseOver=this.bgColor");
    int labelled = 0;
    for (auto it = std::sregex_iterator(page->begin(), page->end(), label);
         it != std::sregex_iterator(); ++it, ++labelled)
      EXPECT_TRUE(pages.count((*it)[1])) << report << ": " << (*it)[1];
    EXPECT_GT(rows, 0) << report;
    EXPECT_EQ(labelled, rows) << report << "\n" << *page;
  }
}

// "Top Spider Organizations" groups the spiders by their name: each row is labelled by it (an
// address of one of the group's clients labelled it before).
TEST_F(ReportRequest, TopSpiderOrganizationsLabelsItsRowsByTheSpidersName) {
  const std::set<std::string> spiders = StatisticsTexts(
      root_->root(), "Demo", "SELECT DISTINCT BROWSHORT FROM IPMain WHERE SPIDER AND _DELETED = 0");
  ASSERT_FALSE(spiders.empty());
  auto page = Call(Request("Top Spider Organizations"));
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  std::erase(*page, '\r');
  const std::regex label(
      "onMouseOver=[^\n]*\n<TD class=\"tdb\" align=\"left\">[0-9]+</TD>\n"
      "<TD class=\"tdb\" align=\"Left\">([^<]*)</TD>");
  std::set<std::string> shown;
  for (auto it = std::sregex_iterator(page->begin(), page->end(), label);
       it != std::sregex_iterator(); ++it)
    shown.insert((*it)[1]);
  EXPECT_EQ(shown, spiders) << *page;
}

TEST_F(ReportRequest, UrlParameterQueryAndDrillDownByDatesGiveTheirPages) {
  NamedArgs args = Request("URL Parameter Query Phase2");
  args["CatList"] = "Query=/products/gadgets.html,1,Source,2,Campaign,-1,";
  auto page = Call(args);
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  const std::int64_t hits = PageHits(root_->root(), "/products/gadgets.html");
  ASSERT_GT(hits, 0);
  const std::size_t table = page->find("<TABLE ID=\"table0\" class=sortable");
  ASSERT_NE(table, std::string::npos);
  EXPECT_NE(page->find("<TD class=\"tdb\" >" + std::to_string(hits) + "</TD>", table),
            std::string::npos)
      << "the page's row holds the hits of the chosen page";

  NamedArgs by_dates = Request("Acceptable Visits by IP");
  by_dates["FileIndex"] = "03-01-2024-03-15-2024;03-20-2024";
  page = Call(by_dates);
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  EXPECT_NE(page->find("Acceptable Visits by IP"), std::string::npos);
  EXPECT_EQ(page->find("not available"), std::string::npos);
}

// Several requests on one profile at the same moment, as a site's visitors ask: each one's
// report query writes its own result table in the profile's statistics database while the others
// read and write theirs. Every request must get its page; none may fail with "database is locked".
TEST_F(ReportRequest, RequestsAtOnceOnOneProfileAllGetTheirPage) {
  const fs::path out = root_->root() / "at-once";
  fs::create_directories(out);
  // Three rounds of eight: a lock that cannot be upgraded shows in most rounds, not in all.
  for (int round = 0; round < 3; ++round) {
    std::string cmd;
    for (int i = 0; i < 8; ++i) {
      const std::string report = i % 2 == 0 ? "Top Pages" : "Hour of Day Activity";
      const std::string n = std::to_string(i);
      cmd +=
          "( '" ORV_BIN_DIR "/velmira' CreateSingleReportASP SiteName=Demo 'ReportName=" + report +
          "' DateStartStr=03-01-2024 DateEndStr=03-31-2024 SessionID=at" + n + " >'" +
          (out / ("page" + n)).string() + "' 2>'" + (out / ("err" + n)).string() + "'; echo $? >'" +
          (out / ("status" + n)).string() + "' ) & ";
    }
    cmd = "ORVANTA_ROOT='" + root_->root().string() + "'; export ORVANTA_ROOT; " + cmd + "wait";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int i = 0; i < 8; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(ReadFile(out / ("status" + n)), "0\n")
          << "round " << round << ", request " << n << ": " << ReadFile(out / ("err" + n));
      const std::string page = ReadFile(out / ("page" + n));
      EXPECT_NE(page.find("<TABLE ID=\"table0\" class=sortable"), std::string::npos)
          << "round " << round << ", request " << n << ": " << page.substr(0, 2000);
    }
  }

  // The same from threads of one process, each with its own object: no request sees another's
  // state, and both pages are whole.
  std::vector<Result<std::string>> pages(4, Status::Invalid("not run"));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < pages.size(); ++i)
    threads.emplace_back([&, i] {
      auto made = TOrvViewerASP::Create({.install_root = root_->root()});
      if (!made.ok()) {
        pages[i] = made.status();
        return;
      }
      NamedArgs args = Request(i % 2 == 0 ? "Top Pages" : "Hour of Day Activity");
      args["SessionID"] = "th" + std::to_string(i);
      pages[i] = CallMethod(**made, "CreateSingleReportASP", args);
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ASSERT_TRUE(pages[i].ok()) << "thread " << i << ": " << pages[i].status().ToString();
    EXPECT_NE(pages[i]->find(i % 2 == 0 ? "toppagesth" + std::to_string(i)
                                        : "hourofdayactivityth" + std::to_string(i)),
              std::string::npos)
        << "thread " << i << " links its own chart";
  }
}

}  // namespace
}  // namespace orv::object
