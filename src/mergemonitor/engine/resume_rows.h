#pragma once
// The resume rows of a profile's log files (FilesRead: Filename, BytesRead, QValues, for the
// access file of split logs Companions: where its referrer and agent logs stand, and what the file
// is: FileId, its device and inode, and FPrint/FPLen, the fingerprint of its first bytes). Which
// row belongs to a file is decided by MatchResumeRecord.
//
// The engine never writes a row while it reads: the rows are read once into memory, the position
// reached in a file is kept there as pending and written by Write, which the save step calls
// inside the transaction that also holds the flushes of the lines before that position. A stop or
// a failed save drops the pending rows with the sums (DropPending), so a file's row and its
// counted lines never disagree.
//
// A row stored before names kept their case and files were recognised by identity is found under
// its lower-cased name and is rewritten, with the file's name and identity, when its file's
// position is next saved: no stored position is lost by the change.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "mergemonitor/engine/resume_match.h"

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
  // A file and the row found for it; SetPending keeps the file's position in that row (or in a
  // new one).
  struct Claim {
    std::string path;
    LogFileIdentity file;
    ResumeMatch match;
    std::optional<Row> row;  // where the file stands; nothing for a file to read from its start
    std::optional<std::size_t> slot;
    std::uint64_t generation = 0;  // of the rows it was found in
  };

  ResumeRows() = default;
  ResumeRows(const ResumeRows&) = delete;
  ResumeRows& operator=(const ResumeRows&) = delete;

  // `files_read` is the FilesRead table of the open statistics set (not owned).
  // The row of the file at `path` (pending positions included). Io when the table cannot be read.
  Result<Claim> Find(xbase::Table& files_read, const std::string& path);
  // Records the position reached in the claimed file (and its column map text when `q_values` is
  // given, the position of its companion logs when `companions` is given), with its name and
  // identity as they are now. A claim found before the pending rows were dropped keeps nothing:
  // the sums of its lines were dropped with them.
  void SetPending(Claim& claim, std::int64_t bytes_read, std::optional<std::string> q_values,
                  std::optional<std::string> companions = std::nullopt);
  bool has_pending() const;
  // Writes every pending row (updated or appended). Runs inside the caller's transaction; a
  // failure leaves it for the caller to roll back (and DropPending).
  Status Write(xbase::Table& files_read);
  // Forgets what is pending; the rows are read again from the table when next needed.
  void DropPending();
  // Moves the row of the file named `from` to the file named `to` (kept as pending).
  // NotFound when no row is stored under that name.
  Status Rename(xbase::Table& files_read, const std::string& from, const std::string& to);

 private:
  Status Load(xbase::Table& files_read);

  std::vector<ResumeRecord> records_;  // the stored rows, with the pending changes
  std::vector<bool> pending_;          // per record: changed since it was read or written
  const xbase::Table* loaded_from_ = nullptr;
  std::uint64_t generation_ = 0;  // counts DropPending
};

}  // namespace orv::merge
