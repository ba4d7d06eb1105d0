#pragma once
// Table: a cursor over one xBase table of a Database, with the behaviour the table components of
// the xBase engine gave the programs.
//
//  - Open shared or exclusive. Exclusive holds a lock file (<folder>/.locks/<table>.lck) for as
//    long as the table is open; while held, no other Table (in this or another process) opens it,
//    shared or exclusive, and an exclusive open is refused while any shared one is held.
//  - Order: record-number order (rowid) until a tag is selected, then the tag's key order
//    (ties in record-number order).
//  - Seek: on the selected tag, with the key in the xBase form: field texts blank-padded to their
//    widths and joined; a key longer than the tag's key is cut to it. Exact seek finds only a key
//    equal to the sought key after padding ("Shop" never finds "Shop2"); nearest seek stops at the
//    first key at or after it.
//  - Deleted records are hidden unless TableOptions::show_deleted; RecordCount counts them until
//    Pack removes them (Pack renumbers the records 1..n, as the xBase engine did).
//  - Edit locks the current record (lock attempts and delay); Post writes the changed fields and
//    unlocks; Cancel drops the changes and unlocks. Moving while editing posts first.
//  - Fields by name (any case): text is cut at the field width and read back without trailing
//    blanks; logical reads "T"/"F"; dates read "yyyymmdd" or a day number; memo is free text;
//    bytes are raw.
//
// A by-name field access with a name the table does not have is a programming error: it throws
// FieldNotFound (as the table components raised "Field not found"). Runtime failures (locks, I/O,
// wrong state, a value that does not fit its kind) come back as Status.
//
// A Table is used from one thread; the Database must outlive it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"
#include "platform/xbase/catalogue.h"
#include "platform/xbase/database.h"

namespace orv::xbase {

class FieldNotFound : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum class OpenMode { kShared, kExclusive };

struct TableOptions {
  OpenMode mode = OpenMode::kShared;
  bool read_only = false;     // refuse Append/Edit/Delete/Pack/Zap
  bool show_deleted = false;  // deleted records visible to navigation and seeks
  int lock_attempts = 5;      // tries for a record lock or the open lock; at least 1
  std::chrono::milliseconds lock_delay{100};  // wait between tries
};

struct LocateOptions {
  bool no_case = false;  // compare without regard to (ASCII) case
  bool partial = false;  // the field only needs to begin with the value
};

enum class State { kBrowse, kEdit, kInsert };

class Table;
// Called after Append has filled the catalogue defaults, before the caller sets fields. A failure
// cancels the append and is returned by Append.
using AfterAppendHook = std::function<Status(Table&)>;

class Table {
 public:
  // Opens `name` (any case; must be in the database's catalogue; created when missing unless the
  // database is read-only) and goes to its first record.
  // NotFound: not in the catalogue (or missing from a read-only file). Busy: the open lock is held
  // by another holder after every attempt ("table <name> is in use"). Io: SQLite or lock file.
  static Result<std::unique_ptr<Table>> Open(Database& db, std::string_view name,
                                             TableOptions options = {});
  ~Table();  // cancels a pending edit (never posts), releases every lock
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const TableDef& def() const noexcept { return *def_; }
  const std::string& name() const noexcept { return def_->name(); }
  Database& database() const noexcept { return *db_; }
  const TableOptions& options() const noexcept { return options_; }
  State state() const noexcept { return state_; }
  bool is_open() const noexcept { return open_; }

  // Posts a pending edit, then releases the locks and closes. Later calls other than Open are
  // Invalid. Closing twice is fine.
  Status Close();
  // Posts a pending edit and releases the record locks ("write and unlock").
  Status Flush();

  // --- order and positioning ---------------------------------------------------------------
  // Selects the index order of tag `tag` (any case); "" selects record-number order. Stays on
  // the current record. NotFound when the table has no such tag.
  Status SelectTag(std::string_view tag);
  const TagDef* current_tag() const noexcept { return tag_; }

  Status First();
  Status Last();
  Status Next();   // at the last record: stays on it and sets eof()
  Status Prior();  // at the first record: stays on it and sets bof()
  // Moves to record number `recno`; NotFound (position unchanged) when there is none visible.
  Status Go(std::int64_t recno);
  bool eof() const noexcept { return eof_; }
  bool bof() const noexcept { return bof_; }
  // True when the cursor is on a record (false on an empty table or after a failed nearest seek).
  bool has_record() const noexcept { return has_record_; }
  std::int64_t recno() const noexcept { return has_record_ ? rowid_ : 0; }

  // Exact seek on the selected tag (Invalid without one). True and positioned on the first
  // matching record; false with the position unchanged.
  Result<bool> Seek(std::string_view key);
  // The same with one text per key part (each cut at its field width).
  Result<bool> Seek(std::span<const std::string_view> parts);
  Result<bool> Seek(std::initializer_list<std::string_view> parts) {
    return Seek(std::span<const std::string_view>(parts.begin(), parts.size()));
  }
  // Nearest seek: positioned on the first record whose key is at or after `key` (true when it is
  // equal); no record and eof() when every key is before it.
  Result<bool> SeekNearest(std::string_view key);
  Result<bool> SeekNearest(std::span<const std::string_view> parts);

  // Searches from the first record, in the current order, for a record whose `field` equals
  // `value` (cut at the field width, trailing blanks ignored). True and positioned there; false
  // with the position unchanged.
  Result<bool> Locate(std::string_view field, std::string_view value, LocateOptions options = {});
  // Every (field, value) pair must match.
  Result<bool> Locate(std::span<const std::pair<std::string_view, std::string_view>> terms,
                      LocateOptions options = {});

  // --- changing records --------------------------------------------------------------------
  // Starts a new record holding the catalogue defaults, runs the after-append hooks; Post writes
  // it.
  Status Append();
  // Locks the current record (attempts and delay; Busy "record <n> of <table> is locked") and
  // rereads it; Invalid when there is no current record.
  Status Edit();
  // Writes the new or changed record; on success the cursor is on it and the lock is released.
  Status Post();
  // Drops the pending changes; after Append the cursor goes back to where it was.
  void Cancel();
  // Marks the current record deleted. With deleted records hidden, the cursor moves to the next
  // visible record (the prior one at the end).
  Status Delete();
  // Clears the deleted mark of the current record.
  Status Recall();
  bool deleted() const noexcept;

  // Explicit record locks, as the components offered them. LockRecord locks the current record.
  Status LockRecord();
  void UnlockRecord();

  // Every record, deleted ones included (until Pack).
  Result<std::int64_t> RecordCount();
  // Removes deleted records and renumbers the rest; Refused unless opened exclusive.
  Status Pack();
  // Removes every record; Refused unless opened exclusive.
  Status Zap();

  void AddAfterAppend(AfterAppendHook hook) { after_append_.push_back(std::move(hook)); }

  // --- fields ------------------------------------------------------------------------------
  bool HasField(std::string_view name) const noexcept { return def_->FieldIndex(name) >= 0; }

  // Readers give the blank value of the kind when there is no current record.
  std::string GetString(std::string_view name) const;  // any kind, as the field object shows it
  double GetDouble(std::string_view name) const;       // N, I, L (1/0); text parsed, else 0
  std::int64_t GetInt(std::string_view name) const;    // N rounded toward zero, I, L
  bool GetBool(std::string_view name) const;           // L; text "T"/"Y"/".T." true
  double GetDate(std::string_view name) const;         // D as a day number (0 = blank)
  std::string GetBytes(std::string_view name) const;   // B, or any field's stored bytes
  bool IsBlank(std::string_view name) const;           // empty text, 0, false, blank date

  // Writers need state() kEdit or kInsert (Invalid otherwise).
  // SetString converts to the field's kind: C cut at width; L from "T"/"F"/"Y"/"N"/".T."/".F.";
  // N/I parsed (Invalid when the text is no number; "" = 0); D from "yyyymmdd" ("" = blank).
  Status SetString(std::string_view name, std::string_view value);
  Status SetDouble(std::string_view name, double value);
  Status SetInt(std::string_view name, std::int64_t value);
  Status SetBool(std::string_view name, bool value);
  Status SetDate(std::string_view name, double day_number);  // 0 = blank date
  Status SetBytes(std::string_view name, std::string_view bytes);
  Status SetBlank(std::string_view name);

  // Internals, public for the implementation files only.
  struct Impl;

 private:
  Table() = default;
  int FieldIdx(std::string_view name) const;  // throws FieldNotFound
  Status CheckOpen() const;
  Status CheckWritable(std::string_view what) const;
  Status BrowseMode();  // posts a pending edit
  // Loads the first record, in the current order (reversed when asked), that passes the deleted
  // filter and `where` (values bound from Impl::binds). False when there is none.
  Result<bool> FetchOne(const std::string& where, bool reverse);
  Status Reload();               // rereads the current record by its number
  Status MoveToEnd(bool last);   // First and Last
  Status MoveOne(bool forward);  // Next and Prior
  void SetNoRecord();
  std::string OrderSql(bool reverse) const;
  std::string KeyTupleSql(bool with_rowid) const;
  Status BeginSeek();  // open, with a tag selected, no pending edit
  Status KeyBindsFromText(std::string_view key);
  Status KeyBindsFromParts(std::span<const std::string_view> parts);
  Result<bool> SeekExactBound();
  Result<bool> SeekNearestBound();
  Result<bool> NextOrPrior(bool forward);
  Status RunUpdate(const std::string& sql, std::string_view what);

  Database* db_ = nullptr;
  const TableDef* def_ = nullptr;
  TableOptions options_;
  const TagDef* tag_ = nullptr;
  bool open_ = false;
  State state_ = State::kBrowse;
  bool eof_ = true;
  bool bof_ = true;
  bool has_record_ = false;
  std::int64_t rowid_ = 0;
  std::int64_t saved_rowid_ = 0;  // position before Append
  bool saved_has_record_ = false;
  std::vector<AfterAppendHook> after_append_;
  std::unique_ptr<Impl> impl_;
};

// Text helpers the layer applies, exposed for callers that compare the xBase way.
// Cuts `text` at `width` bytes (never inside a UTF-8 sequence) and drops trailing blanks.
std::string CutToWidth(std::string_view text, int width);
// Day number (days since 30 Dec 1899) of a "yyyymmdd" text; 0 for blank or invalid text.
double DateTextToDayNumber(std::string_view yyyymmdd);
// "yyyymmdd" of a day number (its whole part); "" for 0 or a number outside years 1..9999.
std::string DayNumberToDateText(double day_number);

}  // namespace orv::xbase
