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

// Binds the value to ?index (logicals as 1 and 0); reads column i back (blobs as text).
Status BindValue(sqlite::Statement& st, int index, const Value& value);
Value ColumnValue(const sqlite::Statement& st, int i);

// Status from the connection's last error, with `what` in front when not empty.
Status SqliteError(sqlite3* db, std::string_view what = {});

}  // namespace orv::foxpro
