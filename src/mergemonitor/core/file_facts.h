#pragma once
// Small facts about log files that the merge run and the engine must agree on.

#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"

namespace orv::merge {

// The key of a log file in the resume table (FilesRead.Filename): its path made absolute and
// lexically normal ("a/./b" and "a//b" are "a/b"), then lower-cased, as the system keys it.
std::string LogFileKey(std::string_view path);

// The last-write time of a file as a local day-count date-time; 0 when it cannot be read.
dt::DateTime LocalWriteTimeOf(const std::string& path);

}  // namespace orv::merge
