/*
 * Carries values between the dialect's Value type and SQLite, and runs SQL on an open connection.
 * Statements with parameters are prepared and bound in one shared helper, then either read
 * completely into a ResultSet or run without returning rows. Plain SQL text without parameters
 * goes straight to sqlite3_exec. SQLite failures come back as a Status, not as exceptions.
 */
#include "platform/foxpro/sqlite_util.h"

namespace orv::foxpro {

// Reads the connection's most recent error code, so call it before anything else uses the
// connection.
Status SqliteError(sqlite3* db, std::string_view what) {
  return sqlite::Error(db, sqlite3_errcode(db), what, Code::kInvalid);
}

Status BindValue(sqlite::Statement& st, int index, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      return st.BindNull(index);
    case Value::Kind::kLogical:
      // SQLite has no logical type, so true is stored as 1 and reads back as an integer through
      // ColumnValue.
      return st.BindInt(index, v.logical() ? 1 : 0);
    case Value::Kind::kInteger:
      return st.BindInt(index, v.integer());
    case Value::Kind::kReal:
      return st.BindReal(index, v.real());
    case Value::Kind::kText:
      return st.BindText(index, v.text());
  }
  return Status::Invalid("bind: a value of no known kind");
}

Value ColumnValue(const sqlite::Statement& st, int i) {
  const sqlite::Value v = st.Column(i);
  switch (v.type) {
    case sqlite::Value::Type::kInt:
      return Value::Integer(v.i);
    case sqlite::Value::Type::kReal:
      return Value::Real(v.d);
    case sqlite::Value::Type::kText:
    case sqlite::Value::Type::kBlob:
      return Value::Text(v.s);
    case sqlite::Value::Type::kNull:
      break;
  }
  return Value::Null();
}

namespace {

Result<sqlite::Statement> PrepareWithValues(sqlite3* db, std::string_view sql,
                                            const std::vector<Value>& values) {
  auto stmt = sqlite::Statement::Prepare(db, sql, "", Code::kInvalid);
  if (!stmt.ok()) return stmt.status();
  // SQLite numbers parameters from 1, so values[0] fills ?1.
  for (std::size_t i = 0; i < values.size(); ++i)
    ORV_RETURN_IF_ERROR(BindValue(*stmt, static_cast<int>(i + 1), values[i]));
  return stmt;
}

}  // namespace

Status ExecSql(sqlite3* db, std::string_view sql) {
  // sqlite3_exec needs zero-terminated text, which a string_view doesn't guarantee.
  std::string text(sql);
  char* err = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    Status s = SqliteError(db);
    // The message SQLite allocated must be freed here; the status is built from the connection
    // instead.
    sqlite3_free(err);
    return s;
  }
  return Status::Ok();
}

Result<ResultSet> QuerySql(sqlite3* db, std::string_view sql, const std::vector<Value>& values) {
  auto stmt = PrepareWithValues(db, sql, values);
  if (!stmt.ok()) return stmt.status();
  ResultSet rs;
  const int n = stmt->ColumnCount();
  for (int i = 0; i < n; ++i) rs.columns.push_back(stmt->ColumnName(i));
  for (;;) {
    auto more = stmt->Step();
    if (!more.ok()) return more.status();
    if (!*more) break;
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) row.push_back(ColumnValue(*stmt, i));
    rs.rows.push_back(std::move(row));
  }
  return rs;
}

Status RunSql(sqlite3* db, std::string_view sql, const std::vector<Value>& values) {
  auto stmt = PrepareWithValues(db, sql, values);
  if (!stmt.ok()) return stmt.status();
  return stmt->Run();
}

}  // namespace orv::foxpro
