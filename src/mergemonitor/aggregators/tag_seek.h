#pragma once
// TagSeeker: the seek of a new key on a statistics table's index tag, and NextIndex: the next
// free record index of a table.
//
// A seek finds the first record in record order whose key fields equal the key parts given
// (deleted records skipped), each part cut to its field width the way the table layer stores text
// and compared as the tag compares it (without case where the tag upper-cases the field). It
// reads the fields it was prepared with. One statement, prepared once and reused.
//
// Both run inside the caller's transaction; failures are the SQLite error (Io) or NotFound for
// a name the catalogue lacks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "mergemonitor/aggregators/flush_writer.h"

namespace orv::xbase {
class Database;
}

namespace orv::agg {

class TagSeeker {
 public:
  // Prepares the seek on `tag` of `table` that reads `fields` (in that order).
  static Result<TagSeeker> Prepare(xbase::Database& db, std::string_view table,
                                   std::string_view tag, std::vector<std::string_view> fields);

  // True and *row filled (one text, number and integer per field) when a record has the key;
  // false when none has. `keys`: one text per tag part.
  Result<bool> Seek(std::span<const std::string_view> keys, QueryRow* row) const;

 private:
  TagSeeker() = default;
  xbase::Database* db_ = nullptr;
  std::string sql_;
  std::vector<int> widths_;  // per key part: width of a text field, else 0
};

// The next free index of a table: the largest number stored in its index field plus one (so an
// index never collides with a record that survived a deletion and pack), then counting up. The
// stored largest is read at the first Take after construction or Reset, or before by Read (then
// Take runs no statement; a failed read is Take's failure).
class NextIndex {
 public:
  NextIndex(std::string_view table, std::string_view field) : table_(table), field_(field) {}
  Result<std::int64_t> Take(xbase::Database& db);
  void Read(xbase::Database& db);
  // The next index is above `largest` too (a record written later, counted as stored).
  void AtLeast(std::int64_t largest) noexcept {
    if (next_ > 0 && next_ <= largest) next_ = largest + 1;
  }
  void Reset() noexcept {
    next_ = 0;
    read_status_ = Status::Ok();
  }

 private:
  std::string_view table_;
  std::string_view field_;
  std::int64_t next_ = 0;
  Status read_status_ = Status::Ok();
};

}  // namespace orv::agg
