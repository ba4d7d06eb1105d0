#include "platform/foxpro/sqlite_util.h"

namespace orv::foxpro {

using sqlite::Transient;

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Status SqliteError(sqlite3* db, std::string_view what) {
  const int code = sqlite3_errcode(db);
  std::string msg(what);
  if (!msg.empty()) msg += ": ";
  msg += sqlite3_errmsg(db);
  const int primary = code & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Status::Busy(msg);
  if (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN ||
      primary == SQLITE_READONLY)
    return Status::Io(msg);
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Status::Corrupt(msg);
  return Status::Invalid(msg);
}

Result<Statement> Statement::Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    return SqliteError(db);
  }
  return Statement(stmt);
}

Status Statement::Bind(int index, const Value& v) {
  int rc = SQLITE_OK;
  switch (v.kind()) {
    case Value::Kind::kNull:
      rc = sqlite3_bind_null(stmt_, index);
      break;
    case Value::Kind::kLogical:
      rc = sqlite3_bind_int64(stmt_, index, v.logical() ? 1 : 0);
      break;
    case Value::Kind::kInteger:
      rc = sqlite3_bind_int64(stmt_, index, v.integer());
      break;
    case Value::Kind::kReal:
      rc = sqlite3_bind_double(stmt_, index, v.real());
      break;
    case Value::Kind::kText:
      rc = sqlite3_bind_text(stmt_, index, v.text().data(), static_cast<int>(v.text().size()),
                             Transient());
      break;
  }
  if (rc != SQLITE_OK) return SqliteError(sqlite3_db_handle(stmt_), "bind");
  return Status::Ok();
}

Status Statement::BindAll(const std::vector<Value>& values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    ORV_RETURN_IF_ERROR(Bind(static_cast<int>(i + 1), values[i]));
  return Status::Ok();
}

Result<bool> Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return SqliteError(sqlite3_db_handle(stmt_));
}

Status Statement::Run() {
  for (;;) {
    auto more = Step();
    if (!more.ok()) return more.status();
    if (!*more) return Status::Ok();
  }
}

std::string Statement::ColumnName(int i) const {
  const char* name = sqlite3_column_name(stmt_, i);
  return name ? name : "";
}

Value Statement::Column(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return Value::Integer(sqlite3_column_int64(stmt_, i));
    case SQLITE_FLOAT:
      return Value::Real(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
      const int n = sqlite3_column_bytes(stmt_, i);
      return Value::Text(p ? std::string(p, static_cast<std::size_t>(n)) : std::string());
    }
    default:
      return Value::Null();
  }
}

Status ExecSql(sqlite3* db, std::string_view sql) {
  std::string text(sql);
  char* err = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    Status s = SqliteError(db);
    sqlite3_free(err);
    return s;
  }
  return Status::Ok();
}

Result<ResultSet> QuerySql(sqlite3* db, std::string_view sql, const std::vector<Value>& values) {
  auto stmt = Statement::Prepare(db, sql);
  if (!stmt.ok()) return stmt.status();
  ORV_RETURN_IF_ERROR(stmt->BindAll(values));
  ResultSet rs;
  const int n = stmt->ColumnCount();
  for (int i = 0; i < n; ++i) rs.columns.push_back(stmt->ColumnName(i));
  for (;;) {
    auto more = stmt->Step();
    if (!more.ok()) return more.status();
    if (!*more) break;
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) row.push_back(stmt->Column(i));
    rs.rows.push_back(std::move(row));
  }
  return rs;
}

Status RunSql(sqlite3* db, std::string_view sql, const std::vector<Value>& values) {
  auto stmt = Statement::Prepare(db, sql);
  if (!stmt.ok()) return stmt.status();
  ORV_RETURN_IF_ERROR(stmt->BindAll(values));
  return stmt->Run();
}

}  // namespace orv::foxpro
