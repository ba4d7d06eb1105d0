#pragma once
// Which resume row belongs to a log file. A file is recognised by what it is before what it is
// called, so a rotated file keeps its position, a copy of a file already read (a copy made before
// truncating, the inflated copy of a compressed file) goes on where the original stood, and a new
// file under an old name is read from its start:
//   1. the same file: the row's device and inode, and the row's fingerprint matches the file's
//      first bytes (an inode is used again after a file is deleted, its first bytes are not);
//   2. the same name (case kept) and a matching fingerprint;
//   3. a row stored before files were recognised by identity, under the file's name or under its
//      lower-cased name (no fingerprint to check: the name decides, as it did when it was stored);
//   4. a copy: another row whose fingerprint covers what was read of its file and matches;
//   otherwise a name row whose fingerprint differs means a new file under an old name.
// Where several rows qualify, the one read furthest wins; a copy's row read further than the
// file's own row (1. or 2.) wins over it too: the lines past the own row's position were counted
// through the copy. An inode is proof only while its file lives: a row keeps the inode of a file
// that is gone, and the file system may hand that inode to a copy of the same content (the
// inflated copy of a compressed log is made anew on each run), whose own row stands further.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "mergemonitor/core/file_facts.h"

namespace orv::xbase {
class Table;
}  // namespace orv::xbase

namespace orv::merge {

// One row of FilesRead.
struct ResumeRecord {
  std::int64_t recno = 0;  // 0 while the row is not stored yet
  std::string name;
  std::int64_t bytes_read = 0;
  std::string q_values;
  std::string companions;
  std::string file_id;  // "" in a row stored before files were recognised by identity
  std::string fingerprint;
  std::int64_t fingerprint_length = 0;
};

enum class ResumeMatchKind {
  kNone,             // no row: a file never read
  kSameFile,         // 1.
  kSameName,         // 2.
  kStoredName,       // 3.
  kCopy,             // 4.
  kNewUnderOldName,  // a row of the name is another file's: read from the start
};

struct ResumeMatch {
  ResumeMatchKind kind = ResumeMatchKind::kNone;
  std::size_t index = 0;  // into the rows, for kSameFile, kSameName, kStoredName and kCopy
  bool found() const {
    return kind != ResumeMatchKind::kNone && kind != ResumeMatchKind::kNewUnderOldName;
  }
};

ResumeMatch MatchResumeRecord(std::span<const ResumeRecord> rows, const LogFileIdentity& file);

// Every row of FilesRead, in record order.
Result<std::vector<ResumeRecord>> LoadResumeRecords(xbase::Table& files_read);

}  // namespace orv::merge
