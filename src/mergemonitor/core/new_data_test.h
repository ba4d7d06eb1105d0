#pragma once
// The merge run's "no new data" test needs two things of a profile's data: the resume position of
// each log file (FilesRead of the profile's Data folder) and the log reader's test whether a
// file holds data beyond a position.

#include <cstdint>
#include <optional>
#include <string>

#include "base/status.h"

namespace orv::merge {

class ResumeLookup {
 public:
  virtual ~ResumeLookup() = default;
  // Opens the resume table of the profile's Data folder. A failure leaves it closed.
  virtual Status Open(const std::string& data_folder) = 0;
  // BytesRead of the row of the file at `path`, or nothing when it has none (a file never read,
  // or a new file under an old name).
  virtual std::optional<std::int64_t> BytesReadOf(const std::string& path) = 0;
  virtual void Close() = 0;
};

class NewDataTest {
 public:
  virtual ~NewDataTest() = default;
  // True when `path` holds data a merge would read when it resumes at `offset_bytes`: anything
  // but NUL bytes after the offset, or a file shorter than the offset (a file that shrank under
  // the same name is read again from its start). A file that cannot be read counts as new data.
  virtual bool HasDataBeyond(const std::string& path, std::int64_t offset_bytes) = 0;
};

}  // namespace orv::merge
