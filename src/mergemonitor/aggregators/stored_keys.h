#pragma once
// StoredKeys: the stored keys of a statistics table's index tag and the value of one field of
// each, held in memory so that the seek of a new key needs no statement while the lines are
// counted.
//
// Its answers are those of TagSeeker (tag_seek.h) on the same table: the first record in record
// order whose key fields equal the key parts (deleted records skipped), each part cut to its field
// width the way the table layer stores text, compared as the tag compares it (exactly, or without
// the case of ASCII letters where the tag part is NOCASE, as SQLite's NOCASE does), and a stored
// value that is not text never equal to one.
//
// A table whose first tag part is the day ("DDATE") is read a day at a time: Load reads which
// days hold records (one index probe a day) and the keys of the newest of them; the keys of
// another stored day are read when a key of that day is first asked for (Prefetch, on the thread
// that owns the connection, or Find with the connection). A day without records needs no read.
// Other tables are read whole by Load, unless they hold more records than the whole-read limit:
// then each key is sought on the tag when it is first asked for (Find with the connection, a
// statement on the connection's thread), and the answer kept, so a small merge into a profile
// with many stored keys reads only the keys its lines ask for.
//
// Records appended during the lines and written only at the save (Add) are answered too, after
// every stored record, as a seek would have found them once appended.
//
// Load, Prefetch and Find with a connection run on the connection's thread; Find without one may
// run on another thread at the same time (a day it needs must have been read by then).

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/status.h"
#include "mergemonitor/aggregators/fixed_text.h"
#include "mergemonitor/aggregators/tag_seek.h"

namespace orv::xbase {
class Database;
}

namespace orv::agg {

class StoredKeys {
 public:
  using Value = FixedText<10>;
  // Records above which a table not keyed by day is sought key by key instead of read whole.
  static constexpr std::int64_t kWholeReadLimit = 65536;

  // `value_field`: the field whose stored text a found key gives.
  StoredKeys(std::string_view table, std::string_view tag, std::string_view value_field)
      : table_(table), tag_(tag), value_field_(value_field) {}

  // Reads the stored keys (the whole table, or the days and the newest day's keys). Again after
  // Reset only.
  Status Load(xbase::Database& db);
  bool loaded() const noexcept { return loaded_; }

  // Reads the stored keys of the day when it holds records and was not read yet. A failure is
  // also what Find answers for a key of that day.
  Status Prefetch(xbase::Database& db, std::string_view day);

  // True and *value set when a stored (or added) record has the key, one text per tag part.
  // Loads first when not loaded. `db` null: from another thread, nothing is read.
  Result<bool> Find(xbase::Database* db, std::span<const std::string_view> keys, Value* value);

  // A record with these key parts appended after the stored ones (its value `value`, as the
  // table layer stores it).
  void Add(std::span<const std::string_view> keys, std::string_view value);

  // Forgets everything read (the table is about to change).
  void Reset();

  bool day_keyed() const noexcept { return day_keyed_; }
  // True when the table is sought key by key (it held more records than the limit at Load).
  bool sought() const noexcept { return seeker_.has_value(); }
  void set_whole_read_limit(std::int64_t records) noexcept { whole_read_limit_ = records; }

 private:
  struct Part {
    int width = -1;  // the text field's width, or -1
    bool no_case = false;
  };
  struct Entry {
    Value value;
    bool added = false;  // from Add, not stored
  };

  // The key as the map holds it: each part cut, folded where the tag ignores case, with its
  // length before it.
  void Encode(std::span<const std::string_view> keys, std::string* out) const;
  std::string DayOf(std::string_view day) const;
  using Rows = std::vector<std::pair<std::string, Value>>;  // map key and value
  // Reads the records of the whole table, or of one day, in record order (no lock held).
  Status Read(xbase::Database& db, const std::string* day, Rows* rows) const;
  // Into keys_ (mu_ held): the first record of a key in record order, before added ones.
  void Merge(const Rows& rows);
  void AddLocked(std::span<const std::string_view> keys, std::string_view value);

  std::string_view table_;
  std::string_view tag_;
  std::string_view value_field_;

  mutable std::mutex mu_;
  bool loaded_ = false;
  Status load_status_ = Status::Ok();
  bool day_keyed_ = false;
  bool exact_ = true;  // every key part is a text field (else the table is read whole)
  std::vector<Part> parts_;
  std::string select_;  // key fields and value, from the table
  std::string day_field_;
  std::unordered_set<std::string> stored_days_;          // days with records, not yet read
  std::unordered_map<std::string, Status> failed_days_;  // days whose read failed
  std::unordered_map<std::string, Entry> keys_;
  std::int64_t whole_read_limit_ = kWholeReadLimit;
  std::optional<TagSeeker> seeker_;  // set at Load when the table is sought key by key
  // Added before the load: key parts and value, applied after it.
  std::vector<std::vector<std::string>> added_before_load_;
  std::string scratch_;
};

}  // namespace orv::agg
