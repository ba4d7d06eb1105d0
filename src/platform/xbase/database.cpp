/*
 * Opens one SQLite file against a catalogue and creates or extends its tables to match. Open sets
 * up the connection and its log, EnsureTable brings a table into line with its definition, and the
 * query methods share a cache of prepared statements keyed by SQL text. Begin, Commit and Rollback
 * keep a nesting count in depth_: the outermost level is a real transaction and the inner ones are
 * savepoints. SQLite can end a transaction by itself after an error, so these methods compare
 * depth_ with the connection's autocommit state before acting. Transaction ties one level to a
 * scope and rolls it back unless it was ended explicitly.
 */
#include "platform/xbase/database.h"

#include <sqlite3.h>

#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"
#include "platform/xbase/log_checkpointer.h"
#include "platform/xbase/sqlite_util.h"
#include "platform/xbase/writeback_vfs.h"

namespace orv::xbase {

using detail::SqliteError;
using detail::StmtGuard;

// Owns the prepared statements and remembers which tables were checked on this connection. It has
// to be destroyed while the connection is still open, since its destructor finalizes the
// statements.
struct Database::StatementCache {
  std::unordered_map<std::string, sqlite3_stmt*> by_sql;
  std::set<std::string>
      ensured;  // lower-case names of tables already checked against the catalogue
  // Of a file opened read-only: by lower-case table name, the catalogue's fields the file lacks.
  std::unordered_map<std::string, std::set<std::string>> missing;
  ~StatementCache() {
    for (auto& [sql, st] : by_sql) sqlite3_finalize(st);
  }
};

namespace {

// Makes an SQL text literal by doubling each single quote: O'Brien becomes 'O''Brien'.
std::string QuoteText(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

const char* SqlType(FieldKind kind) {
  switch (kind) {
    case FieldKind::kChar:
    case FieldKind::kDate:
    case FieldKind::kMemo:
      return "TEXT";
    case FieldKind::kLogical:
    case FieldKind::kInteger:
      return "INTEGER";
    case FieldKind::kNumeric:
      return "REAL";
    case FieldKind::kBytes:
      return "BLOB";
  }
  return "TEXT";
}

// "NAME" TYPE DEFAULT <literal>; the literal comes from the catalogue, never from outside.
std::string ColumnDdl(const FieldDef& f) {
  // The field's width does not enter the declaration; EnsureTable records it in a comment beside
  // the column.
  return QuoteName(f.name) + " " + SqlType(f.kind) + " DEFAULT " + detail::DefaultLiteral(f);
}

}  // namespace

// Gives the SQL literal for a field's new-record value. Number text goes in without quotes, so the
// field must have passed Validate first. A bytes field gets an empty blob whatever its
// default_text holds.
std::string detail::DefaultLiteral(const FieldDef& f) {
  std::string out;
  switch (f.kind) {
    case FieldKind::kChar:
    case FieldKind::kDate:
    case FieldKind::kMemo:
      out += QuoteText(f.default_text);
      break;
    case FieldKind::kLogical:
      out += f.default_text == "T" ? "1" : "0";
      break;
    case FieldKind::kInteger:
    case FieldKind::kNumeric:
      out += f.default_text.empty() ? "0" : f.default_text;
      break;
    case FieldKind::kBytes:
      out += "X''";
      break;
  }
  return out;
}

namespace {

// "C 30", "N 18.4", "L" ...
std::string KindText(const FieldDef& f) {
  std::string out(1, static_cast<char>(f.kind));
  switch (f.kind) {
    case FieldKind::kChar:
    case FieldKind::kBytes:
      out += " " + std::to_string(f.width);
      break;
    case FieldKind::kNumeric:
      out += " " + std::to_string(f.width);
      if (f.decimals > 0) out += "." + std::to_string(f.decimals);
      break;
    default:
      break;
  }
  return out;
}

// Turns a tag's parsed parts into an index. A tag NAME with key UPPER(NAME) on sSite gives index
// sSite_NAME over NAME COLLATE NOCASE. Parts must be filled by Validate beforehand, as an empty
// column list is an SQL error. An index of that name already in the file is left as it is.
std::string IndexDdl(const TableDef& def, const TagDef& tag) {
  std::string out = "CREATE INDEX IF NOT EXISTS " + QuoteName(def.name() + "_" + tag.name) +
                    " ON " + QuoteName(def.name()) + " (";
  bool first = true;
  for (const TagDef::Part& p : tag.parts) {
    if (!first) out += ", ";
    first = false;
    out += QuoteName(def.fields()[static_cast<std::size_t>(p.field_idx)].name);
    if (p.no_case) out += " COLLATE NOCASE";
    // A descending tag applies DESC to each column, so the whole key order is reversed and not
    // just its first part.
    if (tag.descending) out += " DESC";
  }
  out += ")";
  return out;
}

}  // namespace

Result<std::unique_ptr<Database>> Database::Open(const std::filesystem::path& folder,
                                                 std::string_view file_name,
                                                 const Catalogue& catalogue,
                                                 DatabaseOptions options) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec))
    return Status::NotFound("the folder of tables " + folder.string() + " does not exist");
  std::unique_ptr<Database> db(new Database());
  // Just the address is kept, so the catalogue must outlive the Database.
  db->catalogue_ = &catalogue;
  db->folder_ = folder;
  db->file_ = folder / std::string(file_name);
  db->options_ = std::move(options);
  db->statements_ = std::make_unique<StatementCache>();
  if (db->options_.read_only && !std::filesystem::exists(db->file_, ec))
    return Status::NotFound("the table file " + db->file_.string() + " does not exist");

  const int flags =
      (db->options_.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
      (db->options_.serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX);
  // The write-back layer is put over the requested VFS for writable files when early_write_out is
  // set. The resulting name is kept in vfs_in_use_ so that the checkpointer can be given the same
  // one.
  std::string vfs_name = db->options_.vfs_name;
  if (!db->options_.read_only && db->options_.early_write_out) {
    auto layer = WritebackVfs(vfs_name);
    if (!layer.ok()) return layer.status();
    vfs_name = std::move(*layer);
  }
  db->vfs_in_use_ = vfs_name;
  const char* vfs = vfs_name.empty() ? nullptr : vfs_name.c_str();
  // Has to be asked before the open, which may create the file. An existing file of zero bytes
  // counts as new, since it has no page size yet.
  const bool new_file =
      !std::filesystem::exists(db->file_, ec) || std::filesystem::file_size(db->file_, ec) == 0;
  const int rc = sqlite3_open_v2(db->file_.c_str(), &db->db_, flags, vfs);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails. The message is read from it here,
    // and the Database destructor then closes it.
    Status s = SqliteError(db->db_, rc, "cannot open " + db->file_.string());
    return s;
  }
  sqlite3_extended_result_codes(db->db_, 1);
  sqlite3_busy_timeout(db->db_, db->options_.busy_timeout_ms);
  if (!db->options_.read_only) {
    // Before the first table and before the log: afterwards a file's page size stays.
    if (new_file && db->options_.new_file_page_size > 0)
      ORV_RETURN_IF_ERROR(db->ExecuteNoValues("PRAGMA page_size = " +
                                              std::to_string(db->options_.new_file_page_size)));
    ORV_RETURN_IF_ERROR(db->ExecuteNoValues("PRAGMA journal_mode=WAL"));
    ORV_RETURN_IF_ERROR(db->ExecuteNoValues("PRAGMA synchronous=FULL"));
    if (db->options_.checkpointer != nullptr) {
      // In place of SQLite's automatic checkpoint (which this hook replaces), at the same length.
      constexpr int kCopyAtPages = 1000;
      // The hook gets the Database's own address, which stays the same when the unique_ptr is
      // handed to the caller. SQLite calls it after a commit to the log with the number of pages
      // the log now holds.
      sqlite3_wal_hook(
          db->db_,
          [](void* self, sqlite3*, const char* schema, int pages) {
            auto* d = static_cast<Database*>(self);
            if (pages >= kCopyAtPages && std::string_view(schema) == "main")
              d->options_.checkpointer->Checkpoint(d->file_, d->vfs_in_use_);
            // An error returned here would make the statement report failure although its commit
            // had already taken place.
            return SQLITE_OK;
          },
          db.get());
    }
  }
  return db;
}

// Also runs for an Open that failed early, when db_ is still null. With sqlite3_close_v2, a
// statement from PrepareOwn that is still alive delays the actual close until it is finalized.
Database::~Database() {
  statements_.reset();  // finalize before close
  if (db_ != nullptr) {
    if (depth_ > 0 && sqlite3_get_autocommit(db_) == 0)
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
}

bool Database::in_transaction() const noexcept { return sqlite3_get_autocommit(db_) == 0; }

// Starts a new transaction if SQLite has none open, and leaves depth_ untouched. The result of
// BEGIN is dropped; in_transaction tells whether it worked.
void Database::KeepTransactionOpen() noexcept {
  if (sqlite3_get_autocommit(db_) != 0)
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
}

// Runs SQL whose rows, if there are any, are discarded. The message is copied before SQLite's
// buffer is freed, and SqliteError is used here just for its status code.
Status Database::ExecuteNoValues(const std::string& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc == SQLITE_OK) return Status::Ok();
  std::string msg = err != nullptr ? err : sqlite3_errstr(rc);
  sqlite3_free(err);
  Status s = SqliteError(nullptr, rc, "");
  return Status(s.code(), file_.string() + ": " + msg);
}

// Returns the cached statement for this exact text, preparing it on first use. Callers with the
// same text share one statement, with its bindings and position, so one use must finish before the
// next begins. Entries stay until the Database closes; pass changing values as parameters, or each
// value adds an entry. A failed prepare is not cached.
Result<sqlite3_stmt*> Database::Prepare(const std::string& sql) {
  auto it = statements_->by_sql.find(sql);
  if (it != statements_->by_sql.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK) return SqliteError(db_, rc, file_.string());
  statements_->by_sql.emplace(sql, st);
  return st;
}

// The statement inside stays the cache's property, so the result must not be used after the
// Database is gone.
Result<sqlite::Statement> Database::Query(const std::string& sql) {
  auto st = Prepare(sql);
  if (!st.ok()) return st.status();
  return sqlite::Statement::Borrow(*st, file_.native());
}

Result<sqlite::Statement> Database::Cached(const std::string& sql) {
  auto st = Prepare(sql);
  if (!st.ok()) return st.status();
  return sqlite::Statement::View(*st, file_.native());
}

// Bypasses the cache, so this statement can be stepped while another with the same text is still
// running.
Result<sqlite::Statement> Database::PrepareOwn(const std::string& sql) {
  return sqlite::Statement::Prepare(db_, sql, file_.native(), Code::kIo, /*persistent=*/true);
}

Result<const TableDef*> Database::Find(std::string_view table) const {
  const TableDef* def = catalogue_->Find(table);
  if (def == nullptr) return Status::NotFound("table " + std::string(table) + " is not known");
  return def;
}

// Asks the file, not the catalogue. The name is bound as a value and compared without case, as
// SQLite itself treats table names.
Result<bool> Database::HasTable(std::string_view table) {
  auto st = Prepare("SELECT 1 FROM sqlite_schema WHERE type='table' AND name=?1 COLLATE NOCASE");
  if (!st.ok()) return st.status();
  StmtGuard guard(*st);
  sqlite3_bind_text64(*st, 1, table.data(), table.size(), detail::Transient(), SQLITE_UTF8);
  const int rc = sqlite3_step(*st);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return SqliteError(db_, rc, file_.string());
}

// Does its work once per table and connection; later calls return at the lookup in ensured. A
// read-only file is just compared with the catalogue, while a writable one gets the missing table,
// columns and indexes in one transaction.
Status Database::EnsureTable(std::string_view table) {
  auto found = Find(table);
  if (!found.ok()) return found.status();
  const TableDef& def = **found;
  const std::string key = ascii::Lower(def.name());
  if (statements_->ensured.count(key) != 0) return Status::Ok();

  auto exists = HasTable(def.name());
  if (!exists.ok()) return exists.status();
  // The upper-case names of the columns the file stores.
  const auto stored = [&]() -> Result<std::set<std::string>> {
    std::set<std::string> have;
    auto st = Prepare("SELECT name FROM pragma_table_info(?1)");
    if (!st.ok()) return st.status();
    StmtGuard guard(*st);
    sqlite3_bind_text64(*st, 1, def.name().data(), def.name().size(), detail::Transient(),
                        SQLITE_UTF8);
    int rc;
    while ((rc = sqlite3_step(*st)) == SQLITE_ROW)
      have.insert(ascii::Upper(reinterpret_cast<const char*>(sqlite3_column_text(*st, 0))));
    if (rc != SQLITE_DONE) return SqliteError(db_, rc, file_.string());
    return have;
  };
  if (options_.read_only) {
    if (!*exists)
      return Status::NotFound("table " + def.name() + " is missing from " + file_.string());
    // An older file that may not be changed: the fields it lacks read as blank values.
    auto have = stored();
    if (!have.ok()) return have.status();
    std::set<std::string> lacks;
    for (const FieldDef& f : def.fields())
      if (have->count(ascii::Upper(f.name)) == 0) lacks.insert(ascii::Upper(f.name));
    // Recorded only when something is lacking, so a table without an entry counts as complete in
    // StoresField.
    if (!lacks.empty()) statements_->missing[key] = std::move(lacks);
    statements_->ensured.insert(key);
    return Status::Ok();
  }
  // SQLite's schema changes are transactional, so a failure part way undoes the columns and
  // indexes already added by this call.
  Transaction txn(*this);
  ORV_RETURN_IF_ERROR(txn.status());
  if (!*exists) {
    // One column a line, each with its xBase kind and width as a comment: SQLite keeps the text,
    // so `.schema` in the sqlite3 command shows the record layout.
    std::string ddl = "CREATE TABLE " + QuoteName(def.name()) + " (\n";
    for (const FieldDef& f : def.fields())
      ddl += "  " + ColumnDdl(f) + ",  -- " + KindText(f) + "\n";
    // Comes last and without a comma, so each field line above can end in one. Commas stand before
    // the "--" and a line break before the closing bracket, because an SQL comment swallows the
    // rest of its line.
    ddl += "  \"_DELETED\" INTEGER NOT NULL DEFAULT 0  -- deleted mark\n)";
    ORV_RETURN_IF_ERROR(ExecuteNoValues(ddl));
  } else {
    // An older file: add what the catalogue has and the file lacks, keeping the stored rows.
    auto stored_columns = stored();
    if (!stored_columns.ok()) return stored_columns.status();
    const std::set<std::string>& have = *stored_columns;
    // ADD COLUMN appends, so an older file's column order can differ from the catalogue's. Rows
    // already stored read the column's default.
    for (const FieldDef& f : def.fields())
      if (have.count(f.name) == 0)
        ORV_RETURN_IF_ERROR(ExecuteNoValues("ALTER TABLE " + QuoteName(def.name()) +
                                            " ADD COLUMN " + ColumnDdl(f)));
    // SQLite accepts a NOT NULL column on an existing table only with a default that is not null;
    // with 0, old rows count as not deleted.
    if (have.count("_DELETED") == 0)
      ORV_RETURN_IF_ERROR(ExecuteNoValues("ALTER TABLE " + QuoteName(def.name()) +
                                          " ADD COLUMN \"_DELETED\" INTEGER NOT NULL DEFAULT 0"));
  }
  // Indexes follow the columns, since a key may name a column that was added just above.
  for (const TagDef& tag : def.tags()) ORV_RETURN_IF_ERROR(ExecuteNoValues(IndexDdl(def, tag)));
  ORV_RETURN_IF_ERROR(txn.Commit());
  // Marked after the commit, so a table whose setup failed is tried again on the next call.
  statements_->ensured.insert(key);
  return Status::Ok();
}

// Also answers true for a writable file or a table not yet checked, so EnsureTable must have run
// before a false can be relied on.
bool Database::StoresField(std::string_view table, std::string_view field) const {
  const auto found = statements_->missing.find(ascii::Lower(table));
  return found == statements_->missing.end() || found->second.count(ascii::Upper(field)) == 0;
}

Status Database::EnsureAllTables() {
  const auto ensure_each = [&]() -> Status {
    for (const TableDef& def : catalogue_->tables()) ORV_RETURN_IF_ERROR(EnsureTable(def.name()));
    return Status::Ok();
  };
  // A read-only connection cannot take the write lock that BEGIN IMMEDIATE asks for.
  if (options_.read_only) return ensure_each();
  // One transaction for them all: a new file's tables cost one commit (and its syncs), not one
  // each. Should it fail, nothing of it stays, and no table counts as checked.
  const std::set<std::string> ensured_before = statements_->ensured;
  // The Transaction inside each EnsureTable nests in this one as a savepoint, so nothing reaches
  // the file for good before the commit below.
  Transaction txn(*this);
  Status s = txn.status();
  if (s.ok()) s = ensure_each();
  if (s.ok()) s = txn.Commit();
  if (!s.ok()) statements_->ensured = ensured_before;  // txn rolls back as it goes
  return s;
}

// The first level issues BEGIN IMMEDIATE, the second SAVEPOINT orv_1, the third orv_2. IMMEDIATE
// takes the write lock at once, so waiting for another writer happens here and not at a later
// statement. The count rises only after success.
Status Database::Begin() {
  if (depth_ > 0 && sqlite3_get_autocommit(db_) != 0) depth_ = 0;  // SQLite ended it after an error
  if (depth_ == 0) {
    ORV_RETURN_IF_ERROR(ExecuteNoValues("BEGIN IMMEDIATE"));
  } else {
    ORV_RETURN_IF_ERROR(ExecuteNoValues("SAVEPOINT orv_" + std::to_string(depth_)));
  }
  ++depth_;
  return Status::Ok();
}

Status Database::Commit() {
  if (depth_ == 0) return Status::Invalid("commit without a transaction");
  // An open level with autocommit back on means SQLite has already undone the whole transaction.
  // Reporting success would hide the lost changes. The count drops to 0, so commits of outer
  // levels fail as well.
  if (sqlite3_get_autocommit(db_) != 0) {
    depth_ = 0;
    return Status::Io(file_.string() + ": the transaction was rolled back after an earlier error");
  }
  if (depth_ > 1) {
    // At depth 3 this releases orv_2. The changes pass to the enclosing level and last only if the
    // outermost COMMIT succeeds.
    Status s = ExecuteNoValues("RELEASE orv_" + std::to_string(depth_ - 1));
    --depth_;
    return s;
  }
  Status s = ExecuteNoValues("COMMIT");
  // A COMMIT can fail and leave the transaction open, for instance when the file is busy. Rolling
  // back keeps the connection in step with the depth of 0 set below.
  if (!s.ok() && sqlite3_get_autocommit(db_) == 0) {
    ExecuteNoValues("ROLLBACK").IgnoreOnPurpose();  // the commit's error is the one to report
  }
  depth_ = 0;
  return s;
}

Status Database::Rollback() {
  if (depth_ == 0) return Status::Invalid("rollback without a transaction");
  if (sqlite3_get_autocommit(db_) != 0) {  // already rolled back by SQLite
    depth_ = 0;
    return Status::Ok();
  }
  if (depth_ > 1) {
    const std::string sp = "orv_" + std::to_string(depth_ - 1);
    // Lowered before the SQL runs, so the level counts as ended even if a statement fails.
    --depth_;
    // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; the RELEASE after
    // it removes it.
    ORV_RETURN_IF_ERROR(ExecuteNoValues("ROLLBACK TO " + sp));
    return ExecuteNoValues("RELEASE " + sp);
  }
  depth_ = 0;
  return ExecuteNoValues("ROLLBACK");
}

// If Begin fails, open_ stays false: the destructor then does nothing, Commit returns Invalid, and
// the reason is in status().
Transaction::Transaction(Database& db) : db_(&db), begin_status_(db.Begin()) {
  open_ = begin_status_.ok();
}

// Levels are matched by depth and not by object, so an inner Transaction has to end before the one
// around it.
Transaction::~Transaction() {
  if (open_) db_->Rollback().IgnoreOnPurpose();  // an unwinding scope has no one to report to
}

Status Transaction::Commit() {
  if (!open_) return Status::Invalid("the transaction is not open");
  // Cleared before the call, whatever its outcome. Database::Commit gives up the level even on
  // failure, and a further rollback from the destructor would hit the enclosing one.
  open_ = false;
  return db_->Commit();
}

Status Transaction::Rollback() {
  if (!open_) return Status::Invalid("the transaction is not open");
  open_ = false;
  return db_->Rollback();
}

}  // namespace orv::xbase
