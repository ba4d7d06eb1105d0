#pragma once
// The FoxPro functions and string comparison of the dialect, as plain C++ routines and as
// SQLite functions registered on a connection (fox_cmp, fox_contains, fox_like, fox_at,
// fox_rtrim, fox_ltrim, fox_alltrim, fox_val, fox_str, fox_add, fox_store).

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::foxpro {

// STR(n, width, decimals): right-aligned in exactly `width` characters, rounded half away from
// zero; decimals are dropped as needed to fit, and a number whose whole part does not fit gives
// `width` asterisks. `point` is the decimal separator (set point to). Width 0 or less gives "".
std::string FoxStr(double n, int width = 10, int decimals = 0, char point = '.');

// VAL(s): the number at the start of s after leading blanks (sign, digits, one point, exponent);
// 0 when there is none.
double FoxVal(std::string_view s);

// AT(needle, haystack[, occurrence]): 1-based position of the occurrence-th needle, 0 when not
// found; an empty needle gives 0. Case-sensitive.
int FoxAt(std::string_view needle, std::string_view haystack, int occurrence = 1);

// needle $ haystack: false for an empty needle. Case-sensitive.
bool FoxContains(std::string_view needle, std::string_view haystack);

// value LIKE pattern: "%" any run, "_" one character, case-sensitive; `escape` (0: none) makes
// the next pattern character literal.
bool FoxLike(std::string_view value, std::string_view pattern, char escape = '\0');

// Escapes "%", "_" and the escape character itself, so that literal data can be placed in a LIKE
// pattern: `filename LIKE ?p ESCAPE "\"` with ?p = "%" + EscapeLike(value) + "%".
std::string EscapeLike(std::string_view literal, char escape = '\\');

std::string_view FoxRTrim(std::string_view s) noexcept;    // TRIM, RTRIM: trailing blanks
std::string_view FoxLTrim(std::string_view s) noexcept;    // LTRIM: leading blanks
std::string_view FoxAllTrim(std::string_view s) noexcept;  // ALLTRIM

// String comparison flags. A padded operand is a stored field: conceptually followed by blanks
// up to its field width, as the tables of the xBase engine hold it.
enum CompareFlag : int { kLeftPadded = 1, kRightPadded = 2, kExactCompare = 4 };

// FoxPro's string comparison, -1, 0 or 1. Not exact (=, <>, <, ...): the comparison runs up to
// the end of the shorter operand, a padded operand counting as at least as long as the other
// (so a stored field compares with the leading part of its value, blanks beyond it); two padded
// operands compare their whole values. Exact (==): the whole values, stored fields without their
// trailing blanks.
int FoxCompareText(std::string_view a, std::string_view b, int flags) noexcept;

// Registers the SQL functions on `db`. Fails (kInvalid) when SQLite refuses one.
Status RegisterFoxFunctions(sqlite3* db);

}  // namespace orv::foxpro
