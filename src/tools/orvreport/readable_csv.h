#pragma once
// A report's result rows as CSV that a user reads: values without their stored padding, dates
// as ISO dates, no internal columns, bytes named as bytes.

#include <string>

#include "reportserver/data/result_source.h"

namespace orv::tools {

// The rows as CSV (a line of column names, then one line per row; fields with a comma, quote or
// line break quoted). Column by column:
//   _DELETED                       left out (the table layer's deleted flag)
//   THE<name> columns              left out when another column holds the same values in every
//                                  row (with no rows: when the column <name> is there)
//   NKB                            named BYTES
//   DDATE                          a day key (day number or yyyymmdd) as yyyy-mm-dd
//   DDATETIME, STARTDATE, ENDDATE,
//   MYDATETIME, LASTSEEN           a time stamp as yyyy-mm-dd hh:mm:ss
//   DYEARMONTH                     yyyy-mm;  DWEEKNO (yyyyww) as yyyy-Www
//   any other                      text trimmed, numbers in their shortest form
std::string ReadableCsv(const report::ResultRows& rows);

// One CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

}  // namespace orv::tools
