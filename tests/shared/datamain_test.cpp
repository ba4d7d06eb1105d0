#include "shared/datamain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "platform/datetime/datetime.h"
#include "shared/datamain_catalogue.h"
#include "shared/installation.h"
#include "shared/temp_root.h"

namespace orv::shared {
namespace {

using testing::TempRoot;

class DatamainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = CreateInstallation(root_.path());
    ASSERT_TRUE(made.ok()) << made.status().ToString();
    auto db = OpenDatamain(root_.path());
    ASSERT_TRUE(db.ok()) << db.status().ToString();
    db_ = std::move(db).value();
    auto site = xbase::Table::Open(*db_, kSiteTable);
    ASSERT_TRUE(site.ok()) << site.status().ToString();
    site_ = std::move(site).value();
  }
  Status AddProfile(const std::string& name) {
    return AppendProfile(*site_, clock_,
                         [&](xbase::Table& t) { return t.SetString("DESCRIPT", name); });
  }
  Status SetGlobal(const std::function<Status(xbase::Table&)>& change) {
    auto g = xbase::Table::Open(*db_, kGlobalTable);
    if (!g.ok()) return g.status();
    ORV_RETURN_IF_ERROR((*g)->Edit());
    ORV_RETURN_IF_ERROR(change(**g));
    return (*g)->Post();
  }

  TempRoot root_;
  dt::FixedClock clock_{dt::EncodeDateTime(2024, 3, 4, 21, 5, 7, 123)};
  std::unique_ptr<xbase::Database> db_;
  std::unique_ptr<xbase::Table> site_;
};

TEST_F(DatamainTest, NewProfileGetsTheSharedDefaults) {
  ASSERT_TRUE(SetGlobal([](xbase::Table& g) {
                ORV_RETURN_IF_ERROR(g.SetString("SIMPACKAGE", "Standard"));
                ORV_RETURN_IF_ERROR(g.SetBool("XSCRIPTS", true));
                return g.SetBlank("VISITLEN");
              }).ok());
  ASSERT_TRUE(AddProfile("Shop").ok());
  EXPECT_EQ(site_->GetInt("PROFINDEX"), 71230001) << "\"sszzz\" then the record count plus one";
  EXPECT_EQ(site_->GetString("GROUPNAME"), "Group1");
  EXPECT_EQ(site_->GetString("CREATEACT"), "overwrite");
  EXPECT_EQ(site_->GetString("HLOGINDIR"), "/");
  EXPECT_EQ(site_->GetDouble("REPORTLINE"), 500);
  EXPECT_TRUE(site_->GetBool("OVERWDATA"));
  EXPECT_EQ(site_->GetString("SIMPACKAGE"), "Standard");
  EXPECT_TRUE(site_->GetBool("XSCRIPTS"));
  EXPECT_FALSE(site_->GetBool("XJUNK"));
  EXPECT_EQ(site_->GetDouble("VISITLEN"), 0) << "an empty VISITLEN gives 0";
  EXPECT_EQ(site_->GetString("CAMPIDENT"), "source");
  EXPECT_EQ(site_->GetString("CNTVISIT"), "Each file");
  EXPECT_FALSE(site_->GetBool("PROTECT"));
}

TEST_F(DatamainTest, ProfileNumbersAreUniqueAndAtMostNineDigits) {
  ASSERT_TRUE(AddProfile("One").ok());
  ASSERT_TRUE(AddProfile("Two").ok());  // same clock, count 1: the candidate 71230002 is free
  EXPECT_EQ(site_->GetInt("PROFINDEX"), 71230002);
  ASSERT_TRUE(site_->Delete().ok());
  ASSERT_TRUE(AddProfile("Three").ok());  // the deleted record still counts until pack
  EXPECT_EQ(site_->GetInt("PROFINDEX"), 71230003);
  // A record already holding the candidate (count 3 + 1): largest plus one.
  ASSERT_TRUE(site_->Edit().ok());
  ASSERT_TRUE(site_->SetInt("PROFINDEX", 71230004).ok());
  ASSERT_TRUE(site_->Post().ok());
  ASSERT_TRUE(AddProfile("Four").ok());
  EXPECT_EQ(site_->GetInt("PROFINDEX"), 71230005);
  // A candidate of ten digits (count of 99999 and more) is never used.
  EXPECT_GT(ProfileIndexCandidate(clock_.Now(), 99999), kMaxProfileIndex);
}

TEST_F(DatamainTest, LowestFreeNumberAtTheLimit) {
  const dt::DateTime t = dt::EncodeDateTime(2024, 1, 1, 0, 0, 0, 1);
  const std::int64_t candidate = ProfileIndexCandidate(t, 5);  // "00001" + "0006"
  EXPECT_EQ(candidate, 10006);
  for (std::int64_t number :
       {kMaxProfileIndex, std::int64_t{1}, std::int64_t{2}, std::int64_t{4}, candidate}) {
    ASSERT_TRUE(site_->Append().ok());
    ASSERT_TRUE(site_->SetInt("PROFINDEX", number).ok());
    ASSERT_TRUE(site_->Post().ok());
  }
  ASSERT_TRUE(site_->Go(3).ok());
  ASSERT_TRUE(site_->Delete().ok());  // number 2 stays taken until pack
  auto n = NewProfileIndex(*site_, t);
  ASSERT_TRUE(n.ok()) << n.status().ToString();
  EXPECT_EQ(*n, 3) << "the candidate is taken and largest plus one would pass nine digits";
}

TEST_F(DatamainTest, SecretsAreStoredEncoded) {
  auto g = xbase::Table::Open(*db_, kGlobalTable);
  ASSERT_TRUE(g.ok());
  xbase::Table& global = **g;
  ASSERT_TRUE(global.Edit().ok());
  EXPECT_EQ(WriteSecretField(global, "EPASSWORD", std::string(26, 'p')).code(), Code::kInvalid);
  ASSERT_TRUE(WriteSecretField(global, "EPASSWORD", "mail-password").ok());
  ASSERT_TRUE(WriteSecretField(global, "MAPIPASS", std::string(25, 'm')).ok());
  ASSERT_TRUE(global.Post().ok());
  EXPECT_EQ(global.GetString("EPASSWORD").size(), 50u) << "the field holds the whole stored form";
  EXPECT_EQ(global.GetString("EPASSWORD").find("mail"), std::string::npos);
  EXPECT_EQ(ReadSecretField(global, "EPASSWORD"), "mail-password");
  EXPECT_EQ(ReadSecretField(global, "MAPIPASS"), std::string(25, 'm'));
  EXPECT_EQ(ReadSecretField(global, "ESERVER"), "") << "a blank field decodes to nothing";
}

}  // namespace
}  // namespace orv::shared
