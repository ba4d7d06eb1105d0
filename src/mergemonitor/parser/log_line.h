#pragma once
// LogLine: the current line of a log file, split into fields. The texts are views into the
// reader's block buffer (or into the parser's scratch after a rewrite) and stay valid only until
// the next line is read.

#include <array>
#include <string_view>

namespace orv::merge {

// At most this many fields of a line are stored; further fields are read over.
inline constexpr int kMaxFields = 45;

struct LogLine {
  std::string_view text;                            // the line after clean-up
  std::array<std::string_view, kMaxFields> fields;  // index 0 first
  int field_count = -1;                             // -1 before the first line
  int fields_seen = 0;                              // fields met, stored or not
  char separator = ' ';                             // the separator of the file: ' ', ',' or tab
  // W3C lines named by a "#Fields:" header: a quote opens a group only at the start of a field
  // (a quote inside a field, such as the "" of an agent, is a character of it).
  bool quotes_open_fields_only = false;

  // Field idx, or an empty text for any idx outside the stored fields (never out of bounds).
  std::string_view Field(int idx) const noexcept {
    return idx >= 0 && idx < field_count ? fields[static_cast<std::size_t>(idx)]
                                         : std::string_view();
  }
  void ClearFields() noexcept {
    field_count = 0;
    fields_seen = 0;
  }
};

}  // namespace orv::merge
