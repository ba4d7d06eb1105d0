#include "mergemonitor/data/tdm4.h"

#include <string>

#include "base/ascii.h"
#include "shared/statistics/report_lookup_tables.h"
#include "shared/statistics/statistics_catalogue.h"

namespace orv::merge {

namespace {

constexpr std::string_view kTables[] = {
    "FilNames",   "FileStat",      "Browser",       "Platform",  "IP",         "IPMain",
    "Complete",   "LengthOfVisit", "ViewsPerVisit", "FilesRead", "KeyWords",   "KeyWord",
    "srcphrases", "srckeyword",    "AuthUser",      "Referer",   "xReferer",   "SearchEn",
    "Contents",   "WatchStats",    "sWatch",        "FilesErr",  "XIPCountry", "xtransact",
    "Conversion", "VisitIP",       "VisitAuth",     "filestatc", "filnamesc",  "VisLastPg",
    "VisLast200",
};

constexpr std::string_view kEmptyOrder[] = {
    "FilesRead",     "Complete",      "FilNames",   "FileStat",  "IP",
    "IPMain",        "FilesErr",      "Referer",    "Browser",   "SearchEn",
    "Platform",      "AuthUser",      "KeyWords",   "KeyWord",   "Contents",
    "ViewsPerVisit", "LengthOfVisit", "WatchStats", "VisitIP",   "VisitAuth",
    "srcphrases",    "xReferer",      "XIPCountry", "xtransact", "filnamesc",
    "filestatc",     "VisLast200",    "VisLastPg",
};

std::size_t IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kTables); ++i)
    if (ascii::EqualsIgnoreCase(kTables[i], name)) return i;
  return std::size(kTables);
}

}  // namespace

std::span<const std::string_view> Tdm4Tables() noexcept { return kTables; }
std::span<const std::string_view> Tdm4EmptyOrder() noexcept { return kEmptyOrder; }

namespace {

// A new statistics file gets pages of 32 KiB: a merge writes its records by the hundred thousand,
// and every page goes through the write-ahead log and back into the file (the save of a million
// lines took 0.3 s less than with SQLite's 4 KiB). An existing file keeps its own page size.
constexpr int kStatisticsPageSize = 32768;

xbase::DatabaseOptions StatisticsFileOptions(xbase::DatabaseOptions options,
                                             xbase::LogCheckpointer* checkpoints) {
  if (options.new_file_page_size == 0) options.new_file_page_size = kStatisticsPageSize;
  // The complete log's writer thread appends on the merge's connection while the lines are read.
  options.serialized = true;
  // The save's log copied back into the file, and the file closed, beside the rest of the run.
  if (!options.read_only) options.checkpointer = checkpoints;
  return options;
}

}  // namespace

Status TDM4::OpenAll(const std::filesystem::path& folder) {
  CloseAll();
  if (folder.empty()) return Status::Ok();
  auto db = xbase::Database::Open(folder, std::string(shared::kStatisticsFile),
                                  shared::StatisticsCatalogue(),
                                  StatisticsFileOptions(options_, &checkpoints_));
  if (!db.ok()) return db.status();
  db_ = std::move(*db);
  folder_ = folder;
  // Every table of a new file made in one commit before the tables below are opened (each open
  // would make its own).
  if (!db_->read_only()) {
    if (Status made = db_->EnsureAllTables(); !made.ok()) {
      CloseAll();
      return made;
    }
  }
  if (Status filled = shared::EnsureReportLookupRows(*db_); !filled.ok()) {
    CloseAll();
    return filled;
  }
  tables_.resize(std::size(kTables));
  xbase::TableOptions opts;
  opts.mode = xbase::OpenMode::kExclusive;
  for (std::size_t i = std::size(kTables); i-- > 0;) {
    auto t = xbase::Table::Open(*db_, kTables[i], opts);
    if (!t.ok()) {
      Status s = t.status();
      CloseAll();
      return s;
    }
    tables_[i] = std::move(*t);
  }
  return Status::Ok();
}

Status TDM4::OpenOnly(const std::filesystem::path& folder, std::string_view table) {
  CloseAll();
  auto db = xbase::Database::Open(folder, std::string(shared::kStatisticsFile),
                                  shared::StatisticsCatalogue(),
                                  StatisticsFileOptions(options_, &checkpoints_));
  if (!db.ok()) return db.status();
  db_ = std::move(*db);
  folder_ = folder;
  tables_.resize(std::size(kTables));
  const std::size_t idx = IndexOf(table);
  if (idx == std::size(kTables)) {
    CloseAll();
    return Status::NotFound("table " + std::string(table) + " is not part of the statistics set");
  }
  xbase::TableOptions topts;
  topts.read_only = true;
  auto t = xbase::Table::Open(*db_, kTables[idx], topts);
  if (!t.ok()) {
    Status s = t.status();
    CloseAll();
    return s;
  }
  tables_[idx] = std::move(*t);
  return Status::Ok();
}

xbase::Table* TDM4::table(std::string_view name) const noexcept {
  const std::size_t idx = IndexOf(name);
  if (idx >= tables_.size()) return nullptr;
  return tables_[idx].get();
}

Status TDM4::OpenExclusive(std::string_view name, std::string_view tag) {
  if (!db_) return Status::Invalid("the statistics tables are not open");
  const std::size_t idx = IndexOf(name);
  if (idx == std::size(kTables))
    return Status::NotFound("table " + std::string(name) + " is not part of the statistics set");
  if (tables_[idx]) {
    tables_[idx]->Close().IgnoreOnPurpose();  // reopened at once; a failure shows on the open
    tables_[idx].reset();
  }
  xbase::TableOptions opts;
  opts.mode = xbase::OpenMode::kExclusive;
  auto t = xbase::Table::Open(*db_, kTables[idx], opts);
  if (!t.ok()) return t.status();
  tables_[idx] = std::move(*t);
  if (!tag.empty()) ORV_RETURN_IF_ERROR(tables_[idx]->SelectTag(tag));
  return Status::Ok();
}

Status TDM4::EmptyAll() {
  if (!db_) return Status::Invalid("the statistics tables are not open");
  ORV_RETURN_IF_ERROR(db_->Begin());
  for (std::string_view name : kEmptyOrder) {
    xbase::Table* t = table(name);
    Status s =
        t != nullptr ? t->Zap() : Status::Invalid("table " + std::string(name) + " is not open");
    if (!s.ok()) {
      db_->Rollback().IgnoreOnPurpose();  // the failure below is what the caller needs
      return Status(s.code(),
                    "Error: could not truncate: " + std::string(name) + " (" + s.message() + ")");
    }
  }
  ORV_RETURN_IF_ERROR(db_->Commit());
  if (xbase::Table* fs = table("FileStat")) ORV_RETURN_IF_ERROR(fs->SelectTag("FILESTAT"));
  return Status::Ok();
}

Status TDM4::FlushAll() {
  Status first;
  for (auto& t : tables_) {
    if (!t) continue;
    Status s = t->Flush();
    if (!s.ok() && first.ok()) first = s;
  }
  return first;
}

void TDM4::CloseAll() {
  for (std::size_t i = tables_.size(); i-- > 0;) {
    if (!tables_[i]) continue;
    tables_[i]->Flush().IgnoreOnPurpose();  // the set is let go; errors are dropped as the set does
    tables_[i]->Close().IgnoreOnPurpose();  // as the flush above
    tables_[i].reset();
  }
  tables_.clear();
  // Its close copies the rest of the log and removes it: on the checkpointer's thread.
  if (db_ != nullptr && db_->options().checkpointer == &checkpoints_)
    checkpoints_.Close(std::move(db_));
  db_.reset();
  folder_.clear();
}

}  // namespace orv::merge
