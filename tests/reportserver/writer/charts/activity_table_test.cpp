// The table of the time-activity reports: the period labels, the value cells, the summary rows
// and the running sums left for the engine.

#include "reportserver/writer/charts/activity_table.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "reportserver/writer/tables/table_fixture.h"

namespace orv::writer::charts {
namespace {

using report::tables::testing::FakeTableHost;

// Writes activity tables into a FakeTableHost and searches the resulting page for exact HTML
// fragments, so cells and the order of neighbouring cells are pinned without fixing the whole
// page. Each test passes rows, a report key and an ActivitySums to WriteActivityTable, then reads
// the host and, where it matters, the sums. Two tests start the sums with stale values to show
// that the call replaces them. Count moves on by one character after each match, so overlapping
// matches count too: "aa" is found twice in "aaa".
int Count(const std::string& page, std::string_view what) {
  int n = 0;
  for (std::size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) ++n;
  return n;
}

// The middle row has no date and must leave no trace in the rows, the total or the average; its
// ones would turn 30 hits into 31.
TEST(ActivityTable, DailyRowsWithTotalsMaximaMinimaAndAverages) {
  const auto rows =
      Rows({"DDate", "Hits", "PageViews", "Clients", "NKB"},
           {{std::string("20261201"), std::int64_t{10}, std::int64_t{8}, std::int64_t{3}, 100.4},
            {std::string(""), std::int64_t{1}, std::int64_t{1}, std::int64_t{1}, std::int64_t{1}},
            {std::string("20261202"), std::int64_t{20}, std::int64_t{4}, std::int64_t{5},
             std::int64_t{300}}});
  FakeTableHost host;
  KeyTexts texts;
  // A leftover from an earlier table: adding to it would give 114 instead of the 15 expected at
  // the end.
  ActivitySums sums{.hits = 99};
  WriteActivityTable(host, texts, RowReader(rows), "Detail Daily Activity", "Daily <Title>", sums);
  const std::string page = host.Page();
  EXPECT_EQ(host.frame_title, "Daily <Title>");  // the frame escapes it
  // The header row has a colour of its own, distinct from the two that alternate below it.
  EXPECT_NE(page.find("<TR align=\"right\"  bgColor=\"#C0C014\" >"), std::string::npos) << page;
  EXPECT_NE(page.find("<TD align=\"right\" class=\"td1\">(FinHits)</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD align=\"right\" class=\"td1\">(FinClientSessions)</TD>"),
            std::string::npos);
  // 1 December 2026 is a Tuesday; the words come from the language texts.
  EXPECT_NE(page.find("<TD class=\"tdb\" align=\"Left\">(Fi, (FinMonthDecember) 1 2026</TD>"),
            std::string::npos)
      << page;
  // The row without a date is left out; the two others alternate colours 5 and 6.
  EXPECT_EQ(Count(page, "align=\"Left\">"), 2);
  // One row in each colour also shows that the skipped row does not advance the alternation; if it
  // did, both written rows would have the same colour.
  EXPECT_EQ(Count(page, "#C0C015"), 1);
  EXPECT_EQ(Count(page, "#C0C016"), 1);
  // 100.4 KB is shown as a whole number.
  EXPECT_NE(page.find("<TD class=\"tdb\" >100 KB</TD>"), std::string::npos);  // rounded KB
  // The label and the first value are matched together, so 30 (10 + 20) must be the hits cell of
  // the total row and not a number from elsewhere.
  EXPECT_NE(
      page.find("<TD class=\"td1\">(FinTotal)</TD>\n<TD align=\"right\" class=\"td1\">30</TD>"),
      std::string::npos)
      << page;
  EXPECT_NE(page.find("(FinMaximum)</TD>\n<TD align=\"right\" class=\"td1\">20</TD>"),
            std::string::npos);
  // Minimums start again at the row after the skipped one.
  EXPECT_NE(page.find("(FinMinimum)</TD>\n<TD align=\"right\" class=\"td1\">20</TD>\n<TD "
                      "align=\"right\" class=\"td1\">4</TD>"),
            std::string::npos)
      << page;
  // 30 hits over the two dated rows give 15; counting the skipped row in the divisor would give
  // about 10.
  EXPECT_NE(page.find("(FinAverage)</TD>\n<TD align=\"right\" class=\"td1\">15</TD>"),
            std::string::npos);
  // The sums handed back are the averages, not the totals: 15 hits, and (100.4 + 300) / 2 is 200
  // in whole KB.
  EXPECT_EQ(sums.hits, 15);
  EXPECT_EQ(sums.kb, 200);
  EXPECT_EQ(host.frames_closed, 0);  // the page end closes the table
}

TEST(ActivityTable, PeriodLabelsOfEachReport) {
  FakeTableHost host;
  KeyTexts texts;
  ActivitySums sums;
  // The key selects the report, field is the column its label is taken from, value the single cell
  // put there and want the complete label text. For example, "3am to 4am" loses its blanks to
  // become part of the text key Fin3amto4am.
  const struct {
    const char* key;
    const char* field;
    report::CellValue value;
    const char* want;
  } cases[] = {
      {"Detail Monthly Activity", "DYearMonth", std::string("7"), "Jul, 2026"},
      {"Detail Weekly Activity", "DWeekNo", std::string("202553"),
       "202601 (12/29/2025 - 01/04/2026)"},
      {"Hour of Day Activity", "Descript", std::string("3am to 4am"), "(Fin3amto4am)"},
      {"Day of Week Activity", "Descript", std::string("Monday"), "(FinDayMonday)"},
      {"Day of Month Activity", "dom", std::int64_t{17}, "17"},
  };
  for (const auto& c : cases) {
    // The host is shared by all cases; without this the page would still hold the earlier tables,
    // and a label could be found in the wrong one.
    host.lines.clear();
    // DYear stands in every row because the monthly label needs it: the month "7" carries no year,
    // so the 2026 in "Jul, 2026" comes from here.
    const auto rows = Rows({c.field, "DYear", "Hits", "PageViews", "Clients", "NKB"},
                           {{c.value, std::string("2026"), std::int64_t{1}, std::int64_t{1},
                             std::int64_t{1}, std::int64_t{1}}});
    WriteActivityTable(host, texts, RowReader(rows), c.key, "t", sums);
    // The surrounding markup makes the match cover the whole cell, so a short label such as "17"
    // cannot match inside another value.
    EXPECT_NE(host.Page().find(std::string("align=\"Left\">") + c.want + "</TD>"),
              std::string::npos)
        << c.key << "\n"
        << host.Page();
  }
}

// The total and minimum rows are written even for an empty result, but an average would have no
// rows to divide by. The sums must still be set, here from 5 and 7 to zero, or the engine would go
// on with old values.
TEST(ActivityTable, WithoutRowsThereIsNoAverageRowAndTheSumsAreZero) {
  FakeTableHost host;
  KeyTexts texts;
  ActivitySums sums{.hits = 5, .kb = 7};
  const auto rows = Rows({"DHour", "Descript", "Hits", "PageViews", "Clients", "NKB"}, {});
  WriteActivityTable(host, texts, RowReader(rows), "Hour of Day Activity", "t", sums);
  const std::string page = host.Page();
  EXPECT_NE(page.find("(FinTotal)"), std::string::npos);
  EXPECT_NE(page.find("(FinMinimum)"), std::string::npos);
  EXPECT_EQ(page.find("(FinAverage)"), std::string::npos);
  EXPECT_EQ(sums.hits, 0);
  EXPECT_EQ(sums.kb, 0);
}

TEST(ActivityTable, WatchGroupsShowTheirThreeWatchesAndCloseTheFrame) {
  FakeTableHost host;
  KeyTexts texts;
  ActivitySums sums;
  // Only the date and the three watches are supplied; this table needs no hits or bandwidth
  // columns.
  const auto rows = Rows({"DDateTime", "Watch7", "Watch8", "Watch9"},
                         {{46022.25, std::int64_t{4}, std::int64_t{5}, std::int64_t{6}}});
  WriteActivityTable(host, texts, RowReader(rows), "Group3", "t", sums);
  const std::string page = host.Page();
  // The heading is the column name itself, without the brackets that mark a looked-up text.
  EXPECT_NE(page.find("<TD width=\"80\" align=\"right\" class=\"td1\">Watch9</TD>"),
            std::string::npos);
  // The whole part of 46022.25 is 31 December 2025; the fraction is a time of day and does not
  // move the date.
  EXPECT_NE(page.find("(FinMonthDecember) 31 2025"), std::string::npos) << page;
  EXPECT_NE(page.find("<TD class=\"tdb\" >6</TD>"), std::string::npos);
  EXPECT_EQ(page.find("(FinTotal)"), std::string::npos);
  // Here the writer closes the frame itself, whereas the daily table leaves it open, with a count
  // of 0.
  EXPECT_EQ(host.frames_closed, 1);
}

}  // namespace
}  // namespace orv::writer::charts
