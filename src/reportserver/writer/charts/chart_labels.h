#pragma once
// Label and number texts of the report charts: bar labels, the bandwidth unit of an axis, and
// the period labels of the time-activity reports (the report texts they share with the page are
// the page writer's, report_texts.h).

#include <string>
#include <string_view>

#include "reportserver/writer/charts/chart_inputs.h"
#include "reportserver/writer/report_texts.h"  // ShortLabel, SplitPair, TwoDigits, AverageText

namespace orv::writer::charts {

// The last cut of a bar label: a label longer than 22 characters keeps its last 23, and when a
// blank stands within the first ten characters of those only the text after it (30 at most).
std::string CutBarLabel(std::string_view label);
// The host of a referer address: what lies between "//" and the next "/" (the text itself when it
// holds no "//").
std::string RefererHost(std::string_view referer);

// A day as "m/d/yyyy": the text is a day number (days since 12/30/1899, as the statistics
// tables store days) or an xBase date "yyyymmdd"; another text stands as it is.
std::string DayLabel(std::string_view day);

// 1e9 above 1e9, 1e6 above 1e6, 1000 above 1000, else 1 (KB values).
double BandwidthDivisor(double kb);
// "FinBandwidth", with " (" + the unit word of the divisor + ")" above 1000 KB.
std::string BandwidthAxisTitle(double kb, const ChartTexts& texts);

// "Monday" for "1" up to "Sunday" for "7"; empty for any other text.
std::string WeekdayName(std::string_view day_number);
// The week text yyyyww followed by " (mm/dd/yyyy - mm/dd/yyyy)", the Monday and Sunday of that
// ISO week; a week above 52 becomes that week minus 52 of the next year, and the week text with
// it; empty when the year is 0 or the text is no week.
std::string WeekLabel(std::string_view week);
// The value of the last two hexadecimal digits of a text (a single digit its own value), 0 for
// an empty text or one that is no hexadecimal number.
int HexPairValue(std::string_view text);

}  // namespace orv::writer::charts
