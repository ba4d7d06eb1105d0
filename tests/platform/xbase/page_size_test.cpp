// DatabaseOptions::new_file_page_size: a file the open creates gets the page size asked for; a
// file that exists keeps its own, with every record, whatever a later open asks.
#include <gtest/gtest.h>

#include "platform/xbase/test_tables.h"

namespace orv::xbase {
namespace {

using testing::TempFolder;
using testing::TestCatalogue;

// Runs any statement that gives one integer, the row count below included. An error and an empty
// result both give -1, which no case expects.
std::int64_t PragmaValue(Database& db, const char* sql) {
  auto st = db.Query(sql);
  if (!st.ok() || !st->Step().value_or(false)) return -1;
  return st->Int(0);
}

TEST(PageSizeTest, ANewFileGetsItAndAnExistingFileKeepsItsOwn) {
  const struct {
    const char* name;
    int first_open, second_open;
    std::int64_t expected;
  } cases[] = {
      {"asked_for_a_new_file", 32768, 32768, 32768},
      {"sqlite_default_when_not_asked", 0, 0, 4096},
      {"an_existing_file_keeps_its_own", 0, 65536, 4096},
      {"and_so_does_one_made_larger", 16384, 1024, 16384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("orv-pagesize");
    // Each pass opens the file anew and adds one record; the first creates the file and the second
    // finds it there. A size of 0 asks for nothing. In the third case the file is made with 4096,
    // the later request for 65536 changes nothing, and both passes must read 4096.
    for (const int size : {c.first_open, c.second_open}) {
      DatabaseOptions options;
      options.new_file_page_size = size;
      auto db = Database::Open(folder.path(), "t.db", TestCatalogue(), options);
      ORV_ASSERT_OK(db.status());
      auto days = Table::Open(**db, "Days");
      ORV_ASSERT_OK(days.status());
      ORV_ASSERT_OK((*days)->Append());
      ORV_ASSERT_OK((*days)->SetString("PAGE", "/p" + std::to_string(size)));
      ORV_ASSERT_OK((*days)->Post());
      EXPECT_EQ(PragmaValue(**db, "PRAGMA page_size"), c.expected);
    }
    // The last open asks for no size and must find two records, one from each pass, in a file that
    // still passes SQLite's integrity check.
    auto db = Database::Open(folder.path(), "t.db", TestCatalogue());
    ORV_ASSERT_OK(db.status());
    EXPECT_EQ(PragmaValue(**db, "SELECT count(*) FROM Days"), 2);
    auto ok = (*db)->Query("PRAGMA integrity_check");
    ORV_ASSERT_OK(ok.status());
    ASSERT_TRUE(ok->Step().value_or(false));
    EXPECT_EQ(ok->Text(0), "ok");
  }
}

}  // namespace
}  // namespace orv::xbase
