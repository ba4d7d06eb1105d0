#include "mergemonitor/forms/tfrmfindcategory.h"

#include "base/ascii.h"

namespace orv::merge {
namespace {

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
  for (auto it = include_.rbegin(); it != include_.rend(); ++it) {
    if (lower_name.find(it->pattern) == std::string::npos) continue;
    if (IsExcluded(it->category_index, lower_name)) {
      result.acceptable = it->acceptable;
      continue;
    }
    return {it->category_index, it->acceptable};
  }
  return result;
}

}  // namespace orv::merge
