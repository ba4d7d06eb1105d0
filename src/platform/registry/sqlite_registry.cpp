/*
 * Stores registry values as rows of one SQLite table, through one connection and two prepared
 * statements that are kept between calls. Each read or write normalises the key, takes the mutex
 * and calls ConnectLocked, which opens the file only when no connection is held. The methods
 * ending in Locked, and Failure and CopyLongLog, expect the mutex to be held already. With
 * copy_log set, commits also run a hook that asks for long logs to be copied elsewhere.
 */
#include "platform/registry/sqlite_registry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/paths/paths.h"

namespace orv::reg {
namespace {

// NOCASE on both columns covers lookups and the primary key, so spellings that differ only in
// ASCII case share one row.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS registry(key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL "
    "COLLATE NOCASE, value TEXT NOT NULL, PRIMARY KEY(key, name))";
constexpr const char* kReadSql = "SELECT value FROM registry WHERE key = ?1 AND name = ?2";
// On a conflict only the value changes; key and name keep the case they were first written with.
constexpr const char* kWriteSql =
    "INSERT INTO registry(key, name, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key, name) DO UPDATE SET value = excluded.value";

// Binds text that outlives the statement's step (SQLITE_STATIC, spelled without its C cast).
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLite keeps only the pointer, so the callers clear the bindings before their strings go away.
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), nullptr);
}

}  // namespace

SqliteRegistry::SqliteRegistry(std::filesystem::path db_file, SqliteRegistryOptions options)
    : file_(std::move(db_file)), options_(options) {}

SqliteRegistry::~SqliteRegistry() {
  std::lock_guard<std::mutex> lock(mu_);
  CloseLocked();
}

Result<std::unique_ptr<SqliteRegistry>> SqliteRegistry::Open(std::filesystem::path db_file,
                                                             SqliteRegistryOptions options) {
  auto reg = std::make_unique<SqliteRegistry>(std::move(db_file), options);
  {
    // The inner scope releases the mutex before reg can be destroyed on a failed connect; the
    // destructor locks the same mutex.
    std::lock_guard<std::mutex> lock(reg->mu_);
    ORV_RETURN_IF_ERROR(reg->ConnectLocked());
  }
  return reg;
}

Result<std::unique_ptr<SqliteRegistry>> SqliteRegistry::OpenAtRoot(
    const std::filesystem::path& root, SqliteRegistryOptions options) {
  return Open(root / std::string(kRegistryFileName), options);
}

Result<std::unique_ptr<SqliteRegistry>> OpenInstallationRegistry(SqliteRegistryOptions options) {
  return SqliteRegistry::OpenAtRoot(paths::InstallRoot(), options);
}

// Reads the connection's latest error, so call it before CloseLocked or any further SQL on the
// connection.
Status SqliteRegistry::Failure(const char* what) const {
  const int code = db_ != nullptr ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
  std::string msg = "The registry file " + file_.string() + " cannot be " + what + ": " +
                    (db_ != nullptr ? sqlite3_errmsg(db_) : "not open") + ".";
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return Status::Busy(std::move(msg));
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) return Status::Corrupt(std::move(msg));
  return Status::Io(std::move(msg));
}

void SqliteRegistry::CloseLocked() const {
  // Finalizing a null statement does nothing, so this also cleans up a connection that failed
  // halfway. The pointers are nulled because ConnectLocked takes a non-null db_ as ready for use.
  sqlite3_finalize(read_);
  sqlite3_finalize(write_);
  read_ = write_ = nullptr;
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Status SqliteRegistry::ConnectLocked() const {
  if (db_ != nullptr) return Status::Ok();
  std::error_code ec;
  // The error is not looked at here: if the folder is still missing, the open below fails and
  // reports it.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  // Create the file ourselves so that it is private from its first byte.
  const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    return Status::Io("The registry file " + file_.string() +
                          " cannot be opened: " + std::generic_category().message(err) + ".",
                      err);
  }
  ::close(fd);
  // NOMUTEX turns off SQLite's own locking of the connection, so mu_ must be held for every use of
  // it.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // A failed open can still leave a handle, which supplies the message and then has to be closed.
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    Status s = Failure("opened");
    CloseLocked();
    return s;
  }
  sqlite3_busy_timeout(db_, options_.busy_timeout_ms);
  // Two programs opening a new file at once may meet while one switches it to WAL; SQLite does
  // not wait for that lock itself, so the set-up is retried until the busy timeout.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.busy_timeout_ms);
  // All three statements share the one deadline. The WAL switch comes first, and the table exists
  // before the statements that name it are prepared.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema}) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
      Status s = Failure("prepared");
      CloseLocked();
      return s;
    }
  }
  if (options_.copy_log) {
    copy_asked_ = false;
    // The hook runs inside the committing call with mu_ held, so it must not lock again. It keeps
    // a raw pointer to this object, which can be neither copied nor moved. Returning SQLITE_OK
    // keeps the commit's own result unchanged.
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char* schema, int pages) {
          if (std::string_view(schema) == "main")
            static_cast<const SqliteRegistry*>(self)->CopyLongLog(pages);
          return SQLITE_OK;
        },
        const_cast<SqliteRegistry*>(this));
  }
  if (sqlite3_prepare_v2(db_, kReadSql, -1, &read_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, kWriteSql, -1, &write_, nullptr) != SQLITE_OK) {
    Status s = Failure("read");
    CloseLocked();
    return s;
  }
  return Status::Ok();
}

void SqliteRegistry::CopyLongLog(int pages) const {
  // In place of SQLite's automatic checkpoint (which the hook replaces), at the same length.
  constexpr int kCopyAtPages = 1000;
  // For example, a commit leaving 999 pages does nothing, one leaving 1000 asks for a copy, and
  // one leaving 1004 while that copy runs returns below. The first commit after `copied` was
  // called takes this branch. The acquire load pairs with the release store in the callback.
  if (copy_asked_ && copied_->load(std::memory_order_acquire)) {
    // The long log is in the file: what the commits since added follows it here, and the next
    // write starts the log again (a failure leaves the records in the log for the next copy).
    copy_asked_ = false;
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return;
  }
  if (copy_asked_ || pages < kCopyAtPages) return;
  copy_asked_ = true;
  // A new flag for each request means a late `copied` from an earlier one cannot mark this one
  // done. The callback shares ownership of the flag, so it may be called even after the registry
  // is gone.
  copied_ = std::make_shared<std::atomic<bool>>(false);
  options_.copy_log(file_, [copied = copied_] { copied->store(true, std::memory_order_release); });
}

std::optional<std::string> SqliteRegistry::Read(std::string_view key, std::string_view name) const {
  const std::string k = NormalizeKey(key);
  std::lock_guard<std::mutex> lock(mu_);
  if (!ConnectLocked().ok()) return std::nullopt;
  std::optional<std::string> out;
  // A missing row, a bind error and a failed step all leave out empty; the caller sees the same
  // nullopt for each.
  if (BindText(read_, 1, k) == SQLITE_OK && BindText(read_, 2, name) == SQLITE_OK &&
      sqlite3_step(read_) == SQLITE_ROW) {
    // The bytes are copied before the reset, which ends the life of SQLite's pointer. The length
    // is asked for after the text, so that it counts the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read_, 0));
    const int bytes = sqlite3_column_bytes(read_, 0);
    out = text != nullptr ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
  }
  // Without the reset the SELECT would keep its read snapshot open after the call.
  sqlite3_reset(read_);
  sqlite3_clear_bindings(read_);
  return out;
}

Status SqliteRegistry::WriteLocked(const std::string& key, std::string_view name,
                                   std::string_view value) const {
  int rc = BindText(write_, 1, key);
  if (rc == SQLITE_OK) rc = BindText(write_, 2, name);
  if (rc == SQLITE_OK) rc = BindText(write_, 3, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(write_);
  // The failure is built before the reset and clear, while the connection still reports this
  // step's error.
  Status s = rc == SQLITE_DONE ? Status::Ok() : Failure("written");
  sqlite3_reset(write_);
  sqlite3_clear_bindings(write_);
  return s;
}

Status SqliteRegistry::Write(std::string_view key, std::string_view name, std::string_view value) {
  const std::string k = NormalizeKey(key);
  std::lock_guard<std::mutex> lock(mu_);
  ORV_RETURN_IF_ERROR(ConnectLocked());
  Status s = WriteLocked(k, name, value);
  // A busy store leaves the connection usable, so it is kept; other failures drop it.
  if (!s.ok() && s.code() != Code::kBusy) CloseLocked();  // reconnect on the next call
  return s;
}

Status SqliteRegistry::WriteMany(std::string_view key,
                                 const std::vector<std::pair<std::string, std::string>>& values) {
  const std::string k = NormalizeKey(key);
  std::lock_guard<std::mutex> lock(mu_);
  ORV_RETURN_IF_ERROR(ConnectLocked());
  // IMMEDIATE takes the write lock at once, so the busy timeout covers the whole step.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Failure("written");
  // A name given twice ends with its later value, and an empty list commits with nothing changed.
  for (const auto& [name, value] : values) {
    Status s = WriteLocked(k, name, value);
    if (!s.ok()) {
      // The rollback undoes the values already written in this call; s already holds the message,
      // which this statement could replace.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return s;
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Status s = Failure("written");
    // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection would
    // then fail.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return s;
  }
  return Status::Ok();
}

}  // namespace orv::reg
