// The all-reports walk: which reports a profile gets, the exact status messages of a small run,
// and a cancel that stops it.
#include "reportserver/delivery/all_reports.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reportserver/data/report_catalogue.h"
#include "reportserver/delivery/report_menu.h"

namespace orv::delivery {
namespace {

class Recorder : public StatusReceiver {
 public:
  int OnStatus(std::string_view message) override {
    messages.emplace_back(message);
    return !cancel_at.empty() && message == cancel_at ? 1 : 0;
  }
  std::vector<std::string> messages;
  std::string cancel_at;
};

class FakeWriter : public ReportPageMaker {
 public:
  Status CreateReportFile(const MenuEntry& entry) override {
    asked.push_back(entry.descript);
    if (entry.descript == "Broken") return Status::Io("the query failed");
    if (entry.descript != "Slow") pages.insert(entry.descript);
    return Status::Ok();
  }
  Status CreateAllReportsPage() override {
    all_reports = true;
    return Status::Ok();
  }
  bool PageExists(const MenuEntry& entry) override { return pages.count(entry.descript) > 0; }
  void Pause() override { ++pauses; }
  std::vector<std::string> asked;
  std::set<std::string> pages;
  bool all_reports = false;
  int pauses = 0;
};

TEST(AllReportsTest, WhichReportsAProfileGets) {
  const struct {
    MenuEntry entry;
    const char* profile_type;
    const char* site_type;
    bool expected;
  } cases[] = {
      {{.descript = "Top Pages"}, "Traffic", "Fast", true},
      {{.descript = "Top Pages", .incl_in_rep = false}, "Traffic", "Fast", false},
      {{.descript = "Top Pages"}, "Conversion Track", "Fast", true},
      {{.descript = "Top Pages"}, "Proxy", "Fast", false},
      {{.descript = "Sites Visited", .traffic = false, .proxy = true}, "Proxy", "Fast", true},
      {{.descript = "Revenue", .traffic = false, .ecommerce = true}, "eCommerce Only", "", true},
      {{.descript = "Top Pages"}, "Unknown", "Fast", false},
      {{.descript = "Spider Activity"}, "Traffic", "Fast", false},
      {{.descript = "Spider Activity"}, "Traffic", "Interactive", true},
      {{.descript = "Error Referers"}, "Traffic and eCommerce", "Fast", false},
      // The commerce headings reach the profiles that count commerce, not plain traffic ones.
      {{.descript = "Transactions", .heading = "E-Commerce", .ecommerce = true},
       "Traffic",
       "",
       false},
      {{.descript = "Transactions", .heading = "E-Commerce", .ecommerce = true},
       "Traffic and eCommerce",
       "",
       true},
      {{.descript = "Transactions", .heading = "E-Commerce", .ecommerce = true},
       "eCommerce Only",
       "",
       true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsReportForProfile(c.entry, c.profile_type, c.site_type), c.expected)
        << c.entry.descript << " / " << c.profile_type << " / " << c.site_type;
  EXPECT_TRUE(IsParameterReport("URL 2D+ Parameter Analysis"));
  EXPECT_FALSE(IsParameterReport("url parameter query"));
}

// The shipped menu names each report of the catalogue once, under a heading, and leaves out
// only what a run never writes (the parameter reports and the summary page's own query).
TEST(AllReportsTest, TheShippedMenuHoldsTheCatalogue) {
  std::set<std::string> listed;
  for (const MenuEntry& e : DefaultReportMenu()) {
    EXPECT_FALSE(e.heading.empty()) << e.descript;
    EXPECT_TRUE(listed.insert(e.descript).second) << e.descript << " is listed twice";
    if (e.descript != "Summary Statistics" && e.descript != "All Reports") {
      EXPECT_TRUE(report::IsCatalogueReport(e.descript)) << e.descript;
    }
  }
  for (const report::ReportDef& def : report::ReportCatalogue()) {
    const std::string name(def.name);
    if (def.family == report::Family::kNoQuery || name == "GeneralFirst" || IsParameterReport(name))
      continue;
    EXPECT_TRUE(listed.count(name)) << name << " is in no menu heading";
  }
}

TEST(AllReportsTest, TheMessagesOfASmallRun) {
  const std::vector<MenuEntry> catalogue = {
      {.descript = "Top Pages", .heading = "Page Reports"},
      {.descript = "Pages by IP", .heading = "Page Reports"},  // needs a parameter
      {.descript = "Page Reports Overview", .heading = "Overview"},
      {.descript = "Server File Attacks", .heading = "Errors"},  // Interactive profiles only
      {.descript = "Slow", .heading = "Errors"},                 // its page never appears
      {.descript = "Broken", .heading = "Errors"},
  };
  Recorder receiver;
  StatusChannel channel("Shop", &receiver);
  FakeWriter writer;
  Result<AllReportsResult> run = WriteAllReports(catalogue, "Traffic", "Fast", channel, writer);
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  // The overview entry and the Interactive-only report are neither written nor counted: the
  // count announced is the pages that come, so the progress ends at "3 of 3".
  EXPECT_EQ(receiver.messages, (std::vector<std::string>{
                                   "1194;Shop;3", "1195;Shop;0", "1174;Shop;Creating Top Pages;1;3",
                                   "1195;Shop;2", "1174;Shop;Creating Slow;2;3", "1195;Shop;3",
                                   "1174;Shop;Creating Broken;3;3", "1195;Shop;4", "1197;Shop"}));
  EXPECT_EQ(writer.asked, (std::vector<std::string>{"Top Pages", "Slow", "Broken"}));
  EXPECT_TRUE(writer.all_reports);
  EXPECT_EQ(run->written, 3);
  EXPECT_EQ(run->missing, 2);
  EXPECT_EQ(writer.pauses, 10);  // five looks of 500 ms for each missing page
  ASSERT_EQ(run->failures.size(), 1u);
  EXPECT_EQ(run->failures[0], "Broken: the query failed");
}

TEST(AllReportsTest, ACancelStopsTheRun) {
  const std::vector<MenuEntry> catalogue = {
      {.descript = "Top Pages"}, {.descript = "Top Files"}, {.descript = "Top Referrers"}};
  Recorder receiver;
  receiver.cancel_at = "1174;Shop;Creating Top Files;2;3";
  StatusChannel channel("Shop", &receiver);
  FakeWriter writer;
  Result<AllReportsResult> run = WriteAllReports(catalogue, "Traffic", "Fast", channel, writer);
  EXPECT_EQ(run.status().code(), Code::kCancelled);
  EXPECT_FALSE(writer.all_reports);
  EXPECT_EQ(writer.asked, (std::vector<std::string>{"Top Pages", "Top Files"}));
  // The channel's own 1202 after the answer, then the walk's when it stops; no 1197.
  EXPECT_EQ(receiver.messages.back(), "1202;Shop");
  for (const auto& m : receiver.messages) EXPECT_NE(m, "1197;Shop");
}

}  // namespace
}  // namespace orv::delivery
