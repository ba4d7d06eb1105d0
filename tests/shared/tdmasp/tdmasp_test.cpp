// The profile and group data module on a temporary Datamain.

#include "shared/tdmasp/tdmasp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/datetime/datetime.h"
#include "shared/datamain_catalogue.h"
#include "shared/funcs_dates.h"
#include "support/temp_folder.h"

namespace orv::shared {
namespace {

class TdmaspTest : public ::testing::Test {
 protected:
  TdmaspTest() : clock_(dt::EncodeDateTime(2024, 5, 14, 15, 20, 30)), dm_(clock_) {
    std::filesystem::create_directories(base_ / "Datamain");
    EXPECT_TRUE(dm_.OpenData(base_.string()).ok());
    AddProfile("Shop");
    AddProfile("Blog");
  }
  ~TdmaspTest() override { dm_.CloseTables(); }
  void AddProfile(const std::string& name) {
    xbase::Table* site = dm_.qrySite();
    ASSERT_TRUE(site->Append().ok());
    ASSERT_TRUE(site->SetString("DESCRIPT", name).ok());
    ASSERT_TRUE(site->Post().ok());
  }
  void AddGroup(const std::string& name, const std::string& login, const std::string& password) {
    auto r = dm_.SaveGroup(name, "3", password, login, name + " desc", "", "");
    ASSERT_TRUE(r.ok()) << r.status().ToString();
  }

  dt::FixedClock clock_;
  const test::TempFolder tmp_{"orv_tdmasp"};  // removed after dm_ has closed its tables
  const std::filesystem::path base_ = tmp_.path();
  TDMASP dm_;
};

TEST_F(TdmaspTest, SiteLanguageAndTheme) {
  EXPECT_EQ(dm_.GetSiteLanguage("Shop"), "English");
  auto set = dm_.SetSiteLanguage("shop", "German");
  ASSERT_TRUE(set.ok()) << set.status().ToString();
  EXPECT_EQ(*set, "German");
  EXPECT_EQ(dm_.GetSiteLanguage("Blog"), "English");
  EXPECT_EQ(dm_.GetSiteLanguage("Shop"), "German");
  ASSERT_TRUE(dm_.SetSiteTheme("Blog", "Ocean").ok());
  EXPECT_EQ(dm_.GetSiteTheme("Blog"), "Ocean");
  // A profile that is not there changes nothing, and no other profile takes its value.
  EXPECT_EQ(dm_.SetSiteLanguage("Nope", "French").status().code(), Code::kNotFound);
  EXPECT_EQ(dm_.GetSiteLanguage("Shop"), "German");
  EXPECT_EQ(dm_.GetSiteLanguage("Blog"), "English");
}

TEST_F(TdmaspTest, NewProfileValues) {
  xbase::Table* site = dm_.qrySite();
  ASSERT_TRUE(site->Append().ok());
  ASSERT_TRUE(site->SetString("DESCRIPT", "Third").ok());
  ASSERT_TRUE(dm_.SetNewSiteDefaults().ok());
  ASSERT_TRUE(site->Post().ok());
  EXPECT_EQ(site->GetString("CREATEACT"), "addto");
  EXPECT_EQ(site->GetString("THEME"), "Tropics.thm");
  const std::int64_t index = site->GetInt("PROFINDEX");
  EXPECT_GT(index, 0);
  EXPECT_LE(index, 999'999'999);
  ASSERT_TRUE(dm_.OpenTables("Shop").ok());
  EXPECT_NE(dm_.qrySite()->GetInt("PROFINDEX"), index);
  EXPECT_EQ(dm_.qrySite()->GetString("DESCRIPT"), "Shop");
}

TEST_F(TdmaspTest, ReleaseSiteLockClearsTheEditFlag) {
  xbase::Table* site = dm_.qrySite();
  EXPECT_EQ(dm_.GetSiteTheme("Blog"), "base");  // positions the profile table on Blog
  ASSERT_TRUE(site->Edit().ok());
  ASSERT_TRUE(site->SetBool("RECORDLOCK", true).ok());
  ASSERT_TRUE(site->Post().ok());
  dm_.ReleaseSiteLock("Blog");
  EXPECT_EQ(dm_.qrySite(), nullptr);  // the profile table is closed afterwards
  ASSERT_TRUE(dm_.OpenTables("Blog").ok());
  EXPECT_FALSE(dm_.qrySite()->GetBool("RECORDLOCK"));
}

TEST_F(TdmaspTest, GroupsAndTheirLogins) {
  AddGroup("Group1", "anna", "Secret1");
  AddGroup("Group2", "ANNA", "secret1");
  AddGroup("Group3", "bert", "other");
  std::vector<std::string> all, some;
  dm_.ListGroupsIn(all, ";");
  EXPECT_EQ(all, (std::vector<std::string>{"Group1 desc|Group1", "Group2 desc|Group2",
                                           "Group3 desc|Group3"}));
  dm_.ListGroupsIn(some, "Group1;");
  EXPECT_EQ(some, (std::vector<std::string>{"Group1 desc|Group1"}));

  EXPECT_EQ(dm_.GetLoginGroups("Anna", "SECRET1"), "Group1;Group2");
  EXPECT_EQ(dm_.GetLoginGroups("anna", "wrong"), "");
  const ProfileLogin pl = dm_.GetProfileLogin("group3");
  EXPECT_EQ(pl.login, "bert");
  EXPECT_EQ(pl.password, "other");
  EXPECT_EQ(pl.num_allowed, "3");
  EXPECT_EQ(dm_.GetProfileLogin("Nope").num_allowed, "1");
  // The password is stored encoded.
  ASSERT_TRUE(dm_.TableProfiles()->Seek("GROUP3").value_or(false));
  EXPECT_EQ(dm_.TableProfiles()->GetString("PASSWORD").size(), 50u);
  EXPECT_EQ(dm_.TableProfiles()->GetString("PASSWORD").find("other"), std::string::npos);

  auto changed = dm_.ChangeLoginPassword("anna", "secret1", "NewPass");
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(*changed, "2 Group passwords changed Group1 desc,Group2 desc");
  EXPECT_EQ(dm_.GetLoginGroups("anna", "newpass"), "Group1;Group2");
  EXPECT_FALSE(dm_.SaveGroup("Group4", "1", std::string(26, 'x'), "c", "", "", "").ok());
}

TEST_F(TdmaspTest, GroupCountAndNewGroupNumbers) {
  for (const char* count : {"0", "abc", "-4", ""}) {
    SCOPED_TRACE(count);
    ASSERT_TRUE(dm_.SaveGroup("Group1", count, "p", "l", "d", "", "").ok());
    EXPECT_EQ(dm_.GetProfileLogin("Group1").num_allowed, "1");
  }
  ASSERT_TRUE(dm_.SaveGroup("New Group", "2", "p", "l", "first", "", "").ok());
  EXPECT_EQ(dm_.GetProfileLogin("VLMULTI2").group_desc, "first");
  AddGroup("VLMULTI7", "x", "y");
  ASSERT_TRUE(dm_.SaveGroup("New Group", "2", "p", "l", "next", "", "").ok());
  EXPECT_EQ(dm_.GetProfileLogin("VLMULTI8").group_desc, "next");
  // After "VLMULTI10" the next group is 11, never a number in use.
  AddGroup("VLMULTI10", "x", "y");
  ASSERT_TRUE(dm_.SaveGroup("New Group", "2", "p", "l", "after ten", "", "").ok());
  EXPECT_EQ(dm_.GetProfileLogin("VLMULTI11").group_desc, "after ten");
  EXPECT_EQ(dm_.GetProfileLogin("VLMULTI10").group_desc, "VLMULTI10 desc");
}

TEST_F(TdmaspTest, ExcludeFilterLines) {
  EXPECT_TRUE(dm_.GetExcludeFilter().empty());
  ASSERT_TRUE(dm_.SetExcludeFilter({"*.gif", "/admin/*"}).ok());
  EXPECT_EQ(dm_.GetExcludeFilter(), (std::vector<std::string>{"*.gif", "/admin/*"}));
  EXPECT_EQ(dm_.qryGlobal()->GetString("EXCLFILTER"), "*.gif\r\n/admin/*");
}

TEST(CalcNextRunAtTest, StepsFromTheStartUntilNow) {
  const dt::FixedClock clock(dt::EncodeDateTime(2024, 5, 14, 15, 20, 45));
  const dt::DateTime yesterday = dt::EncodeDate(2024, 5, 13);
  const dt::DateTime ten = dt::EncodeTime(10, 0, 0);
  struct Case {
    const char* name;
    double count;
    const char* unit;
    dt::DateTime start;
    dt::DateTime expected;
  };
  const Case cases[] = {
      {"every 2 hours", 2, "Hour(s)", yesterday, dt::EncodeDateTime(2024, 5, 14, 16, 0, 0)},
      {"every 45 minutes", 45, "Minute(s)", yesterday, dt::EncodeDateTime(2024, 5, 14, 16, 0, 0)},
      {"a step that lands on now", 55, "Minute(s)", yesterday,
       dt::EncodeDateTime(2024, 5, 14, 15, 20, 0)},
      {"daily", 1, "Day(s)", yesterday, dt::EncodeDateTime(2024, 5, 15, 10, 0, 0)},
      {"weekly from the future", 1, "Week(s)", dt::EncodeDate(2024, 6, 1),
       dt::EncodeDateTime(2024, 6, 1, 10, 0, 0)},
      {"no step", 0, "Day(s)", yesterday, dt::EncodeDateTime(2024, 5, 14, 15, 20, 0)},
      {"monthly", 1, "Month(s)", yesterday, dt::EncodeDateTime(2024, 5, 14, 15, 20, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = CalcNextRunAt(nullptr, c.count, c.unit, ten, c.start, clock);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(FormatDateMinutes(*got), FormatDateMinutes(c.expected));
  }
}

}  // namespace
}  // namespace orv::shared
