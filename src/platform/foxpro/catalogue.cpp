#include "platform/foxpro/catalogue.h"

#include "base/ascii.h"
#include "platform/foxpro/sqlite_util.h"

namespace orv::foxpro {

int TableInfo::ColumnIndex(std::string_view column) const noexcept {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (ascii::EqualsIgnoreCase(columns[i].name, column)) return static_cast<int>(i);
  return -1;
}

Result<bool> Catalogue::Exists(std::string_view name, bool temp) const {
  const std::string sql = std::string("SELECT name FROM ") + (temp ? "temp" : "main") +
                          ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
  auto rs = QuerySql(db_, sql, {Value::Text(std::string(name))});
  if (!rs.ok()) return rs.status();
  return !rs->rows.empty();
}

Result<std::optional<TableInfo>> Catalogue::FindIn(std::string_view name, bool temp) const {
  const std::string sql = std::string("SELECT name FROM ") + (temp ? "temp" : "main") +
                          ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
  auto rs = QuerySql(db_, sql, {Value::Text(std::string(name))});
  if (!rs.ok()) return rs.status();
  if (rs->rows.empty()) return std::optional<TableInfo>();
  TableInfo info;
  info.name = rs->rows[0][0].ToText();
  info.temp = temp;
  auto cols = QuerySql(
      db_, std::string("PRAGMA ") + info.schema() + ".table_info(" + QuoteName(info.name) + ")",
      {});
  if (!cols.ok()) return cols.status();
  for (const auto& row : cols->rows) {
    ColumnInfo c;
    c.name = row[1].ToText();
    c.decl_type = ascii::Upper(row[2].ToText());
    if (ascii::EqualsIgnoreCase(c.name, kDeletedColumn)) {
      info.has_deleted = true;
      continue;
    }
    info.columns.push_back(std::move(c));
  }
  return std::optional<TableInfo>(std::move(info));
}

Result<std::optional<TableInfo>> Catalogue::Find(std::string_view name) const {
  auto cursor = FindIn(name, true);
  if (!cursor.ok() || cursor->has_value()) return cursor;
  return FindIn(name, false);
}

}  // namespace orv::foxpro
