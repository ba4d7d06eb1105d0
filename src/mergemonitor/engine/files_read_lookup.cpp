#include "mergemonitor/engine/files_read_lookup.h"

#include <filesystem>
#include <system_error>

#include "mergemonitor/data/statistics_catalogue.h"

namespace orv::merge {

Status FilesReadLookup::Open(const std::string& data_folder) {
  Close();
  // A profile that has never been merged has no statistics database yet: no file has a row.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(data_folder) / kStatisticsFile, ec)) return Status::Ok();
  xbase::DatabaseOptions options;
  options.read_only = true;
  auto db = xbase::Database::Open(data_folder, kStatisticsFile, StatisticsCatalogue(), options);
  if (!db.ok()) return db.status();
  xbase::TableOptions table_options;
  table_options.read_only = true;
  auto table = xbase::Table::Open(**db, "FilesRead", table_options);
  if (!table.ok()) return table.status();
  ORV_RETURN_IF_ERROR((*table)->SelectTag("FILENAME"));
  db_ = std::move(*db);
  table_ = std::move(*table);
  return Status::Ok();
}

std::optional<std::int64_t> FilesReadLookup::BytesReadOf(const std::string& lower_path) {
  if (!table_) return std::nullopt;
  const Result<bool> found = table_->Seek(lower_path);
  if (!found.ok() || !*found) return std::nullopt;
  return table_->GetInt("BYTESREAD");
}

void FilesReadLookup::Close() {
  if (table_) table_->Close().IgnoreOnPurpose();  // read only: nothing to write
  table_.reset();
  db_.reset();
}

}  // namespace orv::merge
