// The report tables plugged into the page writer: the writer of every report key, the installed
// writers, and a table written into the writer's page from its report lists and result rows.

#include "reportserver/writer/tables/page_writer/report_table_writers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/chart/palettes.h"
#include "platform/datetime/clock.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/writer/language_tables.h"
#include "reportserver/writer/tables/page_writer/reporter_table_host.h"

namespace orv::report::tables {
namespace {

// Checks two steps in a row: ChooseTableKind picks the page writer's kind from the report key and
// two flags, then TableKindOf maps that kind to one of the report tables' own, or to nothing when
// another writer serves it.
TEST(ReportTableKindsTest, EveryReportGetsTheWriterOfItsTable) {
  struct Case {
    std::string_view report;
    // Passed on negated, since the third argument of ChooseTableKind is true when there are no
    // names.
    bool has_names;
    bool grouped_query;
    std::string_view writer;  // empty: a writer other than the report tables'
  };
  // The key can outweigh the names: "Server Errors" has names and still gets its error code
  // writer. "Compare Search Engines" stands here twice because the query decides for it: grouped
  // gives WriteGroupedColumnTable, ungrouped gives WriteColumnTable.
  const Case cases[] = {
      {"FileTypes", false, false, "WriteFileTypeTable"},
      {"ClientErrors", false, false, "WriteErrorCodeTable"},
      {"Server Errors", true, false, "WriteErrorCodeTable"},
      {"Requests causing Errors", false, false, "WriteErrorRequestTable"},
      {"Detail Daily Errors", false, false, "WriteDailyErrorTable"},
      {"FilesDetail", false, false, "WriteFileDetailTable"},
      {"URLParameterQuery", true, false, "WriteParameterTable"},
      {"AuthAccept", false, false, "WriteSitesByUserTable"},
      {"AuthUnaccept", false, false, "WriteSitesByUserTable"},
      {"AuthDetail", false, false, "WriteUserDetailTable"},
      {"Error Referers", false, false, "WriteErrorRefererTable"},
      {"Spider Activity", false, false, "WriteSpiderActivityTable"},
      {"Top Destinations", false, false, "WriteDestinationTable"},
      {"AuthUserDetail", false, false, "WriteUserSessionTable"},
      {"AuthUserDetailByIP", false, false, "WriteUserSessionTable"},
      {"PagesAuth", false, false, "WriteUserSessionTable"},
      {"PagesIP", false, false, "WriteUserSessionTable"},
      {"Views per Visit", true, false, "WriteTopListTable"},
      {"Length of Visit", true, false, "WriteTopListTable"},
      {"Authenticated Top Users", true, true, "WriteTopListTable"},
      {"Most Active Users", true, false, "WriteTopListTable"},
      {"PagesTop", false, false, "WriteTopListTable"},
      {"Conversion Page by Referer", true, true, "WriteConversionRefererTable"},
      {"Compare Search Engines", true, true, "WriteGroupedColumnTable"},
      {"Compare Search Engines", true, false, "WriteColumnTable"},
      {"Hour of Day Activity", true, false, ""},
      {"Group1", true, false, ""},
  };
  for (const Case& c : cases) {
    const std::optional<TableKind> kind =
        TableKindOf(writer::ChooseTableKind(c.report, c.grouped_query, !c.has_names));
    // A kind the report tables do not serve turns into an empty name, which is what the rows for
    // "Hour of Day Activity" and "Group1" expect.
    EXPECT_EQ(kind ? TableKindName(*kind) : std::string_view(), c.writer) << c.report;
  }
}

// Holds InstallReportTables and TableKindOf together: a kind that gains a mapping without an
// installed writer, or a writer without a mapping, fails here.
TEST(ReportTableKindsTest, InstalledWritersServeEveryKindOfTheReportTables) {
  writer::TableWriters writers;
  InstallReportTables(writers);
  for (std::size_t i = 0; i < writer::kTableKinds; ++i) {
    const auto kind = static_cast<writer::TableKind>(i);
    // The cast is made on the address, so a writer of another class gives null; a cast of the
    // reference would throw instead.
    auto* table = dynamic_cast<ReportTableWriter*>(&writers.For(kind));
    // Compared in both directions: a mapped kind must hold a ReportTableWriter, and an unmapped
    // kind must not.
    EXPECT_EQ(table != nullptr, TableKindOf(kind).has_value()) << i;
    if (table != nullptr) {
      // The class alone would not show two writers installed under each other's kinds, so the kind
      // each one carries is compared too.
      EXPECT_EQ(table->kind(), *TableKindOf(kind));
    }
  }
}

// GoogleTest builds a new fixture for each test, so site record, flags, lists and page lines set
// by one test do not reach the next. Within one test they pile up until the page is cleared.
class WriterTableTest : public ::testing::Test {
 protected:
  // Joins the lines with a newline after each, so a searched text is found only if it lies within
  // one page line or spells out the break.
  std::string Page() const {
    std::string out;
    for (const std::string& line : writer_.page().lines()) out += line + "\n";
    return out;
  }
  // Must stay declared before the writer, which is constructed from it; members are initialised in
  // the order of their declaration.
  dt::FixedClock clock_{46012.5};
  writer::TfrmReporter writer_{clock_};
  LabelImages labels_;
};

TEST_F(WriterTableTest, AColumnTableIsWrittenIntoTheWritersPage) {
  writer::SiteRecord site;
  site.rep_format = "HTML";
  writer_.SetSiteRecord(site);
  writer_.flags().sortable = true;
  // The lists run in parallel by position: the fourth column is headed Bandwidth, has type k and
  // reads NKB. Rank is a column of the layout but not of the result rows below.
  writer_.lists().Reset("Rank;Page;Hits;Bandwidth", "c;c;n;k", false, 2, "Rank;Filename;Hits;NKB",
                        "", "");
  ResultRows rows;
  rows.columns = {"Filename", "Hits", "NKB"};
  rows.row_ids = {1, 2};
  // The values are picked for the checks: the markup in the first path must come out escaped,
  // 2048000 / 1000 / 1024 is exactly 2.00, and the hits add up to 3 + 1 = 4.
  rows.rows = {{std::string("/a<b>.htm"), std::int64_t{3}, std::int64_t{2048000}},
               {std::string("/b.htm"), std::int64_t{1}, std::int64_t{1024}}};
  // The kind is given outright, so this test does not depend on how a kind is chosen from the key.
  WriteWriterTable(
      writer_, rows,
      writer::TableArgs{.key = "Pages", .title = "Top <Pages>", .value_caption = "Hits"},
      TableKind::kColumn, labels_);
  const std::string page = Page();
  EXPECT_NE(page.find("Top &lt;Pages&gt;</font></td>"), std::string::npos) << page;
  EXPECT_NE(page.find("<TABLE ID=\"table0\" class=sortable "), std::string::npos);
  // No language tables are loaded, so a heading shows as its key in parentheses.
  EXPECT_NE(page.find(">(FinHits)</TD>"), std::string::npos);
  EXPECT_NE(page.find(">/a&lt;b&gt;.htm</TD>"), std::string::npos);
  // The bandwidth text: KB / 1000 / 1024 with two decimals and the megabyte word.
  EXPECT_NE(page.find(">2.00 (FinBandMB)</TD>"), std::string::npos);
  // The totals are the result's: one total row, no subtotal row.
  EXPECT_NE(page.find("(FinTotalAllPages)"), std::string::npos);
  EXPECT_EQ(page.find("(FinSubtotalThisPage)"), std::string::npos);
  // The hits of both rows, 3 + 1, in the total row.
  EXPECT_NE(page.find(" >4</TD>"), std::string::npos);
}

// What the engine left on the writer reaches the table: the key-column list of the icon links,
// the report name of the links, its own layout's zero rule, the group heading and the heat colour
// of the clients series.
TEST_F(WriterTableTest, TheEnginesFieldsReachTheTable) {
  writer::SiteRecord site;
  site.rep_format = "HTML";
  site.output_to = "Show Report on Screen";
  writer_.SetSiteRecord(site);
  // Names the result columns that make up a row's key in its icon links. For the row below the
  // pairs are Transtype:ppc and Campaign:spring, joined by a semicolon and then percent-encoded,
  // so the colon becomes %3A and the semicolon %3B.
  writer_.Detail().key_column_list = "Transtype;Campaign";
  // Marks the layout as the engine's own, which the dash expected for the zero in Col2 depends on.
  writer_.Detail().explicit_columns = true;
  // Blanks, an ampersand and angle brackets would cut or break a link if copied as they are; the
  // check expects them as %20, %26, %3C and %3E.
  writer_.Request().query_pieces[QueryPieces::kReportTarget] = SqlFragment("target & <pages>");
  // Campaign is in the result but not in this layout, so it can reach the page through the link
  // key without having a column. Trend is the reverse: a layout column with no result column
  // behind it.
  writer_.lists().Reset("Rank;Type;Visits;Col1;Col2;Trend", "c;c;n;n;n;e", false, 2,
                        "Rank;Transtype;Clients;Col1;Col2;Trend", "", "");
  ResultRows rows;
  rows.columns = {"Transtype", "Campaign", "Clients", "Col1", "Col2", "Acceptable", "CategoryIn"};
  rows.row_ids = {1};
  // Col2 is 0 to bring out the dash, and Acceptable is F, with CategoryIn filled, to bring out the
  // red class.
  rows.rows = {{std::string("ppc"), std::string("spring"), std::int64_t{4}, std::int64_t{4},
                std::int64_t{0}, std::string("F"), std::int64_t{0}}};
  WriteWriterTable(writer_, rows,
                   writer::TableArgs{.key = "ROI", .title = "ROI", .value_caption = "Hits"},
                   TableKind::kColumn, labels_);
  const std::string page = Page();
  EXPECT_NE(page.find("Reportmenu.asp?Report=target%20%26%20%3Cpages%3E&Filename="
                      "Transtype%3Appc%3BCampaign%3Aspring"),
            std::string::npos)
      << page;
  // A zero of the engine's own layout is a dash; the heat colour is the clients series' colour.
  EXPECT_NE(page.find(" >-</TD>"), std::string::npos) << page;
  // Read from the writer's current palette rather than written out, so the expected colour follows
  // the palette; index 2 is the clients series.
  const chart::Rgb clients = chart::Palette(writer_.palette())[2];
  // Six digits and the terminating null take seven of the eight characters.
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", clients.r, clients.g, clients.b);
  EXPECT_NE(page.find("background-color: #" + std::string(hex)), std::string::npos) << page;
  // Rows with an acceptance and a category are URL-category rows: the unacceptable one is red.
  EXPECT_NE(page.find("class=\"tdRed\""), std::string::npos) << page;
}

// A search-phrase report shows its phrases as they are; other lists decode their keys.
TEST_F(WriterTableTest, PhrasesAreShownAsTheyAreOtherKeysDecoded) {
  writer::SiteRecord site;
  site.rep_format = "HTML";
  writer_.SetSiteRecord(site);
  // The same name as the first result column, which holds the phrase or key to show.
  writer_.Detail().detail_field = "Keyword";
  ResultRows rows;
  rows.columns = {"Keyword", "Hits", "PageViews", "Clients", "NKB"};
  rows.row_ids = {1};
  rows.rows = {{std::string("100% blue widgets"), std::int64_t{3}, std::int64_t{3}, std::int64_t{1},
                std::int64_t{2}}};
  // One row under three keys, so the report name alone makes the difference. Under "Top Hosts" the
  // text is treated as an encoded key: its blanks go, and the percent sign stays because no two
  // hex digits follow it.
  for (const auto& [report, shown] : {std::pair{"Top Search Phrases", ">100% blue widgets</TD>"},
                                      std::pair{"Top Search Keywords", ">100% blue widgets</TD>"},
                                      std::pair{"Top Hosts", ">100%bluewidgets</TD>"}}) {
    // All three rounds write to the same writer. Without clearing, the phrase left by the first
    // round would satisfy the check of the second.
    writer_.page().Clear();
    WriteWriterTable(writer_, rows,
                     writer::TableArgs{.key = report, .title = "T", .value_caption = "Hits"},
                     TableKind::kTopList, labels_);
    EXPECT_NE(Page().find(shown), std::string::npos) << report << "\n" << Page();
  }
  // A plain name keeps its blanks; an escaped key is decoded.
  for (const auto& [key, shown] :
       {std::pair{"Windows 10/11", ">Windows 10/11</TD>"},
        std::pair{"North America", ">North America</TD>"}, std::pair{"a%20b", ">a b</TD>"}}) {
    // Only the key changes between rounds. For "a%20b" the blank that comes from the escape must
    // survive, unlike the literal blanks in the "Top Hosts" case above.
    rows.rows[0][0] = std::string(key);
    writer_.page().Clear();
    WriteWriterTable(writer_, rows,
                     writer::TableArgs{.key = "Platforms", .title = "T", .value_caption = "Hits"},
                     TableKind::kTopList, labels_);
    EXPECT_NE(Page().find(shown), std::string::npos) << key << "\n" << Page();
  }
}

// Every heading word the fixed and grouped tables name has its English text (a page would show
// "(Fin...)" otherwise).
TEST(EnglishWordsTest, EveryTableHeadingHasItsEnglishText) {
  writer::LanguageTables lang;
  // Stops the test at once if the language folder cannot be loaded, since the lookups below would
  // then fail word by word and hide the cause.
  ASSERT_TRUE(
      lang.Load(std::filesystem::path(ORV_SOURCE_DIR) / "data" / "DataLang" / "English").ok());
  // Words are listed without the "Fin" prefix that the lookup key carries. A heading newly used by
  // a table has to be added here to be covered.
  for (std::string_view word : {"Site",
                                "Hits",
                                "PageViews",
                                "Clients",
                                "Bandwidth",
                                "Date",
                                "IP",
                                "Referer",
                                "DomainName/IPAddress",
                                "ErrorDescript",
                                "User",
                                "URL",
                                "Category",
                                "Visits",
                                "PercOfTotal",
                                "From",
                                "Keyword",
                                "Total",
                                "Subtotal",
                                "TotalAllPages",
                                "SubtotalThisPage",
                                "FileTypes",
                                "NumOfFiles",
                                "ErrorCode",
                                "ErrorDescription",
                                "Count",
                                "Filename",
                                "NoDetail",
                                "Unknown",
                                "NotSpec",
                                "DirectTraffic",
                                "Acceptable",
                                "Unacceptable"}) {
    const std::string key = "Fin" + std::string(word);
    // A lookup without an entry gives back the key in parentheses, so "FinHits" fails when the
    // answer is "(FinHits)".
    EXPECT_NE(lang.GetLangNwDescript(key), "(" + key + ")") << key;
  }
}

// Every page key the catalogue hands a page over with has its English title (the page title and
// the table's title would show "(key)" otherwise).
TEST(EnglishWordsTest, EveryPageKeyHasItsEnglishTitle) {
  writer::LanguageTables lang;
  ASSERT_TRUE(
      lang.Load(std::filesystem::path(ORV_SOURCE_DIR) / "data" / "DataLang" / "English").ok());
  for (const ReportDef& row : ReportCatalogue()) {
    // Rows handed over in another way, or with an empty page key, have no page title to look up
    // here.
    if (row.handover != Handover::kPage || row.page.key.empty()) continue;
    const std::string key(row.page.key);
    // Looked up under the bare page key, without the prefix used for headings. The report name in
    // the message tells which catalogue row brought the key.
    EXPECT_NE(lang.GetLangDescript(key), "(" + key + ")") << key << " (" << row.name << ")";
  }
}

TEST(ResultTotalsTest, SumsExactlyOverTheRows) {
  ResultRows rows;
  rows.columns = {"Hits", "Revenue", "NKB"};
  rows.row_ids = {1, 2, 3};
  // The cells mix integers, a double, numeric text and an empty cell, all of which the totals must
  // take. An empty cell adds nothing: NKB is 5 + 0 + 1 = 6.
  rows.rows = {{std::int64_t{1}, 0.1, std::string("5")},
               {std::int64_t{2}, 0.2, std::monostate{}},
               {std::int64_t{3000000000000}, std::string("0.7"), std::int64_t{1}}};
  const ReportTotals t = ResultTotals(rows);
  // Larger than 32 bits can hold, so a narrower sum would show.
  EXPECT_EQ(t.hits, 3000000000003);
  // 0.1 + 0.2 + 0.7 must equal one whole exactly, with no tolerance for binary rounding.
  EXPECT_EQ(t.revenue, Amount::FromWhole(1));
  EXPECT_EQ(t.kb, 6);
}

TEST(ResultTotalsTest, AGroupedResultCountsItsGroupTotalRowsOnly) {
  // Every group led by its total row: a: 5 (rows 3 + 2), b: 7.
  ResultRows rows;
  rows.columns = {"Site", "Hits"};
  rows.row_ids = {1, 2, 3, 4, 5};
  // Group b has a single row, equal to its total, so the two cannot be told apart by value, only
  // by the total coming first.
  rows.rows = {{std::string("a"), std::int64_t{5}},
               {std::string("a"), std::int64_t{3}},
               {std::string("a"), std::int64_t{2}},
               {std::string("b"), std::int64_t{7}},
               {std::string("b"), std::int64_t{7}}};
  // Naming the group column counts the first row of each group: 5 + 7 = 12.
  EXPECT_EQ(ResultTotals(rows, "Site").hits, 12);
  // Without a group column every row counts, totals included: 5 + 3 + 2 + 7 + 7 = 24. A caller
  // with a grouped result must therefore name its column.
  EXPECT_EQ(ResultTotals(rows).hits, 24);
}

}  // namespace
}  // namespace orv::report::tables
