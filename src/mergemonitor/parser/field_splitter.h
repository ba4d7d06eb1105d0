#pragma once
// The field splitter of the log reader.
//
// A scan with five states runs over the characters (quote `"`, brackets `[` `]`):
//   start   before a field: a quote or "[" opens a quoted field; with count_empty a separator
//           makes one empty field; anything else begins a plain field
//   quoted  inside quotes or brackets, up to the matching closer (`"` for a quote, `]` for "[")
//   closed  just after the closer: a separator stores the field; anything else continues it
//   plain   inside an unquoted field: a separator stores it; a quote or "[" enters inner
//   inner   inside quotes or brackets that began within a plain field, up to the matching closer
// A closed quoted field is stored without its quotes, a closed bracketed field keeps its brackets.
// A pair of quotes with nothing between them stores nothing (with count_empty: one empty field).
// At the end of the line the rest is stored: after an unclosed opener without the opening
// character, after a closer without the opener and closer, otherwise unchanged; an empty rest
// counts as a field only with count_empty. At most kMaxFields fields are stored.
//
// Space-separated logs are split with count_empty false (a run of blanks is one separator); comma
// and tab logs with count_empty true. With inner_quotes false a quote or "[" inside a plain field
// is a character of it (the plain state never enters inner): W3C fields, which hold no blanks.

#include <array>
#include <limits>
#include <string_view>

#include "mergemonitor/parser/log_line.h"

namespace orv::merge {

// A splitter compiled once for a separator set (a 256-entry class table), reused for every line.
class FieldSplitter {
 public:
  // A set holding a quote or a bracket character splits nothing (Split then returns 0).
  FieldSplitter(std::string_view separators, bool count_empty, bool inner_quotes = true) noexcept;

  // The splitter a log with this separator character uses (count_empty unless it is a blank).
  static FieldSplitter ForSeparator(char separator, bool inner_quotes = true) noexcept {
    return FieldSplitter(std::string_view(&separator, 1), separator != ' ', inner_quotes);
  }

  // Fills out.fields / out.field_count / out.fields_seen from line (views into line); returns the
  // number of fields seen, which may be larger than the number stored. With `most_fields` the
  // split ends once that many are stored: they are the first fields of the whole split, and
  // fields_seen counts them only.
  static constexpr int kEveryField = std::numeric_limits<int>::max();
  int Split(std::string_view line, LogLine& out, int most_fields = kEveryField) const noexcept;

 private:
  // The split, with the field limit tested only when there is one (the reader's hot loop).
  template <bool kLimited>
  int SplitLine(std::string_view line, LogLine& out, int most_fields) const noexcept;

  std::array<bool, 256> is_separator_{};
  bool count_empty_ = false;
  bool inner_quotes_ = true;
  bool refused_ = false;
};

// One-off form: builds the splitter and splits.
int SplitFields(std::string_view line, std::string_view separators, bool count_empty,
                LogLine& out) noexcept;

}  // namespace orv::merge
