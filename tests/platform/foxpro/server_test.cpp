// The operations of the command server: result tables with paging, the comparison, totals, the
// general summary, the cross-tab form, Evaluate, result table names and folders.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/foxpro/command_server.h"
#include "platform/foxpro/functions.h"
#include "support/temp_folder.h"

namespace orv::foxpro {
namespace {

namespace fs = std::filesystem;

// A folder with a statistics database and a few tables laid out as the table layer lays them.
class ServerTest : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture, so changes made by one test do not reach the next. The
  // server is pointed at the folder last, when the tables are in place.
  void SetUp() override {
    data_ = root_ / "Sites" / "Shop" / "Data";
    fs::create_directories(data_);
    // The live rows below give the sums used throughout: Google 18, Bing 5, Yahoo 1, together 24;
    // by keyword socks 9, shoes 7, hats 4, boots 4. A total about 100 too high means that the
    // "ghost" row was counted.
    Sql("CREATE TABLE keywords (DDATE TEXT DEFAULT '', SEARCHENG TEXT DEFAULT '', KEYWORD TEXT "
        "DEFAULT '', HITS INTEGER DEFAULT 0, COST REAL DEFAULT 0, REVENUE REAL DEFAULT 0, "
        "CONVERTED INTEGER DEFAULT 0, _DELETED INTEGER NOT NULL DEFAULT 0)");
    // The last row is marked deleted: no operation may count it.
    const char* rows[][5] = {
        {"45001", "Google", "shoes", "5", "0"},  {"45001", "Bing", "shoes", "2", "0"},
        {"45002", "Google", "boots", "4", "0"},  {"45002", "Yahoo", "hats", "1", "0"},
        {"45002", "Bing", "hats", "3", "0"},     {"45003", "Google", "socks", "9", "0"},
        {"45002", "Google", "ghost", "100", "1"}};
    for (auto& r : rows)
      Sql(std::string(
              "INSERT INTO keywords (DDATE, SEARCHENG, KEYWORD, HITS, _DELETED) VALUES ('") +
          r[0] + "','" + r[1] + "','" + r[2] + "'," + r[3] + "," + r[4] + ")");
    Sql("CREATE TABLE FilNames (MYINDEX TEXT DEFAULT '', FILENAME TEXT DEFAULT '', _DELETED "
        "INTEGER "
        "NOT NULL DEFAULT 0)");
    // The index is text, right-aligned with blanks, while LookupText is asked for a plain "7".
    Sql("INSERT INTO FilNames (MYINDEX, FILENAME) VALUES ('         7', '/index.htm'), "
        "('         8', '/gone.htm')");
    Sql("UPDATE FilNames SET _DELETED = 1 WHERE FILENAME = '/gone.htm'");
    Sql("CREATE TABLE complete (DDATETIME REAL DEFAULT 0, HITS INTEGER DEFAULT 0, _DELETED INTEGER "
        "NOT NULL DEFAULT 0)");
    // Both moments are exact in binary, so str() with ten decimals shows nothing but zeros after
    // them.
    Sql("INSERT INTO complete (DDATETIME, HITS) VALUES (45001.25, 1), (45002.5, 2)");
    ASSERT_TRUE(server_.SetDefault(data_.string()).ok());
  }

  // Works on a connection of its own, opened and closed in each call, so the helper holds nothing
  // open while the server runs. A failed ASSERT returns from this helper alone, not from the
  // function that called it.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data_ / "statistics.db").c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // err stays null on success, and a std::string must not be built from null. The text is copied
    // because sqlite3_free releases it before the check below uses it.
    std::string e = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << e << " in " << sql;
  }
  // Gives one string per row. A failed query is reported here and yields an empty list, so the
  // caller goes on to its comparison without reading a missing result.
  std::vector<std::string> Rows(const std::string& query, const Params& params = {}) {
    auto lines = server_.QueryToLines(query, params);
    EXPECT_TRUE(lines.ok()) << lines.status().ToString();
    return lines.ok() ? *lines : std::vector<std::string>{};
  }

  // The order of these members matters: root_ takes its path from tmp_, so tmp_ must be built
  // first. Destruction runs backwards, so server_ is gone before the folder object is.
  const test::TempFolder tmp_{"foxpro_server"};
  const fs::path root_ = tmp_.path();
  fs::path data_;
  CommandServer server_;
};

TEST_F(ServerTest, BuildResultTableWritesOnePageAndKeepsTheWholeCursor) {
  const std::string main_query =
      "SELECT Keyword, sum(Hits) Hits FROM FORCE keywords GROUP BY Keyword ORDER BY Hits desc "
      "into CURSOR qcur ";
  struct Case {
    const char* name;
    // start is the number of rows to skip and count the most to keep, with -1 for no limit.
    double start, count;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"first page", 0, 2, {"socks\t9", "shoes\t7"}},
      {"second page", 2, 2, {"hats\t4", "boots\t4"}},
      {"past the end", 10, 5, {}},
      {"all rows", 0, -1, {"socks\t9", "shoes\t7", "hats\t4", "boots\t4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server_.BuildResultTable(main_query, "RES_A", c.start, c.count, -1, -1, "").ok());
    std::vector<std::string> got = Rows("SELECT Keyword, Hits FROM RES_A");
    if (c.want.size() == 4 || c.start == 2) {  // hats and boots tie on 4: compare as sets
      std::multiset<std::string> a(got.begin(), got.end()), b(c.want.begin(), c.want.end());
      EXPECT_EQ(a, b);
    } else {
      EXPECT_EQ(got, c.want);
    }
    // Checked after every page, also the one past the end: paging cuts the copy in RES_A, while
    // the cursor still holds the four keywords.
    EXPECT_EQ(Rows("SELECT count(*) FROM qcur"), std::vector<std::string>{"4"});
  }
  // The cursor is the current work area, so the engine's "SELECT QCUR", "GO TOP", eof() work.
  ASSERT_TRUE(server_.RunCommand("SELECT QCUR").ok());
  ASSERT_TRUE(server_.RunCommand("GO TOP").ok());
  auto eof = server_.Evaluate("eof()");
  ASSERT_TRUE(eof.ok());
  EXPECT_EQ(eof->ToText(), "False");
}

TEST_F(ServerTest, BuildResultTableByGroups) {
  // Groups are the runs of one engine, numbered in order of appearance.
  const std::string q =
      "SELECT SearchEng, Keyword, sum(Hits) Hits FROM keywords GROUP BY SearchEng, Keyword "
      "ORDER BY SearchEng, Keyword into cursor qcur";
  // In query order Bing is group 1, Google 2 and Yahoo 3, so groups 2 to 3 keep three Google rows
  // and one Yahoo row.
  ASSERT_TRUE(server_.BuildResultTable(q, "RES_G", 0, 3000, 2, 3, "SearchEng").ok());
  EXPECT_EQ(
      Rows("SELECT SearchEng, Keyword FROM RES_G"),
      (std::vector<std::string>{"Google\tboots", "Google\tshoes", "Google\tsocks", "Yahoo\thats"}));
  // With an empty column name the rows are still grouped by engine. Groups are chosen before rows
  // are paged: groups 2 to 3 leave four rows, the first, Google boots, is skipped, and the next
  // two are kept. Using RES_G again also shows that a result table may be replaced.
  ASSERT_TRUE(server_.BuildResultTable(q, "RES_G", 1, 2, 2, 3, "").ok());
  EXPECT_EQ(Rows("SELECT SearchEng, Keyword FROM RES_G"),
            (std::vector<std::string>{"Google\tshoes", "Google\tsocks"}));
  // An unknown group column is an error, not a reason to leave out the grouping.
  EXPECT_FALSE(server_.BuildResultTable(q, "RES_G", 0, 10, 1, 1, "NoSuchColumn").ok());
}

TEST_F(ServerTest, BuildResultTableWhenTheQueryNamesTheResultTable) {
  // "Search Engine": the main query itself ends "into table <result table>".
  ASSERT_TRUE(server_
                  .BuildResultTable("SELECT SearchEng, sum(Hits) Hits FROM keywords GROUP BY "
                                    "SearchEng ORDER BY Hits desc into table RES_S",
                                    "RES_S", 0, 2, -1, -1, "SearchEng")
                  .ok());
  // The query alone would leave three engines in RES_S. The count of 2 must still apply to it,
  // which drops Yahoo.
  EXPECT_EQ(Rows("SELECT SearchEng, Hits FROM RES_S"),
            (std::vector<std::string>{"Google\t18", "Bing\t5"}));
}

TEST_F(ServerTest, ResultTablesNeverOverwriteOtherTables) {
  // FilNames is a data table, so the call must fail before anything is written. The count of 1
  // below is its one live row, which shows that it was left as it was.
  auto s = server_.BuildResultTable("SELECT Keyword FROM keywords", "FilNames", 0, 10, -1, -1, "");
  EXPECT_EQ(s.code(), Code::kRefused) << s.ToString();
  EXPECT_EQ(Rows("SELECT count(*) FROM FilNames"), std::vector<std::string>{"1"});
  // The name becomes part of an SQL statement, so text that is more than a plain name is refused,
  // not quoted or cut.
  EXPECT_EQ(server_
                .BuildResultTable("SELECT Keyword FROM keywords", "x; DROP TABLE keywords", 0, 10,
                                  -1, -1, "")
                .code(),
            Code::kRefused);
  // Dropping follows the same rule as building: a data table is refused, while RES_D, built by the
  // server, may go.
  EXPECT_EQ(server_.DropResultTable("keywords").code(), Code::kRefused);
  ASSERT_TRUE(
      server_.BuildResultTable("SELECT Keyword FROM keywords", "RES_D", 0, 10, -1, -1, "").ok());
  ASSERT_TRUE(server_.DropResultTable("RES_D").ok());
  EXPECT_FALSE(server_.QueryToLines("SELECT * FROM RES_D").ok());
}

TEST_F(ServerTest, ComparisonFillsTheTableAndTheColumnTotals) {
  // The three queries as the engine builds them, with engine names as parameters.
  const Params p = {{"e1", Value::Text("Google")}, {"e2", Value::Text("Bing")}};
  // Has to run first, because the next query reads QCUR: one row per keyword and engine.
  ASSERT_TRUE(server_
                  .RunCommand("SELECT Keyword, SearchEng, sum(Hits) Clients FROM FORCE "
                              "keywords GROUP BY Keyword,SearchEng into Cursor QCUR")
                  .ok());
  // Spreads the engines over columns: a row's sum goes to the column of its own engine and 0 to
  // the others. Col8 collects the engines that were not asked for, and Col3 to Col7 are fillers
  // for a comparison of fewer engines.
  const std::string select =
      "SELECT Keyword,SearchEng,sum(Clients) clients,sum(Clients) TotClients  "
      ",IIF(SearchEng = ?e1, sum(Clients), 0.00) AS Col1,IIF(SearchEng = ?e2, sum(Clients), 0.00) "
      "AS Col2, 0.00 AS Col3, 0.00 AS Col4, 0.00 AS Col5, 0.00 AS Col6, 0.00 AS Col7,"
      "IIF(.not.((SearchEng = ?e1) .or. (SearchEng = ?e2)),sum(Clients), 0.00) as Col8  FROM QCUR "
      "GROUP BY Keyword,SearchEng ORDER BY TotClients desc INTO CURSOR QCUR2";
  // Folds the engine rows into one per keyword: shoes has 5 from Google and 2 from Bing, which
  // gives 7, 5, 2, 0.
  const std::string per_key =
      "SELECT Keyword, sum(Clients) Clients,sum(TotClients) TotClients2, sum(Col1) Col1, sum(Col2) "
      "Col2,sum(Col8) Col8  FROM QCUR2 into cursor QCUR3 GROUP BY Keyword ORDER BY TotClients2 "
      "DESC";
  const std::string total =
      "SELECT  sum(Col1) Col1, sum(Col2) Col2, sum(Col3) Col3, sum(Col4) Col4, sum(Col5) Col5, "
      "sum(Col6) Col6, sum(Col7) Col7,sum(Col8) Col8  FROM QCUR2 into ARRAY qarr";
  ASSERT_TRUE(server_.BuildComparison(select, per_key, total, "RES_C", 0, 2, p).ok());
  EXPECT_EQ(Rows("SELECT Keyword, TotClients2, Col1, Col2, Col8 FROM RES_C"),
            (std::vector<std::string>{"socks\t9\t9\t0\t0", "shoes\t7\t5\t2\t0"}));
  // The totals come from QCUR2 as a whole, not from the page: Yahoo's one hit is on hats, which is
  // not among the two rows of RES_C, yet Cols8 is 1.
  const std::pair<const char*, const char*> want[] = {
      {"Cols1", "18"}, {"Cols2", "5"}, {"Cols3", "0"}, {"Cols8", "1"}};
  for (const auto& [name, value] : want) {
    auto v = server_.Evaluate(name);
    ASSERT_TRUE(v.ok()) << name << ": " << v.status().ToString();
    EXPECT_EQ(v->ToText(), value) << name;
  }
  // The totals live on as memory variables, so clearing memory takes them away and their names
  // become unknown.
  ASSERT_TRUE(server_.RunCommand("clear memory").ok());
  EXPECT_FALSE(server_.Evaluate("Cols1").ok());
}

TEST_F(ServerTest, TotalsReadByNameAndFurtherColumnsInOrder) {
  // Columns with known names fill their own totals wherever they stand in the query. The others,
  // Converted and Ratio here, become further totals 1 and 2 in query order. The hits from day
  // 45002 on are 4 + 1 + 3 + 9 = 17.
  ASSERT_TRUE(server_
                  .RunTotals(" SELECT sum(Hits) Hits, sum(Hits) PageViews, sum(Hits) Clients, "
                             "0 NKB, sum(Cost) cost, 12.5 revenue, sum(Converted) Converted, "
                             "sum(Hits) Ratio FROM FORCE keywords where DDate >= \"45002\" "
                             "into cursor qcur2")
                  .ok());
  EXPECT_EQ(server_.GetHits(), 17);  // the row marked deleted does not count
  EXPECT_EQ(server_.GetPageViews(), 17);
  EXPECT_EQ(server_.GetClients(), 17);
  EXPECT_EQ(server_.GetNKB(), 0);
  EXPECT_DOUBLE_EQ(server_.GetCost(), 0.0);
  EXPECT_DOUBLE_EQ(server_.GetRevenue(), 12.5);
  EXPECT_EQ(server_.GetTotal1(), std::optional<std::int64_t>(0));
  EXPECT_EQ(server_.GetTotal2(), std::optional<std::int64_t>(17));
  // An absent column reads as nullopt, which keeps it apart from one whose total is 0, as in
  // GetTotal1 above.
  EXPECT_EQ(server_.GetTotal3(), std::nullopt);
  EXPECT_EQ(server_.totals().further_names[0], "CONVERTED");
  EXPECT_EQ(server_.totals().further_names[1], "RATIO");
  // A HAVING that keeps no row gives totals of 0.
  ASSERT_TRUE(server_
                  .RunTotals("SELECT sum(Hits) Hits, sum(Converted) kConverted FROM keywords "
                             "WHERE Hits > 100 HAVING kConverted > 0 into cursor qcur2")
                  .ok());
  EXPECT_EQ(server_.GetHits(), 0);
  // The query does name a further column, but with no row there is no value to take, and the total
  // of the run before must not remain.
  EXPECT_EQ(server_.GetTotal1(), std::nullopt);
  EXPECT_FALSE(server_.RunTotals("SELECT nosuch FROM keywords").ok());
}

TEST_F(ServerTest, GeneralSummary) {
  Sql("CREATE TABLE WeekDay (DOW INTEGER DEFAULT 0, DESCRIPT TEXT DEFAULT '', _DELETED INTEGER NOT "
      "NULL DEFAULT 0)");
  Sql("INSERT INTO WeekDay (DOW, DESCRIPT) VALUES (1, 'Sunday'), (2, 'Monday')");
  Sql("CREATE TABLE ip (IP TEXT DEFAULT '', DDATE TEXT DEFAULT '', HITS INTEGER DEFAULT 0, "
      "PAGEVIEWS "
      "INTEGER DEFAULT 0, CLIENTS INTEGER DEFAULT 0, NKB REAL DEFAULT 0, _DELETED INTEGER NOT NULL "
      "DEFAULT 0)");
  Sql("INSERT INTO ip (IP, DDATE, HITS, PAGEVIEWS, CLIENTS, NKB) VALUES ('a', '45001', 3, 2, 1, "
      "1.5), "
      "('a', '45002', 1, 1, 1, 0.5), ('b', '45002', 5, 4, 2, 3), ('c', '45003', 0, 0, 1, 0)");
  const std::string range = "(DDate >= \"45001\") .and. (DDate <= \"45003\")";
  // The four queries give visitors, weekday, hour and page totals, in that order. The weekday and
  // the hour query each pin one DOW, so each returns a single row whose Descript is the expected
  // name; the WeekDay table serves for both.
  ASSERT_TRUE(
      server_
          .MyGetGeneral(
              " SELECT count(distinct ip) TheCnt,ip,sum(Hits) Hits, sum(PageViews) PageViews,"
              "sum(Clients) Clients,sum(nkb) NKB FROM FORCE ip where " +
                  range + " GROUP BY ip into CURSOR MyCursor",
              " SELECT Descript,sum(Hits) MyHits from keywords, WeekDay where WeekDay.DOW = 2 "
              "and " +
                  range + " GROUP BY Descript order by MyHits Desc into ARRAY WEEKARRAY",
              " SELECT Descript,sum(Hits) TheHits from keywords, WeekDay where WeekDay.DOW = 1 "
              "GROUP BY Descript order by TheHits Desc into ARRAY HOURARRAY",
              " SELECT sum(Hits) Hits, sum(Hits) PageViews FROM FORCE keywords where " + range +
                  " into ARRAY TheArray2")
          .ok());
  // Summed over the per-visitor rows of the first query: 3 + 1 + 5 + 0 hits. Page views, clients
  // and kilobytes are added up the same way.
  EXPECT_EQ(server_.GetGeneralHits(), "9");
  EXPECT_EQ(server_.GetGeneralPageViews(), "7");
  EXPECT_EQ(server_.GetGeneralClients(), "5");
  EXPECT_EQ(server_.GetGeneralKB(), "5");
  EXPECT_EQ(server_.GetGeneralUniqueVisitors(), "3");
  // "a" came on two days and "b" twice in one day; "c" once.
  EXPECT_EQ(server_.GetGeneralVisitorsOnce(), "1");
  EXPECT_EQ(server_.GetGeneralVisitorsMore(), "2");
  EXPECT_EQ(server_.GetGeneralBusiestDay(), "Monday");
  EXPECT_EQ(server_.GetGeneralBusiestHour(), "Sunday");
  // Comes from the fourth query, on keywords, and so has nothing to do with the 9 hits of the ip
  // table.
  EXPECT_EQ(server_.GetGeneralPageHits(), "24");
}

TEST_F(ServerTest, CrossTabKeepsTheRowValuesOfThePage) {
  // "Search Engine and Phrase": rows by engine (first query), columns by phrase (main query);
  // both end "into TABLE " without a name.
  const std::string first =
      "SELECT SearchEng, sum(Hits) TheClients FROM FORCE keywords GROUP BY SearchEng  ORDER BY "
      " TheClients desc into TABLE ";
  // This query sorts the engines by name, which puts Bing before Google. The result must still
  // follow the first query, where Google leads with 18.
  const std::string main_query =
      "SELECT SearchEng, Keyword, sum(Hits) TheClients FROM FORCE keywords GROUP BY SearchEng, "
      "Keyword ORDER BY SearchEng, TheClients desc into table ";
  // Here the page counts row values, not rows: 2 engines give seven rows. The pair -2, -2 sets no
  // limit on the column values, while 0, 0 further down keeps the first one of each engine.
  ASSERT_TRUE(
      server_.BuildResultTable2(first, main_query, "RES_X", 0, 2, -2, -2, "SearchEng", "Keyword")
          .ok());
  // Row values in the first query's order, each led by its row of the first query (its total;
  // no phrase there), then its main rows in the main query's order.
  EXPECT_EQ(Rows("SELECT SearchEng, Keyword, TheClients FROM RES_X"),
            (std::vector<std::string>{"Google\t\t18", "Google\tsocks\t9", "Google\tshoes\t5",
                                      "Google\tboots\t4", "Bing\t\t5", "Bing\thats\t3",
                                      "Bing\tshoes\t2"}));
  // The second page of row values, and only the first column value of each: the group's total
  // row stays.
  ASSERT_TRUE(
      server_.BuildResultTable2(first, main_query, "RES_X", 1, 5, 0, 0, "SearchEng", "Keyword")
          .ok());
  EXPECT_EQ(
      Rows("SELECT SearchEng, Keyword, TheClients FROM RES_X"),
      (std::vector<std::string>{"Bing\t\t5", "Bing\thats\t3", "Yahoo\t\t1", "Yahoo\thats\t1"}));
  // The row column must exist in the queries, and a wrong name has its own code, kNotFound, apart
  // from a refusal.
  EXPECT_EQ(server_.BuildResultTable2(first, main_query, "RES_X", 0, 5, -2, -2, "Nosuch", "Keyword")
                .code(),
            Code::kNotFound);
}

TEST_F(ServerTest, EvaluateOnTheCurrentRecord) {
  ASSERT_TRUE(server_.RunCommand("use complete").ok());
  ASSERT_TRUE(server_.RunCommand("go top").ok());
  auto first = server_.Evaluate("str(ddatetime,20,10)");
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_EQ(first->ToText(), "    45001.2500000000");
  ASSERT_TRUE(server_.RunCommand("go bottom").ok());
  // "go bottom" stops on the last record and not behind it, so the fields still read and eof() is
  // False.
  EXPECT_EQ(server_.Evaluate("str(ddatetime,20,10)")->ToText(), "    45002.5000000000");
  EXPECT_EQ(server_.Evaluate("eof()")->ToText(), "False");
  // An empty table: go top reaches the end at once, and the fields read as blank.
  ASSERT_TRUE(server_.RunCommand("use complete exclusive").ok());
  ASSERT_TRUE(server_.RunCommand("delete for ddatetime > 0").ok());
  // The delete marks the records and the pack takes them out. FoxPro packs a table only when it is
  // open for exclusive use, which is why it was opened again above.
  ASSERT_TRUE(server_.RunCommand("pack").ok());
  ASSERT_TRUE(server_.RunCommand("go top").ok());
  EXPECT_EQ(server_.Evaluate("eof()")->ToText(), "True");
  EXPECT_EQ(server_.Evaluate("str(ddatetime,20,10)")->ToText(), "        0.0000000000");
  // A bare "use" closes the table. Without one, eof() is an error and not True, so a caller can
  // tell an empty table from none.
  ASSERT_TRUE(server_.RunCommand("use").ok());
  EXPECT_FALSE(server_.Evaluate("eof()").ok());
  EXPECT_FALSE(server_.Evaluate("str(ddatetime,20,10)").ok());
}

TEST_F(ServerTest, PackRenumbersTheKeptRecords) {
  ASSERT_TRUE(server_.RunCommand("use keywords exclusive").ok());
  // Marks the two rows of day 45001. Together with the ghost row, marked from the start, three of
  // the seven go at the pack and four stay.
  ASSERT_TRUE(
      server_.RunCommand("delete for DDate < ?lower", {{"lower", Value::Text("45002")}}).ok());
  ASSERT_TRUE(server_.RunCommand("pack").ok());
  ASSERT_TRUE(server_.RunCommand("use").ok());
  // Reads the file through a separate connection after the table is closed, so the check sees what
  // is stored. The kept rows were inserted as 3 to 6, and "1,2,3,4" proves that they were
  // renumbered.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data_ / "statistics.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT group_concat(rowid) FROM keywords", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // The text belongs to the statement, so it must be compared before sqlite3_finalize.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "1,2,3,4");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(ServerTest, ExclusiveUseKeepsOtherProgramsOut) {
  // The lock is the table layer's, so a merge holding the table and the server exclude each
  // other the same way two servers do.
  CommandServer other;
  ASSERT_TRUE(other.SetDefault(data_.string()).ok());
  ASSERT_TRUE(server_.RunCommand("use keywords exclusive").ok());
  // The lock works in both directions: an exclusive holder keeps out even a plain "use", and below
  // a plain "use" keeps out an exclusive one. Both report kBusy, and closing the table frees it
  // for the other server.
  EXPECT_EQ(other.RunCommand("use keywords").status().code(), Code::kBusy);
  ASSERT_TRUE(server_.RunCommand("use").ok());
  ASSERT_TRUE(other.RunCommand("use keywords").ok());
  EXPECT_EQ(server_.RunCommand("use keywords exclusive").status().code(), Code::kBusy);
  ASSERT_TRUE(other.RunCommand("close all").ok());
  EXPECT_TRUE(server_.RunCommand("use keywords exclusive").ok());
}

TEST_F(ServerTest, LookupText) {
  // A number is looked up as an index in FilNames.
  EXPECT_EQ(*server_.LookupText("7"), "/index.htm");
  EXPECT_EQ(*server_.LookupText("8"), "");  // marked deleted
  EXPECT_EQ(*server_.LookupText("99"), "");
  // Text that is no number is its own answer, trimmed of blanks.
  EXPECT_EQ(*server_.LookupText("  www.a.com  "), "www.a.com");
  // Too large for a 64-bit integer, yet treated as an unknown index and not as an error or a
  // wrapped number.
  EXPECT_EQ(*server_.LookupText("99999999999999999999999"), "");
}

TEST_F(ServerTest, ResultTableNamesAreFreshAndDistinct) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    auto n = server_.NewResultTableName("RT");
    ASSERT_TRUE(n.ok());
    // A search from the end that may start at position 0 alone tests for a prefix. The name
    // carries the process id, so programs running at the same time get different names.
    EXPECT_EQ(n->rfind("RT_" + std::to_string(::getpid()) + "_", 0), 0u) << *n;
    names.insert(*n);
  }
  EXPECT_EQ(names.size(), 50u);
  CommandServer other;
  ASSERT_TRUE(other.SetDefault(data_.string()).ok());
  // Both servers share one process id, so the rest of the name must keep them apart.
  EXPECT_EQ(names.count(*other.NewResultTableName("RT")), 0u);
  EXPECT_EQ(server_.NewResultTableName("bad name").status().code(), Code::kRefused);
}

TEST_F(ServerTest, FoldersResolveWithoutCaseAndStayInTheBaseFolder) {
  CommandServer confined(ServerOptions{.base_folder = root_.string()});
  // Backslashes and other letter case than on disk, as a Windows path may have, must lead to the
  // same folder.
  const std::string windows = root_.string() + "\\sites\\SHOP\\data";
  ASSERT_TRUE(confined.RunCommand("set default to \"" + windows + "\"").ok());
  // The expected path is made canonical because the temporary folder may itself be reached through
  // a link.
  EXPECT_EQ(fs::path(confined.folder()), fs::canonical(data_));
  EXPECT_EQ(fs::path(confined.database_path()).filename(), "statistics.db");
  // Doubled separators, as a text built from "Sites\\" pieces has them.
  ASSERT_TRUE(confined.SetDefault(root_.string() + "\\\\Sites\\\\shop\\\\Data").ok());
  EXPECT_EQ(fs::path(confined.folder()), fs::canonical(data_));
  CommandServer open;
  ASSERT_TRUE(open.SetDefault(root_.string() + "\\\\SITES\\\\shop\\\\DATA\\").ok());
  EXPECT_EQ(fs::path(open.folder()), fs::canonical(data_));
  // Three steps up from Data lead to the base folder and the fourth leaves it. The path must be
  // resolved before it is compared, since its text does begin with the base folder.
  EXPECT_EQ(confined.SetDefault(root_.string() + "/Sites/Shop/Data/../../../..").code(),
            Code::kRefused);
  EXPECT_EQ(confined.SetDefault("/tmp").code(), Code::kRefused);
  // Inside the base folder a missing folder is kNotFound; kRefused is for paths that lead outside.
  EXPECT_EQ(confined.SetDefault(root_.string() + "/Sites/Nobody/Data").code(), Code::kNotFound);
  // Without a folder nothing runs.
  CommandServer none;
  EXPECT_FALSE(none.RunCommand("SELECT * FROM keywords").ok());
}

TEST_F(ServerTest, DatamainFolderUsesItsOwnDatabase) {
  const fs::path dm = root_ / "Datamain";
  fs::create_directories(dm);
  sqlite3* db = nullptr;
  // The folder decides the file: here the server has to open datamain.db, and there is no
  // statistics.db to fall back on.
  ASSERT_EQ(sqlite3_open((dm / "datamain.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE ssite (DESCRIPT TEXT, _DELETED INTEGER NOT NULL DEFAULT 0);"
                         "INSERT INTO ssite (DESCRIPT) VALUES ('Shop')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  CommandServer s;
  ASSERT_TRUE(s.SetDefault(dm.string()).ok());
  EXPECT_EQ(*s.QueryToLines("SELECT Descript FROM ssite"), std::vector<std::string>{"Shop"});
}

TEST_F(ServerTest, QueryToLinesJoinsValuesWithTabs) {
  EXPECT_EQ(Rows("SELECT SearchEng, sum(Hits) MyHits FROM keywords GROUP BY SearchEng ORDER BY "
                 "MyHits desc INTO ARRAY TheArray"),
            (std::vector<std::string>{"Google\t18", "Bing\t5", "Yahoo\t1"}));
  // INTO ARRAY returns the lines and also keeps the rows in the server under the array's name. The
  // name is found in any letter case, and the columns are listed in capitals.
  const ResultSet* arr = server_.Array("thearray");
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->rows.size(), 3u);
  EXPECT_EQ(arr->columns, (std::vector<std::string>{"SEARCHENG", "MYHITS"}));
}

}  // namespace
}  // namespace orv::foxpro
