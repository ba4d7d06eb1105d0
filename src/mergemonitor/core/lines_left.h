#pragma once
// How much of a log file a run left unread: its lines after a byte offset, counted by their line
// ends (a line feed, or a carriage return not followed by one) and an unfinished last line.

#include <cstdint>
#include <string>

#include "base/status.h"

namespace orv::merge {

Result<std::int64_t> CountLinesAfter(const std::string& path, std::int64_t offset_bytes);

}  // namespace orv::merge
