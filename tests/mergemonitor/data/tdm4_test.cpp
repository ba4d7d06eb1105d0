/*
 * Opens the set of statistics tables in a fresh temporary folder per test and checks what opening,
 * closing and emptying do to it. Counts and values are read back by plain SQL on the set's own
 * database handle, apart from the table objects that wrote them. A last test fills two of the
 * tables and reads them through the profile list functions, up to matching a request against a
 * conversion page.
 */
#include "mergemonitor/data/tdm4.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "shared/statistics/statistics_catalogue.h"
#include "support/temp_folder.h"

namespace orv::merge {
namespace {

using test::TempFolder;

// Returns -1 when the statement cannot be prepared, so a missing table is not mistaken for an
// empty one.
long Count(xbase::Database& db, const std::string& table) {
  sqlite3_stmt* st = nullptr;
  const std::string sql = "SELECT count(*) FROM \"" + table + "\"";
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
  long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

TEST(Tdm4Test, EveryComponentHasACatalogueTable) {
  for (std::string_view name : Tdm4Tables())
    EXPECT_NE(shared::StatisticsCatalogue().Find(name), nullptr) << name;
  for (std::string_view name : Tdm4EmptyOrder())
    EXPECT_NE(shared::StatisticsCatalogue().Find(name), nullptr) << name;
}

TEST(Tdm4Test, OpensTheWholeSetExclusively) {
  TempFolder dir;
  TDM4 set;
  ASSERT_TRUE(set.OpenAll(dir.path()).ok());
  for (std::string_view name : Tdm4Tables()) EXPECT_NE(set.table(name), nullptr) << name;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "statistics.db"));

  // Held by this set: a second one is refused and keeps nothing open.
  TDM4 other;
  // The first set still holds the folder, so this open must fail as busy and leave the second
  // object closed, ready to try again after CloseAll.
  const Status s = other.OpenAll(dir.path());
  EXPECT_EQ(s.code(), Code::kBusy) << s.ToString();
  EXPECT_FALSE(other.is_open());
  EXPECT_EQ(other.table("Complete"), nullptr);

  set.CloseAll();
  EXPECT_TRUE(other.OpenAll(dir.path()).ok()) << "free again once closed";
}

// Gives "?" when the statement cannot be prepared, and empty text when there is no row or the
// value is NULL.
std::string One(xbase::Database& db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "?";
  std::string v;
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
    v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return v;
}

// The activity reports join Complete.DHour to Hours and Complete.DOW ("1" Monday .. "7" Sunday)
// to WeekDay; opening the set fills both once.
TEST(Tdm4Test, HoursAndWeekDayAreFilledOnceForTheActivityReports) {
  TempFolder dir;
  // The second pass opens a folder whose tables are already filled; filling them again would show
  // as 48 hours and 14 days. The set goes out of scope at the end of each pass, which must free
  // the folder for the next open.
  for (int open = 0; open < 2; ++open) {
    TDM4 set;
    ASSERT_TRUE(set.OpenAll(dir.path()).ok());
    xbase::Database& db = *set.database();
    EXPECT_EQ(Count(db, "Hours"), 24);
    EXPECT_EQ(Count(db, "WeekDay"), 7);
    EXPECT_EQ(One(db, "SELECT DESCRIPT FROM Hours WHERE DHOUR = '00'"), "12 AM");
    EXPECT_EQ(One(db, "SELECT DESCRIPT FROM Hours WHERE DHOUR = '13'"), "1 PM");
    EXPECT_EQ(One(db, "SELECT DESCRIPT FROM WeekDay WHERE DOW = '1'"), "Monday");
    EXPECT_EQ(One(db, "SELECT DESCRIPT FROM WeekDay WHERE DOW = '7'"), "Sunday");
  }
}

TEST(Tdm4Test, AnEmptyFolderOpensNothing) {
  TDM4 set;
  // An empty path is accepted without opening anything, so an ok status alone does not prove that
  // the tables can be used; is_open tells the two apart.
  EXPECT_TRUE(set.OpenAll("").ok());
  EXPECT_FALSE(set.is_open());
}

TEST(Tdm4Test, EmptyAllLeavesEveryTableOpenAndEmpty) {
  TempFolder dir;
  TDM4 set;
  ASSERT_TRUE(set.OpenAll(dir.path()).ok());
  xbase::Database& db = *set.database();
  // One posted row in each of these tables gives EmptyAll something to remove; the count of
  // Complete below confirms that a row did arrive.
  for (std::string_view name : {"Complete", "IP", "FilesRead", "VisLastPg"}) {
    xbase::Table* t = set.table(name);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->Append().ok());
    ASSERT_TRUE(t->Post().ok());
  }
  ASSERT_EQ(Count(db, "Complete"), 1);
  const Status s = set.EmptyAll();
  ASSERT_TRUE(s.ok()) << s.ToString();
  for (std::string_view name : Tdm4Tables()) {
    EXPECT_NE(set.table(name), nullptr) << name;
    if (name == "sWatch" || name == "Conversion" || name == "srckeyword") continue;  // kept
    EXPECT_EQ(Count(db, std::string(name)), 0) << name;
  }
  // Emptying must also leave FileStat with its index selected, not just open.
  ASSERT_NE(set.table("FileStat")->current_tag(), nullptr);
  EXPECT_EQ(set.table("FileStat")->current_tag()->name, "FILESTAT");
}

}  // namespace
}  // namespace orv::merge

#include "mergemonitor/data/profile_lists.h"

namespace orv::merge {
namespace {

TEST(ProfileListsTest, ReadsWatchesAndConversionPagesOfTheSet) {
  TempFolder dir;
  TDM4 set;
  ASSERT_TRUE(set.OpenAll(dir.path()).ok());
  xbase::Table* watch = set.table("sWatch");
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(watch->Append().ok());
    ASSERT_TRUE(watch->SetString("INCLFILE", "/w" + std::to_string(i) + "/*").ok());
    ASSERT_TRUE(watch->Post().ok());
  }
  xbase::Table* conv = set.table("Conversion");
  ASSERT_TRUE(conv->Append().ok());
  ASSERT_TRUE(conv->SetString("PAGENAME", "thanks.asp").ok());
  ASSERT_TRUE(conv->SetString("MYCONINDEX", "3").ok());
  ASSERT_TRUE(conv->SetString("COSTAMOUNT", "1.5").ok());
  ASSERT_TRUE(conv->SetString("CONDNAME1", "step").ok());
  ASSERT_TRUE(conv->SetString("CONDVAL1", "2").ok());
  ASSERT_TRUE(conv->Post().ok());

  auto watches = ReadWatchRows(set);
  ASSERT_TRUE(watches.ok());
  ASSERT_EQ(watches->size(), 9u) << "a tenth watch row is not read";
  EXPECT_EQ((*watches)[8].InclFile, "/w9/*");
  auto pages = ReadConversionRows(set);
  ASSERT_TRUE(pages.ok());
  ASSERT_EQ(pages->size(), 1u);
  ConversionPages loaded;
  loaded.Load(*pages);
  std::vector<std::size_t> hit;
  // Page name and condition are stored in lower case but asked for in upper case, so the match
  // must ignore case in both; the condition is met by STEP=2 in the query.
  loaded.Match("/THANKS.ASP?STEP=2", &hit);
  EXPECT_EQ(hit.size(), 1u);
  // The cost is held as a whole number of ten-thousandths: 1.5 becomes 15000.
  EXPECT_EQ(loaded.pages()[0].cost_fixed4, 15000);
}

}  // namespace
}  // namespace orv::merge
