#pragma once
// An SQLite connection of its own, for a component that reads a file outside the table layer
// (the report engine's result tables). Statements are made through it (statement.h); the raw
// handle stays here.

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"
#include "platform/sqlite/statement.h"

namespace orv::sqlite {

class Connection {
 public:
  Connection() = default;
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      sqlite3_close(db_);
      db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
  }

  // Opens an existing file for reading and writing; a locked file is waited for up to `busy_ms`.
  // Io "cannot open <what> <file>: ..." when it cannot be opened.
  static Result<Connection> OpenExisting(const std::string& file, std::string_view what,
                                         int busy_ms) {
    Connection c;
    const int rc = sqlite3_open_v2(file.c_str(), &c.db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
      return Status::Io("cannot open " + std::string(what) + " " + file + ": " +
                        (c.db_ != nullptr ? sqlite3_errmsg(c.db_) : "out of memory"));
    }
    sqlite3_busy_timeout(c.db_, busy_ms);
    return c;
  }

  // A statement owned by the caller; `what` and `otherwise` as for Statement::Prepare.
  Result<Statement> Prepare(std::string_view sql, std::string_view what = {},
                            Code otherwise = Code::kIo) const {
    return Statement::Prepare(db_, sql, what, otherwise);
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace orv::sqlite
