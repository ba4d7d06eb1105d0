#pragma once
// The resume rows of a profile's log files (FilesRead: Filename, BytesRead, QValues, and for the
// access file of split logs Companions: where its referrer and agent logs stand).
//
// The engine never writes a row while it reads: the position reached in a file is kept here as
// pending and written by Write, which the save step calls inside the transaction that also holds
// the flushes of the lines before that position. A stop or a failed save drops the pending rows
// with the sums (DropPending), so a file's row and its counted lines never disagree.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/status.h"

namespace orv::xbase {
class Table;
}  // namespace orv::xbase

namespace orv::merge {

class ResumeRows {
 public:
  struct Row {
    std::int64_t bytes_read = 0;
    std::string q_values;    // column map text; "" when none was kept
    std::string companions;  // SplitLogPosition text; "" when none was kept
  };

  ResumeRows() = default;
  ResumeRows(const ResumeRows&) = delete;
  ResumeRows& operator=(const ResumeRows&) = delete;

  // `files_read` is the FilesRead table of the open statistics set (not owned).
  // The row of `key` (a pending one first, then the stored one). Io when the table cannot be read.
  Result<std::optional<Row>> Find(xbase::Table& files_read, const std::string& key);
  // Records the position reached in a file (and its column map text when `q_values` is given,
  // the position of its companion logs when `companions` is given).
  void SetPending(const std::string& key, std::int64_t bytes_read,
                  std::optional<std::string> q_values,
                  std::optional<std::string> companions = std::nullopt);
  bool has_pending() const { return !pending_.empty(); }
  // Writes every pending row (updated or appended) and forgets them. Runs inside the caller's
  // transaction; a failure leaves it for the caller to roll back.
  Status Write(xbase::Table& files_read);
  void DropPending() { pending_.clear(); }
  // Moves the stored row of `from` to `to`. NotFound when there is no row under `from`.
  Status Rename(xbase::Table& files_read, const std::string& from, const std::string& to);

 private:
  struct Pending {
    std::int64_t bytes_read = 0;
    std::optional<std::string> q_values;
    std::optional<std::string> companions;
  };
  std::map<std::string, Pending> pending_;
};

}  // namespace orv::merge
