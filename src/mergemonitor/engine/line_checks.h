#pragma once
// The reader's own checks of a parsed line, before it is counted: the URL made the statistics
// key, the profile's filters, the date and the status. They read the line and the profile's
// settings only, so they run wherever the line is parsed: on the line reader's thread, or on a
// parse worker with its own copy of them (the filters keep a scratch: one copy per thread).

#include <cstdint>

#include "mergemonitor/filters/profile_filters.h"
#include "mergemonitor/parser/dotted_list.h"
#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::merge {

// What the checks found.
enum class LineVerdict : std::uint8_t {
  kFiltered,  // left out by the profile's filters
  kNoStatus,  // no date, or no status or date the statistics count
  kCounted,   // a line for the aggregators
  kError,     // a line with status 400..1000: the error statistics
};

struct LineChecks {
  ProfileFilters filters;
  DottedList page_types;     // the profile's page types (a page view)
  bool interactive = false;  // an "Interactive" profile: no filters

  // The URL as the statistics key it: trimmed; a path without an extension gets its final "/";
  // no doubled "/". Then the filters, the date and the status. Not for concurrent use.
  LineVerdict Check(TMyInfo& info) const;
};

// What a parse worker reads a line with: a copy of the parser as it stood when the reader took
// the line (LineParser::ApartCopy), and of the checks.
struct ApartLineState {
  LineParser parser;
  LineChecks checks;
};

}  // namespace orv::merge
