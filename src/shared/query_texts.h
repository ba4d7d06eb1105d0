#pragma once
// Query texts that the report requests build from a request's own values: the day condition of a
// drill-down by dates, the setting line of a URL parameter query and the query of one page's URL
// parameters. Every outside value is checked here before it can become query text: days are
// written as the whole numbers they were read as, names of columns come from fixed lists, and a
// page name is refused when it could end the literal it stands in.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::shared {

// The DDate condition of a ";"-separated list of dates and ranges. A date is "mm-dd-yyyy" (the
// form of a request's dates), a range two dates joined by "-" ("03-01-2024-03-05-2024", first day
// not after the last); blanks around the items are ignored. The result is one bracketed condition
// over the whole days, e.g. "((DDate >= "45352") .and. (DDate <= "45356"))", the ranges joined by
// ".or.". Refused (with the item) for an empty list, an item that is no date or range, a day that
// does not exist or a range that runs backwards.
Result<std::string> BuildDateFilter(std::string_view list);

// The seven values of a setting line "name=v1,v2,v3,v4,v5,v6,v7": texts at 1, 3, 5 and 7 (as
// written), whole numbers at 2, 4 and 6. Refused when "=" is missing, when there are not exactly
// seven values, or when a number value is no whole number.
struct SettingLine {
  std::string v1;
  std::int64_t v2 = 0;
  std::string v3;
  std::int64_t v4 = 0;
  std::string v5;
  std::int64_t v6 = 0;
  std::string v7;
};
Result<SettingLine> SplitSettingLine(std::string_view line);

// The pieces of the query of one page's URL parameters over filestat and filnames, as the URL
// parameter query takes them: the page's name and up to three parameter columns (numbers 1 to 5;
// -1 for none), each a plain column, and the condition that keeps the rows of that page. The page
// name stands in the condition as a quoted literal, which the report engine reads back and binds;
// a name that holds a double quote or a ";" (the separator of the query's items) is refused, so
// it can never end the literal or the item early.
struct FileStatQuery {
  std::string columns;    // "filnames.filename,filnames.param2,filnames.param4"
  std::string group;      // the same columns: one row per page and parameter values
  std::string condition;  // "filnames.filename == \"/shop/cart.asp\""
};
// Refused for an empty page name, one holding a double quote, ";" or a line break, a parameter
// number other than 1 to 5 or -1, or a number given twice.
Result<FileStatQuery> BuildFileStatQuery(std::string_view page,
                                         const std::array<std::int64_t, 3>& params);

}  // namespace orv::shared
