/*
 * Reads a profile's resume rows into memory once and answers from them how far a log file was
 * read. Open must come first; before it, or when no statistics database exists, lookups find no
 * rows.
 */
#include "mergemonitor/engine/files_read_lookup.h"

#include <filesystem>
#include <system_error>

#include "platform/xbase/table.h"
#include "shared/statistics/statistics_catalogue.h"

namespace orv::merge {

Status FilesReadLookup::Open(const std::string& data_folder) {
  Close();
  // A profile that has never been merged has no statistics database yet: no file has a row.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(data_folder) / shared::kStatisticsFile, ec))
    return Status::Ok();
  ORV_RETURN_IF_ERROR(set_.OpenOnly(data_folder, "FilesRead"));
  xbase::Table* table = set_.table("FilesRead");
  if (table == nullptr) return Status::NotFound("the resume table FilesRead is not open");
  Result<std::vector<ResumeRecord>> rows = LoadResumeRecords(*table);
  // Closed before the result is checked, so a failed load leaves no table open; later lookups use
  // rows_ alone.
  set_.CloseAll();
  if (!rows.ok()) return rows.status();
  rows_ = std::move(*rows);
  return Status::Ok();
}

std::optional<std::int64_t> FilesReadLookup::BytesReadOf(const std::string& path) {
  const ResumeMatch match = MatchResumeRecord(rows_, IdentifyLogFile(path));
  if (!match.found()) return std::nullopt;
  return rows_[match.index].bytes_read;
}

void FilesReadLookup::Close() {
  set_.CloseAll();
  rows_.clear();
}

}  // namespace orv::merge
