/*
 * Answers key seeks from a map whose keys are encoded tag parts. Load resolves the table and tag,
 * then takes one of three ways: the whole table, one day at a time, or a seeker asked per key.
 * Read gathers rows without the lock and Merge puts them into the map under it; Find fills what is
 * still absent through Load, Prefetch or the seeker. Added records share the map, marked so that
 * stored ones replace them. Reset returns to the state before Load.
 */
#include "mergemonitor/aggregators/stored_keys.h"

#include <charconv>
#include <cstring>
#include <optional>

#include "base/ascii.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"

namespace orv::agg {

namespace {

bool IsTextKind(xbase::FieldKind kind) {
  return kind == xbase::FieldKind::kChar || kind == xbase::FieldKind::kDate ||
         kind == xbase::FieldKind::kMemo;
}

// One part of a map key: its length, then its bytes (folded for a NOCASE part, as SQLite's
// NOCASE folds: ASCII letters only).
void AppendPart(std::string_view part, bool no_case, std::string* out) {
  // The length keeps part borders apart: without it the parts "ab", "c" and "a", "bc" would both
  // give "abc" and share one entry.
  const auto n = static_cast<std::uint32_t>(part.size());
  char len[sizeof n];
  std::memcpy(len, &n, sizeof n);
  out->append(len, sizeof n);
  const std::size_t at = out->size();
  out->append(part);
  if (no_case)
    for (std::size_t i = at; i < out->size(); ++i) (*out)[i] = ascii::ToLower((*out)[i]);
}

std::string Collate(bool no_case) { return no_case ? " COLLATE NOCASE" : ""; }

// Gives no number unless the whole trimmed text is an integer, so an empty text, "12x" or a value
// too large for 64 bits yields nullopt.
std::optional<std::int64_t> DayNumber(std::string_view day) {
  day = ascii::Trim(day);
  std::int64_t n = 0;
  const auto r = std::from_chars(day.data(), day.data() + day.size(), n);
  if (r.ec != std::errc() || r.ptr != day.data() + day.size()) return std::nullopt;
  return n;
}

}  // namespace

void StoredKeys::Encode(std::span<const std::string_view> keys, std::string* out) const {
  out->clear();
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    // A part without a key is encoded as an empty text. Find turns away a wrong number of keys
    // before it gets here.
    const std::string_view k = i < keys.size() ? keys[i] : std::string_view();
    AppendPart(xbase::CutToWidth(k, parts_[i].width), parts_[i].no_case, out);
  }
}

// Cuts and folds a day as Encode does the first key part, so a line's day meets its entry in
// stored_days_ and failed_days_. Needs parts_ to be filled.
std::string StoredKeys::DayOf(std::string_view day) const {
  std::string out = xbase::CutToWidth(day, parts_.front().width);
  if (parts_.front().no_case)
    for (char& c : out) c = ascii::ToLower(c);
  return out;
}

// No statement runs while mu_ is held: the save holds the connection's own mutex around calls that
// take mu_ (Reset at a flush), so the two are always taken in that order.
Status StoredKeys::Load(xbase::Database& db) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // A failed load counts as loaded too: its status is returned again, without another try, until
    // Reset.
    if (loaded_) return load_status_;
  }
  // Written here only, on the connection's thread, before loaded_ makes them visible.
  std::unordered_set<std::string> days;
  Rows rows;
  // The work sits in a lambda so that every early return still reaches the block below, which
  // publishes the outcome under the lock.
  const Status s = [&]() -> Status {
    auto def_or = db.Find(table_);
    if (!def_or.ok()) return def_or.status();
    const xbase::TableDef& def = **def_or;
    const xbase::TagDef* t = def.FindTag(tag_);
    if (t == nullptr)
      return Status::NotFound("The Index Tag " + std::string(tag_) + " was not found.");
    if (def.FieldIndex(value_field_) < 0)
      return Status::NotFound("field " + std::string(value_field_) + " is not in table " +
                              def.name());
    ORV_RETURN_IF_ERROR(db.EnsureTable(def.name()));
    parts_.clear();
    select_.clear();
    for (const xbase::TagDef::Part& p : t->parts) {
      const xbase::FieldDef& f = def.fields()[static_cast<std::size_t>(p.field_idx)];
      // A number field compares with a text by its value: no text key can stand for it.
      if (!IsTextKind(f.kind))
        return Status::Invalid("the keys of " + def.name() + " are not all texts");
      parts_.push_back({f.kind == xbase::FieldKind::kChar ? f.width : -1, p.no_case});
      select_ += xbase::QuoteName(f.name) + ", ";
    }
    // The first part is used without a check below and in DayOf, so a tag without parts has to
    // stop here.
    if (parts_.empty()) return Status::Invalid("the tag " + std::string(tag_) + " has no parts");
    // The value comes after the key fields, so with n parts Read finds it in column n.
    select_ +=
        xbase::QuoteName(ascii::Upper(value_field_)) + " FROM " + xbase::QuoteName(def.name());
    const xbase::FieldDef& first =
        def.fields()[static_cast<std::size_t>(t->parts.front().field_idx)];
    day_keyed_ = t->parts.size() > 1 && ascii::EqualsIgnoreCase(first.name, "DDATE");
    if (!day_keyed_) {
      // The highest rowid stands in for the record count and needs no scan. Deleted records and
      // gaps count as well, so a table with few live records can still pass the limit. At the
      // default limit, 65536 is read whole and 65537 is sought.
      auto records = db.Query("SELECT max(rowid) FROM " + xbase::QuoteName(def.name()));
      if (!records.ok()) return records.status();
      auto row = records->Step();
      if (!row.ok()) return row.status();
      if (*row && records->Int(0) > whole_read_limit_) {
        auto seeker = TagSeeker::Prepare(db, table_, tag_, {value_field_});
        if (!seeker.ok()) return seeker.status();
        seeker_.emplace(std::move(*seeker));
        return Status::Ok();
      }
      return Read(db, nullptr, &rows);
    }
    // The days that hold records, one probe of the tag's index each.
    day_field_ = xbase::QuoteName(first.name);
    const std::string collate = Collate(parts_.front().no_case);
    const std::string probe =
        "SELECT " + day_field_ + " FROM " + xbase::QuoteName(def.name()) + " WHERE " + day_field_;
    // The comparison and the order use the tag part's collation, so "greater than" steps over all
    // records of the last day, including spellings that differ only in case where the part ignores
    // it. Two stored days take three probes, however many records each holds; the third finds
    // nothing and ends the loop.
    const std::string order = collate + " ORDER BY " + day_field_ + collate + " LIMIT 1";
    const std::string first_day = probe + " >= ?1" + order;  // the empty text too
    const std::string next_day = probe + " > ?1" + order;
    std::string day;
    std::optional<std::int64_t> newest;
    std::string newest_day;
    for (bool first_probe = true;; first_probe = false) {
      auto st = db.Query(first_probe ? first_day : next_day);
      if (!st.ok()) return st.status();
      ORV_RETURN_IF_ERROR(st->BindText(1, day));
      auto row = st->Step();
      if (!row.ok()) return row.status();
      if (!*row) break;
      day.assign(st->Text(0));
      const std::string folded = DayOf(day);
      days.insert(folded);
      // The newest day is picked by value, not by probe order: as texts "9" comes after "10", yet
      // 10 wins. A day that is no number stays in the set and is read only on demand.
      if (const auto n = DayNumber(day); n && (!newest || *n > *newest)) {
        newest = n;
        newest_day = folded;
      }
    }
    // The newest day is the one a merge of the log that follows most likely meets.
    if (newest) {
      ORV_RETURN_IF_ERROR(Read(db, &newest_day, &rows));
      days.erase(newest_day);
    }
    return Status::Ok();
  }();
  std::lock_guard<std::mutex> lock(mu_);
  loaded_ = true;
  load_status_ = s;
  stored_days_ = std::move(days);
  // Stored rows go in before the waiting additions are replayed, so an addition with a stored key
  // finds the entry taken and changes nothing.
  Merge(rows);
  for (const std::vector<std::string>& kept : added_before_load_) {
    // Add put the value behind the key parts, so the last element is left out here. The views
    // point into kept, which stays unchanged until the list is cleared.
    const std::vector<std::string_view> parts(kept.begin(), kept.end() - 1);
    AddLocked(parts, kept.back());
  }
  added_before_load_.clear();
  return load_status_;
}

Status StoredKeys::Read(xbase::Database& db, const std::string* day, Rows* rows) const {
  std::string sql = "SELECT " + select_ + " WHERE \"_DELETED\" = 0";
  if (day != nullptr) sql += " AND " + day_field_ + " = ?1" + Collate(parts_.front().no_case);
  // Merge keeps the first row of a key, so this order decides which of several records with equal
  // keys answers.
  sql += " ORDER BY rowid";
  auto st = db.Query(sql);
  if (!st.ok()) return st.status();
  if (day != nullptr) ORV_RETURN_IF_ERROR(st->BindText(1, *day));
  const int n = static_cast<int>(parts_.size());
  std::string key;
  while (true) {
    auto row = st->Step();
    if (!row.ok()) return row.status();
    if (!*row) break;
    key.clear();
    bool texts = true;
    for (int i = 0; i < n && texts; ++i) {
      // NULL, a number or bytes never equal a text key.
      texts = st->IsText(i);
      if (texts) AppendPart(st->Text(i), parts_[static_cast<std::size_t>(i)].no_case, &key);
    }
    // One part that is not text drops the whole record, as no sought key could equal it.
    if (!texts) continue;
    rows->emplace_back(key, Value());
    rows->back().second.Set(st->Text(n));
  }
  return Status::Ok();
}

void StoredKeys::Merge(const Rows& rows) {
  for (const auto& [key, value] : rows) {
    auto [it, inserted] = keys_.try_emplace(key);
    // The first record in record order wins; a stored one always before an added one.
    if (inserted || it->second.added) {
      it->second.value = value;
      it->second.added = false;
    }
  }
}

Status StoredKeys::Prefetch(xbase::Database& db, std::string_view day) {
  ORV_RETURN_IF_ERROR(Load(db));
  std::string d;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!day_keyed_) return Status::Ok();
    d = DayOf(day);
    if (stored_days_.count(d) == 0) return Status::Ok();
  }
  Rows rows;
  const Status s = Read(db, &d, &rows);
  std::lock_guard<std::mutex> lock(mu_);
  // The day leaves the set whether its read worked or not, so it is read once until Reset. Rows
  // gathered before a failure are dropped.
  stored_days_.erase(d);
  if (s.ok()) {
    Merge(rows);
  } else {
    failed_days_.emplace(d, s);
  }
  return s;
}

Result<bool> StoredKeys::Find(xbase::Database* db, std::span<const std::string_view> keys,
                              Value* value) {
  if (db != nullptr) {
    bool loaded = false;
    {
      // The lock ends with this block because Load takes mu_ itself, and a std::mutex must not be
      // locked twice by one thread.
      std::lock_guard<std::mutex> lock(mu_);
      loaded = loaded_;
    }
    if (!loaded) Load(*db).IgnoreOnPurpose();  // load_status_ answers below
  }
  std::unique_lock<std::mutex> lock(mu_);
  if (!loaded_)
    return Status::Invalid("the stored keys of " + std::string(table_) + " were not read");
  ORV_RETURN_IF_ERROR(load_status_);
  if (keys.size() != parts_.size()) return Status::Invalid("seek: one text per key part");
  if (day_keyed_) {
    const std::string day = DayOf(keys.front());
    if (stored_days_.count(day) != 0) {
      // Without a connection an unread day is an error; false would pass for a key that is not
      // stored.
      if (db == nullptr)
        return Status::Invalid("the stored keys of " + std::string(table_) + " of day " + day +
                               " were not read");
      lock.unlock();
      Prefetch(*db, day).IgnoreOnPurpose();  // a failure is kept for the day, answered below
      lock.lock();
    }
    if (const auto failed = failed_days_.find(day); failed != failed_days_.end())
      return failed->second;
  }
  Encode(keys, &scratch_);
  const auto it = keys_.find(scratch_);
  // Sought key by key, an added record is the answer only when no stored record has the key.
  if (it != keys_.end() && (!it->second.added || !seeker_)) {
    *value = it->second.value;
    return true;
  }
  // Without a seeker the map holds all that Load or the day's read found, so a miss is final.
  if (!seeker_) return false;
  if (db == nullptr)
    return Status::Invalid("the stored keys of " + std::string(table_) + " are sought on the tag");
  // scratch_ is shared under mu_ and another call may overwrite it once the lock is dropped, hence
  // the copy.
  std::string key = scratch_;
  lock.unlock();  // no statement runs while mu_ is held
  QueryRow row;
  auto found = seeker_->Seek(keys, &row);
  if (!found.ok()) return found;
  lock.lock();
  if (!*found) {
    // The map is searched again because it may have changed during the seek. A miss is not
    // remembered, so the same key asked again is sought again.
    const auto added = keys_.find(key);
    if (added == keys_.end()) return false;
    *value = added->second.value;
    return true;
  }
  // Creates the entry or takes over an added one; clearing the mark lets the next Find answer from
  // the map without a statement.
  Entry& kept = keys_[key];
  kept.value.Set(row.texts[1]);
  kept.added = false;
  *value = kept.value;
  return true;
}

void StoredKeys::Add(std::span<const std::string_view> keys, std::string_view value) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!loaded_) {
    // The parts' widths and case rules are unknown before Load, so the key cannot be encoded yet
    // and its texts are copied as given.
    std::vector<std::string>& kept = added_before_load_.emplace_back(keys.begin(), keys.end());
    kept.emplace_back(value);
    return;
  }
  AddLocked(keys, value);
}

void StoredKeys::AddLocked(std::span<const std::string_view> keys, std::string_view value) {
  if (!load_status_.ok()) return;
  Encode(keys, &scratch_);
  auto [it, inserted] = keys_.try_emplace(scratch_);
  // The first addition of a key wins, and a stored value is never overwritten. If the key's day is
  // still unread, the mark set below lets Merge replace the value later.
  if (!inserted) return;
  it->second.value.Set(xbase::CutToWidth(value, static_cast<int>(Value::capacity())));
  it->second.added = true;
}

// Waiting additions are dropped too, and a failed load may be tried again. select_ and day_field_
// keep their old texts, since Load rewrites them before use; the whole-read limit stays as set.
void StoredKeys::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  loaded_ = false;
  load_status_ = Status::Ok();
  day_keyed_ = false;
  parts_.clear();
  stored_days_.clear();
  failed_days_.clear();
  keys_.clear();
  added_before_load_.clear();
  seeker_.reset();
}

}  // namespace orv::agg
