// The language tables read from their folders: later files replace earlier rows, a blank text
// stored as "(Empty)" reads as no text, a missing key reads as "(key)".

#include "reportserver/writer/language_tables.h"

#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace orv::writer {
namespace {

TEST(LanguageTables, BlankTextsReadAsNoTextAndMissingKeysAsTheirKey) {
  test::TempFolder dir("lang");
  test::WriteFile(dir.path() / "Lang1" / "a.tsv",
                  "# key, Descript, Comment, Tips\nTop Pages\tTop Pages\t \tClick a head\n");
  test::WriteFile(dir.path() / "Lang2" / "a.tsv",
                  "FinTime\t \t \t(Empty)\nFinHits\tHits\tHits\t(Empty)\n");
  test::WriteFile(dir.path() / "Lang2" / "b.tsv", "FinHits\tHits\tRequests\tOne request\n");
  LanguageTables lang;
  ASSERT_TRUE(lang.Load(dir.path()).ok());

  EXPECT_EQ(lang.GetLangDescript("Top Pages"), "Top Pages");
  EXPECT_EQ(lang.GetLangComment("Top Pages"), "");
  EXPECT_EQ(lang.GetLangTips("Top Pages"), "Click a head");
  EXPECT_EQ(lang.GetLangNwDescript("FinTime"), "") << "a time text of no words stays empty";
  EXPECT_EQ(lang.GetLangDescript("FinTime"), "(FinTime)") << "table 2 keys are not in table 1";
  EXPECT_EQ(lang.GetLangNwDescript("FinHits"), "Requests") << "the later file's row holds";
  EXPECT_EQ(lang.GetLangGlossary("FinHits"), "One request");
  EXPECT_EQ(lang.GetLangNwDescript("FinNoSuchWord"), "(FinNoSuchWord)");
}

}  // namespace
}  // namespace orv::writer
