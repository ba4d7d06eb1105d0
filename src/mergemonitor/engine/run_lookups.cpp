/*
 * Fills the search engines, host categories and spider names of a run, and raises the referrer
 * flag in the profile row. Load empties the lists first, then reads them one after the other, and
 * a failure in one does not keep the next from being read. The engines come from the database
 * table, and from the shipped list only when that gave no row. SetReferrerAvailable returns
 * nothing, so its failure is kept for the caller to fetch.
 */
#include "mergemonitor/engine/run_lookups.h"

#include "base/ascii.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/tmdm.h"

namespace orv::merge {

// Fills only the engine, the id and the three indicators; image name, country and engine type keep
// their defaults, as only the sengine table supplies them.
Status RunLookups::LoadShippedSearchEngines(shared::TMDM& lists) {
  ORV_RETURN_IF_ERROR(lists.LoadSearchEngineTable());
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
  return Status::Ok();
}

Status RunLookups::Load(const std::string& install_folder) {
  search_engines_.clear();
  spider_names_.clear();
  // Loading an empty list drops the patterns of an earlier call, which would otherwise stay in use
  // if the category table cannot be read below.
  categories_.LoadCategories({});
  shared::TMDM lists(install_folder);
  Status first;
  auto keep = [&first](Status s) {
    if (first.ok() && !s.ok()) first = std::move(s);
  };

  // The search-engine table of Datamain (sengine) when it holds engines; the shipped list else.
  if (Status s = LoadSearchEngineTable(install_folder); !s.ok()) keep(std::move(s));
  // The rows decide here, not the status: a missing or empty table leads to the shipped list, and
  // the two sources are never mixed.
  if (search_engines_.empty()) keep(LoadShippedSearchEngines(lists));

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

Status RunLookups::LoadSearchEngineTable(const std::string& install_folder) {
  xbase::DatabaseOptions options;
  options.read_only = true;
  auto db = shared::OpenDatamain(install_folder, options);
  // A database that is not found counts as success with no rows, so Load turns to the shipped list
  // without reporting a failure; any other error is returned.
  if (!db.ok()) return db.status().code() == Code::kNotFound ? Status::Ok() : db.status();
  auto has = (*db)->HasTable("sengine");
  if (!has.ok()) return has.status();
  if (!*has) return Status::Ok();
  xbase::TableOptions table_options;
  table_options.read_only = true;
  auto table = xbase::Table::Open(**db, "sengine", table_options);
  if (!table.ok()) return table.status();
  xbase::Table& t = **table;
  for (Status s = t.First(); s.ok() && t.has_record() && !t.eof(); s = t.Next()) {
    agg::SearchEngineRow row;
    row.engine = std::string(ascii::Trim(t.GetString("ENGINE")));
    row.id = std::string(ascii::Trim(t.GetString("ID")));
    row.indicator[0] = std::string(ascii::Trim(t.GetString("INDICATOR1")));
    row.indicator[1] = std::string(ascii::Trim(t.GetString("INDICATOR2")));
    row.indicator[2] = std::string(ascii::Trim(t.GetString("INDICATOR3")));
    row.image_name = std::string(ascii::Trim(t.GetString("IMGNAME")));
    row.country = std::string(ascii::Trim(t.GetString("COUNTRY")));
    row.engine_type = std::string(ascii::Trim(t.GetString("SE_TYPE")));
    search_engines_.push_back(std::move(row));
  }
  return t.Close();
}

// The flag is written without a null test, so the caller must pass a valid pointer.
int RunLookups::FindCategoryOf(std::string_view name, bool* acceptable) const {
  const CategoryMatch m = categories_.FindCategoryOf(name);
  *acceptable = m.acceptable;
  return m.category_index;
}

void ProfileRowNotes::SetReferrerAvailable() {
  // Once the flag is set, later referrers of the same row end here and cost no write.
  if (!sites_.IsOpen() || sites_.Eof() || sites_.GetLogical("RefAvail")) return;
  const bool was_editing = sites_.Editing();
  Status s = was_editing ? Status::Ok() : sites_.Edit();
  if (s.ok()) s = sites_.SetString("RefAvail", "T");
  if (s.ok()) s = sites_.Post();
  // Post ended the edit the caller had open, so it is opened again and the caller can go on
  // setting fields.
  if (s.ok() && was_editing) s = sites_.Edit();
  if (!s.ok()) failure_ = s;
}

}  // namespace orv::merge
