#pragma once
// Catalogue of the tables a query may name: the cursors of the connection (SQLite temp tables)
// and the tables of the folder's database, read from SQLite's own schema (sqlite_master and
// PRAGMA table_info). Names are case-blind; the deleted-flag column _DELETED is listed apart.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::foxpro {

inline constexpr std::string_view kDeletedColumn = "_DELETED";

struct ColumnInfo {
  std::string name;       // as stored (upper case in tables of the layer)
  std::string decl_type;  // upper case: TEXT, INTEGER, REAL, NUMERIC, BLOB or empty
};

struct TableInfo {
  std::string name;                 // as stored
  bool temp = false;                // a cursor of this connection
  std::vector<ColumnInfo> columns;  // without _DELETED
  bool has_deleted = false;

  // Index of the column of that name (case-blind), or -1.
  int ColumnIndex(std::string_view column) const noexcept;
  // "temp" or "main"
  const char* schema() const noexcept { return temp ? "temp" : "main"; }
};

class Catalogue {
 public:
  explicit Catalogue(sqlite3* db) : db_(db) {}

  // The cursor of that name, else the table of that name; nullopt when neither exists.
  // Fails only when SQLite cannot read its schema.
  Result<std::optional<TableInfo>> Find(std::string_view name) const;
  // Whether a table of that name exists in the given schema.
  Result<bool> Exists(std::string_view name, bool temp) const;
  // The table of that name in one schema only (cursors when `temp`).
  Result<std::optional<TableInfo>> FindIn(std::string_view name, bool temp) const;

 private:
  sqlite3* db_;
};

}  // namespace orv::foxpro
