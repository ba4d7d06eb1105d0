/*
 * Holds the open statistics database of one profile and can empty its tables for a rebuild.
 * OpenAll must succeed before EmptyAll, which works through a fixed list of table names inside a
 * single transaction.
 */
#include "mergemonitor/engine/statistics_database.h"

#include <array>
#include <string_view>

#include "mergemonitor/data/statistics_catalogue.h"
#include "platform/xbase/table.h"

namespace orv::merge {
namespace {

// The order in which a rebuild empties the set.
constexpr std::array<std::string_view, 28> kEmptyOrder = {
    "FilesRead", "Complete",   "FilNames",      "FileStat",   "IP",        "IPMain",
    "FilesErr",  "Referer",    "Browser",       "SearchEn",   "Platform",  "AuthUser",
    "KeyWords",  "KeyWord",    "Contents",      "ViewsPerVisit", "LengthOfVisit", "WatchStats",
    "VisitIP",   "VisitAuth",  "srcphrases",    "xReferer",   "XIPCountry", "xtransact",
    "filnamesc", "filestatc",  "VisLast200",    "VisLastPg"};

}  // namespace

// The new database is stored only after its tables have been ensured, and the old one is closed
// first, so a failure at either step leaves db_ null.
Status StatisticsDatabase::OpenAll(const std::string& data_folder) {
  CloseAll();
  auto db = xbase::Database::Open(data_folder, kStatisticsFile, StatisticsCatalogue());
  if (!db.ok()) return db.status();
  ORV_RETURN_IF_ERROR((*db)->EnsureAllTables());
  db_ = std::move(*db);
  return Status::Ok();
}

Status StatisticsDatabase::EmptyAll() {
  if (!db_) return Status::Invalid("the statistics tables are not open");
  xbase::Transaction tx(*db_);
  ORV_RETURN_IF_ERROR(tx.status());
  for (std::string_view name : kEmptyOrder) {
    // A listed name that the catalogue lacks is passed over, not treated as an error.
    if (db_->catalogue().Find(name) == nullptr) continue;
    xbase::TableOptions options;
    options.mode = xbase::OpenMode::kExclusive;
    auto table = xbase::Table::Open(*db_, name, options);
    // The table name is put before the message while the code is kept, so a caller can still tell
    // kinds of failure apart.
    if (!table.ok()) return Status(table.status().code(), std::string(name) + ": " + table.status().message());
    const Status zapped = (*table)->Zap();
    if (!zapped.ok()) return Status(zapped.code(), std::string(name) + ": " + zapped.message());
    ORV_RETURN_IF_ERROR((*table)->Close());
  }
  return tx.Commit();
}

// Destroys the database object, so a pointer obtained earlier from database() must not be used
// after this.
void StatisticsDatabase::CloseAll() { db_.reset(); }

}  // namespace orv::merge
