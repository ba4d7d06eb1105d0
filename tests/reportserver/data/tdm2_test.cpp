// The per-site data module: language rows never empty, the language originals stay open.

#include "reportserver/data/tdm2.h"

#include <gtest/gtest.h>

#include "profile_fixture.h"

namespace orv::report {
namespace {

TEST(Tdm2Test, LanguageRowsNeverHoldEmptyTexts) {
  TDM2 dm;
  dm.TableLang1().Open();
  dm.TableLang2().Open();
  // An empty text and one of blanks alone are both stored as "(Empty)".
  ASSERT_TRUE(dm.TableLang1()
                  .Post({.sub_link = "Top Pages", .num = 1, .descript = "", .comment = "  "})
                  .ok());
  ASSERT_TRUE(dm.TableLang2()
                  .Post({.sub_link = "x", .num = 2, .descript = "Pages", .nw_descript = ""})
                  .ok());
  // The lookup ignores case: the row was posted as "Top Pages".
  const Lang1Row* r1 = dm.TableLang1().Find("TOP PAGES");
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->descript, "(Empty)");
  EXPECT_EQ(r1->comment, "(Empty)");
  EXPECT_EQ(r1->definition, "");  // only the shown texts are marked
  const Lang2Row* r2 = dm.TableLang2().Find("X");
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->descript, "Pages");
  EXPECT_EQ(r2->nw_descript, "(Empty)");
}

TEST(Tdm2Test, LanguageRowsSortWithoutCaseAndReplaceTheirSubLink) {
  TDM2 dm;
  auto& t = dm.TableLang1();
  // Posting needs an open table, so Open must come before the first row.
  EXPECT_FALSE(t.Post({.sub_link = "a"}).ok());  // not active
  t.Open();
  // "ALPHA" equals "Alpha" without case and replaces that row, so four posts leave three rows. The
  // order ignores case too; by character code "beta" would still follow, but two spellings of one
  // link would be kept apart.
  for (const char* s : {"beta", "Alpha", "gamma", "ALPHA"})
    ASSERT_TRUE(t.Post({.sub_link = s, .descript = s}).ok());
  ASSERT_EQ(t.rows().size(), 3u);
  EXPECT_EQ(t.rows()[0].descript, "ALPHA");
  EXPECT_EQ(t.rows()[1].sub_link, "beta");
  EXPECT_EQ(t.rows()[2].sub_link, "gamma");
  // A sub link that is too long is cut to 60 characters and the row is still accepted.
  ASSERT_TRUE(t.Post({.sub_link = std::string(80, 'z')}).ok());
  EXPECT_EQ(t.rows().back().sub_link.size(), 60u);
}

TEST(Tdm2Test, ClosingLeavesTheLanguageOriginalsOpen) {
  testing::ProfileFixture fx;
  xbase::Catalogue catalogue;
  // The catalogue must hold the table definitions before the database is opened with it.
  ASSERT_TRUE(catalogue.Add(Tdm2TableDefs()).ok());
  auto data = xbase::Database::Open(fx.data_folder(), "statistics.db", catalogue);
  ASSERT_TRUE(data.ok()) << data.status().ToString();
  TDM2 dm;
  EXPECT_EQ(dm.Table(Tdm2Table::kCampaign).status().code(), Code::kInvalid);  // no database yet
  // The data tables and the language originals have separate database settings. One database
  // serves for both here, so what stays open below depends on the table and not on its database.
  dm.SetDataDatabase(data->get());
  dm.SetOrigDatabase(data->get());
  auto campaign = dm.Table(Tdm2Table::kCampaign);
  ASSERT_TRUE(campaign.ok()) << campaign.status().ToString();
  ASSERT_TRUE((*campaign)->Append().ok());
  ASSERT_TRUE((*campaign)->SetString("NAME", "Spring").ok());
  ASSERT_TRUE((*campaign)->SetDouble("COST", 12.5).ok());
  ASSERT_TRUE((*campaign)->Post().ok());
  ASSERT_TRUE(dm.Table(Tdm2Table::kOrig1).ok());
  ASSERT_TRUE(dm.Table(Tdm2Table::kOrig2).ok());
  dm.TableLang1().Open();
  // CloseTables closes the campaign table and the language rows but passes over the two originals,
  // which later work can go on using without opening them again.
  ASSERT_TRUE(dm.CloseTables().ok());
  EXPECT_FALSE(dm.IsOpen(Tdm2Table::kCampaign));
  EXPECT_TRUE(dm.IsOpen(Tdm2Table::kOrig1));
  EXPECT_TRUE(dm.IsOpen(Tdm2Table::kOrig2));
  EXPECT_FALSE(dm.TableLang1().active());
  // The row is read back through the fixture, outside the module, which shows that the posted
  // values reached the database.
  EXPECT_EQ(fx.Scalar("SELECT COST FROM Campaign WHERE NAME = 'Spring'"), "12.5");
  // A table the catalogue does not know is reported, not guessed.
  EXPECT_FALSE(dm.Table(Tdm2Table::kRanking).ok());
}

}  // namespace
}  // namespace orv::report
