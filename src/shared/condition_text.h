#pragma once
// Pieces of xBase condition texts built from stored values (lookup lists, settings). A value is
// never able to end its string literal or widen a LIKE test:
//   - QuoteXbase encloses the value in a delimiter it does not contain: the preferred one, then the
//     other quote, then [ ]; a value that holds all three cannot be quoted and gives nullopt;
//   - LikeTest escapes the LIKE wildcards % and _ (and the escape character \ itself) when the
//     value holds one, and then adds ESCAPE "\" to the test; a value without wildcards is written
//     as it is, so ordinary conditions keep their familiar form.

#include <optional>
#include <string>
#include <string_view>

namespace orv::shared {

std::optional<std::string> QuoteXbase(std::string_view value, char preferred = '"');

// "<column> like <quoted pattern>[ escape "\"]" where the pattern is the value, with "%" before it
// when leading_any and after it when trailing_any. nullopt when the value cannot be quoted.
std::optional<std::string> LikeTest(std::string_view column, std::string_view value,
                                    bool leading_any, bool trailing_any, char preferred = '"');

// True when the value can stand inside a "..." list of the $ operator (it holds no double quote).
bool FitsQuotedList(std::string_view value);

}  // namespace orv::shared
