#pragma once
// The one seam over a prepared SQLite statement: values bound by position, columns read by
// position, the step and its error as a Status. Every component that reaches SQLite goes through
// this (the table layer hands out its cached statements as a Statement); only platform/ sees a
// raw sqlite3 handle.
//
// A Statement either owns its sqlite3_stmt (Prepare: finalised when it goes) or borrows a cached
// one (Borrow: reset and unbound when it goes, so the cache gets it back clean however the scope
// ends). Not shared between threads.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"
#include "platform/sqlite/glue.h"

namespace orv::sqlite {

// One stored column value, as SQLite gives it.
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

// A Status for an SQLite failure, `what` and ": " in front of SQLite's message (the message alone
// when `what` is empty): Busy for lock waits that ran out, Corrupt for a damaged or foreign file,
// Io for a failed read or write; `otherwise` for the rest (a statement that does not compile, a
// constraint): the table layer's own statements report Io, the command server, whose SQL comes
// from its caller, Invalid.
inline Status Error(sqlite3* db, int rc, std::string_view what, Code otherwise = Code::kIo) {
  std::string msg(what);
  if (!msg.empty()) msg += ": ";
  msg += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Status::Busy(std::move(msg));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Status::Corrupt(std::move(msg));
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
      return Status::Io(std::move(msg));
    default:
      return Status(otherwise, std::move(msg));
  }
}

// Binds one value to ?idx; SQLite's result code.
inline int BindValue(sqlite3_stmt* st, int idx, const Value& v) {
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

// Column idx of the current row.
inline Value ColumnValue(sqlite3_stmt* st, int idx) {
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

// Resets and unbinds a statement when the scope ends (a cached statement used in place).
class ResetGuard {
 public:
  explicit ResetGuard(sqlite3_stmt* st) noexcept : st_(st) {}
  ~ResetGuard() {
    if (st_ != nullptr) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
  }
  ResetGuard(const ResetGuard&) = delete;
  ResetGuard& operator=(const ResetGuard&) = delete;

 private:
  sqlite3_stmt* st_;
};

// Holds a connection for a statement and the values SQLite keeps per connection that are read
// after it (rows changed, last record number, error message, whether a transaction is open), so
// that another thread sharing a serialized connection cannot come between them. The hold nests;
// on a connection used by one thread (no mutex) it does nothing.
class ConnectionHold {
 public:
  explicit ConnectionHold(sqlite3* db) noexcept : mutex_(sqlite3_db_mutex(db)) {
    sqlite3_mutex_enter(mutex_);
  }
  ~ConnectionHold() { sqlite3_mutex_leave(mutex_); }
  ConnectionHold(const ConnectionHold&) = delete;
  ConnectionHold& operator=(const ConnectionHold&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

class Statement {
 public:
  Statement() = default;
  ~Statement() { Release(); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept
      : st_(std::exchange(other.st_, nullptr)),
        mode_(other.mode_),
        otherwise_(other.otherwise_),
        what_(other.what_) {}
  Statement& operator=(Statement&& other) noexcept {
    if (this != &other) {
      Release();
      st_ = std::exchange(other.st_, nullptr);
      mode_ = other.mode_;
      otherwise_ = other.otherwise_;
      what_ = other.what_;
    }
    return *this;
  }

  // Compiles `sql` (one statement) on `db`. `what` names the file or the step in front of an
  // error's message and must outlive the statement; `otherwise` is the code of errors that are
  // not locks, damage or I/O (Error). `persistent` tells SQLite the statement runs many times.
  static Result<Statement> Prepare(sqlite3* db, std::string_view sql, std::string_view what,
                                   Code otherwise = Code::kIo, bool persistent = false) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &st, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(st);
      return Error(db, rc, what, otherwise);
    }
    return Statement(st, Mode::kOwned, otherwise, what);
  }
  // A cached statement used in place: reset and unbound when this Statement goes. `what` as for
  // Prepare.
  static Statement Borrow(sqlite3_stmt* cached, std::string_view what) noexcept {
    return Statement(cached, Mode::kBorrowed, Code::kIo, what);
  }
  // A cached statement held across many uses (a writer's own): nothing happens when this
  // Statement goes; each use resets it (ResetAtEnd). The cache must outlive it.
  static Statement View(sqlite3_stmt* cached, std::string_view what) noexcept {
    return Statement(cached, Mode::kView, Code::kIo, what);
  }

  bool valid() const noexcept { return st_ != nullptr; }

  // Binding by position (?1 is 1). Text and blobs are copied at once unless Static is used, in
  // which case the bytes must stay unchanged until the statement is reset or bound again.
  Status Bind(int idx, const Value& v) { return Check(BindValue(st_, idx, v), "bind"); }
  Status BindNull(int idx) { return Check(sqlite3_bind_null(st_, idx), "bind"); }
  Status BindInt(int idx, std::int64_t v) { return Check(sqlite3_bind_int64(st_, idx, v), "bind"); }
  Status BindReal(int idx, double v) { return Check(sqlite3_bind_double(st_, idx, v), "bind"); }
  Status BindText(int idx, std::string_view v) {
    return Check(sqlite3_bind_text64(st_, idx, v.data(), v.size(), Transient(), SQLITE_UTF8),
                 "bind");
  }
  Status BindStaticText(int idx, std::string_view v) {
    return Check(sqlite3_bind_text64(st_, idx, v.data(), v.size(), nullptr, SQLITE_UTF8), "bind");
  }
  Status BindBlob(int idx, std::string_view v) {
    return Check(sqlite3_bind_blob64(st_, idx, v.data(), v.size(), Transient()), "bind");
  }

  // One step: true when a row is ready, false when the statement is done.
  Result<bool> Step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return Error(sqlite3_db_handle(st_), rc, what_, otherwise_);
  }
  // Runs to the end, rows discarded.
  Status Run() {
    while (true) {
      const int rc = sqlite3_step(st_);
      if (rc == SQLITE_DONE) return Status::Ok();
      if (rc != SQLITE_ROW) return Error(sqlite3_db_handle(st_), rc, what_, otherwise_);
    }
  }
  // Resets and unbinds the statement when the returned guard's scope ends.
  [[nodiscard]] ResetGuard ResetAtEnd() const noexcept { return ResetGuard(st_); }

  // The save loops' binds and steps: true on success, the reason then in ErrorMessage(), so a
  // loop makes a Status only on failure. Static text must stay unchanged until the statement is
  // reset or bound again.
  bool PutInt(int idx, std::int64_t v) noexcept {
    return sqlite3_bind_int64(st_, idx, v) == SQLITE_OK;
  }
  bool PutReal(int idx, double v) noexcept { return sqlite3_bind_double(st_, idx, v) == SQLITE_OK; }
  bool PutStaticText(int idx, std::string_view v) noexcept {
    return sqlite3_bind_text64(st_, idx, v.data(), v.size(), nullptr, SQLITE_UTF8) == SQLITE_OK;
  }
  bool PutText(int idx, std::string_view v) noexcept {
    return sqlite3_bind_text64(st_, idx, v.data(), v.size(), Transient(), SQLITE_UTF8) == SQLITE_OK;
  }
  // One step that must finish the statement (a write): true when it did.
  bool StepDone() noexcept { return sqlite3_step(st_) == SQLITE_DONE; }
  // SQLite's message of the statement's connection.
  std::string ErrorMessage() const { return sqlite3_errmsg(sqlite3_db_handle(st_)); }
  void ClearBindings() noexcept { sqlite3_clear_bindings(st_); }

  // Ready for another run with new values.
  void Reset() noexcept {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  // Ready for another run keeping the values bound.
  void Rewind() noexcept { sqlite3_reset(st_); }

  // Columns of the current row, by position (0 is the first).
  int ColumnCount() const noexcept { return sqlite3_column_count(st_); }
  std::string ColumnName(int i) const {
    const char* name = sqlite3_column_name(st_, i);
    return name != nullptr ? name : "";
  }
  bool IsNull(int i) const noexcept { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
  bool IsText(int i) const noexcept { return sqlite3_column_type(st_, i) == SQLITE_TEXT; }
  std::int64_t Int(int i) const noexcept { return sqlite3_column_int64(st_, i); }
  double Real(int i) const noexcept { return sqlite3_column_double(st_, i); }
  // Valid until the next step, reset or column read of another type.
  std::string_view Text(int i) const noexcept {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    return p != nullptr
               ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, i)))
               : std::string_view();
  }
  std::string_view Blob(int i) const noexcept {
    const void* p = sqlite3_column_blob(st_, i);
    const int n = sqlite3_column_bytes(st_, i);
    return p != nullptr && n > 0
               ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
               : std::string_view();
  }
  // A whole number whatever type the writer stored (ColumnNumber of glue.h).
  std::int64_t Number(int i) const { return ColumnNumber(st_, i); }
  Value Column(int i) const { return ColumnValue(st_, i); }

  // Of the statement's connection: rows changed by the last write, the last inserted row id.
  int Changes() const noexcept { return sqlite3_changes(sqlite3_db_handle(st_)); }
  std::int64_t LastInsertRowid() const noexcept {
    return sqlite3_last_insert_rowid(sqlite3_db_handle(st_));
  }

 private:
  enum class Mode : std::uint8_t { kOwned, kBorrowed, kView };
  Statement(sqlite3_stmt* st, Mode mode, Code otherwise, std::string_view what) noexcept
      : st_(st), mode_(mode), otherwise_(otherwise), what_(what) {}
  void Release() noexcept {
    if (st_ == nullptr) return;
    if (mode_ == Mode::kOwned) {
      sqlite3_finalize(st_);
    } else if (mode_ == Mode::kBorrowed) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
    st_ = nullptr;
  }
  Status Check(int rc, std::string_view what) const {
    if (rc == SQLITE_OK) return Status::Ok();
    return Error(sqlite3_db_handle(st_), rc, what, otherwise_);
  }

  sqlite3_stmt* st_ = nullptr;
  Mode mode_ = Mode::kView;
  Code otherwise_ = Code::kIo;
  std::string_view what_;
};

}  // namespace orv::sqlite
