/*
 * Checks the system tables: opening them on a chosen profile, releasing a profile's lock, and
 * deriving values from stored text such as log folders, exclude lines and address ranges. The
 * fixture gives each test its own folder and a clock that stands still, so that filled-in dates
 * can be compared exactly. Rows are added through the tables and read back through the object that
 * opened them.
 */
#include "mergemonitor/data/tdm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/datetime/datetime.h"
#include "support/temp_folder.h"

namespace orv::merge {
namespace {

class FixedClock final : public dt::Clock {
 public:
  dt::DateTime Now() const override { return dt::EncodeDateTime(2024, 3, 4, 21, 5, 0); }
};

class TdmTest : public ::testing::Test {
 protected:
  TdmTest() { std::filesystem::create_directories(base_ / "Datamain"); }
  // A failed ASSERT here returns from this helper only; the calling test carries on.
  void AddProfile(xbase::Table& site, const char* name, bool locked, const char* login_dir) {
    ASSERT_TRUE(site.Append().ok());
    ASSERT_TRUE(site.SetString("DESCRIPT", name).ok());
    ASSERT_TRUE(site.SetBool("RECORDLOCK", locked).ok());
    ASSERT_TRUE(site.SetString("LOGINDIR", login_dir).ok());
    ASSERT_TRUE(site.Post().ok());
  }
  const test::TempFolder tmp_{"orvtdm"};
  // Members are initialised in the order they are declared, so this must stay after tmp_, whose
  // path it copies.
  const std::filesystem::path base_ = tmp_.path();
  FixedClock clock_;
};

TEST(IpTextToNumberTest, Cases) {
  struct Case {
    const char* text;
    std::int64_t number;
  };
  const Case cases[] = {
      {"10.0.0.1", 167772161}, {" 192.168.1.2 ", 3232235778},   {"10.a.0.1", 0}, {"x.1.2.3", 0},
      {"10.1", 167837696},     {"255.255.255.255", 4294967295}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IpTextToNumber(c.text), c.number);
  }
}

TEST_F(TdmTest, OpensTheSystemTablesOnTheProfile) {
  TDM tdm(clock_);
  ASSERT_TRUE(tdm.Open(base_).ok());
  ASSERT_TRUE(tdm.OpenTables("").ok());
  ASSERT_NE(tdm.site(), nullptr);
  AddProfile(*tdm.site(), "Beta", false, "/logs/b1\r\n/logs/b2");
  AddProfile(*tdm.site(), "Alpha", true, "/logs/a");
  EXPECT_NE(tdm.site()->GetInt("PROFINDEX"), 0) << "new-profile values filled on append";

  // The profile is found whatever the case of its name, and its folders, stored one per line, come
  // back joined by semicolons.
  ASSERT_TRUE(tdm.OpenTables("beta").ok());
  EXPECT_EQ(tdm.site()->GetString("DESCRIPT"), "Beta");
  EXPECT_EQ(tdm.GetLogFolders(), "/logs/b1;/logs/b2");
  // Beta was added first, so landing on Alpha shows that an empty name follows the name order, not
  // the order of entry.
  ASSERT_TRUE(tdm.OpenTables("").ok());
  EXPECT_EQ(tdm.site()->GetString("DESCRIPT"), "Alpha") << "first row in Descript order";
  for (const char* name : {"Global", "Schedule", "IPMaster", "profilesallowed", "sMain",
                           "IPCountry", "IPMasternew", "sengine"})
    EXPECT_NE(tdm.table(name), nullptr) << name;

  EXPECT_TRUE(tdm.ReleaseSiteLock("Alpha"));
  EXPECT_FALSE(tdm.site()->GetBool("RECORDLOCK"));
  EXPECT_FALSE(tdm.ReleaseSiteLock("Gamma")) << "no such profile";
}

TEST_F(TdmTest, ExcludeFilterAndIpRanges) {
  TDM tdm(clock_);
  ASSERT_TRUE(tdm.Open(base_).ok());
  ASSERT_TRUE(tdm.OpenTables("").ok());
  xbase::Table* g = tdm.table("Global");
  ASSERT_TRUE(g->Append().ok());
  ASSERT_TRUE(g->SetString("EXCLFILTER", "*.gif\r\n\r\n/private/*").ok());
  ASSERT_TRUE(g->Post().ok());
  auto lines = tdm.GetExcludeFilter();
  ASSERT_TRUE(lines.ok());
  // The blank line between the two filters is dropped.
  EXPECT_EQ(*lines, (std::vector<std::string>{"*.gif", "/private/*"}));

  xbase::Table* r = tdm.table("IPMaster");
  ASSERT_TRUE(r->Append().ok());
  ASSERT_TRUE(r->SetString("IPSTART", "10.0.0.0").ok());
  ASSERT_TRUE(r->SetString("IPEND", "10.0.0.255").ok());
  // Posting through this call derives the numeric bounds from the two texts; the end is the start
  // plus 255.
  ASSERT_TRUE(tdm.PostIPMaster().ok());
  EXPECT_EQ(r->GetInt("INTIPSTART"), 167772160);
  EXPECT_EQ(r->GetInt("INTIPEND"), 167772415);
  ASSERT_TRUE(r->Edit().ok());
  ASSERT_TRUE(r->SetString("IPSTART", "start").ok());
  ASSERT_TRUE(tdm.PostIPMaster().ok());
  EXPECT_EQ(r->GetInt("INTIPSTART"), 167772160) << "a text that is no address keeps the number";

  xbase::Table* s = tdm.table("Schedule");
  ASSERT_TRUE(s->Append().ok());
  ASSERT_TRUE(tdm.FillNewSchedule(*s).ok());
  EXPECT_EQ(s->GetString("THEDATE"), "2024/03/04 21:05");
  EXPECT_EQ(s->GetString("PERIOD"), "Day(s)");
  // Drops the appended row, which was filled but never posted.
  s->Cancel();
}

}  // namespace
}  // namespace orv::merge
