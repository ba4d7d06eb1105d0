#pragma once
// The lookup lists a profile run hands its aggregators, read once per profile: the known search
// engines (the search-engine table sengine of Datamain when it holds engines, else the shipped
// list DataMDM/SearchEng.txt), the category patterns of visited hosts and the spider short names
// (DataMDM lists); and the profile-row flag the referrer statistics raise.

#include <string>
#include <vector>

#include "base/status.h"
#include "mergemonitor/aggregators/run_context.h"
#include "mergemonitor/core/profile_table.h"
#include "mergemonitor/forms/tfrmfindcategory.h"

namespace orv::shared {
class TMDM;
}

namespace orv::merge {

class RunLookups final : public agg::CategoryLookup {
 public:
  // Reads the lists of <install_folder>/DataMDM. Every list that can be read is kept; the first
  // failure is returned (its list stays empty: no engine is known, no host has a category, no
  // browser short name is a spider's).
  Status Load(const std::string& install_folder);

  const std::vector<agg::SearchEngineRow>& search_engines() const { return search_engines_; }
  const std::string& spider_names() const { return spider_names_; }
  int FindCategoryOf(std::string_view name, bool* acceptable) const override;

 private:
  // The rows of sengine (none when Datamain or the table is missing).
  Status LoadSearchEngineTable(const std::string& install_folder);
  // The rows of the shipped list DataMDM/SearchEng.txt.
  Status LoadShippedSearchEngines(shared::TMDM& lists);

  std::vector<agg::SearchEngineRow> search_engines_;
  TfrmFindCategory categories_;
  std::string spider_names_;
};

// RefAvail of the current profile row, set true (and posted) at the first referrer of a run.
class ProfileRowNotes final : public agg::ProfileNotes {
 public:
  explicit ProfileRowNotes(ProfileTable& sites) : sites_(sites) {}
  void SetReferrerAvailable() override;
  // The failure of the last write, if any (the engine reports it).
  const Status& last_failure() const { return failure_; }

 private:
  ProfileTable& sites_;
  Status failure_;
};

}  // namespace orv::merge
