/*
 * Presents one table as a cursor with a one-record buffer. A move, seek or locate puts its values
 * in impl_->binds, builds a condition and has FetchOne read at most one row; no statement stays
 * running between calls, so the place in the table is just rowid_ and the key values in
 * impl_->stored. Append and Edit switch state_ and fill the buffer, Post writes it and Cancel
 * drops it, and the moves post a pending change first. Byte 0 of the lock file is held while the
 * table is open, and the byte of a record from Edit to Post or Cancel.
 */
#include "platform/xbase/table.h"

#include <sqlite3.h>

#include <cstdlib>
#include <thread>
#include <utility>

#include "base/ascii.h"
#include "platform/xbase/table_impl.h"

namespace orv::xbase {

using detail::Bind;
using detail::Column;
using detail::SqliteError;
using detail::StmtGuard;
using detail::Value;

namespace {

// How many bytes a part takes in a key given as one run of text; KeyBindsFromText cuts by it.
// Dates and logicals have a fixed length there, whatever width the catalogue gives.
int KeyWidth(const FieldDef& f) {
  switch (f.kind) {
    case FieldKind::kDate:
      return 8;
    case FieldKind::kLogical:
      return 1;
    default:
      return f.width;
  }
}

// A seek or locate value in the stored form of field `f`.
Value KeyValue(const FieldDef& f, std::string_view text) {
  switch (f.kind) {
    case FieldKind::kChar:
      return Value::Text(CutToWidth(text, f.width));
    case FieldKind::kMemo:
      return Value::Text(ascii::TrimRight(text));
    case FieldKind::kBytes:
      return Value::Blob(text.substr(0, static_cast<std::size_t>(f.width)));
    case FieldKind::kDate:
      return Value::Text(ascii::Trim(text.substr(0, 8)));
    case FieldKind::kLogical: {
      std::string_view t = ascii::Trim(text);
      // "T", "yes", "1" and ".T." give 1; for ".T." the letter after the dot counts. Empty text, a
      // lone dot and everything else give 0.
      const char c = t.empty() ? 'F' : ascii::ToUpper(t[0] == '.' && t.size() > 1 ? t[1] : t[0]);
      return Value::Int(c == 'T' || c == 'Y' || c == '1' ? 1 : 0);
    }
    case FieldKind::kInteger: {
      const std::string t(ascii::Trim(text));
      // Blank text gives 0, and reading stops at the first character that is no digit: "12A" gives
      // 12.
      return Value::Int(std::strtoll(t.c_str(), nullptr, 10));
    }
    case FieldKind::kNumeric: {
      const std::string t(ascii::Trim(text));
      return Value::Real(std::strtod(t.c_str(), nullptr));
    }
  }
  return Value();
}

// Used in the comparisons and in ORDER BY alike. If the two disagreed about letter case, stepping
// by "greater than the current key" would skip or repeat records.
std::string Collate(const TagDef::Part& p) { return p.no_case ? " COLLATE NOCASE" : ""; }

}  // namespace

Result<std::unique_ptr<Table>> Table::Open(Database& db, std::string_view name,
                                           TableOptions options) {
  auto def = db.Find(name);
  if (!def.ok()) return def.status();
  ORV_RETURN_IF_ERROR(db.EnsureTable(name));
  // With less than one attempt the loops below and in LockRecord would report Busy without having
  // tried.
  if (options.lock_attempts < 1) options.lock_attempts = 1;

  std::unique_ptr<Table> t(new Table());
  t->db_ = &db;
  t->def_ = *def;
  t->options_ = options;
  // A read-only database makes its tables read-only whatever the caller asked for.
  if (db.read_only()) t->options_.read_only = true;
  t->impl_ = std::make_unique<Impl>();
  Impl& im = *t->impl_;
  im.from = QuoteName(t->def_->name());
  // FetchOne reads this list by position: rowid is column 0, field i is column i + 1 and the
  // deletion mark comes after the last field. A change here needs the same change there.
  im.columns = "rowid";
  // A field the file lacks (an older file opened read-only) reads as its default value, the
  // value the column gets once the file is opened for writing; its quoted name alone would read
  // as the name's own text.
  for (const FieldDef& f : t->def_->fields())
    im.columns += ", " + (db.StoresField(t->def_->name(), f.name)
                              ? QuoteName(f.name)
                              : detail::DefaultLiteral(f) + " AS " + QuoteName(f.name));
  im.columns += ", \"_DELETED\"";
  im.values.resize(t->def_->fields().size());
  im.dirty.assign(t->def_->fields().size(), false);

  const std::filesystem::path lock_path =
      db.folder() / ".locks" / (ascii::Lower(t->def_->name()) + ".lck");
  Status opened = im.lock.Open(lock_path);
  // A database opened for reading only may lie where no lock file can be made. The table then
  // opens without locks, and LockRecord succeeds without taking any.
  if (!opened.ok() && !db.read_only()) return opened;
  if (im.lock.is_open()) {
    const bool exclusive = options.mode == OpenMode::kExclusive;
    bool got = false;
    // The delay comes between attempts, not after the last: 3 attempts sleep twice.
    for (int attempt = 0; attempt < t->options_.lock_attempts && !got; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(t->options_.lock_delay);
      auto r = im.lock.TryLock(0, exclusive);
      if (!r.ok()) return r.status();
      got = *r;
    }
    if (!got)
      return Status::Busy(
          "table " + t->def_->name() + " is in use by another program" +
          (exclusive ? " (it cannot be opened exclusively)" : " (it is open exclusively)"));
  }
  // Only from here on does the destructor call Cancel; a table given up on one of the returns
  // above has no state to restore.
  t->open_ = true;
  ORV_RETURN_IF_ERROR(t->First());
  return t;
}

// A pending edit or new record is dropped here, not written. Call Close or Post to keep it and to
// hear of an error.
Table::~Table() {
  if (open_) {
    Cancel();
    impl_->lock.Close();
  }
}

Status Table::CheckOpen() const {
  if (!open_) return Status::Invalid("table " + def_->name() + " is closed");
  return Status::Ok();
}

Status Table::CheckWritable(std::string_view what) const {
  ORV_RETURN_IF_ERROR(CheckOpen());
  if (options_.read_only)
    return Status::Refused("table " + def_->name() + " is open for reading only (" +
                           std::string(what) + ")");
  return Status::Ok();
}

// Writes a pending change first. When that fails the change is dropped and the table closes all
// the same, so the returned error is the caller's only notice of the loss.
Status Table::Close() {
  if (!open_) return Status::Ok();
  Status s = BrowseMode();
  if (!s.ok()) Cancel();
  UnlockRecord();
  impl_->lock.Close();
  open_ = false;
  SetNoRecord();
  return s;
}

// Also gives up a record lock taken with LockRecord alone, even when there was nothing to write.
Status Table::Flush() {
  ORV_RETURN_IF_ERROR(CheckOpen());
  ORV_RETURN_IF_ERROR(BrowseMode());
  UnlockRecord();
  return Status::Ok();
}

// Leaving a record saves it: moves and seeks call this before they touch the buffer. On a failed
// write Post returns with state_ unchanged, so the move does not happen and the edit is still
// there.
Status Table::BrowseMode() {
  if (state_ == State::kBrowse) return Status::Ok();
  return Post();
}

// Rowid 0 stands for "no record" and is what Reload tests. The eof_ and bof_ flags are left to the
// caller, since an empty table and a seek past the end set them differently.
void Table::SetNoRecord() {
  has_record_ = false;
  rowid_ = 0;
  for (std::size_t i = 0; i < def_->fields().size(); ++i)
    impl_->values[i] = detail::BlankValue(def_->fields()[i]);
  impl_->stored = impl_->values;
  impl_->deleted = false;
}

// The closing rowid makes the order total, so records with equal keys still have one fixed
// sequence. A reversed walk flips each direction: a descending tag read in reverse sorts
// ascending, rowid included, which keeps ORDER BY in step with the tuple comparison in
// NextOrPrior.
std::string Table::OrderSql(bool reverse) const {
  std::string out;
  const bool desc = (tag_ != nullptr && tag_->descending) != reverse;
  const char* dir = desc ? " DESC" : "";
  if (tag_ != nullptr) {
    for (const TagDef::Part& p : tag_->parts) {
      out += QuoteName(def_->fields()[static_cast<std::size_t>(p.field_idx)].name) + Collate(p) +
             dir + ", ";
    }
  }
  out += "rowid";
  out += dir;
  return out;
}

// Gives a row value such as ("CODE" COLLATE NOCASE, rowid), which SQLite compares part by part
// from the left. Without a selected tag it needs with_rowid, or the parentheses would be empty.
std::string Table::KeyTupleSql(bool with_rowid) const {
  std::string out = "(";
  bool first = true;
  if (tag_ != nullptr) {
    for (const TagDef::Part& p : tag_->parts) {
      if (!first) out += ", ";
      first = false;
      out += QuoteName(def_->fields()[static_cast<std::size_t>(p.field_idx)].name) + Collate(p);
    }
  }
  if (with_rowid) {
    if (!first) out += ", ";
    out += "rowid";
  }
  out += ")";
  return out;
}

// Reads the first row, in the current order or its reverse, that meets `where`. The caller fills
// impl_->binds beforehand, and bind i answers to ?i+1. When no row is found, the buffer, rowid_
// and has_record_ stay untouched; several callers rely on that to keep their place.
Result<bool> Table::FetchOne(const std::string& where, bool reverse) {
  std::string sql = "SELECT " + impl_->columns + " FROM " + impl_->from + " WHERE ";
  sql += options_.show_deleted ? "1" : "\"_DELETED\"=0";
  sql += " AND (" + where + ") ORDER BY " + OrderSql(reverse) + " LIMIT 1";
  auto st = db_->Prepare(sql);
  if (!st.ok()) return st.status();
  // The statement comes from the cache and must be reset on every way out: one left on its row
  // would keep a read transaction open.
  StmtGuard guard(*st);
  for (std::size_t i = 0; i < impl_->binds.size(); ++i)
    Bind(*st, static_cast<int>(i + 1), impl_->binds[i]);
  const int rc = sqlite3_step(*st);
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) return SqliteError(db_->handle(), rc, "reading table " + def_->name());
  rowid_ = sqlite3_column_int64(*st, 0);
  const std::size_t n = def_->fields().size();
  for (std::size_t i = 0; i < n; ++i) impl_->values[i] = Column(*st, static_cast<int>(i + 1));
  impl_->deleted = sqlite3_column_int64(*st, static_cast<int>(n + 1)) != 0;
  // The copy keeps the values as read, so that later changes to the buffer do not alter the key
  // from which NextOrPrior steps.
  impl_->stored = impl_->values;
  impl_->dirty.assign(n, false);
  has_record_ = true;
  return true;
}

// Reads the current record again by its number, which also clears the dirty flags. It overwrites
// impl_->binds, so binds for another fetch must be set after it.
Status Table::Reload() {
  if (rowid_ == 0) return Status::NotFound("no current record in table " + def_->name());
  const std::int64_t want = rowid_;
  const bool saved_show = options_.show_deleted;
  options_.show_deleted = true;  // the current record stays readable after it is deleted
  impl_->binds = {Value::Int(want)};
  auto r = FetchOne("rowid = ?1", false);
  // Put back before the result is looked at, so that an error does not leave deleted records
  // showing.
  options_.show_deleted = saved_show;
  if (!r.ok()) return r.status();
  if (!*r) {
    SetNoRecord();
    return Status::NotFound("record " + std::to_string(want) + " of table " + def_->name() +
                            " is gone");
  }
  return Status::Ok();
}

// The current record stays current; the next step goes on from it in the new order. An empty name
// selects record-number order.
Status Table::SelectTag(std::string_view tag) {
  ORV_RETURN_IF_ERROR(CheckOpen());
  ORV_RETURN_IF_ERROR(BrowseMode());
  if (tag.empty()) {
    tag_ = nullptr;
    return Status::Ok();
  }
  const TagDef* t = def_->FindTag(tag);
  if (t == nullptr)
    return Status::NotFound("table " + def_->name() + " has no index tag " + std::string(tag));
  tag_ = t;
  return Status::Ok();
}

Status Table::MoveToEnd(bool last) {
  ORV_RETURN_IF_ERROR(CheckOpen());
  ORV_RETURN_IF_ERROR(BrowseMode());
  impl_->binds.clear();
  // Reversing the order turns the last record into the first row, so LIMIT 1 serves both ends.
  auto r = FetchOne("1", last);
  if (!r.ok()) return r.status();
  if (!*r) SetNoRecord();
  eof_ = bof_ = !*r;
  return Status::Ok();
}

Status Table::First() { return MoveToEnd(false); }

Status Table::Last() { return MoveToEnd(true); }

// Finds the neighbour by comparing keys. At CODE 'B', record 7, going forward asks for (CODE,
// rowid) > ('B', 7) and takes the first row in order. The current row itself need not exist or be
// visible any more, which Delete makes use of.
Result<bool> Table::NextOrPrior(bool forward) {
  impl_->binds.clear();
  if (tag_ != nullptr)
    for (const TagDef::Part& p : tag_->parts)
      impl_->binds.push_back(impl_->stored[static_cast<std::size_t>(p.field_idx)]);
  impl_->binds.push_back(Value::Int(rowid_));
  // A descending tag turns the comparison round: forward there means smaller keys, and back means
  // greater ones.
  const bool greater = forward != (tag_ != nullptr && tag_->descending);
  return FetchOne(
      KeyTupleSql(true) + (greater ? " > " : " < ") + "(" +
          [&] {
            std::string q;
            for (std::size_t i = 0; i < impl_->binds.size(); ++i)
              q += (i ? ", ?" : "?") + std::to_string(i + 1);
            return q;
          }() +
          ")",
      !forward);
}

Status Table::MoveOne(bool forward) {
  ORV_RETURN_IF_ERROR(CheckOpen());
  ORV_RETURN_IF_ERROR(BrowseMode());
  // Only the flag of the direction taken is set when the step finds nothing; a step that succeeds
  // clears both.
  bool& edge = forward ? eof_ : bof_;
  if (!has_record_) {
    edge = true;
    return Status::Ok();
  }
  auto r = NextOrPrior(forward);
  if (!r.ok()) return r.status();
  if (*r) {
    eof_ = bof_ = false;
  } else {
    edge = true;
    Reload().IgnoreOnPurpose();  // stay on the last (first) record; a vanished one leaves none
  }
  return Status::Ok();
}

Status Table::Next() { return MoveOne(true); }

Status Table::Prior() { return MoveOne(false); }

// Finds a deleted record only when show_deleted is on. On a miss the previous record stays current
// and the edge flags keep their values.
Status Table::Go(std::int64_t recno) {
  ORV_RETURN_IF_ERROR(CheckOpen());
  ORV_RETURN_IF_ERROR(BrowseMode());
  const std::int64_t saved = rowid_;
  const bool had = has_record_;
  impl_->binds = {Value::Int(recno)};
  auto r = FetchOne("rowid = ?1", false);
  if (!r.ok()) return r.status();
  if (!*r) {
    if (had) {
      rowid_ = saved;
      Reload().IgnoreOnPurpose();  // the fetch did not touch the buffer; keep it as it was
    }
    return Status::NotFound("table " + def_->name() + " has no record " + std::to_string(recno));
  }
  eof_ = bof_ = false;
  return Status::Ok();
}

// Cuts the key into parts by KeyWidth. With a logical and then a character part, "TAB" gives 1 and
// "AB". Parts beyond the end of a short key get the value of empty text, such as 0 for a number,
// and still take part in the comparison.
Status Table::KeyBindsFromText(std::string_view key) {
  impl_->binds.clear();
  std::size_t pos = 0;
  for (std::size_t i = 0; i < tag_->parts.size(); ++i) {
    const FieldDef& f = def_->fields()[static_cast<std::size_t>(tag_->parts[i].field_idx)];
    std::string_view piece;
    if (pos < key.size()) {
      // The last part takes all that remains, so a number there may be written with more digits
      // than its field is wide.
      const bool last = i + 1 == tag_->parts.size();
      piece = last ? key.substr(pos) : key.substr(pos, static_cast<std::size_t>(KeyWidth(f)));
      pos += piece.size();
    }
    impl_->binds.push_back(KeyValue(f, piece));
  }
  return Status::Ok();
}

// Fewer parts than the tag has are allowed, but they do not make a prefix search: each missing
// part is compared as an empty value.
Status Table::KeyBindsFromParts(std::span<const std::string_view> parts) {
  if (parts.size() > tag_->parts.size())
    return Status::Invalid("tag " + tag_->name + " of table " + def_->name() + " has " +
                           std::to_string(tag_->parts.size()) + " key parts, not " +
                           std::to_string(parts.size()));
  impl_->binds.clear();
  for (std::size_t i = 0; i < tag_->parts.size(); ++i) {
    const FieldDef& f = def_->fields()[static_cast<std::size_t>(tag_->parts[i].field_idx)];
    impl_->binds.push_back(KeyValue(f, i < parts.size() ? parts[i] : std::string_view()));
  }
  return Status::Ok();
}

// Among records with equal keys this finds the first in tag order: the lowest record number, or
// the highest under a descending tag. A miss leaves the current record and the edge flags as they
// were.
Result<bool> Table::SeekExactBound() {
  std::string where;
  for (std::size_t i = 0; i < tag_->parts.size(); ++i) {
    const TagDef::Part& p = tag_->parts[i];
    if (i) where += " AND ";
    where += QuoteName(def_->fields()[static_cast<std::size_t>(p.field_idx)].name) + Collate(p) +
             " = ?" + std::to_string(i + 1);
  }
  const std::int64_t saved = rowid_;
  auto r = FetchOne(where, false);
  if (!r.ok()) return r.status();
  if (*r) {
    eof_ = bof_ = false;
  } else {
    rowid_ = saved;
  }
  return *r;
}

// True means an exact match. False still moves the table: to the next record in tag order after
// where the key would stand, or to no record with eof_ set when there is none.
Result<bool> Table::SeekNearestBound() {
  const std::vector<Value> binds = impl_->binds;
  auto exact = SeekExactBound();
  if (!exact.ok() || *exact) return exact;
  impl_->binds = binds;
  std::string q;
  for (std::size_t i = 0; i < binds.size(); ++i) q += (i ? ", ?" : "?") + std::to_string(i + 1);
  const bool desc = tag_->descending;
  // With keys 10, 20 and 30, seeking 15 lands on 20 under an ascending tag and on 10 under a
  // descending one.
  auto r = FetchOne(KeyTupleSql(false) + (desc ? " <= (" : " >= (") + q + ")", false);
  if (!r.ok()) return r.status();
  if (*r) {
    eof_ = bof_ = false;
  } else {
    SetNoRecord();
    eof_ = true;
    bof_ = false;
  }
  return false;
}

// Must run before the key values are bound: posting a pending change ends in Reload, which
// overwrites impl_->binds. It also assures the key helpers that tag_ is not null, which they do
// not check.
Status Table::BeginSeek() {
  ORV_RETURN_IF_ERROR(CheckOpen());
  if (tag_ == nullptr)
    return Status::Invalid("seek in table " + def_->name() + " without an index tag selected");
  return BrowseMode();
}

Result<bool> Table::Seek(std::string_view key) {
  ORV_RETURN_IF_ERROR(BeginSeek());
  ORV_RETURN_IF_ERROR(KeyBindsFromText(key));
  return SeekExactBound();
}

Result<bool> Table::Seek(std::span<const std::string_view> parts) {
  ORV_RETURN_IF_ERROR(BeginSeek());
  ORV_RETURN_IF_ERROR(KeyBindsFromParts(parts));
  return SeekExactBound();
}

Result<bool> Table::SeekNearest(std::string_view key) {
  ORV_RETURN_IF_ERROR(BeginSeek());
  ORV_RETURN_IF_ERROR(KeyBindsFromText(key));
  return SeekNearestBound();
}

Result<bool> Table::SeekNearest(std::span<const std::string_view> parts) {
  ORV_RETURN_IF_ERROR(BeginSeek());
  ORV_RETURN_IF_ERROR(KeyBindsFromParts(parts));
  return SeekNearestBound();
}

Result<bool> Table::Locate(std::string_view field, std::string_view value, LocateOptions options) {
  const std::pair<std::string_view, std::string_view> term{field, value};
  return Locate(std::span<const std::pair<std::string_view, std::string_view>>(&term, 1), options);
}

// Searches from the start of the current order, not from the current record, so repeating the call
// finds the same record again. All terms must match; with no terms the first visible record does.
Result<bool> Table::Locate(std::span<const std::pair<std::string_view, std::string_view>> terms,
                           LocateOptions options) {
  ORV_RETURN_IF_ERROR(CheckOpen());
  ORV_RETURN_IF_ERROR(BrowseMode());
  impl_->binds.clear();
  std::string where = terms.empty() ? "1" : "";
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const FieldDef& f = def_->fields()[static_cast<std::size_t>(FieldIdx(terms[i].first))];
    impl_->binds.push_back(KeyValue(f, terms[i].second));
    // Numbered placeholders let a partial match name the same value twice with a single bind.
    const std::string n = "?" + std::to_string(i + 1);
    const bool text = f.kind == FieldKind::kChar || f.kind == FieldKind::kMemo;
    const std::string collate = options.no_case && text ? " COLLATE NOCASE" : "";
    if (i) where += " AND ";
    // Matches the start of the field: for 'Smi' the first 3 characters of 'Smith' are compared.
    // For fields other than character and memo, `partial` and `no_case` have no effect.
    if (options.partial && text) {
      where += "substr(" + QuoteName(f.name) + ", 1, length(" + n + ")) = " + n + collate;
    } else {
      where += QuoteName(f.name) + collate + " = " + n;
    }
  }
  const std::int64_t saved = rowid_;
  auto r = FetchOne(where, false);
  if (!r.ok()) return r.status();
  if (*r) {
    eof_ = bof_ = false;
  } else {
    rowid_ = saved;
  }
  return *r;
}

// A table holds at most one record lock. Locking another record gives up the earlier one first, so
// after Busy neither is held.
Status Table::LockRecord() {
  ORV_RETURN_IF_ERROR(CheckOpen());
  if (!has_record_)
    return Status::Invalid("no current record in table " + def_->name() + " to lock");
  if (impl_->locked_record == rowid_) return Status::Ok();
  UnlockRecord();
  if (!impl_->lock.is_open()) return Status::Ok();
  for (int attempt = 0; attempt < options_.lock_attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(options_.lock_delay);
    // Byte 0 is the lock of the open table, so record n has byte n + 1.
    auto r = impl_->lock.TryLock(1 + rowid_, true);
    if (!r.ok()) return r.status();
    if (*r) {
      impl_->locked_record = rowid_;
      return Status::Ok();
    }
  }
  return Status::Busy("record " + std::to_string(rowid_) + " of table " + def_->name() +
                      " is locked by another user");
}

void Table::UnlockRecord() {
  if (impl_->locked_record != 0) impl_->lock.Unlock(1 + impl_->locked_record);
  impl_->locked_record = 0;
}

// Nothing reaches the file before Post: the new record lives in the buffer, and rowid_ still names
// the old one. The place is saved after BrowseMode, so Cancel returns to a record already posted.
Status Table::Append() {
  ORV_RETURN_IF_ERROR(CheckWritable("append"));
  ORV_RETURN_IF_ERROR(BrowseMode());
  saved_rowid_ = rowid_;
  saved_has_record_ = has_record_;
  const std::size_t n = def_->fields().size();
  for (std::size_t i = 0; i < n; ++i) impl_->values[i] = detail::DefaultValue(def_->fields()[i]);
  impl_->dirty.assign(n, true);
  impl_->deleted = false;
  state_ = State::kInsert;
  // The hooks run once the defaults are in place and the state is kInsert, so they work on the new
  // record. The first one that fails cancels the append.
  for (const AfterAppendHook& hook : after_append_) {
    Status s = hook(*this);
    if (!s.ok()) {
      Cancel();
      return s;
    }
  }
  return Status::Ok();
}

Status Table::Edit() {
  ORV_RETURN_IF_ERROR(CheckWritable("edit"));
  if (state_ != State::kBrowse) return Status::Ok();
  if (!has_record_)
    return Status::Invalid("no current record in table " + def_->name() + " to edit");
  ORV_RETURN_IF_ERROR(LockRecord());
  // Read again only after the lock is held: another program may have changed the record since it
  // was fetched, and the edit must start from its present values.
  Status s = Reload();
  if (!s.ok()) {
    UnlockRecord();
    return s;
  }
  state_ = State::kEdit;
  return Status::Ok();
}

// Inserts the whole buffer or updates the changed fields. On a failed write it returns before
// state_ changes, so the values and the record lock stay and the caller can call Post again or
// Cancel.
Status Table::Post() {
  ORV_RETURN_IF_ERROR(CheckOpen());
  if (state_ == State::kBrowse) return Status::Ok();
  const std::size_t n = def_->fields().size();
  if (state_ == State::kInsert) {
    std::string sql = "INSERT INTO " + impl_->from + " (";
    std::string q;
    for (std::size_t i = 0; i < n; ++i) {
      sql += QuoteName(def_->fields()[i].name) + ", ";
      q += "?" + std::to_string(i + 1) + ", ";
    }
    sql += "\"_DELETED\") VALUES (" + q + "0)";
    auto st = db_->Prepare(sql);
    if (!st.ok()) return st.status();
    StmtGuard guard(*st);
    for (std::size_t i = 0; i < n; ++i) Bind(*st, static_cast<int>(i + 1), impl_->values[i]);
    // The new record number is kept per connection. Without the hold, another thread's insert on a
    // shared connection could come between the step and the read and give its number instead.
    const sqlite::ConnectionHold hold(db_->handle());
    const int rc = sqlite3_step(*st);
    if (rc != SQLITE_DONE)
      return SqliteError(db_->handle(), rc, "adding a record to table " + def_->name());
    rowid_ = sqlite3_last_insert_rowid(db_->handle());
  } else {
    std::string sql;
    std::vector<std::size_t> changed;
    // Writing only the changed fields leaves the others as they are in the file. An edit that
    // changed nothing runs no UPDATE.
    for (std::size_t i = 0; i < n; ++i)
      if (impl_->dirty[i]) changed.push_back(i);
    if (!changed.empty()) {
      sql = "UPDATE " + impl_->from + " SET ";
      for (std::size_t k = 0; k < changed.size(); ++k)
        sql += (k ? ", " : "") + QuoteName(def_->fields()[changed[k]].name) + " = ?" +
               std::to_string(k + 1);
      // The record number takes the placeholder after the changed fields: with two of them it is
      // ?3.
      sql += " WHERE rowid = ?" + std::to_string(changed.size() + 1);
      auto st = db_->Prepare(sql);
      if (!st.ok()) return st.status();
      StmtGuard guard(*st);
      for (std::size_t k = 0; k < changed.size(); ++k)
        Bind(*st, static_cast<int>(k + 1), impl_->values[changed[k]]);
      sqlite3_bind_int64(*st, static_cast<int>(changed.size() + 1), rowid_);
      const sqlite::ConnectionHold hold(db_->handle());
      const int rc = sqlite3_step(*st);
      if (rc != SQLITE_DONE)
        return SqliteError(db_->handle(), rc, "writing record of table " + def_->name());
      // No row changed means that the record was removed from the file after it was read.
      if (sqlite3_changes(db_->handle()) != 1)
        return Status::NotFound("record " + std::to_string(rowid_) + " of table " + def_->name() +
                                " is gone");
    }
  }
  state_ = State::kBrowse;
  has_record_ = true;
  UnlockRecord();
  // Brings the buffer in line with what SQLite stored and clears the dirty flags.
  ORV_RETURN_IF_ERROR(Reload());
  eof_ = bof_ = false;
  return Status::Ok();
}

// After Append it returns to the record that was current before, or to none; after Edit it reads
// the file's values again. While browsing it only gives up the record lock.
void Table::Cancel() {
  if (state_ == State::kInsert) {
    state_ = State::kBrowse;
    if (saved_has_record_) {
      rowid_ = saved_rowid_;
      if (!Reload().ok()) SetNoRecord();
    } else {
      SetNoRecord();
    }
  } else if (state_ == State::kEdit) {
    state_ = State::kBrowse;
    if (!Reload().ok()) SetNoRecord();
  }
  UnlockRecord();
}

Status Table::RunUpdate(const std::string& sql, std::string_view what) {
  auto st = db_->Prepare(sql);
  if (!st.ok()) return st.status();
  StmtGuard guard(*st);
  // Statements on one record name it as ?1; those on the whole table, as in Pack and Zap, have no
  // placeholder to bind.
  if (sql.find("?1") != std::string::npos) sqlite3_bind_int64(*st, 1, rowid_);
  const int rc = sqlite3_step(*st);
  if (rc != SQLITE_DONE)
    return SqliteError(db_->handle(), rc, std::string(what) + " in table " + def_->name());
  return Status::Ok();
}

// Only marks the record; Recall undoes that, and Pack removes it for good. A new record not yet
// posted is simply dropped, and pending edits are discarded rather than written.
Status Table::Delete() {
  ORV_RETURN_IF_ERROR(CheckWritable("delete"));
  if (state_ == State::kInsert) {
    Cancel();
    return Status::Ok();
  }
  if (state_ == State::kEdit) Cancel();
  if (!has_record_)
    return Status::Invalid("no current record in table " + def_->name() + " to delete");
  // A lock the caller already had on the record outlives the call; one taken here for the update
  // is released.
  const bool was_locked = impl_->locked_record == rowid_;
  ORV_RETURN_IF_ERROR(LockRecord());
  Status s = RunUpdate("UPDATE " + impl_->from + " SET \"_DELETED\" = 1 WHERE rowid = ?1",
                       "deleting a record");
  if (!was_locked) UnlockRecord();
  ORV_RETURN_IF_ERROR(s);
  if (options_.show_deleted) return Reload();
  // The buffer still holds the deleted record's key, so the step starts from its old place. Of
  // records 1, 2 and 3, deleting 2 moves to 3, and deleting 3 then moves back to 1 with eof_ set.
  auto r = NextOrPrior(true);
  if (!r.ok()) return r.status();
  if (*r) return Status::Ok();
  r = NextOrPrior(false);
  if (!r.ok()) return r.status();
  if (*r) {
    eof_ = true;  // the deleted record was the last one
    return Status::Ok();
  }
  SetNoRecord();
  eof_ = bof_ = true;
  return Status::Ok();
}

Status Table::Recall() {
  ORV_RETURN_IF_ERROR(CheckWritable("recall"));
  ORV_RETURN_IF_ERROR(BrowseMode());
  if (!has_record_)
    return Status::Invalid("no current record in table " + def_->name() + " to recall");
  ORV_RETURN_IF_ERROR(RunUpdate("UPDATE " + impl_->from + " SET \"_DELETED\" = 0 WHERE rowid = ?1",
                                "recalling a record"));
  return Reload();
}

// During an append the flag would describe no stored record, so the answer is false. Otherwise it
// is as fresh as the last read of the record.
bool Table::deleted() const noexcept {
  return state_ != State::kInsert && has_record_ && impl_->deleted;
}

// Counts deleted records too, whatever show_deleted says, until Pack removes them.
Result<std::int64_t> Table::RecordCount() {
  ORV_RETURN_IF_ERROR(CheckOpen());
  auto st = db_->Prepare("SELECT count(*) FROM " + impl_->from);
  if (!st.ok()) return st.status();
  StmtGuard guard(*st);
  const int rc = sqlite3_step(*st);
  if (rc != SQLITE_ROW) return SqliteError(db_->handle(), rc, "counting table " + def_->name());
  return static_cast<std::int64_t>(sqlite3_column_int64(*st, 0));
}

// Needs the table exclusively because records get new numbers, and other users' positions and
// record locks go by number. Any return before Commit rolls back both the removal and the
// renumbering.
Status Table::Pack() {
  ORV_RETURN_IF_ERROR(CheckWritable("pack"));
  if (options_.mode != OpenMode::kExclusive)
    return Status::Refused("table " + def_->name() + " must be opened exclusively to pack it");
  ORV_RETURN_IF_ERROR(BrowseMode());
  UnlockRecord();
  Transaction txn(*db_);
  ORV_RETURN_IF_ERROR(txn.status());
  ORV_RETURN_IF_ERROR(
      RunUpdate("DELETE FROM " + impl_->from + " WHERE \"_DELETED\" <> 0", "packing"));
  // Renumber 1..n in record order; each target number is free because numbers only shrink.
  std::vector<std::int64_t> ids;
  {
    // The numbers are gathered before the first change, since updating rowids under a running scan
    // could make it skip rows or meet them twice.
    auto st = db_->Prepare("SELECT rowid FROM " + impl_->from + " ORDER BY rowid");
    if (!st.ok()) return st.status();
    StmtGuard guard(*st);
    int rc;
    while ((rc = sqlite3_step(*st)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(*st, 0));
    if (rc != SQLITE_DONE) return SqliteError(db_->handle(), rc, "packing table " + def_->name());
  }
  auto upd = db_->Prepare("UPDATE " + impl_->from + " SET rowid = ?1 WHERE rowid = ?2");
  if (!upd.ok()) return upd.status();
  // Ascending order matters: 2, 5, 6 become 1, 2, 3, and 5 can move to 2 only because 2 has
  // already moved to 1.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto target = static_cast<std::int64_t>(i + 1);
    if (ids[i] == target) continue;
    // Reset on each round, as SQLite refuses to bind values to a statement that has been stepped
    // and not reset.
    StmtGuard guard(*upd);
    sqlite3_bind_int64(*upd, 1, target);
    sqlite3_bind_int64(*upd, 2, ids[i]);
    const int rc = sqlite3_step(*upd);
    if (rc != SQLITE_DONE) return SqliteError(db_->handle(), rc, "packing table " + def_->name());
  }
  ORV_RETURN_IF_ERROR(txn.Commit());
  // The old position may now name a different record, so the table starts again at the first one.
  return First();
}

Status Table::Zap() {
  ORV_RETURN_IF_ERROR(CheckWritable("zap"));
  if (options_.mode != OpenMode::kExclusive)
    return Status::Refused("table " + def_->name() + " must be opened exclusively to empty it");
  ORV_RETURN_IF_ERROR(BrowseMode());
  UnlockRecord();
  // One statement takes effect wholly or not at all, so no Transaction is needed as in Pack. It
  // removes live and deleted records alike.
  ORV_RETURN_IF_ERROR(RunUpdate("DELETE FROM " + impl_->from, "emptying"));
  SetNoRecord();
  eof_ = bof_ = true;
  return Status::Ok();
}

}  // namespace orv::xbase
