#pragma once
// Tdm3: the report data module as the page writer uses it: the base folder, the profile whose
// Data folder the reports read, the language tables of the report language, and the report
// catalogue rows (layouts) of Datamain's Reports table.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/xbase/table.h"
#include "reportserver/data/report_layouts.h"
#include "reportserver/writer/language_tables.h"

namespace orv::writer {

class Tdm3 {
 public:
  Tdm3() = default;
  void SetBaseFolder(std::filesystem::path base) { base_ = std::move(base); }
  const std::filesystem::path& base_folder() const { return base_; }
  // The profile and its Data folder.
  void SetDataPath(std::string profile, std::filesystem::path data_folder);
  const std::string& profile() const { return profile_; }
  const std::filesystem::path& data_folder() const { return data_folder_; }

  // Loads the language tables of <base>/DataLang/<language> ("English" when empty). A language
  // name that could leave the folder is refused.
  Status ChangeLanguage(std::string_view language);
  void CloseLanguage() { lang_.Close(); }
  const LanguageTables& lang() const { return lang_; }
  LanguageTables& lang() { return lang_; }
  const std::string& language() const { return language_; }

  // The catalogue rows; every report of the engine's catalogue has one (its name as Emfname and
  // Descript when Datamain holds none).
  report::MemoryReportLayouts& layouts() { return layouts_; }
  // Takes the catalogue rows of Datamain's Reports table (null or empty: none), then gives every
  // report of the engine's catalogue without a row one of its own name.
  void LoadLayouts(xbase::Table* reports);

  // True unless the report is one of the e-commerce reports and the profile type is "Traffic".
  static bool IsReportIncluded(std::string_view report, std::string_view profile_type);

 private:
  std::filesystem::path base_{};
  std::string profile_{};
  std::filesystem::path data_folder_{};
  std::string language_{};
  LanguageTables lang_{};
  report::MemoryReportLayouts layouts_{};
};

}  // namespace orv::writer
