// SQLite's own cost of storing a merge's complete log: every record of the Complete table of a
// statistics file (one a merge wrote) read into memory first, then written into a new file with
// the same table and index, as the merge writes them (WAL, synchronous=FULL, pages of 32 KiB, one
// transaction, `INSERT OR FAIL` of 64 records a statement), every value bound from memory. What
// it prints is what no change of the merge's own work can go below while the records are stored
// in this form: the inserts, the commit, and the checkpoint with the close.
//
// Usage: complete_floor <statistics.db of a merge> <scratch file>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRowsPerStatement = 64;

struct Value {
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string text;
};

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

bool Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return true;
  std::fprintf(stderr, "%s: %s\n", sql.c_str(), err != nullptr ? err : "?");
  sqlite3_free(err);
  return false;
}

void Bind(sqlite3_stmt* st, int parameter, const Value& v) {
  switch (v.type) {
    case SQLITE_INTEGER:
      sqlite3_bind_int64(st, parameter, v.integer);
      break;
    case SQLITE_FLOAT:
      sqlite3_bind_double(st, parameter, v.real);
      break;
    case SQLITE_TEXT:
      sqlite3_bind_text(st, parameter, v.text.data(), static_cast<int>(v.text.size()),
                        SQLITE_STATIC);
      break;
    default:
      sqlite3_bind_null(st, parameter);
  }
}

std::string InsertOf(int rows, int columns) {
  std::string sql = "INSERT OR FAIL INTO \"Complete\" VALUES ";
  for (int r = 0; r < rows; ++r) {
    sql += r == 0 ? "(" : ",(";
    for (int c = 0; c < columns; ++c) sql += c == 0 ? "?" : ",?";
    sql += ")";
  }
  return sql;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: complete_floor <statistics.db of a merge> <scratch file>\n");
    return 2;
  }
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  sqlite3* in = nullptr;
  if (sqlite3_open_v2(argv[1], &in, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s cannot be opened\n", argv[1]);
    return 1;
  }
  sqlite3_stmt* q = nullptr;
  std::string schema;
  if (sqlite3_prepare_v2(in,
                         "SELECT group_concat(sql, ';') FROM sqlite_master WHERE tbl_name = "
                         "'Complete' AND sql IS NOT NULL",
                         -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW && sqlite3_column_text(q, 0) != nullptr)
    schema = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  sqlite3_finalize(q);
  if (schema.empty()) {
    std::fprintf(stderr, "%s has no Complete table\n", argv[1]);
    return 1;
  }
  std::vector<Value> values;
  sqlite3_prepare_v2(in, "SELECT * FROM \"Complete\" ORDER BY rowid", -1, &q, nullptr);
  const int columns = sqlite3_column_count(q);
  while (sqlite3_step(q) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      Value v;
      v.type = sqlite3_column_type(q, c);
      if (v.type == SQLITE_INTEGER) v.integer = sqlite3_column_int64(q, c);
      if (v.type == SQLITE_FLOAT) v.real = sqlite3_column_double(q, c);
      if (v.type == SQLITE_TEXT) v.text = reinterpret_cast<const char*>(sqlite3_column_text(q, c));
      values.push_back(std::move(v));
    }
  }
  sqlite3_finalize(q);
  sqlite3_close(in);
  const std::size_t records = values.size() / static_cast<std::size_t>(columns);

  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"})
    std::filesystem::remove(std::string(argv[2]) + suffix, ec);
  const Clock::time_point start = Clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[2], &db) != SQLITE_OK) {
    std::fprintf(stderr, "%s cannot be made\n", argv[2]);
    return 1;
  }
  if (!Exec(db, "PRAGMA page_size=32768; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL") ||
      !Exec(db, schema) || !Exec(db, "BEGIN"))
    return 1;
  sqlite3_stmt* many = nullptr;
  sqlite3_stmt* one = nullptr;
  sqlite3_prepare_v2(db, InsertOf(kRowsPerStatement, columns).c_str(), -1, &many, nullptr);
  sqlite3_prepare_v2(db, InsertOf(1, columns).c_str(), -1, &one, nullptr);
  const auto append = [&](sqlite3_stmt* st, std::size_t first, int rows) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        Bind(st, r * columns + c + 1, values[(first + static_cast<std::size_t>(r)) * columns + c]);
    const bool done = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    return done;
  };
  const Clock::time_point inserts = Clock::now();
  std::size_t r = 0;
  bool ok = true;
  for (; ok && r + kRowsPerStatement <= records; r += kRowsPerStatement)
    ok = append(many, r, kRowsPerStatement);
  for (; ok && r < records; ++r) ok = append(one, r, 1);
  if (!ok) {
    std::fprintf(stderr, "append: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  sqlite3_finalize(many);
  sqlite3_finalize(one);
  const Clock::time_point commit = Clock::now();
  if (!Exec(db, "COMMIT")) return 1;
  const Clock::time_point close = Clock::now();
  sqlite3_close(db);  // the checkpoint and the log's removal
  const Clock::time_point end = Clock::now();
  std::printf(
      "%zu records: inserts %.3f s, commit %.3f s, checkpoint and close %.3f s, whole %.3f s\n",
      records, Seconds(inserts, commit), Seconds(commit, close), Seconds(close, end),
      Seconds(start, end));
  return 0;
}
