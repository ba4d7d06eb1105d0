#pragma once
// Small facts about log files that the merge run and the engine must agree on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"

namespace orv::merge {

// The key of a log file in the resume table (FilesRead.Filename): its path made absolute and
// lexically normal ("a/./b" and "a//b" are "a/b"), with its case kept, as the file system
// compares names.
std::string LogFileKey(std::string_view path);
// The key rows were stored under before names kept their case: LogFileKey lower-cased. Only used
// to find such a row again.
std::string LegacyLogFileKey(std::string_view path);

// How many of a file's first bytes its fingerprint covers (fewer while the file is shorter).
inline constexpr std::size_t kFingerprintBytes = 1024;

// What a log file is, beyond its name: where the file system keeps it and what it begins with.
// A renamed file keeps its place and its first bytes; a new file under an old name has other
// first bytes; a copy (or the inflated copy of a compressed file) has the same first bytes.
struct LogFileIdentity {
  std::string name;         // LogFileKey
  std::string legacy_name;  // LegacyLogFileKey
  std::string file_id;      // "<device>:<inode>"; "" when the file cannot be read
  std::int64_t size = 0;
  std::string head;  // the first bytes, up to kFingerprintBytes

  // The fingerprint of the first `length` bytes; "" when the file holds fewer.
  std::string FingerprintOf(std::size_t length) const;
  // The fingerprint of the whole head.
  std::string Fingerprint() const { return FingerprintOf(head.size()); }
};

// Reads the identity of the file at `path` (following links, as reading it does).
LogFileIdentity IdentifyLogFile(const std::string& path);

// The fingerprint text of a byte string (16 hex digits).
std::string ContentFingerprint(std::string_view bytes);

// The last-write time of a file as a local day-count date-time; 0 when it cannot be read.
dt::DateTime LocalWriteTimeOf(const std::string& path);

}  // namespace orv::merge
