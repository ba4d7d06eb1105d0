#pragma once
// Setting an installation up: the folder of system tables with every table and the one settings
// record.

#include <filesystem>
#include <string>
#include <vector>

#include "base/status.h"

namespace orv::shared {

struct InstallationReport {
  std::filesystem::path datamain_file;
  std::vector<std::string> tables_created;  // tables that were missing and are now there
  std::vector<std::string> tables_present;  // tables that were there already (rows kept)
  bool global_record_added = false;         // the Global table had no record and got one
  int report_layouts_added = 0;  // shipped layout rows written into an empty Reports table
  std::vector<std::filesystem::path> lookup_lists_written;  // lists of DataMDM that were missing
  std::filesystem::path registry_file;  // <root>/registry.db (made when missing)
};

// Creates <root> and <root>/Datamain when missing, then datamain.db with every system table
// (missing tables created, existing ones and their rows kept) and one Global record when the
// table has none, the shipped report layout rows when the Reports table has none, the shipped
// lookup lists missing from <root>/DataMDM, and the registry file
// <root>/registry.db. Safe to run again. Refused when the Datamain path leaves the root (a link);
// Io when a folder or the file cannot be made.
Result<InstallationReport> CreateInstallation(const std::filesystem::path& root);

}  // namespace orv::shared
