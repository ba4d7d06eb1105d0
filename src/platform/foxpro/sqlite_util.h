#pragma once
// The command server's SQL on the platform's statement seam (platform/sqlite/statement.h): its
// Values bound and read back, plain SQL run. Errors that are not locks, damage or I/O are Invalid:
// the command server's SQL comes from its caller.

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/foxpro/value.h"
#include "platform/sqlite/glue.h"
#include "platform/sqlite/statement.h"

namespace orv::foxpro {

using sqlite::QuoteName;

// Runs SQL without values (one or more statements). Fails with SQLite's message.
Status ExecSql(sqlite3* db, std::string_view sql);
// Runs one statement with values and collects every row.
Result<ResultSet> QuerySql(sqlite3* db, std::string_view sql, const std::vector<Value>& values);
// Runs one statement with values, discarding rows.
Status RunSql(sqlite3* db, std::string_view sql, const std::vector<Value>& values);

// Runs `body` inside a savepoint: all of it or none of it. Outside a transaction the savepoint
// opens as a write transaction at once (BEGIN IMMEDIATE), so that a body which reads and then
// writes waits for another connection's write (the busy timeout) instead of failing at once with
// "database is locked" when its read lock cannot be upgraded. Every write of the command server
// that reads first (the catalogue, a source table) goes through here.
template <typename Fn>
Status Atomically(sqlite3* db, Fn&& body) {
  const bool outermost = sqlite3_get_autocommit(db) != 0;
  if (outermost) ORV_RETURN_IF_ERROR(ExecSql(db, "BEGIN IMMEDIATE"));
  if (Status opened = ExecSql(db, "SAVEPOINT orvfox"); !opened.ok()) {
    if (outermost) ExecSql(db, "ROLLBACK").IgnoreOnPurpose();  // the failed savepoint is reported
    return opened;
  }
  Status s = body();
  if (!s.ok()) {
    ExecSql(db, "ROLLBACK TO orvfox").IgnoreOnPurpose();  // the body's failure is what we report
    ExecSql(db, "RELEASE orvfox").IgnoreOnPurpose();      // ends the savepoint after the rollback
    if (outermost) ExecSql(db, "ROLLBACK").IgnoreOnPurpose();  // ends the write transaction too
    return s;
  }
  Status released = ExecSql(db, "RELEASE orvfox");
  if (outermost) {
    if (released.ok()) return ExecSql(db, "COMMIT");
    ExecSql(db, "ROLLBACK").IgnoreOnPurpose();  // the failed release is what we report
  }
  return released;
}

// Binds the value to ?index (logicals as 1 and 0); reads column i back (blobs as text).
Status BindValue(sqlite::Statement& st, int index, const Value& value);
Value ColumnValue(const sqlite::Statement& st, int i);

// Status from the connection's last error, with `what` in front when not empty.
Status SqliteError(sqlite3* db, std::string_view what = {});

}  // namespace orv::foxpro
