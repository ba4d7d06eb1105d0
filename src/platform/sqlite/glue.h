#pragma once
// Small pieces over libsqlite3 shared by every component that works on SQLite files directly:
// the transient-destructor constant without its C-style cast, identifier quoting, and reading a
// number from a column whatever type the writer stored it as.

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace orv::sqlite {

// SQLITE_TRANSIENT (SQLite copies the bound bytes at once); the header spells it as a C-style cast.
inline sqlite3_destructor_type Transient() noexcept {
  return reinterpret_cast<sqlite3_destructor_type>(static_cast<std::intptr_t>(-1));
}

// Turns off SQLite's count of the memory it holds, which nothing here reads: with it on, every
// allocation of every connection takes one mutex of the whole process, so threads that work on
// connections of their own wait for each other. Only a call before SQLite's first use in the
// process has an effect (SQLite refuses it afterwards, and then nothing changes).
inline void SkipMemoryStatistics() noexcept { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); }

// `name` as a double-quoted SQLite identifier ("a""b" for a"b). Never fails.
inline std::string QuoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Column `col` of the current row as a whole number: integers as stored, reals cut toward zero,
// text read as a decimal number after its blanks are trimmed; 0 for NULL, a blob or text that is
// no number.
inline std::int64_t ColumnNumber(sqlite3_stmt* st, int col) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(st, col);
    case SQLITE_FLOAT:
      return static_cast<std::int64_t>(sqlite3_column_double(st, col));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      const std::string_view s =
          ascii::Trim(std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))));
      double v = 0;
      std::from_chars(s.data(), s.data() + s.size(), v);
      return static_cast<std::int64_t>(v);
    }
    default:
      return 0;
  }
}

}  // namespace orv::sqlite
