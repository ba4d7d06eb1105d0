// The layout rows an installation ships (data/Datamain/reports.txt) against the report catalogue
// and the English words: every row names a report the catalogue holds, fits a table of at most
// 13 columns with a type, head and field for each, heads every column with a word the language
// table knows, and a grouped (cross) table groups under its first field.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/writer/language_tables.h"
#include "reportserver/writer/table_kinds.h"
#include "shared/funcs.h"
#include "shared/report_layout_rows.h"

namespace orv::writer {
namespace {

std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t semi = list.find(';', from);
    out.emplace_back(ascii::Trim(list.substr(from, semi - from)));
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  return out;
}

const report::ReportDef* Entry(std::string_view name, report::Family family) {
  for (const report::ReportDef& def : report::ReportCatalogue())
    if (def.name == name && def.family == family) return &def;
  return nullptr;
}

TEST(ShippedLayouts, EveryRowFitsItsCatalogueReportAndTheEnglishWords) {
  auto rows = shared::ShippedReportLayouts();
  ASSERT_TRUE(rows.ok()) << rows.status().ToString();
  LanguageTables lang;
  ASSERT_TRUE(
      lang.Load(std::filesystem::path(ORV_SOURCE_DIR) / "data" / "DataLang" / "English").ok());
  std::set<std::string> catalogue;
  for (const report::ReportDef& def : report::ReportCatalogue()) catalogue.emplace(def.name);
  std::set<std::string> seen;
  for (const shared::ReportLayoutRecord& row : *rows) {
    const std::string& name = row.emfname;
    // The click-path reports take their "... Detail" row for the pages of one visit.
    const bool visit_pages =
        name == "Last Visitors Click Path Detail" || name == "Last Spider Paths Detail";
    EXPECT_TRUE(catalogue.contains(name) || visit_pages)
        << name << " is no report of the catalogue";
    EXPECT_TRUE(seen.insert(name).second) << name << " has two rows";
    // A report whose table a fixed writer takes, or whose engine sets its own columns, gets
    // no columns from a row.
    EXPECT_EQ(Entry(name, report::Family::kComparison), nullptr)
        << name << ": the comparison sets its own columns";
    const TableKind kind = ChooseTableKind(name, true, false);
    EXPECT_TRUE(kind == TableKind::kGrouped || kind == TableKind::kGeneral)
        << name << ": a fixed table writer takes it";

    const std::vector<std::string> names = Items(row.col_names);
    const std::vector<std::string> heads = Items(row.col_head);
    const std::vector<std::string> types = Items(row.col_types);
    const std::vector<std::string> aligns = Items(row.col_align);
    ASSERT_LE(names.size(), 13u) << name;
    EXPECT_EQ(heads.size(), names.size()) << name;
    EXPECT_EQ(types.size(), names.size()) << name;
    EXPECT_EQ(aligns.size(), names.size()) << name;
    for (std::size_t i = 0; i < names.size() && i < heads.size() && i < types.size(); ++i) {
      EXPECT_FALSE(names[i].empty()) << name << " column " << i;
      EXPECT_TRUE(types[i].size() == 1 &&
                  std::string_view("cn$k%rletdhmi").find(types[i]) != std::string_view::npos)
          << name << ": type \"" << types[i] << "\"";
      // A parameter column is headed by the conversion page's name of its parameter.
      if (heads[i].starts_with("Param")) continue;
      const std::string key = "Fin" + shared::RemoveSpaces(heads[i]);
      EXPECT_NE(lang.GetLangNwDescript(key), "(" + key + ")") << name << ": " << key;
    }
    const int total = row.tot_columns.empty() ? 0 : std::stoi(row.tot_columns);
    EXPECT_GE(total, 1) << name;
    EXPECT_LE(total, static_cast<int>(names.size())) << name;
    // The columns before the summed ones are texts; the group or link field is one of them.
    for (int i = 0; i < total && i < static_cast<int>(types.size()); ++i)
      EXPECT_TRUE(types[i] == "c" || types[i] == "l" || types[i] == "r" || types[i] == "i")
          << name << ": column " << i << " stands before the sums";
    bool detail_shown = false;
    for (const std::string& n : names) detail_shown |= ascii::EqualsIgnoreCase(n, row.detail_on);
    EXPECT_TRUE(detail_shown) << name << ": detail on " << row.detail_on;
    // A cross table is a grouped table under its first field, which stands after the rank.
    if (Entry(name, report::Family::kCrossTab) != nullptr) {
      EXPECT_TRUE(row.sub_total) << name;
      EXPECT_GE(total, 3) << name;
      ASSERT_GE(names.size(), 3u) << name;
      EXPECT_TRUE(ascii::EqualsIgnoreCase(names[1], row.detail_on)) << name;
    }
  }
}

}  // namespace
}  // namespace orv::writer
