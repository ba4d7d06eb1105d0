#include "mergemonitor/aggregators/flush_writer.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "platform/sqlite/glue.h"
#include "platform/sqlite/statement.h"
#include "platform/xbase/database.h"

namespace orv::agg {

namespace {

// `what` and SQLite's reason of the statement's last failure.
Status SqlError(const sqlite::Statement& st, std::string_view what) {
  return Status::Io(std::string(what) + ": " + st.ErrorMessage());
}

// The stored form of a text: cut at the width (0 = no cut; never inside a UTF-8 sequence, as the
// table layer cuts), trailing blanks dropped.
std::string_view StoredText(std::string_view s, int width) {
  if (width > 0) s = CutText(s, static_cast<std::size_t>(width));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // An empty text is bound as the empty text, never as NULL (a null pointer binds NULL), so a
  // key part stored empty is found again.
  if (s.empty()) return std::string_view("", 0);
  return s;
}

Result<int> FieldWidth(const xbase::TableDef& def, std::string_view field) {
  const int idx = def.FieldIndex(field);
  if (idx < 0)
    return Status::NotFound("field " + std::string(field) + " is not in table " + def.name());
  const xbase::FieldDef& f = def.fields()[static_cast<std::size_t>(idx)];
  return (f.kind == xbase::FieldKind::kChar || f.kind == xbase::FieldKind::kBytes) ? f.width : 0;
}

}  // namespace

Result<FlushWriter> FlushWriter::Prepare(xbase::Database& db, const FlushSpec& spec) {
  auto def_or = db.Find(spec.table);
  if (!def_or.ok()) return def_or.status();
  const xbase::TableDef& def = **def_or;
  const xbase::TagDef* tag = def.FindTag(spec.tag);
  if (tag == nullptr)
    return Status::NotFound("The Index Tag " + std::string(spec.tag) + " was not found.");
  if (spec.sum_kinds.size() != spec.sums.size())
    return Status::Invalid("flush of " + def.name() + ": one sum kind per sum field");
  ORV_RETURN_IF_ERROR(db.EnsureTable(def.name()));

  FlushWriter w;
  w.db_ = &db;
  w.table_ = def.name();
  w.sum_kinds_ = spec.sum_kinds;
  const std::string t = xbase::QuoteName(def.name());

  std::vector<std::string> key_names;
  for (const xbase::TagDef::Part& p : tag->parts) {
    const xbase::FieldDef& f = def.fields()[static_cast<std::size_t>(p.field_idx)];
    key_names.push_back(f.name);
    w.key_widths_.push_back(f.kind == xbase::FieldKind::kChar ? f.width : 0);
    w.key_no_case_.push_back(p.no_case);
  }
  for (std::string_view n : spec.sums) {
    auto width = FieldWidth(def, n);
    if (!width.ok()) return width.status();
    w.sum_widths_.push_back(*width);
  }
  for (std::string_view n : spec.on_append) {
    auto width = FieldWidth(def, n);
    if (!width.ok()) return width.status();
    w.append_widths_.push_back(*width);
  }
  for (std::string_view n : spec.always) {
    auto width = FieldWidth(def, n);
    if (!width.ok()) return width.status();
    w.always_widths_.push_back(*width);
  }

  // Parameters: ?1.. the sums, then the every-flush fields, then the key parts.
  int param = 0;
  std::string set;
  for (std::size_t i = 0; i < spec.sums.size(); ++i) {
    const std::string c = xbase::QuoteName(ascii::Upper(spec.sums[i]));
    if (!set.empty()) set += ", ";
    set.append(c).append(" = coalesce(").append(c).append(", 0) + ?");
    set.append(std::to_string(++param));
  }
  for (std::string_view n : spec.always) {
    if (!set.empty()) set += ", ";
    set.append(xbase::QuoteName(ascii::Upper(n))).append(" = ?");
    set.append(std::to_string(++param));
  }
  std::string where;
  for (std::size_t i = 0; i < key_names.size(); ++i) {
    where.append(xbase::QuoteName(key_names[i])).append(" = ?");
    where.append(std::to_string(++param));
    if (tag->parts[i].no_case) where += " COLLATE NOCASE";
    where += " AND ";
  }
  where += "\"_DELETED\" = 0";
  if (set.empty()) set = "\"_DELETED\" = \"_DELETED\"";  // nothing to add: the seek alone
  const std::string update_sql = "UPDATE " + t + " SET " + set +
                                 " WHERE rowid = (SELECT rowid FROM " + t + " WHERE " + where +
                                 " ORDER BY rowid LIMIT 1)";
  auto upd = db.Cached(update_sql);
  if (!upd.ok()) return upd.status();
  w.update_ = std::move(*upd);

  std::string cols, vals;
  param = 0;
  auto add_col = [&](std::string_view name) {
    if (!cols.empty()) {
      cols += ", ";
      vals += ", ";
    }
    cols += xbase::QuoteName(ascii::Upper(name));
    vals.push_back('?');
    vals.append(std::to_string(++param));
  };
  for (const std::string& k : key_names) add_col(k);
  for (std::string_view n : spec.sums) add_col(n);
  for (std::string_view n : spec.on_append) add_col(n);
  for (std::string_view n : spec.always) add_col(n);
  // OR FAIL, not the default ABORT: an append of several records that may abort makes SQLite copy
  // every page it touches into a statement journal first, so that the statement alone can be
  // undone (a complete log's save wrote 3 GB of such copies into a temporary file). The only
  // constraint of a statistics table, the deleted mark's NOT NULL, cannot fail here, and any error
  // fails the save, whose transaction is then rolled back whole.
  auto ins = db.Cached("INSERT OR FAIL INTO " + t + " (" + cols + ") VALUES (" + vals + ")");
  if (!ins.ok()) return ins.status();
  w.insert_ = std::move(*ins);
  w.n_cols_ = static_cast<std::size_t>(param);
  for (const auto* widths : {&w.key_widths_, &w.sum_widths_, &w.append_widths_, &w.always_widths_})
    w.col_widths_.insert(w.col_widths_.end(), widths->begin(), widths->end());
  for (std::size_t i = w.key_widths_.size(); i < w.key_widths_.size() + w.sum_widths_.size(); ++i)
    w.col_widths_[i] = 0;  // sums are numbers
  if (spec.batch_appends) {
    w.batch_rows_ = spec.batch_rows > 0 ? spec.batch_rows : kBatchRows;
    std::string& many = w.batch_sql_;
    many = "INSERT OR FAIL INTO " + t + " (" + cols + ") VALUES ";
    for (std::size_t r = 0; r < w.batch_rows_; ++r) {
      if (r > 0) many += ", ";
      many += "(";
      for (std::size_t c = 0; c < w.n_cols_; ++c) {
        if (c > 0) many += ", ";
        many += "?";
      }
      many += ")";
    }
    w.held_.resize(w.batch_rows_ * w.n_cols_);
    w.batch_ = true;
  }

  // The largest stored first key part, when the tag compares it as it is (not without case).
  if (!tag->parts.empty() && !tag->parts.front().no_case) {
    const xbase::FieldDef& f = def.fields()[static_cast<std::size_t>(tag->parts.front().field_idx)];
    // Two statements: max() alone is read from the tag's end, where with count(*) beside it
    // SQLite would read every record (a whole complete log at each save).
    auto any = db.Query("SELECT EXISTS (SELECT 1 FROM " + t + ")");
    if (!any.ok()) return any.status();
    if (!any->Step().value_or(false)) return SqlError(*any, "reading the keys of " + def.name());
    const bool empty = any->Int(0) == 0;
    auto mx = db.Query("SELECT max(" + xbase::QuoteName(f.name) + ") FROM " + t);
    if (!mx.ok()) return mx.status();
    if (!mx->Step().value_or(false)) return SqlError(*mx, "reading the keys of " + def.name());
    const bool numeric =
        f.kind == xbase::FieldKind::kNumeric || f.kind == xbase::FieldKind::kInteger;
    const sqlite::Value::Type type = mx->Column(0).type;
    if (empty) {
      // An empty table: every key is new. (Deleted records count here: they are kept too.)
      w.max_known_ = true;
      w.max_is_number_ = numeric;
      w.max_number_ = -1e300;
      w.table_empty_ = true;
    } else if (numeric &&
               (type == sqlite::Value::Type::kReal || type == sqlite::Value::Type::kInt)) {
      w.max_known_ = true;
      w.max_is_number_ = true;
      w.max_number_ = mx->Real(0);
    } else if (!numeric && type == sqlite::Value::Type::kText) {
      w.max_known_ = true;
      w.max_is_number_ = false;
      w.max_text_.assign(mx->Text(0));
    }
  }
  return w;
}

Status FlushWriter::Bind(sqlite::Statement& st, int idx, const FlushValue& v, int width) const {
  bool bound = false;
  switch (v.kind) {
    case FlushValue::Kind::kInt:
      bound = st.PutInt(idx, v.i);
      break;
    case FlushValue::Kind::kReal:
      bound = st.PutReal(idx, v.d);
      break;
    case FlushValue::Kind::kText:
      // The text outlives the step that reads it (the caller's values), so SQLite need not copy.
      bound = st.PutStaticText(idx, StoredText(v.s, width));
      break;
  }
  if (!bound) return SqlError(st, "binding a value of " + table_);
  return Status::Ok();
}

namespace {
// The value a sum adds, in the unit of its field.
FlushValue SumValue(const FlushValue& v, SumKind kind) {
  if (kind == SumKind::kMoney) {
    const double amount = v.kind == FlushValue::Kind::kInt ? static_cast<double>(v.i) : v.d;
    return FlushValue::Real(amount / 10000.0);
  }
  if (kind == SumKind::kFloat && v.kind == FlushValue::Kind::kInt)
    return FlushValue::Real(static_cast<double>(v.i));
  return v;
}
}  // namespace

Status FlushWriter::Write(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                          std::span<const FlushValue> on_append, std::span<const FlushValue> always,
                          bool* appended) {
  return WriteMarked(keys, sums, on_append, always, kEveryValue, appended);
}

Status FlushWriter::WriteInRun(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                               std::span<const FlushValue> always, std::uint64_t changed) {
  return WriteMarked(keys, sums, {}, always, changed, nullptr);
}

Status FlushWriter::WriteMarked(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                                std::span<const FlushValue> on_append,
                                std::span<const FlushValue> always, std::uint64_t changed,
                                bool* appended) {
  if (keys.size() != key_widths_.size() || sums.size() != sum_widths_.size() ||
      on_append.size() != append_widths_.size() || always.size() != always_widths_.size())
    return Status::Invalid("flush of " + table_ + ": wrong number of values");
  if (!keys.empty() && (AboveStoredKeys(keys) || AboveInFreshFirstPart(keys))) {
    if (appended) *appended = true;
    if (!batch_) return RunInsert(keys, sums, on_append, always);
    return Queue(keys, sums, on_append, always, changed);
  }
  // The record is not one of the run's rows: the rows no longer hold the run's records a
  // statement apart, so the marks of a run are not taken until the next one.
  run_in_rows_ = false;
  // A seek must see every record appended before it.
  if (pending_ > 0) ORV_RETURN_IF_ERROR(FlushQueue());
  {
    const auto reset = update_.ResetAtEnd();
    int param = 0;
    for (std::size_t i = 0; i < sums.size(); ++i)
      ORV_RETURN_IF_ERROR(Bind(update_, ++param, SumValue(sums[i], sum_kinds_[i]), 0));
    for (std::size_t i = 0; i < always.size(); ++i)
      ORV_RETURN_IF_ERROR(Bind(update_, ++param, always[i], always_widths_[i]));
    for (std::size_t i = 0; i < keys.size(); ++i)
      ORV_RETURN_IF_ERROR(Bind(update_, ++param, keys[i], key_widths_[i]));
    const auto hold = db_->Hold();
    if (!update_.StepDone()) return SqlError(update_, "updating " + table_);
    if (update_.Changes() > 0) {
      if (appended) *appended = false;
      return Status::Ok();
    }
  }
  if (appended) *appended = true;
  return RunInsert(keys, sums, on_append, always);
}

// A first key part above every stored one (and above every one appended since) cannot be found:
// the record is appended without the seek. Keys of logs read in time order are nearly all such.
bool FlushWriter::AboveStoredKeys(std::span<const FlushValue> keys) {
  const FlushValue& first = keys.front();
  if (!max_known_) return false;
  if (first.kind == FlushValue::Kind::kReal && max_is_number_) {
    if (!(first.d > max_number_)) return false;
    max_number_ = first.d;
    NoteFreshFirstPart(keys);
    return true;
  }
  if (first.kind == FlushValue::Kind::kText && !max_is_number_) {
    const std::string_view s = StoredText(first.s, key_widths_.front());
    // Text order is number order only for texts of one length (day numbers).
    if (!table_empty_ && (s.size() != max_text_.size() || !(s > std::string_view(max_text_))))
      return false;
    max_text_.assign(s);
    table_empty_ = false;
    NoteFreshFirstPart(keys);
    return true;
  }
  return false;
}

namespace {
// Stored texts in the order of their index column: letters without case where the tag says so
// (as COLLATE NOCASE folds them: ASCII letters only), bytes unsigned, a prefix first.
int CompareStored(std::string_view a, std::string_view b, bool no_case) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(no_case ? ascii::ToLower(a[i]) : a[i]);
    const auto cb = static_cast<unsigned char>(no_case ? ascii::ToLower(b[i]) : b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

// The first part of `keys` was just found above every stored key: every record with it is one
// this writer appends. Its other parts (texts) are kept as the largest appended so far.
void FlushWriter::NoteFreshFirstPart(std::span<const FlushValue> keys) {
  fresh_valid_ = keys.size() > 1;
  for (std::size_t i = 1; i < keys.size() && fresh_valid_; ++i)
    fresh_valid_ = keys[i].kind == FlushValue::Kind::kText;
  if (!fresh_valid_) return;
  fresh_rest_.resize(keys.size() - 1);
  for (std::size_t i = 1; i < keys.size(); ++i)
    fresh_rest_[i - 1].assign(StoredText(keys[i].s, key_widths_[i]));
}

// A key whose first part is the one NoteFreshFirstPart saw, and whose other parts come after the
// largest appended with it (in the order the tag compares them), matches no record either: the
// records of a day are appended in key order without a seek each.
bool FlushWriter::AboveInFreshFirstPart(std::span<const FlushValue> keys) {
  if (!fresh_valid_ || keys.size() != fresh_rest_.size() + 1) return false;
  const FlushValue& first = keys.front();
  if (first.kind == FlushValue::Kind::kReal) {
    if (!max_is_number_ || first.d != max_number_) return false;
  } else if (first.kind == FlushValue::Kind::kText) {
    if (max_is_number_ || StoredText(first.s, key_widths_.front()) != max_text_) return false;
  } else {
    return false;
  }
  int cmp = 0;
  for (std::size_t i = 1; i < keys.size() && cmp == 0; ++i) {
    if (keys[i].kind != FlushValue::Kind::kText) return false;
    cmp = CompareStored(StoredText(keys[i].s, key_widths_[i]), fresh_rest_[i - 1], key_no_case_[i]);
  }
  if (cmp <= 0) return false;
  for (std::size_t i = 1; i < keys.size(); ++i)
    fresh_rest_[i - 1].assign(StoredText(keys[i].s, key_widths_[i]));
  return true;
}

namespace {
bool BindValue(sqlite::Statement& st, int idx, const FlushValue& v, std::string_view text) {
  switch (v.kind) {
    case FlushValue::Kind::kInt:
      return st.PutInt(idx, v.i);
    case FlushValue::Kind::kReal:
      return st.PutReal(idx, v.d);
    case FlushValue::Kind::kText:
      return st.PutStaticText(idx, text);
  }
  return false;
}

// StoredText for the texts of a record's every column: most are short and have no trailing blank,
// and those are taken as they are without a call.
inline std::string_view StoredTextInline(std::string_view s, int width) noexcept {
  if ((width > 0 && s.size() > static_cast<std::size_t>(width)) || s.empty() || s.back() == ' ')
    return StoredText(s, width);
  return s;
}

// Puts one value of a record into its parameter `param` of the many-record statement, whose
// held value is `held` (valid when `held_bound`): bound only when it differs (texts in stored
// form, numbers bit for bit). False when the bind failed.
inline bool PutHeld(sqlite::Statement& st, int param, FlushValue& held, bool held_bound,
                    const FlushValue& v, int width) {
  switch (v.kind) {
    case FlushValue::Kind::kInt:
      if (held_bound && held.kind == FlushValue::Kind::kInt && held.i == v.i) return true;
      held = v;
      return st.PutInt(param, v.i);
    case FlushValue::Kind::kReal:
      if (held_bound && held.kind == FlushValue::Kind::kReal &&
          std::memcmp(&held.d, &v.d, sizeof v.d) == 0)
        return true;
      held = v;
      return st.PutReal(param, v.d);
    case FlushValue::Kind::kText: {
      const std::string_view text = StoredTextInline(v.s, width);
      if (held_bound && held.kind == FlushValue::Kind::kText && held.s.size() == text.size() &&
          std::memcmp(held.s.data(), text.data(), text.size()) == 0)
        return true;
      held.kind = FlushValue::Kind::kText;
      held.s = text;
      return st.PutStaticText(param, text);
    }
  }
  return false;
}
}  // namespace

// Binds the record straight into the next row of the many-record statement, each value only when
// it differs from the one that row's parameter holds (records a row of a log apart share many
// values: the day, empty indexes, the status), and runs the statement once its rows are full.
// held_ is the queue: the values of the rows bound and not yet written are read back from it.
Status FlushWriter::Queue(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                          std::span<const FlushValue> on_append, std::span<const FlushValue> always,
                          std::uint64_t changed) {
  if (!batch_insert_.valid()) ORV_RETURN_IF_ERROR(PrepareBatch());
  FlushValue* held = held_.data() + pending_ * n_cols_;
  const bool held_bound = pending_ < held_rows_;
  // The caller's marks are taken where this row holds the record a statement before in the run.
  if (!held_bound || !run_in_rows_ || n_cols_ > 64) changed = kEveryValue;
  int param = static_cast<int>(pending_ * n_cols_);
  const int* width = col_widths_.data();
  bool bound = true;
  std::uint64_t bit = 1;
  auto put = [&](const FlushValue& v) {
    if ((changed & bit) != 0)
      bound &= PutHeld(batch_insert_, param + 1, *held, held_bound, v, *width);
    bit <<= 1;
    ++param;
    ++held;
    ++width;
  };
  for (const FlushValue& v : keys) put(v);
  for (std::size_t i = 0; i < sums.size(); ++i) put(SumValue(sums[i], sum_kinds_[i]));
  for (const FlushValue& v : on_append) put(v);
  for (const FlushValue& v : always) put(v);
  if (!bound) {
    Status failed = SqlError(batch_insert_, "binding a value of " + table_);
    DropBatchBindings();
    return failed;
  }
  held_rows_ = std::max(held_rows_, ++pending_);
  if (pending_ < batch_rows_) return Status::Ok();
  pending_ = 0;
  if (!batch_insert_.StepDone()) {
    Status failed = SqlError(batch_insert_, "appending to " + table_);
    batch_insert_.Rewind();
    DropBatchBindings();
    return failed;
  }
  batch_insert_.Rewind();  // the parameters keep their values for the next rows
  return Status::Ok();
}

Status FlushWriter::BindRow(sqlite::Statement& st, const FlushValue* row) const {
  // The values are in stored form already (held_).
  bool bound = true;
  for (std::size_t c = 0; c < n_cols_ && bound; ++c)
    bound = BindValue(st, static_cast<int>(c) + 1, row[c], row[c].s);
  if (!bound) return SqlError(st, "binding a value of " + table_);
  return Status::Ok();
}

Status FlushWriter::PrepareBatch() {
  auto batch = db_->PrepareOwn(batch_sql_);
  if (!batch.ok())
    return Status::Io("preparing the append to " + table_ + ": " + batch.status().message());
  batch_insert_ = std::move(*batch);
  return Status::Ok();
}

void FlushWriter::DropBatchBindings() {
  if (batch_insert_.valid()) batch_insert_.ClearBindings();
  held_rows_ = 0;
  pending_ = 0;
  run_in_rows_ = true;  // a new run begins
}

// Writes the rows bound into the many-record statement but not yet written, one by one.
Status FlushWriter::FlushQueue() {
  const std::size_t rows = pending_;
  pending_ = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const auto reset = insert_.ResetAtEnd();
    ORV_RETURN_IF_ERROR(BindRow(insert_, held_.data() + r * n_cols_));
    if (!insert_.StepDone()) return SqlError(insert_, "appending to " + table_);
  }
  return Status::Ok();
}

Status FlushWriter::Finish() {
  Status s = pending_ == 0 ? Status::Ok() : FlushQueue();
  DropBatchBindings();  // the parameters point at the caller's texts
  return s;
}

Status FlushWriter::Append(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                           std::span<const FlushValue> on_append,
                           std::span<const FlushValue> always) {
  if (keys.size() != key_widths_.size() || sums.size() != sum_widths_.size() ||
      on_append.size() != append_widths_.size() || always.size() != always_widths_.size())
    return Status::Invalid("append to " + table_ + ": wrong number of values");
  fresh_valid_ = false;  // the record is not one of the fresh first part's ordered appends
  return RunInsert(keys, sums, on_append, always);
}

Status FlushWriter::RunInsert(std::span<const FlushValue> keys, std::span<const FlushValue> sums,
                              std::span<const FlushValue> on_append,
                              std::span<const FlushValue> always) {
  const auto reset = insert_.ResetAtEnd();
  int param = 0;
  for (std::size_t i = 0; i < keys.size(); ++i)
    ORV_RETURN_IF_ERROR(Bind(insert_, ++param, keys[i], key_widths_[i]));
  for (std::size_t i = 0; i < sums.size(); ++i)
    ORV_RETURN_IF_ERROR(Bind(insert_, ++param, SumValue(sums[i], sum_kinds_[i]), 0));
  for (std::size_t i = 0; i < on_append.size(); ++i)
    ORV_RETURN_IF_ERROR(Bind(insert_, ++param, on_append[i], append_widths_[i]));
  for (std::size_t i = 0; i < always.size(); ++i)
    ORV_RETURN_IF_ERROR(Bind(insert_, ++param, always[i], always_widths_[i]));
  if (!insert_.StepDone()) return SqlError(insert_, "appending to " + table_);
  return Status::Ok();
}

Result<std::int64_t> LargestStoredIndex(xbase::Database& db, std::string_view table,
                                        std::string_view field) {
  auto def_or = db.Find(table);
  if (!def_or.ok()) return def_or.status();
  const xbase::TableDef& def = **def_or;
  if (def.FieldIndex(field) < 0)
    return Status::NotFound("field " + std::string(field) + " is not in table " + def.name());
  ORV_RETURN_IF_ERROR(db.EnsureTable(def.name()));
  const std::string c = xbase::QuoteName(ascii::Upper(field));
  auto st =
      db.Query("SELECT max(CAST(trim(" + c + ") AS INTEGER)) FROM " + xbase::QuoteName(def.name()));
  if (!st.ok()) return st.status();
  if (!st->Step().value_or(false))
    return SqlError(*st, "reading the largest index of " + def.name());
  return st->Int(0);
}

}  // namespace orv::agg

namespace orv::agg {

namespace {

// Binds `values` to the statement's parameters 1..n, in order.
Status BindValues(sqlite::Statement& st, std::span<const FlushValue> values) {
  int idx = 0;
  for (const FlushValue& v : values) {
    bool bound = false;
    switch (v.kind) {
      case FlushValue::Kind::kInt:
        bound = st.PutInt(++idx, v.i);
        break;
      case FlushValue::Kind::kReal:
        bound = st.PutReal(++idx, v.d);
        break;
      case FlushValue::Kind::kText:
        bound = st.PutText(++idx, StoredText(v.s, 0));
        break;
    }
    if (!bound) return SqlError(st, "binding a value");
  }
  return Status::Ok();
}

}  // namespace

Status ExecBound(xbase::Database& db, const std::string& sql, std::span<const FlushValue> values,
                 int* changes, std::int64_t* first_int, std::int64_t* last_rowid) {
  const auto hold = db.Hold();
  auto st = db.Query(sql);
  if (!st.ok()) return st.status();
  ORV_RETURN_IF_ERROR(BindValues(*st, values));
  if (first_int) *first_int = 0;
  Result<bool> row = st->Step();
  if (row.ok() && *row) {
    if (first_int) *first_int = st->Int(0);
    while (row.ok() && *row) row = st->Step();
  }
  if (!row.ok()) return SqlError(*st, "running a statement");
  if (changes) *changes = st->Changes();
  if (last_rowid) *last_rowid = st->LastInsertRowid();
  return Status::Ok();
}

Status AppendBound(xbase::Database& db, const std::string& sql, std::span<const FlushValue> values,
                   std::int64_t* rowid) {
  int changes = 0;
  std::int64_t last = 0;
  ORV_RETURN_IF_ERROR(ExecBound(db, sql, values, &changes, nullptr, &last));
  if (changes != 1) return Status::Io("appending a record: " + std::to_string(changes) + " added");
  *rowid = last;
  return Status::Ok();
}

}  // namespace orv::agg

namespace orv::agg {

Result<bool> QueryFirstRow(xbase::Database& db, const std::string& sql,
                           std::span<const FlushValue> values, QueryRow* row) {
  const auto hold = db.Hold();  // one wait for the connection, not one a call
  auto st = db.Query(sql);
  if (!st.ok()) return st.status();
  ORV_RETURN_IF_ERROR(BindValues(*st, values));
  const Result<bool> found = st->Step();
  if (!found.ok()) return SqlError(*st, "reading a record");
  if (!*found) return false;
  const int n = st->ColumnCount();
  row->texts.resize(static_cast<std::size_t>(n));
  row->numbers.resize(static_cast<std::size_t>(n));
  row->ints.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    row->texts[static_cast<std::size_t>(i)] = std::string(st->Text(i));
    row->numbers[static_cast<std::size_t>(i)] = st->Real(i);
    row->ints[static_cast<std::size_t>(i)] = st->Int(i);
  }
  return true;
}

}  // namespace orv::agg
