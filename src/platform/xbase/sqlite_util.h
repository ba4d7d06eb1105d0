#pragma once
// Private to the table layer: SQLite glue (values, binding, statement reset, error text).

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/sqlite/glue.h"

namespace orv::xbase::detail {

using sqlite::Transient;

// One stored column value, as SQLite gave it.
struct Value {
  enum class Type : std::uint8_t { kNull, kInt, kReal, kText, kBlob };
  Type type = Type::kNull;
  std::int64_t i = 0;
  double d = 0;
  std::string s;  // text or blob bytes

  static Value Int(std::int64_t v) {
    Value x;
    x.type = Type::kInt;
    x.i = v;
    return x;
  }
  static Value Real(double v) {
    Value x;
    x.type = Type::kReal;
    x.d = v;
    return x;
  }
  static Value Text(std::string_view v) {
    Value x;
    x.type = Type::kText;
    x.s = v;
    return x;
  }
  static Value Blob(std::string_view v) {
    Value x;
    x.type = Type::kBlob;
    x.s = v;
    return x;
  }
  bool operator==(const Value&) const = default;
};

inline int Bind(sqlite3_stmt* st, int idx, const Value& v) {
  switch (v.type) {
    case Value::Type::kNull:
      return sqlite3_bind_null(st, idx);
    case Value::Type::kInt:
      return sqlite3_bind_int64(st, idx, v.i);
    case Value::Type::kReal:
      return sqlite3_bind_double(st, idx, v.d);
    case Value::Type::kText:
      return sqlite3_bind_text64(st, idx, v.s.data(), v.s.size(), Transient(), SQLITE_UTF8);
    case Value::Type::kBlob:
      return sqlite3_bind_blob64(st, idx, v.s.data(), v.s.size(), Transient());
  }
  return SQLITE_MISUSE;
}

inline Value Column(sqlite3_stmt* st, int idx) {
  switch (sqlite3_column_type(st, idx)) {
    case SQLITE_INTEGER:
      return Value::Int(sqlite3_column_int64(st, idx));
    case SQLITE_FLOAT:
      return Value::Real(sqlite3_column_double(st, idx));
    case SQLITE_TEXT: {
      const auto* p = sqlite3_column_text(st, idx);
      const int n = sqlite3_column_bytes(st, idx);
      return Value::Text(
          std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)));
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_column_blob(st, idx);
      const int n = sqlite3_column_bytes(st, idx);
      return Value::Blob(
          n > 0 ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
                : std::string_view());
    }
    default:
      return Value();
  }
}

// Resets and unbinds a cached statement when the scope ends.
class StmtGuard {
 public:
  explicit StmtGuard(sqlite3_stmt* st) : st_(st) {}
  ~StmtGuard() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  StmtGuard(const StmtGuard&) = delete;
  StmtGuard& operator=(const StmtGuard&) = delete;

 private:
  sqlite3_stmt* st_;
};

// A Status for an SQLite failure: Busy for lock waits that ran out, Io otherwise.
inline Status SqliteError(sqlite3* db, int rc, std::string_view what) {
  std::string msg(what);
  msg += ": ";
  msg += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Status::Busy(std::move(msg));
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Status::Corrupt(std::move(msg));
  return Status::Io(std::move(msg));
}

}  // namespace orv::xbase::detail
