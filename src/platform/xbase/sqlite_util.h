#pragma once
// Private to the table layer: the names it uses for the SQLite seam of platform/sqlite.

#include "platform/sqlite/statement.h"

namespace orv::xbase::detail {

using sqlite::Transient;
using sqlite::Value;
using StmtGuard = sqlite::ResetGuard;

inline int Bind(sqlite3_stmt* st, int idx, const Value& v) { return sqlite::BindValue(st, idx, v); }
inline Value Column(sqlite3_stmt* st, int idx) { return sqlite::ColumnValue(st, idx); }
inline Status SqliteError(sqlite3* db, int rc, std::string_view what) {
  return sqlite::Error(db, rc, what);
}

}  // namespace orv::xbase::detail
