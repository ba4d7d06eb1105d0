// The tables of the visit, referrer and page reports end to end: a small log with logins, two
// sessions of one user, search referrers and a spider, merged by the real brakkon program into a
// summary profile and an Interactive one, then the pages as velmira asks for them. Each page
// shows the rows its layout or key gives it: page referrers with their referrers, the sessions of
// the chosen user or client, the page and referrer lists under the rules of their key, and the
// last visits with the pages of one visit.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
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
using testing::MissingKeyCell;
namespace fs = std::filesystem;

constexpr const char* kBrowser =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/121.0.0.0 Safari/537.36";
constexpr const char* kRobot =
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)";

std::string Line(const std::string& ip, const std::string& user, const std::string& time,
                 const std::string& url, const std::string& referrer = "-",
                 const char* agent = kBrowser) {
  return ip + " - " + user + " [01/Mar/2024:" + time + " +0000] \"GET " + url +
         " HTTP/1.1\" 200 1200 \"" + referrer + "\" \"" + agent + "\"\n";
}

// alice: a session from a link at 10:00, 10:10 and 10:30 (exactly 30 minutes: one session), a
// second one at 11:01; bob and two anonymous clients from searches; a spider.
std::string VisitLog() {
  const std::string search = "http://www.google.com/search?q=";
  return Line("10.0.0.1", "alice", "10:00:00", "/index.htm", "http://www.example.org/links.htm") +
         Line("10.0.0.1", "alice", "10:10:00", "/products.htm") +
         Line("10.0.0.1", "alice", "10:30:00", "/order.htm") +
         Line("10.0.0.1", "alice", "11:01:00", "/index.htm") +
         Line("10.0.0.2", "bob", "12:00:00", "/products.htm", search + "widgets") +
         Line("10.0.0.3", "-", "13:00:00", "/index.htm", search + "blue") +
         Line("10.0.0.3", "-", "13:05:00", "/about.htm") +
         Line("10.0.0.4", "-", "14:00:00", "/index.htm", search + "blue") +
         Line("66.249.66.1", "-", "15:00:00", "/robots.txt", "-", kRobot) +
         Line("66.249.66.1", "-", "15:00:05", "/index.htm", "-", kRobot);
}

constexpr const char* kProfiles[] = {"Summ", "Inter"};

class LayoutPages : public testing::MergedRootTest<LayoutPages> {
 protected:
  static void SetUpTestSuite() {
    root_ = new BrakkonRoot("layout_pages");
    const fs::path log = root_->LogFolder("visits") / "access_log";
    std::ofstream(log) << VisitLog();
    const std::string site = "http://www.example-shop.com";
    root_->AddProfile("Summ", {{"LOGINDIR", log.string()}, {"WEBSITEURL", site}});
    root_->AddProfile(
        "Inter", {{"LOGINDIR", log.string()}, {"WEBSITEURL", site}, {"SITETYPE", "Interactive"}});
    const auto run = root_->Run();
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  std::string Page(const std::string& profile, const std::string& report,
                   const std::string& file_index = {}) {
    return MarchPage(*object_, profile, report, file_index);
  }
};

// The cells (inner texts) of the data rows of a page: the rows that light up under the mouse.
std::vector<std::vector<std::string>> DataRows(const std::string& page) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t at = page.find("onMouseOver"); at != std::string::npos;
       at = page.find("onMouseOver", at + 1)) {
    const std::size_t end = page.find("</TR>", at);
    std::vector<std::string> cells;
    for (std::size_t td = page.find("<TD", at); td < end; td = page.find("<TD", td + 1)) {
      const std::size_t open = page.find('>', td) + 1;
      cells.push_back(page.substr(open, page.find("</TD>", open) - open));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

bool HasRow(const std::vector<std::vector<std::string>>& rows,
            const std::vector<std::string>& cells) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::vector<std::string>& row) {
    return row.size() > cells.size() && std::equal(cells.begin(), cells.end(), row.begin() + 1);
  });
}

TEST_F(LayoutPages, PageReferersListEachPageWithTheReferrersThatLedToIt) {
  for (const char* profile : kProfiles) {
    const std::string page = Page(profile, "Page Referers");
    const auto rows = DataRows(page);
    // The page stands on its first row only; each referrer with its page views.
    EXPECT_TRUE(HasRow(rows, {"/index.htm", "http://www.google.com", "2"})) << profile << page;
    EXPECT_TRUE(HasRow(rows, {"&nbsp;", "http://www.example.org", "1"})) << profile;
    EXPECT_TRUE(HasRow(rows, {"/products.htm", "http://www.google.com", "1"})) << profile;
    EXPECT_EQ(rows.size(), 4u) << profile << ": the spider's robots.txt is no page";
    EXPECT_EQ(MissingKeyCell(page), "") << profile;
  }
}

TEST_F(LayoutPages, SessionPagesListTheChosenUsersRequestsSessionBySession) {
  struct Case {
    const char* report;
    const char* chosen;  // as the list page's link hands it
    const char* shown;   // the user cell of every row
  };
  const Case cases[] = {
      {"Authenticated User Detail", "alice", "alice"},
      {"Pages by Auth User", "alice", "alice"},
      {"Authenticated User Detail by IP", "10.0.0.1", "10.0.0.1"},
      {"Pages by IP User", "10.0.0.1 (host.example.net)", "10.0.0.1"},
  };
  for (const Case& c : cases) {
    const std::string page = Page("Inter", c.report, c.chosen);
    const std::string user = "<TD align=\"Left\">" + std::string(c.shown) + "</TD>";
    EXPECT_EQ(testing::Occurrences(page, user), 4) << c.report << page;
    EXPECT_NE(page.find("<B>Session: 1</B>"), std::string::npos) << c.report;
    EXPECT_NE(page.find("Session 1 Duration : 30.00 minutes"), std::string::npos) << c.report;
    EXPECT_NE(page.find("<B>Session: 2</B>"), std::string::npos) << c.report;
    EXPECT_NE(page.find("Mar 1, 2024, 11:01:00"), std::string::npos) << c.report;
    EXPECT_EQ(page.find("bob"), std::string::npos) << c.report << ": only the chosen one";
  }
  // The chosen value is compared as a value: a quote in it ends nothing.
  for (const char* hostile : {"alice\" or \"1\"=\"1", "x\") or (1=1"}) {
    const std::string page = Page("Inter", "Authenticated User Detail", hostile);
    EXPECT_EQ(page.find("Session: 1"), std::string::npos) << hostile;
    EXPECT_EQ(page.find("bob"), std::string::npos) << hostile;
  }
}

TEST_F(LayoutPages, CategoryPagesListTheUsersOrClientsOfTheChosenCategory) {
  // The installation has no category list: every file is of category 0.
  struct Case {
    const char* report;
    std::vector<std::string> keys;  // the row names, most page views first
  };
  const Case cases[] = {
      {"Category Detail", {"alice", "bob"}},
      {"Category Detail by IP", {"10.0.0.1", "10.0.0.3", "10.0.0.2", "10.0.0.4"}},
  };
  for (const Case& c : cases) {
    const auto rows = DataRows(Page("Inter", c.report, "0"));
    ASSERT_GE(rows.size(), c.keys.size()) << c.report;
    for (std::size_t i = 0; i < c.keys.size(); ++i)
      EXPECT_EQ(rows[i].at(1), c.keys[i]) << c.report << " row " << i;
    EXPECT_TRUE(DataRows(Page("Inter", c.report, "7")).empty()) << c.report << ": no such files";
  }
}

TEST_F(LayoutPages, PageAndReferrerListsMeetTheRulesOfTheirKey) {
  struct Case {
    const char* report;
    std::vector<std::string> texts;  // what the key's rules write
  };
  const std::string link = "<a href=\"http://www.example-shop.com/";
  const Case cases[] = {
      // Page lists: each page linked on the site, no visits column, a trend link.
      {"Top Pages", {link + "index.htm\" TARGET=\"window_name\">", "title=\"Trend\""}},
      {"Top Exit Pages", {link + "about.htm\" TARGET=\"window_name\">", "title=\"Trend\""}},
      // Named by its file, not by the file's index number.
      {"Single Access Pages",
       {"TARGET=\"window_name\">http://www.example-shop.com/products.htm</a>"}},
      // Referrers count page views.
      {"Top Refering Sites", {">Page Views</TD>", ">% of Total Page Views</TD>"}},
  };
  for (const Case& c : cases) {
    const std::string page = Page("Summ", c.report);
    for (const std::string& text : c.texts)
      EXPECT_NE(page.find(text), std::string::npos) << c.report << ": " << text << page;
    if (std::string(c.report).find("Pages") != std::string::npos) {
      EXPECT_EQ(page.find(">Visits</TD>"), std::string::npos) << c.report;
    }
  }
  // The trend link of a page list hands the file's index, the item its drill-down takes.
  const std::string page = Page("Summ", "Top Pages");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page, m, std::regex("Report=Top%20Pages&Filename=([^\"]*)\"")));
  EXPECT_TRUE(std::regex_match(m[1].str(), std::regex("[0-9]+"))) << m[1];
  const std::string drilled = Page("Summ", "Top Pages", m[1].str());
  EXPECT_NE(drilled.find(">Total</TD>"), std::string::npos) << drilled;
  // Its rows are the page's days, each named by its date.
  EXPECT_TRUE(std::regex_search(drilled,
                                std::regex("align=\"Left\">[A-Z][a-z]+, [A-Z][a-z]+ [0-9]+ 2024<")))
      << drilled;
}

TEST_F(LayoutPages, LastVisitsListVisitsAndTheMagnifierOpensTheVisitsPages) {
  struct Case {
    const char* report;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"Last Visitors Click Path",
       {">Domain Name / IP Address</TD>", ">Search Phrase</TD>", ">2024/03/01 01:00 PM</TD>",
        ">10.0.0.3</TD>", ">blue</TD>", "http://www.google.com</a>", "zoomin.gif",
        "Summary - Page Views"}},
      {"Last Spider Paths", {">Spider</TD>", ">2024/03/01 03:00 PM</TD>", ">Googlebot</TD>"}},
  };
  for (const char* profile : kProfiles) {
    for (const Case& c : cases) {
      const std::string page = Page(profile, c.report);
      for (const std::string& text : c.texts)
        EXPECT_NE(page.find(text), std::string::npos) << profile << " " << c.report << ": " << text;
      EXPECT_EQ(page.find(">45352"), std::string::npos) << c.report << ": a raw day number";
      EXPECT_EQ(MissingKeyCell(page), "") << c.report;
    }
    // The visit of 13:00: its two pages in the order they were asked for.
    const std::string page = Page(profile, "Last Visitors Click Path");
    const std::size_t row = page.find(">2024/03/01 01:00 PM</TD>");
    ASSERT_NE(row, std::string::npos);
    std::smatch m;
    const std::string rest = page.substr(row);
    ASSERT_TRUE(std::regex_search(rest, m, std::regex("Click%20Path&Filename=([0-9]+)")));
    const std::string visit = Page(profile, "Last Visitors Click Path", m[1].str());
    const auto rows = DataRows(visit);
    ASSERT_EQ(rows.size(), 2u) << visit;
    EXPECT_TRUE(HasRow(rows, {"2024/03/01 01:00 PM", "/index.htm", "1"})) << visit;
    EXPECT_TRUE(HasRow(rows, {"2024/03/01 01:05 PM", "/about.htm", "1"})) << visit;
    EXPECT_NE(visit.find(">Page</TD>"), std::string::npos);
    EXPECT_NE(visit.find("Last Visitors Click Path Detail - " + std::string(profile)),
              std::string::npos)
        << "the visit's page has a title of its own";
    EXPECT_EQ(visit.find("(Last Visitors Click Path Detail)"), std::string::npos);
  }
}

}  // namespace
}  // namespace orv::object
