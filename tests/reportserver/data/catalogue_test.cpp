// The shape of the report catalogue: every row can be assembled, variants are chosen by the
// profile's type, and rows hold no value of their own that should be a bound parameter.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "reportserver/data/query_pieces.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/data/tfrmdatetraffic.h"

namespace orv::report {
namespace {

TEST(ReportCatalogueTest, EveryTemplateExpandsAndHasNoPlaceholderOfItsOwn) {
  QueryPieces qp;
  // Every value a template may name (request values and lookup-list conditions).
  std::vector<NamedPiece> named;
  for (std::string_view name :
       {"and_funnel", "chosen", "category", "lookup", "condition", "image_list", "audio_list",
        "video_list", "known_stat", "known_complete", "download_managers", "and_ads",
        "download_list", "attack"})
    named.push_back({name, SqlFragment::Param(std::string("x"))});
  std::vector<const ReportDef*> rows;
  for (const ReportDef& row : ReportCatalogue())
    for (const ReportDef* r = &row; r != nullptr; r = r->next_page) rows.push_back(r);
  for (const ReportDef* r : rows) {
    const ReportDef& row = *r;
    SCOPED_TRACE(std::string(row.name));
    auto where = ExpandTemplate(row.where, qp, named);
    EXPECT_TRUE(where.ok()) << where.status().ToString();
    EXPECT_TRUE(ExpandTemplate(row.engine_where, qp, named).ok());
    for (std::string_view text :
         {row.page.section_query, row.page.page_query, row.page.summary_from})
      EXPECT_TRUE(ExpandTemplate(text, qp, named).ok()) << text;
    for (std::string_view text :
         {row.keys, row.aggregates, row.where, row.group, row.group_text, row.order, row.daily_keys,
          row.daily_group, row.daily_order, row.page.section_query, row.page.page_query,
          row.page.summary_from})
      EXPECT_EQ(CountPlaceholders(text), 0u) << text;
    // The second page of a report is a page of the same report for the same profiles.
    if (row.next_page != nullptr) {
      EXPECT_EQ(row.next_page->name, row.name);
      EXPECT_EQ(row.next_page->variant, row.variant);
    }
  }
}

TEST(ReportCatalogueTest, OneRowPerReportAndVariant) {
  // One row per name, variant and drill-down form (the last-visit lists have a row for the list
  // and one for the pages of a chosen visit).
  std::set<std::tuple<std::string, int, int>> seen;
  for (const ReportDef& row : ReportCatalogue()) {
    SCOPED_TRACE(std::string(row.name));
    const int drill = static_cast<int>(row.drill_match);
    EXPECT_TRUE(seen.insert({std::string(row.name), static_cast<int>(row.variant), drill}).second);
    if (row.variant == Variant::kAll) {
      EXPECT_EQ(seen.count({std::string(row.name), static_cast<int>(Variant::kSummary), drill}),
                0u);
      EXPECT_EQ(seen.count({std::string(row.name), static_cast<int>(Variant::kInteractive), drill}),
                0u);
    }
    // A daily query names the result column its second pass reads (without a pass column it
    // lists every day).
    if (row.family == Family::kSkeleton && !row.daily_keys.empty()) {
      EXPECT_FALSE(row.pass_result.empty());
    }
  }
}

TEST(ReportCatalogueTest, VariantsFollowTheProfileType) {
  // "Top Pages" reads the summary tables on every profile.
  const ReportDef* top = FindReport("Top Pages", true);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->tables[0], "FileStat");
  const ReportDef* stat_i = FindReport("Top Static Pages", true);
  const ReportDef* stat_s = FindReport("Top Static Pages", false);
  ASSERT_NE(stat_i, nullptr);
  ASSERT_NE(stat_s, nullptr);
  EXPECT_EQ(stat_i->tables[0], "Complete");
  EXPECT_EQ(stat_s->tables[0], "FileStat");
  EXPECT_EQ(FindReport("top pages", false), nullptr);  // names compare exactly
  EXPECT_TRUE(IsCatalogueReport("Group2"));
  EXPECT_FALSE(IsCatalogueReport("Group4"));
}

}  // namespace
}  // namespace orv::report
