#include "mergemonitor/engine/run_lookups.h"

#include "base/ascii.h"
#include "shared/tmdm.h"

namespace orv::merge {

Status RunLookups::Load(const std::string& install_folder) {
  search_engines_.clear();
  spider_names_.clear();
  categories_.LoadCategories({});
  shared::TMDM lists(install_folder);
  Status first;
  auto keep = [&first](Status s) {
    if (first.ok() && !s.ok()) first = std::move(s);
  };

  if (Status s = lists.LoadSearchEngineTable(); s.ok()) {
    const shared::MemTable& t = lists.TableSearch();
    const int engine = t.FieldIndex("Engine"), id = t.FieldIndex("ID");
    const int ind[3] = {t.FieldIndex("Indicator1"), t.FieldIndex("Indicator2"),
                        t.FieldIndex("Indicator3")};
    for (std::size_t r = 0; r < t.RecordCount(); ++r) {
      agg::SearchEngineRow row;
      row.engine = std::string(t.Trimmed(r, engine));
      row.id = std::string(t.Trimmed(r, id));
      for (int i = 0; i < 3; ++i) row.indicator[i] = std::string(t.Trimmed(r, ind[i]));
      search_engines_.push_back(std::move(row));
    }
  } else {
    keep(std::move(s));
  }

  if (Status s = lists.LoadCategoryTable(); s.ok()) {
    const shared::MemTable& t = lists.TableCategory();
    const int index = t.FieldIndex("CategoryIndex"), incl = t.FieldIndex("Include"),
              excl = t.FieldIndex("Exclude"), ok = t.FieldIndex("Acceptable");
    std::vector<CategoryRow> rows;
    for (std::size_t r = 0; r < t.RecordCount(); ++r) {
      rows.push_back({static_cast<int>(t.Integer(r, index)), std::string(t.Trimmed(r, incl)),
                      std::string(t.Trimmed(r, excl)), t.Logical(r, ok)});
    }
    categories_.LoadCategories(rows);
  } else {
    keep(std::move(s));
  }

  if (auto spiders = lists.GetSpiderNames(); spiders.ok()) {
    spider_names_ = std::move(*spiders);
  } else {
    keep(spiders.status());
  }
  return first;
}

int RunLookups::FindCategoryOf(std::string_view name, bool* acceptable) const {
  const CategoryMatch m = categories_.FindCategoryOf(name);
  *acceptable = m.acceptable;
  return m.category_index;
}

void ProfileRowNotes::SetReferrerAvailable() {
  if (!sites_.IsOpen() || sites_.Eof() || sites_.GetLogical("RefAvail")) return;
  const bool was_editing = sites_.Editing();
  Status s = was_editing ? Status::Ok() : sites_.Edit();
  if (s.ok()) s = sites_.SetString("RefAvail", "T");
  if (s.ok()) s = sites_.Post();
  if (s.ok() && was_editing) s = sites_.Edit();
  if (!s.ok()) failure_ = s;
}

}  // namespace orv::merge
