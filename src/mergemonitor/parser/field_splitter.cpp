/*
 * Cuts a log line into fields in one forward pass, driven by a separator table and a small state
 * machine. The constructor fills the table and flags, which Split only reads, so one splitter
 * serves any number of lines. Split picks the limited or unlimited form of SplitLine, which stores
 * fields as separators are met and then settles what is left by the state the scan ended in. The
 * stored fields are views into the line, so its characters must outlive their use.
 */
#include "mergemonitor/parser/field_splitter.h"

#include <cstring>

namespace orv::merge {

namespace {

// A field beyond kMaxFields is dropped but still counted, so fields_seen can exceed field_count.
inline void Store(LogLine& out, std::string_view field) noexcept {
  if (out.field_count < kMaxFields) out.fields[static_cast<std::size_t>(out.field_count++)] = field;
  ++out.fields_seen;
}

inline char CloserOf(char opener) noexcept { return opener == '[' ? ']' : '"'; }

}  // namespace

FieldSplitter::FieldSplitter(std::string_view separators, bool count_empty,
                             bool inner_quotes) noexcept
    : count_empty_(count_empty), inner_quotes_(inner_quotes) {
  for (char c : separators) {
    if (c == '"' || c == '[' || c == ']') refused_ = true;
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    is_separator_[static_cast<unsigned char>(c)] = true;
  }
}

int FieldSplitter::Split(std::string_view line, LogLine& out, int most_fields) const noexcept {
  return most_fields == kEveryField ? SplitLine<false>(line, out, most_fields)
                                    : SplitLine<true>(line, out, most_fields);
}

template <bool kLimited>
int FieldSplitter::SplitLine(std::string_view line, LogLine& out, int most_fields) const noexcept {
  // Clearing comes before the refusal test, so a refused set leaves no fields of an earlier line
  // in out.
  out.ClearFields();
  if (refused_) return 0;

  enum class State : std::uint8_t { kStart, kQuoted, kClosed, kPlain, kInner };
  const char* const p = line.data();
  const std::size_t n = line.size();
  State state = State::kStart;
  char closer = '"';
  std::size_t field_start = 0;  // first character of the field (its opener for quoted fields)
  std::size_t closer_pos = 0;   // position of the closer of a quoted field

  std::size_t i = 0;
  while (i < n && (!kLimited || out.field_count < most_fields)) {
    const char c = p[i];
    switch (state) {
      case State::kStart:
        if (c == '"' || c == '[') {
          closer = CloserOf(c);
          field_start = i;
          state = State::kQuoted;
        } else if (is_separator_[static_cast<unsigned char>(c)]) {
          // With count_empty "a,,b" gives three fields; without it the second separator is just
          // skipped.
          if (count_empty_) Store(out, std::string_view());
        } else {
          field_start = i;
          state = State::kPlain;
        }
        ++i;
        break;
      case State::kQuoted: {
        // Jumping straight to the closer means separators inside the quotes are never looked at.
        // With no closer the state stays kQuoted and the code after the loop stores the rest.
        const void* hit = std::memchr(p + i, closer, n - i);
        if (hit == nullptr) {
          i = n;
        } else {
          closer_pos = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
          i = closer_pos + 1;
          state = State::kClosed;
        }
        break;
      }
      case State::kClosed:
        if (is_separator_[static_cast<unsigned char>(c)]) {
          if (p[field_start] == '[') {
            // For "[ab] " the opener is at 0 and the closer at 3, so the length is 4 and both
            // brackets stay.
            Store(out, line.substr(field_start, closer_pos - field_start + 1));
          } else if (closer_pos > field_start + 1) {
            Store(out, line.substr(field_start + 1, closer_pos - field_start - 1));
          } else if (count_empty_) {
            Store(out, std::string_view());  // "" counts one empty field
          }
          state = State::kStart;
        } else if ((c == '"' || c == '[') && inner_quotes_) {
          closer = CloserOf(c);
          state = State::kInner;
        } else {
          // field_start still marks the opener, so text glued to a closer keeps its quotes: "a"b
          // is stored whole.
          state = State::kPlain;
        }
        ++i;
        break;
      case State::kPlain:
        // Fast run over ordinary characters.
        while (i < n) {
          const char d = p[i];
          if (is_separator_[static_cast<unsigned char>(d)]) {
            Store(out, line.substr(field_start, i - field_start));
            state = State::kStart;
            ++i;
            // Leaving the run after a stored field lets the outer loop test most_fields before
            // another one begins.
            break;
          }
          if ((d == '"' || d == '[') && inner_quotes_) {
            closer = CloserOf(d);
            state = State::kInner;
            ++i;
            break;
          }
          ++i;
        }
        break;
      case State::kInner: {
        const void* hit = std::memchr(p + i, closer, n - i);
        if (hit == nullptr) {
          i = n;
        } else {
          i = static_cast<std::size_t>(static_cast<const char*>(hit) - p) + 1;
          // Separators count again from here: a"b c"d e split at blanks gives a"b c"d and e.
          state = State::kPlain;
        }
        break;
      }
    }
  }

  // Without this return, count_empty would add an empty field after the limit: "a,b" with a limit
  // of 1 stops in kStart with "b" unread.
  if (kLimited && out.field_count >= most_fields) return out.fields_seen;
  // The rest of the line.
  switch (state) {
    case State::kStart:
      // A trailing separator therefore means a last empty field: "a,b," gives three, and an empty
      // line gives one.
      if (count_empty_) Store(out, std::string_view());
      break;
    case State::kQuoted:  // unclosed: without the opening character
      if (n > field_start + 1 || count_empty_) Store(out, line.substr(field_start + 1));
      break;
    case State::kClosed:  // without the opening and the closing character
      if (closer_pos > field_start + 1) {
        // Brackets go too at the end of the line: a final "[ab]" is stored as "ab".
        Store(out, line.substr(field_start + 1, closer_pos - field_start - 1));
      } else if (count_empty_) {
        Store(out, std::string_view());
      }
      break;
    case State::kPlain:
    case State::kInner:
      Store(out, line.substr(field_start));
      break;
  }
  return out.fields_seen;
}

int SplitFields(std::string_view line, std::string_view separators, bool count_empty,
                LogLine& out) noexcept {
  // The table is rebuilt on each call; the results refer to line, not to the temporary splitter.
  return FieldSplitter(separators, count_empty).Split(line, out);
}

}  // namespace orv::merge
