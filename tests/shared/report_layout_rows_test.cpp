#include "shared/report_layout_rows.h"

#include <gtest/gtest.h>

#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/datamain_catalogue.h"
#include "shared/installation.h"
#include "shared/temp_root.h"

namespace orv::shared {
namespace {

using testing::TempRoot;

TEST(ReportLayoutRows, ABlockGivesTheStoredListsJoinedBySemicolons) {
  auto rows = ParseReportLayouts(
      "# comment\n"
      "[Entry Pages Bounce Rate]\n"
      "columns = Rank:Rank:c:left:30 | MyIndex:Page:l | BounceRate:Bounce Rate:r | NKB:Bandwidth\n"
      "total columns = 2\n"
      "subtotal = 1\n"
      "show detail = 0\n"
      "detail on = MyIndex\n"
      "graph count = 10\n"
      "table count = 25\n"
      "sub-table count = 0\n"
      "\n"
      "[Other]\n"
      "hits desc = Visits\n");
  ASSERT_TRUE(rows.ok()) << rows.status().ToString();
  ASSERT_EQ(rows->size(), 2u);
  const ReportLayoutRecord& r = rows->front();
  EXPECT_EQ(r.emfname, "Entry Pages Bounce Rate");
  EXPECT_EQ(r.col_names, "Rank;MyIndex;BounceRate;NKB");
  EXPECT_EQ(r.col_head, "Rank;Page;Bounce Rate;Bandwidth");
  EXPECT_EQ(r.col_types, "c;l;r;c");  // a column without a type is text
  EXPECT_EQ(r.col_align, "left;;;");
  EXPECT_EQ(r.col_widths, "30;;;");
  EXPECT_EQ(r.tot_columns, "2");
  EXPECT_TRUE(r.sub_total);
  EXPECT_FALSE(r.show_detrep);
  EXPECT_EQ(r.detail_on, "MyIndex");
  EXPECT_EQ(r.graph_count, 10);
  EXPECT_EQ(r.table_count, 25);
  EXPECT_EQ(r.tab_sub_cnt, 0);
  EXPECT_EQ(rows->back().graph_count, 0);  // no count: the writer's cap
  EXPECT_EQ(rows->back().hits_desc, "Visits");
  EXPECT_TRUE(rows->back().show_detrep);  // shown unless a block says otherwise
}

TEST(ReportLayoutRows, AnUnreadableLineIsNamed) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"columns = A:B\n", "line 1: a key before the first [report name]"},
      {"[R]\ncolour = red\n", "line 2: no such key \"colour\""},
      {"[R]\nno equals sign\n", "line 2: a line is key = value"},
      {"[R]\ncolumns = Hits\n", "line 2: a column is field:head"},
      {"[R]\ncolumns = A:B:n:right:10:extra\n", "line 2: a column is field:head"},
      {"[R]\nsubtotal = maybe\n", "line 2: a flag is 1 or 0, not \"maybe\""},
      {"[R\n", "line 1: a report name is written [name]"},
      {"[R]\ntable count = -1\n", "line 2: a row count is a whole number from 0, not \"-1\""},
      {"[R]\ngraph count = ten\n", "line 2: a row count is a whole number from 0, not \"ten\""},
  };
  for (const Case& c : cases) {
    auto rows = ParseReportLayouts(c.text);
    ASSERT_FALSE(rows.ok()) << c.text;
    EXPECT_NE(rows.status().message().find(c.message), std::string::npos)
        << c.text << " -> " << rows.status().message();
  }
}

TEST(ReportLayoutRows, AnInstallationGetsTheShippedRowsOnceAndKeepsItsOwn) {
  auto shipped = ShippedReportLayouts();
  ASSERT_TRUE(shipped.ok()) << shipped.status().ToString();
  ASSERT_FALSE(shipped->empty());
  TempRoot root;
  auto first = CreateInstallation(root.path());
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_EQ(first->report_layouts_added, static_cast<int>(shipped->size()));
  auto again = CreateInstallation(root.path());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->report_layouts_added, 0);

  auto db = OpenDatamain(root.path());
  ASSERT_TRUE(db.ok());
  auto table = xbase::Table::Open(**db, kReportsTable);
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(*(*table)->RecordCount(), static_cast<std::int64_t>(shipped->size()));
  ASSERT_TRUE((*table)->First().ok());
  EXPECT_EQ((*table)->GetString("EMFNAME").substr(0, shipped->front().emfname.size()),
            shipped->front().emfname);
  EXPECT_EQ((*table)->GetString("COLNAMES"), shipped->front().col_names);
  EXPECT_EQ((*table)->GetString("DETAILON").substr(0, shipped->front().detail_on.size()),
            shipped->front().detail_on);
  // A table an administrator keeps rows of their own in is left as it is.
  ASSERT_TRUE((*table)->Close().ok());
  table = xbase::Table::Open(**db, kReportsTable, {.mode = xbase::OpenMode::kExclusive});
  ASSERT_TRUE(table.ok()) << table.status().ToString();
  ASSERT_TRUE((*table)->Zap().ok());
  ASSERT_TRUE((*table)->Append().ok());
  ASSERT_TRUE((*table)->SetString("EMFNAME", "My Report").ok());
  ASSERT_TRUE((*table)->Post().ok());
  ASSERT_TRUE((*table)->Close().ok());
  table->reset();
  db->reset();
  auto third = CreateInstallation(root.path());
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(third->report_layouts_added, 0);
  db = OpenDatamain(root.path());
  ASSERT_TRUE(db.ok());
  table = xbase::Table::Open(**db, kReportsTable);
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(*(*table)->RecordCount(), 1);
}

}  // namespace
}  // namespace orv::shared
