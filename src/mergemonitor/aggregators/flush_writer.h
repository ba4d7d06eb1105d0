#pragma once
// FlushWriter: adds in-memory sums into the records of one statistics table.
//
// For each node the writer seeks the node's key on the flush tag (the first record in record
// order whose key fields equal the node's, deleted records skipped, text parts compared as the tag
// compares them) and, when found, adds the node's sums to the stored values and sets the fields
// that are written at every flush; when not found it appends a record with the key fields, the
// fields written on append, the sums and the every-flush fields. One UPDATE and, for a new key,
// one INSERT, both prepared once and reused. A key that cannot be stored yet is appended without
// the seek: its first part lies above every stored first part, or it is that first part again
// with its other parts after those appended with it (nodes written in key order, a day's clients).
//
// Values are given in their stored form: texts are cut to the field width and their trailing
// blanks dropped here, as the table layer stores text.
//
// Runs inside the caller's transaction; a failure returns the SQLite error and leaves the
// transaction for the caller to roll back.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/sqlite/statement.h"

namespace orv::xbase {
class Database;
class TableDef;
}  // namespace orv::xbase

namespace orv::agg {

// One value to bind (no ownership: texts must outlive the Write call).
struct FlushValue {
  enum class Kind : std::uint8_t { kInt, kReal, kText };
  Kind kind = Kind::kInt;
  std::int64_t i = 0;
  double d = 0;
  std::string_view s;

  static FlushValue Int(std::int64_t v) { return {Kind::kInt, v, 0, {}}; }
  static FlushValue Real(double v) { return {Kind::kReal, 0, v, {}}; }
  static FlushValue Text(std::string_view v) { return {Kind::kText, 0, 0, v}; }
};

// How a sum is added to its stored field.
enum class SumKind : std::uint8_t {
  kInteger,  // stored + sum (64-bit integer)
  kFloat,    // stored + sum as a floating-point number
  kMoney,    // stored + sum / 10000 (sum in fixed point with four decimals)
};

struct FlushSpec {
  std::string_view table;
  std::string_view tag;                     // its parts are the key fields, in order
  std::vector<std::string_view> sums;       // fields added to
  std::vector<SumKind> sum_kinds;           // one per sum
  std::vector<std::string_view> on_append;  // fields set only on a new record
  std::vector<std::string_view> always;     // fields set at every flush (replaced)
  // Queue new records and append them several to one statement. The texts given to Write must
  // then stay valid until Finish.
  bool batch_appends = false;
  // Records one many-record append writes (0: FlushWriter::kBatchRows). Its statement is prepared
  // at the first append, on the thread that appends (a writer thread of its own takes that cost
  // off the thread that prepared the writer).
  std::size_t batch_rows = 0;
};

class FlushWriter {
 public:
  static constexpr std::size_t kBatchRows = 16;  // records a many-record append writes, unless
                                                 // the FlushSpec says
  // Checks every name against the database's catalogue and prepares the statements.
  // NotFound for an unknown table, tag or field; Io when a statement does not compile.
  static Result<FlushWriter> Prepare(xbase::Database& db, const FlushSpec& spec);

  // keys: one per tag part; sums, on_append, always: one per field of the FlushSpec.
  // *appended (optional) tells whether a new record was made.
  Status Write(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
               std::span<const FlushValue> on_append, std::span<const FlushValue> always,
               bool* appended = nullptr);

  // Write of a new record of a run of appends (batch_appends; the run: the records written since
  // the writer was made or last Finished), told which of its values may differ: bit c of
  // `changed` for the c-th value in column order (keys, sums, then always; no on_append fields).
  // A value whose bit is clear must be the same as given (SameGiven) as the value of the record
  // batch_rows() before it in the run; the writer then binds it without comparing. Marks are not
  // needed for the run's first batch_rows() records, and are not taken where the records are not
  // the run's rows (after a record that was not appended in the run, until the next run).
  Status WriteInRun(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                    std::span<const FlushValue> always, std::uint64_t changed);
  static constexpr std::uint64_t kEveryValue = ~std::uint64_t{0};
  std::size_t batch_rows() const noexcept { return batch_rows_; }

  // Writes the records still queued (batch_appends). Call it after the last Write; a writer
  // dropped without it loses them.
  Status Finish();

  // Appends a record without seeking (tables written whole or line by line).
  Status Append(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                std::span<const FlushValue> on_append, std::span<const FlushValue> always);

 private:
  FlushWriter() = default;
  Status Bind(sqlite::Statement& st, int idx, const FlushValue& v, int width) const;
  Status RunInsert(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                   std::span<const FlushValue> on_append, std::span<const FlushValue> always);
  bool AboveStoredKeys(std::span<const FlushValue> keys);
  void NoteFreshFirstPart(std::span<const FlushValue> keys);
  bool AboveInFreshFirstPart(std::span<const FlushValue> keys);
  Status WriteMarked(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                     std::span<const FlushValue> on_append, std::span<const FlushValue> always,
                     std::uint64_t changed, bool* appended);
  Status Queue(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
               std::span<const FlushValue> on_append, std::span<const FlushValue> always,
               std::uint64_t changed);
  Status FlushQueue();
  // Binds one record's values (in stored form) to parameters 1.. of `st`.
  Status BindRow(sqlite::Statement& st, const FlushValue* row) const;
  void DropBatchBindings();
  Status PrepareBatch();

  xbase::Database* db_ = nullptr;
  std::string table_;
  sqlite::Statement update_;  // the database's cached statements, reset after each use
  sqlite::Statement insert_;
  std::vector<int> key_widths_, sum_widths_, append_widths_, always_widths_;  // C/B width, else 0
  std::vector<SumKind> sum_kinds_;
  // The largest first key part stored or appended so far (max_known_: it could be read).
  bool max_known_ = false;
  bool max_is_number_ = false;
  double max_number_ = 0;
  std::string max_text_;
  bool table_empty_ = false;  // no record at all before the first append of this writer
  // The first key part last found above every stored one, with the largest other parts (stored
  // texts) appended with it: fresh_valid_ when those parts are texts.
  std::vector<bool> key_no_case_;
  bool fresh_valid_ = false;
  std::vector<std::string> fresh_rest_;
  // New records (batch_appends) are bound into the rows of a statement that appends batch_rows_
  // records at once (batch_sql_, prepared at the first append), the writer's own (not the
  // database's shared one), so the values its parameters hold are known: `held_`, n_cols_ values a
  // row in insert column order, valid for the first held_rows_ rows (the texts are the caller's,
  // alive until Finish). The first pending_ rows are bound and not yet written.
  bool batch_ = false;
  std::size_t batch_rows_ = 0;
  std::string batch_sql_;
  sqlite::Statement batch_insert_;
  std::vector<FlushValue> held_;
  std::size_t held_rows_ = 0;
  std::size_t pending_ = 0;
  bool run_in_rows_ = true;  // every record since the last drop of the bindings went into a row
  std::size_t n_cols_ = 0;
  std::vector<int> col_widths_;
};

// Whether two values are the same as given (texts byte for byte, numbers bit for bit): then they
// are stored the same too.
inline bool SameGiven(const FlushValue& a, const FlushValue& b) noexcept {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case FlushValue::Kind::kInt:
      return a.i == b.i;
    case FlushValue::Kind::kReal:
      return std::memcmp(&a.d, &b.d, sizeof a.d) == 0;
    case FlushValue::Kind::kText:
      return a.s.size() == b.s.size() &&
             (a.s.empty() || std::memcmp(a.s.data(), b.s.data(), a.s.size()) == 0);
  }
  return false;
}

// The largest whole number stored in `field` of `table` (deleted records included, a text field
// read as a number, non-numbers ignored), or 0 for an empty table: a new record index is this plus
// one, so it never collides with a record that survived a deletion and pack.
Result<std::int64_t> LargestStoredIndex(xbase::Database& db, std::string_view table,
                                        std::string_view field);

}  // namespace orv::agg

namespace orv::agg {

// Runs one statement of the aggregators' own SQL (names from the catalogue only, values bound in
// order). *changes (optional) gets the number of rows changed; *rowid (optional) the first
// column of the first row of a query, or 0 when there is none; *last_rowid (optional) the row id
// of the connection's last insert.
Status ExecBound(xbase::Database& db, const std::string& sql, std::span<const FlushValue> values,
                 int* changes = nullptr, std::int64_t* first_int = nullptr,
                 std::int64_t* last_rowid = nullptr);

// Runs one INSERT of a single record (names from the catalogue only, values bound in order) and
// gives the new record's number in *rowid: the cheap form of "INSERT ... RETURNING rowid", which
// makes SQLite keep a temporary table for the returned row at every run.
Status AppendBound(xbase::Database& db, const std::string& sql, std::span<const FlushValue> values,
                   std::int64_t* rowid);

}  // namespace orv::agg

namespace orv::agg {

// The first row of a query (names from the catalogue only, values bound in order): each column
// as text and as a number. False when the query gives no row.
struct QueryRow {
  std::vector<std::string> texts;
  std::vector<double> numbers;
  std::vector<std::int64_t> ints;
};
Result<bool> QueryFirstRow(xbase::Database& db, const std::string& sql,
                           std::span<const FlushValue> values, QueryRow* row);

}  // namespace orv::agg
