/*
 * Sets an installation up in one pass and records in a report what each step found or made. The
 * order matters: the folders come before the database, and the tables before the rows put into
 * them. The first failing step ends the run with its status, and nothing here undoes the earlier
 * steps; a repeated run finds their results and goes on.
 */
#include "shared/installation.h"

#include <system_error>

#include "platform/paths/paths.h"
#include "platform/registry/sqlite_registry.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/datamain_catalogue.h"
#include "shared/lookup_lists.h"
#include "shared/report_layout_rows.h"

namespace orv::shared {

Result<InstallationReport> CreateInstallation(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec)
    return Status::Io(
        "cannot create the installation folder " + root.string() + ": " + ec.message(), ec.value());
  auto folder = paths::MakeFolders(root, kDatamainFolder);
  if (!folder.ok()) return folder.status();
  auto db = OpenDatamain(root);
  if (!db.ok()) return db.status();

  InstallationReport report;
  report.datamain_file = (*db)->file();
  for (const xbase::TableDef& def : DatamainCatalogue().tables()) {
    // Asked before EnsureTable, since afterwards the table exists either way and the report could
    // not tell new from old.
    auto had = (*db)->HasTable(def.name());
    if (!had.ok()) return had.status();
    ORV_RETURN_IF_ERROR((*db)->EnsureTable(def.name()));
    (*had ? report.tables_present : report.tables_created).push_back(def.name());
  }
  auto global = xbase::Table::Open(**db, kGlobalTable);
  if (!global.ok()) return global.status();
  auto count = (*global)->RecordCount();
  if (!count.ok()) return count.status();
  // Only an empty table gets a record, so existing settings are kept and a second run adds no
  // duplicate.
  if (*count == 0) {
    ORV_RETURN_IF_ERROR((*global)->Append());
    ORV_RETURN_IF_ERROR((*global)->Post());
    report.global_record_added = true;
  }
  ORV_RETURN_IF_ERROR((*global)->Close());
  auto layouts = InstallReportLayouts(**db);
  if (!layouts.ok()) return layouts.status();
  report.report_layouts_added = *layouts;
  auto lists = InstallLookupLists(root);
  if (!lists.ok()) return lists.status();
  report.lookup_lists_written = std::move(*lists);
  auto registry = reg::SqliteRegistry::OpenAtRoot(root);
  if (!registry.ok()) return registry.status();
  report.registry_file = (*registry)->file();
  return report;
}

}  // namespace orv::shared
