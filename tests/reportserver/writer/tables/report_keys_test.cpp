// The report keys the table code compares, held against the authored report catalogue: every
// report the catalogue hands to a page under a key the tables know (or under its page key,
// which stands for such a name) reaches the tables under a key they compare.

#include "reportserver/writer/tables/report_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reportserver/data/report_catalogue.h"

namespace orv::report::tables {
namespace {

bool IsTableKey(std::string_view key) {
  const auto keys = AllTableKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The key a catalogue row's page is handed over with.
std::string_view HandedKey(const ReportDef& row) {
  return row.handover == Handover::kPage ? row.page.key : row.name;
}

TEST(ReportKeysTest, CataloguePagesReachTheTablesUnderAKeyTheyCompare) {
  int checked = 0;
  for (const ReportDef& row : ReportCatalogue()) {
    const std::string_view handed = HandedKey(row);
    if (!IsTableKey(row.name) && !IsTableKey(handed) && TableKeyOf(handed) == handed) continue;
    ++checked;
    EXPECT_TRUE(IsTableKey(TableKeyOf(handed)))
        << "report \"" << row.name << "\" reaches the page as \"" << handed
        << "\", a key the tables do not compare";
    if (IsTableKey(row.name)) {
      EXPECT_EQ(TableKeyOf(handed), row.name) << row.name;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(ReportKeysTest, EveryPageKeyAliasIsACataloguePageKey) {
  for (const PageKeyAlias& alias : PageKeyAliases()) {
    EXPECT_TRUE(IsTableKey(alias.table_key)) << alias.table_key;
    const auto catalogue = ReportCatalogue();
    // A page key the engine hands for the report of that name, or the name of a report handed
    // over under its own name (by the catalogue or with page texts of its own).
    EXPECT_TRUE(std::any_of(catalogue.begin(), catalogue.end(), [&](const ReportDef& row) {
      return HandedKey(row) == alias.page_key &&
             (row.name == alias.table_key || row.handover == Handover::kCatalogue ||
              row.page.key == row.name);
    })) << alias.page_key;
  }
}

TEST(ReportKeysTest, TopListAliasesNameCatalogueReportsOfATopListGroup) {
  const auto catalogue = ReportCatalogue();
  for (const PageKeyAlias& alias : TopListAliases()) {
    EXPECT_NE(TopGroupsOf(alias.table_key), 0u) << alias.table_key;
    // A report handed over under its own name, so that its top list meets the name.
    EXPECT_TRUE(std::any_of(catalogue.begin(), catalogue.end(), [&](const ReportDef& row) {
      return row.name == alias.page_key && HandedKey(row) == alias.page_key;
    })) << alias.page_key;
    EXPECT_EQ(TopListKeyOf(alias.page_key), alias.table_key);
  }
  EXPECT_EQ(TopListKeyOf("Top Visitors"), "Top Visitors");
}

}  // namespace
}  // namespace orv::report::tables
