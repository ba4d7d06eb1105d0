// The URL parameter analyses end to end: two conversion pages with their URL parameters, a log
// whose requests reach them with parameter values, merged by the real brakkon program, then the
// pages as velmira asks for them with the conversion page named in FileIndex. Each page lists the
// parameter values of the named page only, under the page's names of its parameters and value
// texts, with the group sums and the total of the page's conversions.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "brakkon_harness.h"
#include "merged_root_fixture.h"
#include "page_checks.h"
#include "reportserver/object/method_table.h"
#include "reportserver/object/torv_viewer_asp.h"

namespace orv::object {
namespace {

using merge::testing::BrakkonRoot;
using testing::MarchPage;
namespace fs = std::filesystem;

std::string Line(int client, const std::string& time, const std::string& url) {
  return "10.0.0." + std::to_string(client) + " - - [05/Mar/2024:" + time + " +0000] \"GET " + url +
         " HTTP/1.1\" 200 512 \"-\" \"Mozilla/5.0 (Windows NT 10.0) Firefox/121.0\"\n";
}

// "Thank you" (index 1, parameters color and size): red/L twice, red/S twice, blue/L and blue/S
// once each; "Signed up" (index 2, parameter plan): gold three times; "Ordered" (index 10, whose
// text begins as index 1's does): pen once; a plain page.
std::string ParameterLog() {
  std::string log;
  const char* const thanks[] = {"color=red&size=L", "color=red&size=S",  "color=red&size=L",
                                "color=red&size=S", "color=blue&size=L", "color=blue&size=S"};
  int client = 0;
  for (const char* query : thanks) {
    ++client;
    log +=
        Line(client, "10:0" + std::to_string(client) + ":00", std::string("/thanks.htm?") + query);
  }
  for (int i = 0; i < 3; ++i) {
    ++client;
    log += Line(client, "11:0" + std::to_string(i) + ":00", "/signup.htm?plan=gold");
  }
  log += Line(client + 1, "11:30:00", "/ordered.htm?item=pen");
  return log + Line(client + 2, "12:00:00", "/index.htm");
}

class UrlParameterPages : public testing::MergedRootTest<UrlParameterPages> {
 protected:
  static void SetUpTestSuite() {
    root_ = new BrakkonRoot("url_parameter_pages");
    const fs::path log = root_->LogFolder("shop") / "access_log";
    // The first run makes the profile's statistics, where the conversion pages are stored; the
    // second reads the requests that reach them.
    std::ofstream(log) << Line(9, "09:00:00", "/index.htm");
    root_->AddProfile("Shop", {{"LOGINDIR", log.string()}, {"WEBSITEURL", "http://shop.example"}});
    auto run = root_->Run();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    sqlite3* db = nullptr;
    const std::string file = (root_->root() / "Sites" / "Shop" / "Data" / "statistics.db").string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "INSERT INTO Conversion (PAGENAME, PAGEDESC, MYCONINDEX, PAR1, PAR2, "
                     "PAR1NAME, PAR2NAME, PAR1TRANS) VALUES ('/thanks.htm', 'Thank you', "
                     "'         1', 'COLOR', 'SIZE', 'Colour', 'Size', 'red=Red one'), "
                     "('/signup.htm', 'Signed up', '         2', 'PLAN', '', 'Plan', '', ''), "
                     "('/ordered.htm', 'Ordered', '        10', 'ITEM', '', 'Item', '', '');",
                     nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    std::ofstream(log, std::ios::app) << ParameterLog();
    run = root_->Run();
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
};

// The text of a piece of markup: tags dropped, blanks and line ends squeezed and trimmed.
std::string PlainText(std::string_view html) {
  std::string out;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') in_tag = true;
    if (!in_tag) {
      const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
      if (!blank)
        out += c;
      else if (!out.empty() && out.back() != ' ')
        out += ' ';
    }
    if (c == '>') in_tag = false;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The rows of a markup piece, each as its cells' texts joined by "|".
std::vector<std::string> RowsOf(std::string_view html) {
  std::vector<std::string> rows;
  for (std::size_t tr = html.find("<TR"); tr != std::string_view::npos;
       tr = html.find("<TR", tr + 1)) {
    const std::string_view row = html.substr(tr, html.find("</TR>", tr) - tr);
    std::string cells;
    for (std::size_t td = row.find("<TD"); td != std::string_view::npos;
         td = row.find("<TD", td + 1)) {
      const std::size_t start = row.find('>', td) + 1;
      if (!cells.empty()) cells += '|';
      cells += PlainText(row.substr(start, row.find("</TD>", start) - start));
    }
    rows.push_back(cells);
  }
  return rows;
}

// The rows of a grouped table as it shows with every group open: each group's heading and rows.
std::vector<std::string> OpenGroupRows(const std::string& page) {
  std::vector<std::string> rows;
  for (std::size_t at = page.find("id=DetailsOpen"); at != std::string::npos;
       at = page.find("id=DetailsOpen", at + 1)) {
    const auto group = RowsOf(std::string_view(page).substr(at, page.find("</TBODY>", at) - at));
    rows.insert(rows.end(), group.begin(), group.end());
  }
  return rows;
}

TEST_F(UrlParameterPages, CrossTablesListTheNamedPagesParameterValuesWithTheirSums) {
  struct Case {
    const char* report;
    const char* file_index;
    std::vector<std::string> heads;
    std::vector<std::string> rows;
    const char* total;
  };
  const std::vector<std::string> thanks = {"(1) Red one|&nbsp;|4|4|4", "1|Red one|L|-|2|2|2",
                                           "2|Red one|S|-|2|2|2",      "(2) blue|&nbsp;|2|2|2",
                                           "1|blue|L|-|1|1|1",         "2|blue|S|-|1|1|1"};
  const std::vector<std::string> thanks_heads = {">Colour<", ">Size<", ">Param3<"};
  const Case cases[] = {
      // By description, and by index (two blanks in front, however the index is padded).
      {"URL 2D Parameter Analysis", "Thank you", thanks_heads, thanks, "6|6|6"},
      {"URL 2D Parameter Analysis", "  1", thanks_heads, thanks, "6|6|6"},
      {"URL 2D+ Parameter Analysis", "         1", thanks_heads, thanks, "6|6|6"},
      // The request's apostrophes are dropped, as every selected item's are.
      {"URL 2D  Parameter Analysis", "Thank' you", thanks_heads, thanks, "6|6|6"},
      {"URL 2D Parameter Analysis",
       "Signed up",
       {">Plan<", ">Param2<"},
       {"(1) gold|&nbsp;|3|3|3", "1|gold|-|-|3|3|3"},
       "3|3|3"},
      {"URL 2D Parameter Analysis",
       "  10",
       {">Item<"},
       {"(1) pen|&nbsp;|1|1|1", "1|pen|-|-|1|1|1"},
       "1|1|1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " / " + c.file_index);
    const std::string page = MarchPage(*object_, "Shop", c.report, c.file_index);
    for (const std::string& head : c.heads) EXPECT_NE(page.find(head), std::string::npos) << head;
    EXPECT_EQ(OpenGroupRows(page), c.rows) << page;
    const std::size_t total = page.find("Total of all pages");
    ASSERT_NE(total, std::string::npos) << page;
    const auto total_row = RowsOf(std::string_view(page).substr(page.rfind("<TR", total)));
    ASSERT_FALSE(total_row.empty());
    EXPECT_TRUE(total_row.front().ends_with(c.total)) << total_row.front();
    EXPECT_EQ(testing::MissingKeyCell(page), "");
  }
}

// The one-parameter list: a row a value of the page's first parameter, named by the page's text
// for it, under the parameter's name, and the total of the page's conversions.
TEST_F(UrlParameterPages, TheParameterListShowsEveryValueOfTheFirstParameter) {
  const std::string page = MarchPage(*object_, "Shop", "URL Parameter Analysis", "Thank you");
  EXPECT_NE(page.find(">Colour<"), std::string::npos);
  std::vector<std::string> rows;
  for (const std::string& row : RowsOf(page))
    if (row.starts_with("1|") || row.starts_with("2|") || row.starts_with("3|") ||
        row.find("Total of all pages") != std::string::npos)
      rows.push_back(row);
  EXPECT_EQ(rows, (std::vector<std::string>{"1|blue|2|2|2", "2|Red one|4|4|4",
                                            "&nbsp;|Total of all pages|6|6|6"}))
      << page;
  for (const char* other : {">gold<", ">pen<"}) EXPECT_EQ(page.find(other), std::string::npos);
}

// A request that names no conversion page gets the page without rows; one that names a page the
// profile does not have is refused; a name with quotes or SQL is only ever compared as a name.
TEST_F(UrlParameterPages, ARequestWithoutAKnownConversionPageGetsNoRows) {
  for (const char* file_index : {"", "   ", "Nope", "  7", "x\" or 1=1 or \"", "Thank you\")"}) {
    SCOPED_TRACE(file_index);
    for (const char* report : {"URL Parameter Analysis", "URL 2D Parameter Analysis"}) {
      auto page = testing::MarchRequest(*object_, "Shop", report, file_index);
      if (ascii::Trim(file_index).empty()) {
        ASSERT_TRUE(page.ok()) << page.status().ToString();
        EXPECT_NE(ascii::Lower(*page).find("</body></html>"), std::string::npos) << *page;
        for (const char* value : {">red<", ">blue<", ">Red one<", ">gold<", ">pen<"})
          EXPECT_EQ(page->find(value), std::string::npos) << value;
      } else {
        ASSERT_FALSE(page.ok()) << *page;
        EXPECT_NE(page.status().message().find("could not be written"), std::string::npos)
            << page.status().ToString();
      }
    }
  }
}

}  // namespace
}  // namespace orv::object
