/*
 * Finds the category of a file name by substring search over two flat pattern lists. Loading
 * splits each row's comma-separated texts into entries that carry the row's index and flag, and
 * the table overload builds rows and hands them to the span overload. FindCategoryOf then walks
 * the include entries and asks IsExcluded about each hit.
 */
#include "mergemonitor/forms/tfrmfindcategory.h"

#include "base/ascii.h"
#include "shared/tmdm.h"

namespace orv::merge {
namespace {

// Stores copies of the pieces, so the rows may go away after loading. For example, " gif , jpg"
// adds "gif" and "jpg".
void AppendPatterns(std::string_view text, const CategoryRow& row,
                    std::vector<TfrmFindCategory::PatternEntry>& out) {
  text = ascii::Trim(text);
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view piece = ascii::Trim(text.substr(0, comma));
    // An empty piece ("a,,b") would occur in every name; it is no pattern.
    if (!piece.empty()) out.push_back({row.category_index, std::string(piece), row.acceptable});
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

void TfrmFindCategory::LoadCategories(std::span<const CategoryRow> rows) {
  include_.clear();
  exclude_.clear();
  for (const CategoryRow& row : rows) {
    AppendPatterns(row.include, row, include_);
    AppendPatterns(row.exclude, row, exclude_);
  }
}

Status TfrmFindCategory::LoadCategories(shared::TMDM& lookups) {
  // Cleared before the load, because a failure returns without reaching the other overload.
  include_.clear();
  exclude_.clear();
  ORV_RETURN_IF_ERROR(lookups.LoadCategoryTable());
  const shared::MemTable& table = lookups.TableCategory();
  const int index_field = table.FieldIndex("CategoryIndex");
  const int include_field = table.FieldIndex("Include");
  const int exclude_field = table.FieldIndex("Exclude");
  const int acceptable_field = table.FieldIndex("Acceptable");
  std::vector<CategoryRow> rows;
  rows.reserve(table.RecordCount());
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    // The values must follow the member order of CategoryRow; the two pattern texts have the same
    // type, so a swap would still compile.
    rows.push_back({static_cast<int>(table.Integer(row, index_field)),
                    std::string(table.Text(row, include_field)),
                    std::string(table.Text(row, exclude_field)),
                    table.Logical(row, acceptable_field)});
  }
  LoadCategories(rows);
  return Status::Ok();
}

// An exclude pattern blocks only its own category, so the same name can still fall into another
// one.
bool TfrmFindCategory::IsExcluded(int category_index, std::string_view lower_name) const {
  for (const PatternEntry& entry : exclude_) {
    if (entry.category_index == category_index &&
        lower_name.find(entry.pattern) != std::string_view::npos)
      return true;
  }
  return false;
}

CategoryMatch TfrmFindCategory::FindCategoryOf(std::string_view file_name) const {
  const std::string lower_name = ascii::Lower(file_name);
  CategoryMatch result;
  // Going backwards lets later rows win: if row 1 has "shop" and row 2 has "cart",
  // "/shop/cart.asp" gets row 2's category.
  for (auto it = include_.rbegin(); it != include_.rend(); ++it) {
    if (lower_name.find(it->pattern) == std::string::npos) continue;
    if (IsExcluded(it->category_index, lower_name)) {
      // The search goes on, since an earlier entry may still match. If none does, the index stays
      // -1 and the flag comes from the last excluded hit visited.
      result.acceptable = it->acceptable;
      continue;
    }
    return {it->category_index, it->acceptable};
  }
  return result;
}

}  // namespace orv::merge
