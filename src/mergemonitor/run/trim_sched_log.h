#pragma once
// Keeps the schedule log (SchedLog.log of the install folder) to its last N bytes, cut at a line
// start.

#include <cstdint>
#include <string>

#include "base/status.h"

namespace orv::merge {

// When install_folder + "SchedLog.log" is larger than max_bytes: keeps the text from the first
// line start within the last max_bytes bytes (the partial line there and the line breaks after it
// are dropped), written to SchedLog2.log and renamed over SchedLog.log. A missing or small file
// is left alone. Io when the kept part cannot be written; the old log is then left as it was.
Status TrimSchedLog(const std::string& install_folder, std::int64_t max_bytes);

}  // namespace orv::merge
