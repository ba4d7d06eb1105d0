#pragma once
// Small helpers over libsqlite3 for the command server: a prepared statement that finalises
// itself, binding and reading Values, running plain SQL.

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/foxpro/value.h"
#include "platform/sqlite/glue.h"

namespace orv::foxpro {

using sqlite::QuoteName;

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  // Prepares `sql` on `db`. Fails (kInvalid) with SQLite's message.
  static Result<Statement> Prepare(sqlite3* db, std::string_view sql);

  // Binds values to ?1, ?2, ... in order. Fails (kInvalid) with SQLite's message.
  Status BindAll(const std::vector<Value>& values);
  Status Bind(int index, const Value& value);

  // Steps once: true when a row is ready, false when done. Fails (kInvalid/kBusy/kIo).
  Result<bool> Step();
  // Runs to the end, discarding rows.
  Status Run();

  int ColumnCount() const { return sqlite3_column_count(stmt_); }
  std::string ColumnName(int i) const;
  Value Column(int i) const;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL without values (one or more statements). Fails with SQLite's message.
Status ExecSql(sqlite3* db, std::string_view sql);
// Runs one statement with values and collects every row.
Result<ResultSet> QuerySql(sqlite3* db, std::string_view sql, const std::vector<Value>& values);
// Runs one statement with values, discarding rows.
Status RunSql(sqlite3* db, std::string_view sql, const std::vector<Value>& values);

// Status from the connection's last error, with `what` in front when not empty.
Status SqliteError(sqlite3* db, std::string_view what = {});

}  // namespace orv::foxpro
