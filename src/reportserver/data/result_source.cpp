#include "reportserver/data/result_source.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "base/ascii.h"
#include "platform/sqlite/glue.h"

namespace orv::report {

namespace {

using sqlite::QuoteName;
using sqlite::Transient;

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    rc_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

}  // namespace

struct SqliteResultSource::Db {
  sqlite3* handle = nullptr;
  ~Db() { sqlite3_close(handle); }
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
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return buf;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

SqliteResultSource::SqliteResultSource(std::string database_file)
    : database_file_(std::move(database_file)) {}

SqliteResultSource::~SqliteResultSource() = default;

Status SqliteResultSource::EnsureDb() {
  if (db_) return Status::Ok();
  auto db = std::make_unique<Db>();
  const int rc =
      sqlite3_open_v2(database_file_.c_str(), &db->handle, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK)
    return Status::Io("cannot open the statistics database " + database_file_ + ": " +
                      (db->handle ? sqlite3_errmsg(db->handle) : "out of memory"));
  sqlite3_busy_timeout(db->handle, 5000);
  db_ = std::move(db);
  return Status::Ok();
}

Result<bool> SqliteResultSource::TableExists(std::string_view table) {
  ORV_RETURN_IF_ERROR(EnsureDb());
  Statement st(db_->handle,
               "SELECT 1 FROM sqlite_master WHERE type='table' AND name = ?1 COLLATE NOCASE");
  if (!st.ok()) return Status::Io(sqlite3_errmsg(db_->handle));
  sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), Transient());
  return sqlite3_step(st.get()) == SQLITE_ROW;
}

Status SqliteResultSource::Open(std::string_view table) {
  Close();
  auto exists = TableExists(table);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::NotFound("result table " + std::string(table) + " does not exist");
  Statement st(db_->handle, "SELECT rowid, * FROM " + QuoteName(table) + " ORDER BY rowid");
  if (!st.ok()) return Status::Io(sqlite3_errmsg(db_->handle));
  ResultRows rows;
  rows.table = std::string(table);
  const int n = sqlite3_column_count(st.get());
  for (int i = 1; i < n; ++i) rows.columns.emplace_back(sqlite3_column_name(st.get(), i));
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    rows.row_ids.push_back(sqlite3_column_int64(st.get(), 0));
    std::vector<CellValue> row;
    row.reserve(static_cast<std::size_t>(n - 1));
    for (int i = 1; i < n; ++i) {
      switch (sqlite3_column_type(st.get(), i)) {
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(st.get(), i)));
          break;
        case SQLITE_FLOAT:
          row.emplace_back(sqlite3_column_double(st.get(), i));
          break;
        case SQLITE_NULL:
          row.emplace_back(std::monostate{});
          break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i));
          row.emplace_back(std::string(text ? text : ""));
        }
      }
    }
    rows.rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return Status::Io(sqlite3_errmsg(db_->handle));
  rows_ = std::move(rows);
  open_ = true;
  return Status::Ok();
}

Status SqliteResultSource::SetNumber(std::size_t row, std::string_view column, double value) {
  if (!open_ || row >= rows_.rows.size()) return Status::Invalid("no such result row");
  const int col = rows_.ColumnIndex(column);
  if (col < 0) return Status::NotFound("result column " + std::string(column) + " does not exist");
  Statement st(db_->handle, "UPDATE " + QuoteName(rows_.table) + " SET " +
                                QuoteName(rows_.columns[static_cast<std::size_t>(col)]) +
                                " = ?1 WHERE rowid = ?2");
  if (!st.ok()) return Status::Io(sqlite3_errmsg(db_->handle));
  sqlite3_bind_double(st.get(), 1, value);
  sqlite3_bind_int64(st.get(), 2, rows_.row_ids[row]);
  if (sqlite3_step(st.get()) != SQLITE_DONE) return Status::Io(sqlite3_errmsg(db_->handle));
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
  char buf[80];
  std::snprintf(buf, sizeof buf, "ZR%lx_%llx_%08x%08x", static_cast<unsigned long>(getpid()), clock,
                static_cast<unsigned>(rd()), static_cast<unsigned>(rd()));
  return buf;
}

}  // namespace orv::report
