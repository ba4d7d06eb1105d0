#pragma once
// Report texts shared by the page writer and its table writers: number and date texts, labels,
// colour texts, and the include/exclude conditions built from a profile's filters.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"
#include "reportserver/data/report_names.h"
#include "reportserver/data/sql_fragment.h"

namespace orv::writer {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// The number as its shortest text, with a point as decimal separator.
std::string FloatToPointText(double value);
// The number with two decimals and a "," between each three whole digits ("1,234.50").
std::string GroupedTwoDecimals(double value);
// Decimal text with a leading "0" when it has one digit.
std::string TwoDigits(int value);
// total / days rounded to a whole number; "0" when days is not above 0.
std::string AverageText(double days, double total);
// Part 1: the text before the first ";"; part 2: after it; the whole text without a ";".
std::string SplitPair(int part, std::string_view text);
// A chart label of a long name: up to 29 characters unchanged; else the part after the last "/"
// and then after the last "\" ("/" when nothing is left), of which at most the last 23
// characters remain.
std::string ShortLabel(std::string_view text);
// The limit when it is above 0 and not above the count, else the count.
std::int64_t LimitCount(std::int64_t limit, std::int64_t count);
// The colour of a text "#rrggbb" as 0x00bbggrr (a Windows colour value); 0 for another text.
std::uint32_t ListColour(std::string_view colour);
std::string SemicolonsToBlanks(std::string_view text);
// Every CR and every LF replaced by a blank.
std::string FlattenLines(std::string_view text);
// The text without one leading "(" and one trailing ")".
std::string StripParentheses(std::string_view text);

// The condition of one filter list on a field: "(field like ?) or (field like ?) ..." after the
// opening, each term bound; "*" is the wildcard "%". `opening` " and (" closes with ")", an
// opening holding "not" with ")) ". An empty list gives an empty condition.
report::SqlFragment PatternCondition(std::string_view field, std::string_view opening,
                                     std::string_view list);
// The include condition, then the exclude condition, then a blank.
report::SqlFragment BuildIncludeExcludeFilter(std::string_view field, std::string_view exclude,
                                              std::string_view include);

using report::IsCountryRefererStat;

std::string MonthName(dt::DateTime date);       // "January" ... "December"
std::string MonthShortName(dt::DateTime date);  // "Jan" ... "Dec"
std::string DayName(dt::DateTime date);         // "Sunday" ... "Saturday"
// The caption of an hour range: "Midnight to 1am" ... "11pm to Midnight".
std::string HourRangeCaption(int hour);

}  // namespace orv::writer
