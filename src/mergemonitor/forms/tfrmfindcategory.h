#pragma once
// TfrmFindCategory: the category of a requested file, from the include and exclude patterns of
// the category lookup list (DataMDM/Category.txt).
//
// Each category row gives comma-separated patterns; a file belongs to a category when one of its
// include patterns occurs in the lower-cased file name and no exclude pattern of the same
// category does. Patterns are matched as stored, so a pattern with capitals never matches (the
// name is lower-cased, the patterns are not) - the lookup list is written in lower case.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::shared {
class TMDM;
}

namespace orv::merge {

// One row of the category list, as the lookup module holds it (table order).
struct CategoryRow {
  int category_index = 0;
  std::string include;  // comma-separated patterns
  std::string exclude;  // comma-separated patterns
  bool acceptable = true;
};

struct CategoryMatch {
  int category_index = -1;  // -1: no category
  bool acceptable = true;
};

class TfrmFindCategory {
 public:
  struct PatternEntry {
    int category_index = 0;
    std::string pattern;
    bool acceptable = true;
  };

  // Replaces both pattern lists with the patterns of the rows, in row order: each row's trimmed
  // Include text and then its trimmed Exclude text are split at "," and every trimmed, non-empty
  // piece becomes one entry.
  void LoadCategories(std::span<const CategoryRow> rows);
  // The same from the category list of the lookup module: loads it (TMDM.LoadCategoryTable),
  // reads its rows in table order. A list that cannot be loaded is returned
  // and leaves both pattern lists empty.
  Status LoadCategories(shared::TMDM& lookups);

  // The category of a file name (see the file comment). Include entries are tried from the last
  // to the first; an excluded match passes its Acceptable flag on to a result of -1.
  CategoryMatch FindCategoryOf(std::string_view file_name) const;

  const std::vector<PatternEntry>& include_entries() const { return include_; }
  const std::vector<PatternEntry>& exclude_entries() const { return exclude_; }

 private:
  bool IsExcluded(int category_index, std::string_view lower_name) const;

  std::vector<PatternEntry> include_;
  std::vector<PatternEntry> exclude_;
};

}  // namespace orv::merge
