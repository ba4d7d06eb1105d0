// The summary statistics page: the four time charts of the report period and the "Report Range"
// and "Content Analysis" tables with the totals and averages of the period.

#include <cmath>

#include "platform/datetime/format.h"
#include "reportserver/writer/charts/activity_table.h"
#include "reportserver/writer/charts/chart_step.h"
#include "reportserver/writer/report_texts.h"
#include "reportserver/writer/tables/page_writer/reporter_table_host.h"
#include "shared/funcs.h"
#include "shared/html/html_out.h"

namespace orv::writer::charts {

namespace {

using html::EscapeText;

constexpr std::string_view kSectionColour = "#FFFFFF";

// The engine's general summary "Hits:..Pageviews:..clients:..nkb:..uniq:.." read by name.
struct GeneralFigures {
  std::int64_t hits = 0, page_views = 0, clients = 0, kb = 0, unique = 0;
};

// Returns the digits right after the first occurrence of the name: in "Hits:12Pageviews:30",
// "Hits:" gives 12, as the P ends the number. A name that is absent or not followed by a digit
// gives 0, and the search is case-sensitive.
std::int64_t FigureAfter(std::string_view text, std::string_view name) {
  const std::size_t at = text.find(name);
  if (at == std::string_view::npos) return 0;
  std::int64_t value = 0;
  for (std::size_t i = at + name.size(); i < text.size() && ascii::IsDigit(text[i]); ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

GeneralFigures ReadGeneral(std::string_view text) {
  return GeneralFigures{FigureAfter(text, "Hits:"), FigureAfter(text, "Pageviews:"),
                        FigureAfter(text, "clients:"), FigureAfter(text, "nkb:"),
                        FigureAfter(text, "uniq:")};
}

// Writes table rows in pieces that depend on their order. SectionRow opens a row and leaves it
// open for the first value row to close. Its count becomes the rowspan of the caption cell, so it
// must equal the number of value rows that follow; adding a line to a section means raising that
// count as well.
class SummaryTables {
 public:
  explicit SummaryTables(TfrmReporter& w) : w_(w) {}

  void SectionRow(int count, std::string_view caption) {
    w_.WritePageLine("<TR bgColor=\"" + std::string(kSectionColour) + "\">");
    w_.WritePageLine("<TD class=\"tdb\" align=left width=150 rowspan=" + std::to_string(count) +
                     "><B>" + EscapeText(w_.TranslateCaption(caption)) + "</B></TD>");
  }
  // The label goes through translation and the value is written as given; both are escaped.
  void LabelValueRow(std::string_view label, std::string_view value) {
    w_.WritePageLine("<TD class=\"tdb\" align=left wwidth=250>" +
                     EscapeText(w_.TranslateCaption(label)) + "</TD>");
    w_.WritePageLine("<TD class=\"tdb\" align=left width=120>" + EscapeText(value) + "</TD>");
    w_.WritePageLine("</TR>");
  }
  void WideValueRow(std::string_view label, std::string_view value) {
    w_.WritePageLine("<TD class=\"tdb\" align=left >" + EscapeText(w_.TranslateCaption(label)) +
                     "</TD>");
    w_.WritePageLine("<TD class=\"tdb\" align=left width=250>" + EscapeText(value) + "</TD></TR>");
  }
  void RowEnd() { w_.WritePageLine("</TR>"); }
  void Open(std::string_view title) {
    w_.WriteStartTable(w_.TranslateCaption(title), "width=\"98%\" align=center");
    w_.WritePageLine(w_.IsWordFormat() ? "<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\" "
                                         "cellpadding=\"0\" width=\"100%\">"
                                       : "<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"0\"  "
                                         "cellpadding=\"2\" width=\"100%\" bgColor=\"#FFFFFF\">");
  }

 private:
  TfrmReporter& w_;
};

bool HasRows(TfrmReporter& w) { return w.Results().IsOpen() && !w.Results().Rows().rows.empty(); }

// Runs an activity report of the engine; its rows are then the writer's open result.
void RunActivity(TfrmReporter& w, report::TfrmDateTraffic& engine, std::string_view name) {
  // Closing first makes the IsOpen test after the run speak of this run; otherwise rows of the
  // previous report could pass for its own.
  w.Results().Close();
  engine.BuildActivityReport(name);
  // The engine leaves the rows in the writer's result table; the page reads them from there
  // (a run that wrote no table leaves the result closed: no data).
  if (!w.Results().IsOpen()) (void)w.Results().Open(w.GetResultTable());
}

// The Descript of the row with the most hits of an activity report ("0" when it has none), as
// the engine's summary names the busiest hour and day.
std::string Busiest(TfrmReporter& w, report::TfrmDateTraffic& engine, std::string_view name) {
  // This replaces the writer's open result, so a caller must be done with the rows it had open.
  RunActivity(w, engine, name);
  if (!HasRows(w)) return "0";
  const RowReader rows(w.Results().Rows());
  std::size_t best = 0;
  // The strict comparison keeps the earliest row on a tie: hits of 5, 9, 9 choose the second row.
  for (std::size_t r = 1; r < rows.size(); ++r)
    if (rows.Number(r, "Hits") > rows.Number(best, "Hits")) best = r;
  const std::string text = rows.Text(best, "Descript");
  return text.empty() ? "0" : text;
}

}  // namespace

// The period's report runs first, and its rows decide whether there are charts and tables at all.
// The charts are written before the busiest hour, busiest day and general reports are run, because
// those replace the open result.
void SummaryStatisticsWriter::WriteTable(TfrmReporter& w, const TableArgs& args) {
  const std::string key = args.key.empty() ? std::string("Summary Statistics") : args.key;
  constexpr std::string_view kPageKey = "summary statistics";
  report::TfrmDateTraffic* engine = w.engine();
  // 1
  const WriterRequest& r = w.request();
  // Compares day counts rather than times, so a range within a single day is reported by hour,
  // whatever rep_on_gen holds.
  const bool one_day = dt::WholeDays(r.start_date) == dt::WholeDays(r.end_date);
  std::string period_kind =
      w.site().rep_on_gen.empty() ? "Detail Daily Activity" : w.site().rep_on_gen;
  if (one_day) period_kind = "Hour of Day Activity";
  if (engine != nullptr) RunActivity(w, *engine, period_kind);
  // 2
  if (engine == nullptr || !HasRows(w)) {
    // A null engine also ends here, which is why the code after this branch dereferences it
    // without a test.
    w.WritePageLine(w.IsWordFormat() ? "<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\" "
                                       "cellpadding=\"0\" width=\"100%\">"
                                     : "<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\"  "
                                       "width=\"98%\">");
    w.WritePageLine("<TR>");
    w.WritePageLine("<TD width=\"100%\" align=\"CENTER\" color=\"red\"><B>" +
                    EscapeText(w.Word("FinNoDetail")) + "</b></TD>");
    w.WritePageLine("</TR></TABLE>");
    w.EndReportData("");
    return;
  }
  // 3
  w.WriteReportComment(kPageKey);
  const ChartImages images = charts_->WriteSummaryCharts(w, key, period_kind);
  // 4
  const std::string x_word = w.Word(one_day ? "FinHourofDay" : "FinDay");
  // Skips a chart whose image was not written, so the page does not refer to a file that is not
  // there. The kind picks the file name and the written value the flag to test, so the two must
  // name the same chart.
  const auto panel = [&](std::string_view word, ChartImage kind, ImageKind written) {
    if (!images.Has(written)) return;
    w.WriteGraphPreShadow(w.Word(word) + " " + w.Word("FinBy") + " " + x_word);
    w.WriteImageTag(r.output_folder + w.ImageName(key, kind));
    w.WriteGraphPostShadow(key);
  };
  panel("FinVisits", ChartImage::kMain, ImageKind::kMain);
  panel("FinPageViews", ChartImage::kPage, ImageKind::kPage);
  // The same setting governs the Hits section of the table further down; keep the two tests alike.
  if (w.site().incl_images) panel("FinHits", ChartImage::kHits, ImageKind::kHits);
  panel("FinBandwidth", ChartImage::kDetail, ImageKind::kDetail);
  w.WritePageLine("<BR>");
  // 5
  w.WriteFilterBox();
  // 6
  const dt::DateTime now = w.clock().Now();
  const std::string month_text = w.Word("FinMonth" + MonthName(now));
  const std::string weekday_text = " (" + w.Word("FinDay" + DayName(now)) + ")";
  const std::string time_text = dt::FormatDateTime("hh:mm ", now) + w.Word("FinTime");
  // Joins day, month word, year and the weekday word in brackets, such as 3 March 2024 (Sunday)
  // where the words are English.
  const auto date_text = [&](dt::DateTime d) {
    return dt::FormatDateTime("d ", d) + w.Word("FinMonth" + MonthName(d)) +
           dt::FormatDateTime(" yyyy", d) + " (" + w.Word("FinDay" + DayName(d)) + ")";
  };
  const double total_days = static_cast<double>(w.period_texts().period_days);
  // 7 (the busiest hour and day of the week from their activity reports: the engine's general
  // summary does not return them)
  const std::string busiest_hour = Busiest(w, *engine, "Hour of Day Activity");
  const std::string busiest_day = Busiest(w, *engine, "Day of Week Activity");
  // Drops the rows of the day-of-week report. The general figures are read from the engine itself
  // and not from the result table, so RunActivity is not used for them.
  w.Results().Close();
  // Has to stay ahead of GeneralText, GeneralVisitorsOnce, GeneralVisitorsMore and GeneralRatio,
  // which are read for the tables below.
  engine->BuildActivityReport("GeneralFirst");
  const GeneralFigures g = ReadGeneral(engine->GeneralText());
  // 8
  SummaryTables t(w);
  t.Open("Report Range");
  t.SectionRow(5, "Date");
  t.WideValueRow("Database Contains", w.period_texts().log_range);
  t.WideValueRow("Date of this report", dt::FormatDateTime("d ", now) + month_text +
                                            dt::FormatDateTime(" yyyy ", now) + time_text +
                                            weekday_text);
  t.WideValueRow("Start date", date_text(r.start_date));
  t.WideValueRow("End date", date_text(r.end_date));
  t.WideValueRow("Total Days", FloatToPointText(total_days));
  w.WriteGraphPostShadow("");
  // 9
  t.Open("Content Analysis");
  if (w.site().incl_images) {
    t.SectionRow(2, "Hits");
    t.LabelValueRow("SucNumHits", std::to_string(g.hits));
    t.LabelValueRow("AvgHitsPerDay", AverageText(total_days, static_cast<double>(g.hits)));
    t.RowEnd();
  }
  t.SectionRow(2, "Page Views");
  t.LabelValueRow("SucPageViews", std::to_string(g.page_views));
  t.LabelValueRow("AvgPageViewsPerDay", AverageText(total_days, static_cast<double>(g.page_views)));
  t.RowEnd();
  t.SectionRow(2, "Visits");
  t.LabelValueRow("SucUserSessions", std::to_string(g.clients));
  t.LabelValueRow("AvgUserPerDay", AverageText(total_days, static_cast<double>(g.clients)));
  t.RowEnd();
  t.SectionRow(5, "Visitors");
  t.LabelValueRow("UniqueUsers", std::to_string(g.unique));
  // The engine returns this count and the next as text; going through an integer prints them as
  // plain whole numbers.
  t.LabelValueRow("VisitOnce",
                  std::to_string(shared::StrToInt64Safe(engine->GeneralVisitorsOnce())));
  t.LabelValueRow("VisitMore",
                  std::to_string(shared::StrToInt64Safe(engine->GeneralVisitorsMore())));
  t.LabelValueRow("UniqueVisitorsPerDay", AverageText(total_days, static_cast<double>(g.unique)));
  t.LabelValueRow("AvgVisitsPerVisitor", engine->GeneralRatio());
  t.RowEnd();
  report::tables::ReporterTableHost host(w);
  t.SectionRow(2, "Bandwidth");
  t.LabelValueRow("Data transferred", host.BandwidthText(static_cast<double>(g.kb)));
  // A period of 0 days shows 0 instead of dividing by it.
  t.LabelValueRow("AvgDataPerDay",
                  host.BandwidthText(total_days > 0 ? static_cast<double>(g.kb) / total_days : 0));
  t.RowEnd();
  t.SectionRow(2, "Most Active Periods");
  // A "0" from Busiest means that no busiest period was found and is shown untranslated. Otherwise
  // the hour is translated as a caption, while the day is joined to a word key: Monday looks up
  // FinDayMonday.
  t.LabelValueRow("Most Active Hour",
                  busiest_hour == "0" ? busiest_hour : w.TranslateCaption(busiest_hour));
  t.LabelValueRow("Most Active dow",
                  busiest_day == "0" ? busiest_day : w.Word("FinDay" + busiest_day));
  t.RowEnd();
  // 10
  w.WritePageEnd(1, kPageKey);
  // Logo and resources are copied just for a page with data, as the branch without rows has
  // returned earlier.
  w.seams().runs->CopySiteLogo(w);
  w.seams().runs->CopyPageResources(w);
}

}  // namespace orv::writer::charts
