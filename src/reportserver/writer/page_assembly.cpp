// One report page from head to foot: BuildReportPage (called by the engine once the report's
// query has run), the chart step, the graph panels, the table and the page end.

#include <array>
#include <filesystem>

#include "base/ascii.h"
#include "reportserver/writer/report_texts.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/html/html_out.h"

namespace orv::writer {

namespace {

std::string Esc(std::string_view text) { return html::EscapeText(text); }

bool OneOf(std::string_view key, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == key) return true;
  return false;
}

// The language-table-1 key of a page title.
std::string TitleKey(const std::string& key) {
  // Several report names share one title text: "Site Activity" and "URL Categories Overview" both
  // read SiteOverview. The match is exact and case-sensitive; a key without an entry is its own
  // language key.
  static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
      {"Site Activity", "SiteOverview"},
      {"User Activity Overview", "SiteOverview"},
      {"Sites Visited Overview", "SiteOverview"},
      {"URL Categories Overview", "SiteOverview"},
      {"Traffic Reports Overview", "TrafficReportsOverview"},
      {"Marketing Overview", "MarketingOverview"},
      {"Watch Activity Overview", "WatchOverview"},
      {"Visitors Overview", "VisitorsOverview"},
      {"Page Reports Overview", "PageReportsOverview"},
      {"Ad Overview", "AdOverview"},
      {"Browser Information Overview", "BrowserInformationOverview"},
      {"Search Engine Results Overview", "SearchEngineResultsOverview"},
      {"Error Overview", "ErrorOverview"},
      {"summarystatistics", "summarystatistics"},
  };
  for (const auto& [k, title] : kTitles)
    if (k == key) return std::string(title);
  return key;
}

bool IsWatchGroup(std::string_view key) { return OneOf(key, {"Group1", "Group2", "Group3"}); }

// Reports whose page has no graph panel.
bool HasNoPanel(std::string_view key) {
  // Suppresses just the panels. The chart step is governed by HasNoChart, so a report listed here
  // and not there, such as SpiderActivity, still has BuildChartImage called for it.
  return OneOf(key, {"AuthDetail",
                     "ErrorReferers",
                     "SearchPhrasesPerEngine",
                     "NoHitsSearch",
                     "PathThroughSite",
                     "Detail Daily Errors",
                     "SpiderActivity",
                     "TopDestinations",
                     "Campaigndetails",
                     "AuthUserDetail",
                     "AuthUserDetailByIP",
                     "Sites Visited by Auth Users",
                     "Sites Visted by IP",
                     "Acceptable Visits by Auth Users",
                     "Unacceptable Visits by Auth Users",
                     "PagesAuth",
                     "PagesIP",
                     "URLParameterQuery",
                     "AuthUnaccept",
                     "AuthAccept"});
}

// Reports that get no chart image.
bool HasNoChart(std::string_view key) {
  return OneOf(key,
               {"Detail Daily Errors", "Compare Search Engines", "Compare Search Engines2",
                "Opt-Ins by Search Phrase", "Trials by Search Phrase", "Orders by Search Phrase",
                "Cost by Search Phrase", "Revenue by Search Phrase"});
}

report::Chart PickChart(std::string_view key) {
  if (key == "ClientErrors" || key == "Requests causing Errors")
    return report::Chart::kErrorRequest;
  if (key == "Detail Daily Errors") return report::Chart::kDailyError;
  if (key == "Server Errors") return report::Chart::kError;
  return report::Chart::kNone;
}

// The data-bound chart the engine handed with the page, else the one of the key.
report::Chart ChartOf(const report::PageRequest& page, std::string_view key) {
  return page.chart != report::Chart::kNone ? page.chart : PickChart(key);
}

}  // namespace

// An absent, closed or empty result counts as no records, so callers can ask without checking
// results_ first.
bool TfrmReporter::ResultHasRecords() const {
  return results_ && results_->IsOpen() && !results_->Rows().rows.empty();
}

// Returns true when a page was written, also for the notice and no-data pages, and false when none
// was: a page is already open, the html folder is not available, the page file exists, or the run
// wants images alone. An exit that has written a page clears page_open first; left set, it would
// make the next normal call return at step 4.
bool TfrmReporter::BuildReportPage(const report::PageRequest& page) {
  // 1
  flags_.sortable = true;
  flags_.frame_bottom = true;
  const std::string key = page.chart_name.empty() ? page.title : page.chart_name;
  const bool drill = !request_.drill_filter.empty();
  // Clears the request's own flag, so it stays off for the later panel choice in WriteReportBody
  // too. Country referer statistics keep their trend when drilled.
  if (drill && !IsCountryRefererStat(key)) request_.trend_wanted = false;
  // 2-3
  const report::Chart chart = ChartOf(page, key);
  // 4
  if (flags_.page_open && !request_.overview_images) return false;
  flags_.data_done = false;
  flags_.page_open = true;
  // 5-6
  const std::string image_key = ImageKey(key);
  auto html = HtmlFolder();
  if (!html.ok()) {
    Log("no html folder for " + request_.site_name + ": " + html.status().message());
    flags_.page_open = false;
    return false;
  }
  SetReportLimits(key);
  // 7
  const std::string title =
      dm3_ != nullptr ? dm3_->lang().GetLangDescript(TitleKey(key)) : TitleKey(key);
  // 8
  std::string marker = image_key + request_.session_stamp;
  if (marker.find(".htm") == std::string::npos) marker += ".htm";
  std::error_code ec;
  // An existing file means the page is done, unless a rewrite was asked for. The rewrite flag is
  // cleared straight after, so it serves one page. A failing file check goes into ec and counts as
  // not existing, so the page is written.
  if (std::filesystem::exists(*html / marker, ec) && !flags_.rewrite) {
    flags_.page_open = false;
    return false;
  }
  // 9
  flags_.rewrite = false;
  // 10
  if (request_.overview_images) {
    if (ResultHasRecords() && key != "Detail Daily Errors")
      seams_.charts->BuildChartImage(*this, ChartRequest{.report_key = key,
                                                         .y_caption = page.left_title,
                                                         .chart = chart,
                                                         .image_folder = *html,
                                                         .x_caption = page.bottom_title});
    return false;
  }
  // 11
  const int n_row_deduct = IsActivityReport(key) ? 4
                           : (engine_ && engine_->QueryMode() != "Query2" && flags_.single_report)
                               ? 2
                               : 5000;
  // The second argument reaches the page's scripts as nRowDeduct: 4 for an activity report; 2 for
  // a single report whose engine runs in a mode other than Query2; 5000 otherwise, also when there
  // is no engine.
  WriteHTTPHeader(title, n_row_deduct);
  // 12
  const std::string body = seams_.runs->CopyPageResources(*this);
  if (request_.must_have_header == 1)
    WritePageLine(
        // Opened from disk inside the frame page, the top window is another origin: the read
        // of its tool frame throws there, and the page goes on without it.
        "<BODY onLoad='try { if (top.TheTools) top.TheTools.window.location = "
        "\"./toolbar.asp\"; } catch (e) { /* another origin */ }' " +
        body + " style=\"border-width:0;font-family: Arial; font-size: 11px\" " + ">");
  // 13
  if (auto site = SiteFolder(); site.ok()) AppendTextFile(*site / "header.htm");
  // 14
  const std::string logo_file = seams_.runs->CopySiteLogo(*this);
  const std::string logo = site_.show_logo == "All Pages" ? logo_file : std::string();
  const std::string heading = title + " - " + site_.site_desc;
  // 15
  if (key == "UnderConstruction") {
    WriteReportTitle(key, logo, heading);
    WritePageLine("<BR>");
    WritePageLine("<center><H3>This Report is still under construction.</H3></center>");
    WritePageEnd(1, key);
    flags_.page_open = false;
    return true;
  }
  // 16
  if (key == "All Reports") {
    WriteReportTitle(key, logo, heading);
    seams_.runs->WriteAllReportsBody(*this);
    flags_.all_reports_written = true;
    WritePageEnd(1, key);
    flags_.page_open = false;
    return true;
  }
  // 17
  const std::string bare = StripParentheses(key);
  // The space before the word matters: "Ad Overview" becomes a gallery page, a key like
  // "SiteOverview" does not. The heading is built from the bare key, not from the title above, and
  // carries no logo.
  if (bare.find(" Overview") != std::string::npos) {
    const std::string overview = dm3_ != nullptr ? dm3_->lang().GetLangDescript(bare) : bare;
    WriteReportTitle(key, "", overview + " - " + site_.site_desc);
    seams_.runs->WriteOverviewGallery(*this, bare);
    flags_.page_open = false;
    return true;
  }
  // 18
  WriteReportTitle(key, logo, heading);
  if (key == "NoReferer" || key == "No Referer Info") {
    WriteNoRefererNotice();
    WritePageEnd(1, key);
    flags_.page_open = false;
    return true;
  }
  // Leaves before WriteReportBody, so its table is written without the record check, chart or
  // panels of a normal report.
  if (image_key == "summarystatistics") {
    seams_.tables.For(TableKind::kSummaryStatistics)
        .WriteTable(*this, TableArgs{.key = key,
                                     .title = title,
                                     .show_as_normal = page.page_option,
                                     .description = page.heading,
                                     .value_caption = page.value_column});
    flags_.page_open = false;
    return true;
  }
  WriteReportBody(page, key, image_key, logo, title);
  return true;
}

void TfrmReporter::WriteReportBody(const report::PageRequest& page, const std::string& key,
                                   const std::string& /*image_key*/, const std::string& /*logo*/,
                                   const std::string& title) {
  // 19: a query that failed shows a fixed line; its text and error went to the day log.
  bool has_data = false;
  const bool query_failed = engine_ && !engine_->ErrorText().empty();
  if (query_failed) {
    WritePageLine("Error occured - Could not run DM3.OpenQuery");
  } else if (flags_.query_ok) {
    // A query that ran still needs both totals with data and at least one record. After a failed
    // query has_data stays false, so the error line is followed by the no-detail page.
    has_data = totals_.has_data && ResultHasRecords();
  }
  // 20
  if (!has_data) {
    seams_.runs->WriteNoDetailPage(*this, key);
    flags_.page_open = false;
    return;
  }
  // 21
  const bool drill = !request_.drill_filter.empty();
  // A drilled report other than the country referer statistics loses the conversion line, and the
  // empty name passed to WritePageEnd drops its help box.
  const bool drill_shown = !drill || IsCountryRefererStat(key);
  WriteReportComment(key);
  if (drill_shown && key != "Scenario Analysis") {
    if (!request_.file_index.empty())
      WritePageLine("<P align=\"center\"><B>" + Esc(TranslateCaption("Reached Conversion Page")) +
                    ": " + Esc(request_.file_index) + "</B></P>");
    else
      WritePageLine("<br>");
  }
  // 22
  ChartOutcome charts;
  // Must run before the panels, which ask the outcome which images exist. The height is set ahead
  // of both because the panel cells and image tags are sized from it.
  if (!HasNoChart(key)) {
    if (key == "Scenario Analysis") flags_.graph_height = 120;
    auto html = HtmlFolder();
    charts = seams_.charts->BuildChartImage(
        *this, ChartRequest{.report_key = key,
                            .y_caption = page.left_title,
                            .chart = ChartOf(page, key),
                            .image_folder = html.ok() ? *html : std::filesystem::path(),
                            .x_caption = page.bottom_title});
  }
  // 23
  if (request_.trend_wanted || request_.show_trend) WriteGraphPanels(key, charts, page);
  // 24
  const TableKind kind = IsWatchGroup(key)
                             ? TableKind::kActivity
                             : ChooseTableKind(key, engine_ && engine_->QueryMode() == "Query2",
                                               lists_.col_names.empty());
  seams_.tables.For(kind).WriteTable(*this, TableArgs{.key = key,
                                                      .title = title,
                                                      .show_as_normal = page.page_option,
                                                      .description = page.heading,
                                                      .value_caption = page.value_column});
  // 25
  WritePageEnd(1, drill_shown ? std::string_view(key) : std::string_view());
  // Closed after the chart and table steps, since ResultHasRecords is false for a closed result. A
  // no-data page returns earlier and leaves last_report_key as it was.
  if (results_) results_->Close();
  flags_.last_report_key = key;
  flags_.page_open = false;
}

// Opens a panel, writes the image tag and closes the panel again; outside Word, open_frames ends
// where it began. There the hits panel also gets its title once more and a fresh cell: with
// graph_height 120 that cell is 125 high.
void TfrmReporter::WritePanel(const std::string& title, const std::string& key, ChartImage kind) {
  WriteGraphPreShadow(title);
  if (kind == ChartImage::kHits && !IsWordFormat())
    WritePageLine(Esc(title) + "</td></tr><tr><td class=\"GraphContents\" height=\"" +
                  std::to_string(flags_.graph_height + 5) + "\" ALIGN=\"CENTER\">");
  WriteImageTag(request_.output_folder + ImageName(key, kind));
  WriteGraphPostShadow(key);
}

// Apart from watch groups, the flags give three patterns. An activity report shows visits, page
// views, hits if images are included, then bandwidth. Another report with show_trend shows the
// summary if trend_wanted, then the trend, and a map for Top Visitor Countries. With trend_wanted
// alone just the summary is shown.
void TfrmReporter::WriteGraphPanels(const std::string& key, const ChartOutcome& charts,
                                    const report::PageRequest& page) {
  if (HasNoPanel(key)) return;
  const std::string summary = Word("FinSummary") + " - " + TranslateCaption(page.left_title);
  const auto by = [&](std::string_view word) {
    return Word(word) + " " + Word("FinBy") + " " + TranslateCaption(page.bottom_title);
  };
  const std::string trend = Word("FinTrend") + " - " + TranslateCaption(page.left_title);
  // A panel is written for an image the chart step drew; a panel of no image would show a
  // broken image.
  const auto panel = [&](const std::string& t, ChartImage kind) {
    if (charts.Has(kind)) WritePanel(t, key, kind);
  };
  if (IsWatchGroup(key)) {
    panel(summary, ChartImage::kMain);
    return;
  }
  const bool activity = IsActivityReport(key);
  if (request_.show_trend || activity) {
    // An activity report already uses the main image for its visits panel, so the summary would
    // show it twice.
    if (request_.trend_wanted && !activity) panel(summary, ChartImage::kMain);
    if (activity) {
      panel(by("FinVisits"), ChartImage::kMain);
      panel(by("FinPageViews"), ChartImage::kPage);
      if (site_.incl_images) panel(by("FinHits"), ChartImage::kHits);
    }
    // The detail image serves two ends: bandwidth for an activity report, the trend for the
    // others.
    panel(activity ? by("FinBandwidth") : trend, ChartImage::kDetail);
    if (key == "Top Visitor Countries") panel(summary, ChartImage::kMap);
    return;
  }
  panel(summary, ChartImage::kMain);
}

// Adds the trend chart from the second result table; without show_trend it does nothing.
void TfrmReporter::WriteReportSection(const report::SectionRequest& section) {
  if (!request_.show_trend) return;
  if (results_) {
    results_->Close();
    // The one result object is reused, so the first result is closed before result_table2_ is
    // opened on it. If that fails, EndReportData is called with an empty text and no chart is
    // drawn.
    if (!results_->Open(result_table2_).ok()) {
      EndReportData("");
      return;
    }
  }
  flags_.page_open = true;
  if (!flags_.data_done) {
    if (ResultHasRecords()) seams_.charts->WriteTrendChart(*this, section);
    if (results_) results_->Close();
    flags_.page_open = false;
  }
}

}  // namespace orv::writer
