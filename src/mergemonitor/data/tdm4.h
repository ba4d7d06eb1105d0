#pragma once
// TDM4: the statistics table set of one profile (Sites/<profile>/Data/statistics.db).
//
// The driver and the engine point it at a profile's Data folder, open the whole set exclusively,
// and close it after the profile. While the set is open no other program can open these tables
// (their lock files are held); the aggregators write through database() inside the run's
// transaction. A table missing from the file is created empty from the catalogue when the set is
// opened.
//
// Not thread-safe; one TDM4 belongs to the merge monitor's one thread.

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/xbase/database.h"
#include "platform/xbase/log_checkpointer.h"
#include "platform/xbase/table.h"

namespace orv::merge {

// The table components of the set, in component order (file aliases).
std::span<const std::string_view> Tdm4Tables() noexcept;
// The order in which EmptyAll empties them.
std::span<const std::string_view> Tdm4EmptyOrder() noexcept;

class TDM4 {
 public:
  explicit TDM4(xbase::DatabaseOptions options = {}) : options_(std::move(options)) {}
  ~TDM4() { CloseAll(); }
  TDM4(const TDM4&) = delete;
  TDM4& operator=(const TDM4&) = delete;

  // Points the set at `folder` and opens every table exclusively, from the last component to the
  // first. An empty folder opens nothing and succeeds. A table that cannot be opened (held by
  // another program: Busy "table <name> is in use"; Io) closes the whole set and returns the
  // failure; nothing stays open.
  Status OpenAll(const std::filesystem::path& folder);
  // Opens only `table` of `folder` (shared, read-only): the merge run's no-new-data test.
  Status OpenOnly(const std::filesystem::path& folder, std::string_view table);

  bool is_open() const noexcept { return db_ != nullptr; }
  const std::filesystem::path& folder() const noexcept { return folder_; }
  // The open database of the set (null when closed).
  xbase::Database* database() const noexcept { return db_.get(); }
  // The open table of `name` (any case), or null.
  xbase::Table* table(std::string_view name) const noexcept;

  // Closes `table` when open, reopens it exclusively and selects `tag`.
  Status OpenExclusive(std::string_view table, std::string_view tag);

  // Empties every table of the set (Tdm4EmptyOrder) in one transaction, then selects the tag
  // FILESTAT of FileStat. A table that cannot be emptied rolls all of them back and stops with
  // "Error: could not truncate: <name>" (the caller writes it to the profile's LastError).
  Status EmptyAll();

  // Writes every open table. The first failure is returned; the others are still flushed.
  Status FlushAll();
  // Writes and closes every open table, from the last to the first; failures are dropped (the
  // set is being let go). Closes the database.
  void CloseAll();

 private:
  xbase::DatabaseOptions options_;
  // Copies the statistics file's log back after a save's commit and closes the file, beside the
  // rest of the run; waited for when the set goes (before db_ would, so declared first).
  xbase::LogCheckpointer checkpoints_;
  std::filesystem::path folder_;
  std::unique_ptr<xbase::Database> db_;
  std::vector<std::unique_ptr<xbase::Table>> tables_;  // component order; null when closed
};

}  // namespace orv::merge
