/*
 * Builds the table in one pass: the heads, the period rows, then the closing figures. The report
 * key steers that pass, as it picks the label field, the wording of the label and whether a row
 * without a label is dropped. In an activity report the written rows are folded into a running sum
 * and two extremes, which give the closing rows and the caller's averages. A watch group leaves
 * early, with `sums` still zero.
 */
#include "reportserver/writer/charts/activity_table.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"
#include "platform/datetime/names.h"
#include "reportserver/writer/charts/activity_chart.h"
#include "reportserver/writer/charts/chart_labels.h"
#include "reportserver/writer/report_texts.h"
#include "shared/html/html_out.h"

namespace orv::writer::charts {

namespace {

using html::EscapeText;

// Three letters a month without gaps, so month m starts at 3m - 3: July at 18, December at 33.
constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";

std::string Whole(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// "Mon, December 1 2026" from a yyyymmdd text, in the report language's day and month words.
std::string DayText(report::tables::TableHost& host, std::string_view yyyymmdd) {
  const dt::DateTime d = dt::ParseXbaseDate(yyyymmdd);
  // A text that parses to no date is shown as it stands. Either way the result is escaped HTML, so
  // callers must not escape it again.
  if (d == 0) return EscapeText(yyyymmdd);
  const dt::Date date = dt::DecodeDate(d);
  const std::string day = host.LangText("FinDay" + std::string(dt::LongDayName(dt::DayOfWeek(d))));
  const std::string month = host.LangText("FinMonth" + std::string(dt::LongMonthName(date.month)));
  return EscapeText(day.substr(0, 3)) + ", " + EscapeText(month) + " " + std::to_string(date.day) +
         " " + std::to_string(date.year);
}

// One set of the four figures, used alike for a row, the running sum and the two extremes. `kb` is
// rounded to a whole value when a row is read.
struct Column {
  double hits = 0, page_views = 0, clients = 0, kb = 0;
};

}  // namespace

std::string ActivityTableLabelField(std::string_view key) {
  if (key == "Hour of Day Activity" || key == "Day of Week Activity") return "Descript";
  if (key == "Day of Month Activity") return "dom";
  return ActivityLabelField(key);
}

void WriteActivityTable(report::tables::TableHost& host, const ChartTexts& texts,
                        const RowReader& rows, std::string_view key, std::string_view title,
                        ActivitySums& sums) {
  const bool group = IsWatchGroupKey(key);
  // 1, 2
  host.WritePreShadow("width=\"98%\" align=center", title);
  host.WritePageLine("<TR align=\"right\" " + host.RowColorAttr(4) + ">");
  host.WritePageLine("<TD width=\"60%\" align=\"left\" class=\"td1\">&nbsp;</TD>");
  std::array<std::string, 3> watch_fields;
  if (group) {
    // A group is three consecutive watches: a first watch of 4 reads the fields Watch4 to Watch6.
    // The row loop reuses these names, so heads and cells keep one order.
    const int w = FirstWatchOfGroup(key);
    for (int i = 0; i < 3; ++i) {
      watch_fields[static_cast<std::size_t>(i)] = "Watch" + std::to_string(w + i);
      host.WritePageLine("<TD width=\"80\" align=\"right\" class=\"td1\">" +
                         EscapeText(texts.WatchName(w + i)) + "</TD>");
    }
  } else {
    // The order of these heads must match the order of the value() calls in the row loop.
    for (const std::string& caption :
         {host.HeadingText("Hits"), host.HeadingText("Page Views"),
          host.LangText("FinClientSessions"), host.LangText("FinBandwidth")})
      host.WritePageLine("<TD align=\"right\" class=\"td1\">" + EscapeText(caption) + "</TD>");
  }
  host.WritePageLine("</TR>");
  // 3
  sums = ActivitySums{};
  Column sum, most, least;
  // Bandwidth is rounded row by row, before it is summed: two rows of 1.4 KB total 2, not 3.
  const auto read = [&](std::size_t r) {
    return Column{rows.Number(r, "Hits"), rows.Number(r, "PageViews"), rows.Number(r, "Clients"),
                  std::round(rows.Number(r, "NKB"))};
  };
  // The extremes start from a real row, since a minimum of counts started at 0 would stay there.
  // Without rows they keep their zeros.
  if (!rows.empty()) most = least = read(0);
  // 4-6
  const std::string label_field = ActivityTableLabelField(key);
  const bool skip_empty =
      group || key == "Detail Daily Activity" || key == "Detail Weekly Activity";
  // Counts the rows put on the page, not those read: of five rows with one dropped it ends at 4.
  // It drives the alternating row colour and divides the averages.
  int written = 0;
  bool after_skip = false;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string label = rows.Text(r, label_field);
    if (skip_empty && label.empty()) {
      after_skip = true;
      continue;
    }
    host.WritePageLine("<TR " + host.RowColorAttr(written % 2 == 0 ? 5 : 6) + " align=\"right\">");
    std::string cell;
    bool has_cell = true;
    if (key == "Detail Daily Activity" || group) {
      // A watch group's date-time is a day count: its day as yyyymmdd.
      if (group && dt::ParseXbaseDate(label) == 0)
        label = dt::FormatXbaseDate(std::floor(rows.Number(r, label_field)));
      cell = label.empty() ? "&nbsp;" : DayText(host, label);
    } else if (key == "Detail Weekly Activity") {
      cell = EscapeText(WeekLabel(label));
    } else if (key == "Hour of Day Activity") {
      cell = EscapeText(host.HeadingText(label));
    } else if (key == "Day of Week Activity") {
      cell = EscapeText(host.LangText("FinDay" + label));
    } else if (key == "Detail Monthly Activity" && label.size() <= 3) {
      // std::atoi gives 0 for text without a leading number, which falls outside 1 to 12 and is
      // shown as it stands. A label of 7 takes the three letters from position 18, Jul, and adds
      // the row's year.
      const int month = std::atoi(label.c_str());
      has_cell = !label.empty();
      if (month >= 1 && month <= 12)
        cell = std::string(kMonths.substr(static_cast<std::size_t>(month) * 3 - 3, 3)) + ", " +
               EscapeText(rows.Text(r, "DYear"));
      else
        cell = EscapeText(label);
    } else {
      cell = EscapeText(label);
    }
    if (has_cell) host.WritePageLine("<TD class=\"tdb\" align=\"Left\">" + cell + "</TD>");
    const auto value = [&](const std::string& text) {
      host.WritePageLine("<TD class=\"tdb\" >" + text + "</TD>");
    };
    if (group) {
      for (const std::string& field : watch_fields) value(Whole(rows.Number(r, field)));
    } else {
      const Column c = read(r);
      value(Whole(c.hits));
      value(Whole(c.page_views));
      value(Whole(c.clients));
      value(EscapeText(host.BandwidthText(c.kb)));
      sum.hits += c.hits;
      sum.page_views += c.page_views;
      sum.clients += c.clients;
      sum.kb += c.kb;
      if (after_skip) least = c;  // after a skipped row the minimums start again
      most = Column{std::max(most.hits, c.hits), std::max(most.page_views, c.page_views),
                    std::max(most.clients, c.clients), std::max(most.kb, c.kb)};
      least = Column{std::min(least.hits, c.hits), std::min(least.page_views, c.page_views),
                     std::min(least.clients, c.clients), std::min(least.kb, c.kb)};
    }
    after_skip = false;
    host.WritePageLine("</TR>");
    ++written;
  }
  // 7
  if (group) {
    // Watch figures were not added to the sums, so there is nothing to total.
    host.WritePostShadow();
    return;
  }
  // 8
  const auto summary = [&](int colour, const std::string& caption,
                           const std::array<std::string, 4>& v) {
    host.WritePageLine("<TR " + host.RowColorAttr(colour) + ">");
    host.WritePageLine("<TD class=\"td1\">" + EscapeText(caption) + "</TD>");
    for (const std::string& text : v)
      host.WritePageLine("<TD align=\"right\" class=\"td1\">" + text + "</TD>");
    host.WritePageLine("</TR>");
  };
  const auto figures = [&](const Column& c) {
    return std::array<std::string, 4>{Whole(c.hits), Whole(c.page_views), Whole(c.clients),
                                      EscapeText(host.BandwidthText(c.kb))};
  };
  // Without rows these three still appear, with zeros, while the average row is left out because
  // it would divide by zero.
  summary(7, host.HeadingText("Total"), figures(sum));
  summary(8, host.LangText("FinMaximum"), figures(most));
  summary(9, host.LangText("FinMinimum"), figures(least));
  if (written > 0)
    summary(9, host.LangText("FinAverage"),
            {AverageText(written, sum.hits), AverageText(written, sum.page_views),
             AverageText(written, sum.clients),
             EscapeText(host.BandwidthText(std::round(sum.kb / written)))});
  // 9
  if (written > 0) {
    // These averages drop the fraction, while the bandwidth average in the table is rounded: 7 KB
    // over 2 rows shows as 4 there and is stored as 3.
    sums.hits = static_cast<std::int64_t>(sum.hits) / written;
    sums.page_views = static_cast<std::int64_t>(sum.page_views) / written;
    sums.clients = static_cast<std::int64_t>(sum.clients) / written;
    sums.kb = static_cast<std::int64_t>(sum.kb) / written;
  }
}

}  // namespace orv::writer::charts
