#pragma once
// The registry of an installation: the SQLite file <root>/registry.db, mode 0600, holding exactly
//   CREATE TABLE registry(key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,
//                         value TEXT NOT NULL, PRIMARY KEY(key, name))
// with `key` in the form of NormalizeKey. The file is in WAL mode so readers never wait for a
// writer; writers of several processes wait for each other up to the busy timeout. One object may
// be used from several threads.
//
// The store connects on first use and again after a failed connection, so a registry that could
// not be opened at start (root not made yet) works once it can be.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/registry/registry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orv::reg {

inline constexpr std::string_view kRegistryFileName = "registry.db";

struct SqliteRegistryOptions {
  int busy_timeout_ms = 10000;
  // When set, a commit that leaves the write-ahead log 1,000 pages long calls it with the
  // registry file and a `copied` call (on the committing thread, the registry held) in place of
  // SQLite's own copy of the log into the file inside that commit: a merge hands it to a
  // LogCheckpointer, which copies the log and syncs it on a thread of its own, then calls
  // `copied` (from any thread). The first commit after that copies here what was written since
  // (a few pages), so that the next write starts the log again from its beginning, as it does
  // after SQLite's own copy. Unset: SQLite's own.
  std::function<void(const std::filesystem::path& file, std::function<void()> copied)> copy_log =
      nullptr;
};

class SqliteRegistry;
// The registry of this installation: InstallRoot() / "registry.db" (see platform/paths).
Result<std::unique_ptr<SqliteRegistry>> OpenInstallationRegistry(
    SqliteRegistryOptions options = {});

class SqliteRegistry final : public Registry {
 public:
  explicit SqliteRegistry(std::filesystem::path db_file, SqliteRegistryOptions options = {});
  ~SqliteRegistry() override;
  SqliteRegistry(const SqliteRegistry&) = delete;
  SqliteRegistry& operator=(const SqliteRegistry&) = delete;

  // Opens (creating when missing: the parent folder, the file with mode 0600, the table) the
  // registry file. Result: the store, or Io / Corrupt with the file name and SQLite's message.
  static Result<std::unique_ptr<SqliteRegistry>> Open(std::filesystem::path db_file,
                                                      SqliteRegistryOptions options = {});
  // The registry of the installation root (root / "registry.db").
  static Result<std::unique_ptr<SqliteRegistry>> OpenAtRoot(const std::filesystem::path& root,
                                                            SqliteRegistryOptions options = {});

  std::optional<std::string> Read(std::string_view key, std::string_view name) const override;
  Status Write(std::string_view key, std::string_view name, std::string_view value) override;
  Status WriteMany(std::string_view key,
                   const std::vector<std::pair<std::string, std::string>>& values) override;

  const std::filesystem::path& file() const { return file_; }
  // The busy timeout in force, in milliseconds.
  int busy_timeout_ms() const { return options_.busy_timeout_ms; }

 private:
  Status ConnectLocked() const;
  void CloseLocked() const;
  Status WriteLocked(const std::string& key, std::string_view name, std::string_view value) const;
  Status Failure(const char* what) const;
  // copy_log's part of a commit that left the log `pages` long.
  void CopyLongLog(int pages) const;

  std::filesystem::path file_;
  SqliteRegistryOptions options_;
  mutable std::mutex mu_;
  mutable sqlite3* db_ = nullptr;
  mutable sqlite3_stmt* read_ = nullptr;
  mutable sqlite3_stmt* write_ = nullptr;
  mutable bool copy_asked_ = false;                    // copy_log called, the rest not copied yet
  mutable std::shared_ptr<std::atomic<bool>> copied_;  // set by copy_log's `copied`
};

}  // namespace orv::reg
