/*
 * Reads a stored result table whole into memory and keeps that copy in step with the SQLite table
 * when a cell is changed. Open connects on first use, checks that the table exists and fills the
 * rows, which Rows and SetNumber then work on until Close. The free functions turn cells into
 * numbers or text and thin a cross-tab result to its group rows, all without touching the
 * database.
 */
#include "reportserver/data/result_source.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>

#include "base/ascii.h"
#include "platform/sqlite/connection.h"
#include "platform/sqlite/glue.h"

namespace orv::report {

namespace {

using sqlite::QuoteName;

// A failed statement of a result table, with SQLite's message (an Io failure, whatever SQLite's
// code).
Status ResultError(const Status& failed) { return Status::Io(failed.message()); }

}  // namespace

struct SqliteResultSource::Db {
  sqlite::Connection connection;
};

int ResultRows::ColumnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (ascii::EqualsIgnoreCase(columns[i], name)) return static_cast<int>(i);
  return -1;
}

double CellNumber(const CellValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) {
    // The copy gives strtod the terminated string it needs. "12 abc" yields 12, while "abc" leaves
    // the end pointer at the start and yields 0.
    const std::string t(ascii::Trim(*s));
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    return end == t.c_str() ? 0.0 : d;
  }
  return 0.0;
}

std::string CellText(const CellValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 2.0 prints as
    // 2.
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return buf;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

ResultRows GroupTotalRows(const ResultRows& rows, std::string_view group_field) {
  const int col = rows.ColumnIndex(group_field);
  if (col < 0) return rows;
  ResultRows out{.table = rows.table, .columns = rows.columns};
  // Starts without a value rather than with an empty text, so a first row whose group is NULL or
  // blank is still kept. Only neighbours are compared: groups A, A, B, A keep the first, third and
  // fourth rows.
  std::optional<std::string> group;
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    std::string value(ascii::TrimRight(CellText(rows.rows[r][static_cast<std::size_t>(col)])));
    if (group == value) continue;
    group = std::move(value);
    out.rows.push_back(rows.rows[r]);
    // Rows that were built without row ids pass through; the ids are copied only where they exist.
    if (r < rows.row_ids.size()) out.row_ids.push_back(rows.row_ids[r]);
  }
  return out;
}

SqliteResultSource::SqliteResultSource(std::string database_file)
    : database_file_(std::move(database_file)) {}

// Defined here because destroying the unique_ptr needs the complete Db type, which the header only
// declares.
SqliteResultSource::~SqliteResultSource() = default;

Status SqliteResultSource::EnsureDb() {
  if (db_) return Status::Ok();
  auto opened = sqlite::Connection::OpenExisting(database_file_, "the statistics database", 5000);
  if (!opened.ok()) return opened.status();
  auto db = std::make_unique<Db>();
  db->connection = std::move(*opened);
  // Stored only after a successful open, so a failed attempt is repeated on the next call.
  db_ = std::move(db);
  return Status::Ok();
}

Result<bool> SqliteResultSource::TableExists(std::string_view table) {
  ORV_RETURN_IF_ERROR(EnsureDb());
  auto st = db_->connection.Prepare(
      "SELECT 1 FROM sqlite_master WHERE type='table' AND name = ?1 COLLATE NOCASE");
  if (!st.ok()) return ResultError(st.status());
  if (const Status bound = st->BindText(1, table); !bound.ok()) return ResultError(bound);
  return st->Step().value_or(false);
}

Status SqliteResultSource::Open(std::string_view table) {
  // Dropping the old result first means that a failed Open leaves the source closed instead of
  // showing the previous table's rows.
  Close();
  auto exists = TableExists(table);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::NotFound("result table " + std::string(table) + " does not exist");
  // The rowid comes first as column 0, so the table's own columns start at 1 and column i lands at
  // index i - 1 of the row. SetNumber later uses the rowid to address the stored row.
  auto st = db_->connection.Prepare("SELECT rowid, * FROM " + QuoteName(table) + " ORDER BY rowid");
  if (!st.ok()) return ResultError(st.status());
  ResultRows rows;
  rows.table = std::string(table);
  const int n = st->ColumnCount();
  for (int i = 1; i < n; ++i) rows.columns.emplace_back(st->ColumnName(i));
  while (true) {
    const Result<bool> more = st->Step();
    if (!more.ok()) return ResultError(more.status());
    if (!*more) break;
    rows.row_ids.push_back(st->Int(0));
    std::vector<CellValue> row;
    row.reserve(static_cast<std::size_t>(n - 1));
    for (int i = 1; i < n; ++i) {
      const sqlite::Value v = st->Column(i);
      switch (v.type) {
        case sqlite::Value::Type::kInt:
          row.emplace_back(v.i);
          break;
        case sqlite::Value::Type::kReal:
          row.emplace_back(v.d);
          break;
        case sqlite::Value::Type::kNull:
          row.emplace_back(std::monostate{});
          break;
        default:
          row.emplace_back(std::string(st->Text(i)));
      }
    }
    rows.rows.push_back(std::move(row));
  }
  // Taken over only after the last row was read; an error halfway leaves no partial result.
  rows_ = std::move(rows);
  open_ = true;
  return Status::Ok();
}

Status SqliteResultSource::SetNumber(std::size_t row, std::string_view column, double value) {
  // The row argument is a zero-based position in the loaded rows, not a rowid; row_ids translates
  // it for the UPDATE.
  if (!open_ || row >= rows_.rows.size()) return Status::Invalid("no such result row");
  const int col = rows_.ColumnIndex(column);
  if (col < 0) return Status::NotFound("result column " + std::string(column) + " does not exist");
  auto st = db_->connection.Prepare("UPDATE " + QuoteName(rows_.table) + " SET " +
                                    QuoteName(rows_.columns[static_cast<std::size_t>(col)]) +
                                    " = ?1 WHERE rowid = ?2");
  if (!st.ok()) return ResultError(st.status());
  Status s = st->BindReal(1, value);
  if (s.ok()) s = st->BindInt(2, rows_.row_ids[row]);
  if (s.ok()) s = st->Run();
  if (!s.ok()) return ResultError(s);
  // The copy in memory changes only after the UPDATE succeeded, and the cell now holds a real even
  // if it held an integer or text before.
  rows_.rows[row][static_cast<std::size_t>(col)] = value;
  return Status::Ok();
}

void SqliteResultSource::Close() {
  open_ = false;
  rows_ = ResultRows{};
}

std::string NewResultTableName() {
  std::random_device rd;
  const auto clock =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // With 64-bit values the name takes at most 2 + 16 + 1 + 16 + 1 + 16 = 52 characters plus the
  // terminator.
  char buf[80];
  std::snprintf(buf, sizeof buf, "ZR%lx_%llx_%08x%08x", static_cast<unsigned long>(getpid()), clock,
                static_cast<unsigned>(rd()), static_cast<unsigned>(rd()));
  return buf;
}

}  // namespace orv::report
