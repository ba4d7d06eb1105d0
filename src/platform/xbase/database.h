#pragma once
// One folder of xBase tables, kept as one SQLite database file.
//
// Datamain/datamain.db holds the system tables, Sites/<profile>/Data/statistics.db a profile's
// statistics. The file is opened in WAL mode with a busy timeout, so the merge monitor, the report
// server and the `sqlite3` command can use it at once. A missing file is created; a table the
// catalogue knows is created (with its index tags) the first time it is opened; a table that lacks
// a column the catalogue has gets the column added with its default.
//
// A Database is used from one thread at a time, unless it is opened `serialized`: then SQLite
// serialises every call on the connection, and a thread that reads what the connection keeps of
// its last statement (rows changed, last record number, error message) holds the connection
// across the statement and the read (sqlite::ConnectionHold). The statement cache stays the
// opening thread's. Tables opened on it must be closed before it is destroyed.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/sqlite/glue.h"
#include "platform/sqlite/statement.h"
#include "platform/xbase/catalogue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orv::xbase {

class LogCheckpointer;

struct DatabaseOptions {
  // SQLite VFS to open the file through; empty = the default. Tests pass a fault-injecting one.
  std::string vfs_name;
  // How long a statement waits for another connection's write lock before it gives kBusy.
  int busy_timeout_ms = 10000;
  // Open for reading only: no file, table or column is created.
  bool read_only = false;
  // Start the disk's write-out of the file and its log while they are written, so a sync waits
  // only for the rest (writeback_vfs.h). Off for a scratch file that is never synced.
  bool early_write_out = true;
  // SQLite page size in bytes (a power of two from 512 to 65536) of a file this open creates;
  // 0: SQLite's default. A file that exists keeps the page size it was made with.
  int new_file_page_size = 0;
  // SQLite's serialized mode for the connection (its calls may come from two threads), where the
  // default is the cheaper mode of a connection used by one thread.
  bool serialized = false;
  // Copies the write-ahead log back into the file on this helper's thread, after the commit that
  // makes it long, instead of inside that commit (log_checkpointer.h); null: SQLite copies it
  // itself. Must outlive the Database. Not used by a file opened for reading only.
  LogCheckpointer* checkpointer = nullptr;
};

class Database {
 public:
  // Opens (creating when missing, unless read-only) the file `file_name` in `folder`.
  // NotFound when the folder does not exist (or, read-only, the file); Io when SQLite cannot open
  // or set up the file. The catalogue must outlive the Database.
  static Result<std::unique_ptr<Database>> Open(const std::filesystem::path& folder,
                                                std::string_view file_name,
                                                const Catalogue& catalogue,
                                                DatabaseOptions options = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const Catalogue& catalogue() const noexcept { return *catalogue_; }
  const std::filesystem::path& folder() const noexcept { return folder_; }
  const std::filesystem::path& file() const noexcept { return file_; }
  bool read_only() const noexcept { return options_.read_only; }
  const DatabaseOptions& options() const noexcept { return options_; }

  // The catalogue entry of `table` (any case); NotFound "table <name> is not known" otherwise.
  Result<const TableDef*> Find(std::string_view table) const;
  // Creates `table` from the catalogue when it is missing and adds missing columns and tags.
  // NotFound when the catalogue lacks it; Io on an SQLite failure; Refused when read-only.
  Status EnsureTable(std::string_view table);
  // False for a field of the catalogue that the file's table lacks: a file opened read-only is
  // not changed, and its table's readers give such a field's default value. Known after
  // EnsureTable.
  bool StoresField(std::string_view table, std::string_view field) const;
  // EnsureTable for every table of the catalogue, in catalogue order, in one transaction (a
  // level of the caller's when one is open): on a failure none of it is kept.
  Status EnsureAllTables();
  // True when the table exists in the file (whether or not the catalogue knows it).
  Result<bool> HasTable(std::string_view table);

  // Transactions. Begin at depth 0 starts an immediate write transaction; deeper calls open a
  // savepoint, so Begin/Commit pairs nest. Commit at depth 1 commits the file; a failed commit
  // rolls the whole transaction back and returns the error (nothing half-written). Rollback undoes
  // the innermost level. Invalid when there is no open level.
  Status Begin();
  Status Commit();
  Status Rollback();
  int transaction_depth() const noexcept { return depth_; }
  // Of a serialized connection: holds it while the returned hold lives (see the top).
  [[nodiscard]] sqlite::ConnectionHold Hold() const noexcept { return sqlite::ConnectionHold(db_); }
  // Whether SQLite has a transaction open on the connection (it ends one over some failures).
  bool in_transaction() const noexcept;
  // For a thread sharing the connection, holding it, after its statement failed: when SQLite ended
  // the transaction over the failure, a new one is begun, so that the other thread's statements
  // stay uncommitted until it hears of the failure and rolls everything back.
  void KeepTransactionOpen() noexcept;

  // The SQLite connection, for platform/ (the command server) and for tests that read the file
  // directly; the rest of the system reaches the file through Query and the tables.
  sqlite3* handle() const noexcept { return db_; }

  // Runs SQL text that holds no values (the layer's own DDL and pragmas). Io with SQLite's message.
  Status ExecuteNoValues(const std::string& sql);
  // A prepared statement for `sql`, kept for reuse; reset and unbound on return. The pointer
  // stays valid while the Database lives. Io with SQLite's message when it does not compile.
  Result<sqlite3_stmt*> Prepare(const std::string& sql);
  // The same statement on the platform's seam: reset and unbound when the returned Statement
  // goes, its errors naming the file. Io with SQLite's message when it does not compile.
  Result<sqlite::Statement> Query(const std::string& sql);
  // The cached statement for a user that keeps it across uses and resets it after each
  // (sqlite::Statement::View); valid while the Database lives.
  Result<sqlite::Statement> Cached(const std::string& sql);
  // A statement of the caller's own, not cached, compiled for many runs; finalised when the
  // Statement goes, which must be before the Database.
  Result<sqlite::Statement> PrepareOwn(const std::string& sql);

 private:
  Database() = default;
  struct StatementCache;

  const Catalogue* catalogue_ = nullptr;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  DatabaseOptions options_;
  std::string vfs_in_use_;  // the file layer the file was opened through ("" = the default)
  sqlite3* db_ = nullptr;
  int depth_ = 0;
  std::unique_ptr<StatementCache> statements_;
};

// Commits on Commit(), rolls back when destroyed without it. For one operation's writes.
class Transaction {
 public:
  // Begins a level on `db`; check status() before writing.
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  const Status& status() const noexcept { return begin_status_; }
  Status Commit();
  Status Rollback();

 private:
  Database* db_;
  Status begin_status_;
  bool open_ = false;
};

// SQLite text for an identifier from the catalogue: "name" with any quote doubled.
using sqlite::QuoteName;

namespace detail {
// The SQL literal of a field's default value (the value a column added to an older file takes);
// from the catalogue, never from outside.
std::string DefaultLiteral(const FieldDef& f);
}  // namespace detail

}  // namespace orv::xbase
