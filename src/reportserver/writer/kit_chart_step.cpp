/*
 * Connects the report writer to the chart builder. Each request first goes through Charts, which
 * creates the builder on first use and copies the writer's current settings into it; the open
 * result rows are then handed over, and Outcome turns the written images into the writer's own
 * terms. The builder is kept between calls, so a setting that Charts does not assign is not
 * refreshed by it.
 */
#include "reportserver/writer/kit_chart_step.h"

#include "base/ascii.h"
#include "reportserver/writer/report_texts.h"
#include "reportserver/writer/tfrmreporter.h"

namespace orv::writer {

namespace {

// A value outside the listed kinds falls through to the main image.
ChartImage ToChartImage(charts::ImageKind kind) {
  switch (kind) {
    case charts::ImageKind::kMain:
      return ChartImage::kMain;
    case charts::ImageKind::kPage:
      return ChartImage::kPage;
    case charts::ImageKind::kHits:
      return ChartImage::kHits;
    case charts::ImageKind::kDetail:
      return ChartImage::kDetail;
    case charts::ImageKind::kMap:
      return ChartImage::kMap;
    case charts::ImageKind::kClientsBandwidth:
      return ChartImage::kClientsBandwidth;
  }
  return ChartImage::kMain;
}

// Red is taken from the lowest byte and blue from the third: 0xCC6600 comes out as 0, 102, 204.
chart::Rgb ColourOf(const std::string& text) {
  const std::uint32_t bgr = ListColour(text);
  return chart::Rgb{static_cast<std::uint8_t>(bgr & 0xFF),
                    static_cast<std::uint8_t>((bgr >> 8) & 0xFF),
                    static_cast<std::uint8_t>((bgr >> 16) & 0xFF)};
}

}  // namespace

KitChartStep::KitChartStep() = default;
KitChartStep::~KitChartStep() = default;

charts::ReportCharts& KitChartStep::Charts(TfrmReporter& writer) {
  // The name callback reads this pointer when it runs, so it must be set on each call; a reused
  // builder would otherwise name images through the previous writer.
  writer_ = &writer;
  texts_.SetWriter(&writer);
  if (!charts_) {
    // The callback captures this, so the object must stay at its address while the builder can
    // call it.
    charts_ = std::make_unique<charts::ReportCharts>(
        charts::ChartSettings{}, texts_, [this](std::string_view key, charts::ImageKind kind) {
          return writer_->ImageName(key, ToChartImage(kind));
        });
  }
  const WriterRequest& rq = writer.request();
  const SiteRecord& site = writer.site();
  charts::ChartSettings& s = charts_->settings();
  s.overview_mode = rq.overview_mode;
  s.overview_images = rq.overview_images;
  s.drill_filter = !rq.drill_filter.empty();
  s.palette = writer.palette();
  s.word_format = writer.IsWordFormat();
  s.interactive = ascii::EqualsIgnoreCase(site.site_type, "Interactive");
  // Without a dm3 the language counts as English.
  s.english =
      writer.dm3() == nullptr || ascii::EqualsIgnoreCase(writer.dm3()->language(), "English");
  s.media = writer.is_media();
  s.show_hits = site.show_hits;
  s.show_page_views = site.show_page_vw;
  s.show_clients = site.show_client;
  s.show_bandwidth = site.show_bandw;
  s.incl_images = site.incl_images;
  s.session_stamp = rq.session_stamp;
  s.image_type = site.image_type.empty() ? "png" : site.image_type;
  // White in row colour 11 is replaced by #0066CC for the bars.
  s.bar_colour = ColourOf(writer.RowColor(11) == "#FFFFFF" ? "#0066CC" : writer.RowColor(11));
  return *charts_;
}

// Belongs after the builder has run, since height and width are taken from the builder's last
// chart. Errors are logged one by one, and ok is passed on as the builder set it.
ChartOutcome KitChartStep::Outcome(TfrmReporter& writer, const charts::ChartImages& images) {
  ChartOutcome out;
  out.ok = images.ok;
  for (const charts::WrittenImage& w : images.written) out.written.push_back(ToChartImage(w.kind));
  for (const std::string& e : images.errors) writer.Log("a chart image was not written: " + e);
  if (charts_) {
    writer.flags().graph_height = charts_->graph_height();
    writer.flags().image_width = charts_->last_size().width;
  }
  return out;
}

ChartOutcome KitChartStep::BuildChartImage(TfrmReporter& writer, const ChartRequest& request) {
  charts::ReportCharts& c = Charts(writer);
  // Charts does not assign this setting or the next, and neither does WriteTrendChart, so a trend
  // chart relies on the BuildChartImage call before it.
  c.settings().country_referer_stat = IsCountryRefererStat(request.report_key);
  c.settings().detail_on = writer.Detail().detail_field;
  const charts::RowReader rows(writer.Results().Rows());
  charts::ChartImageRequest r{.report_key = request.report_key,
                              .y_caption = request.y_caption,
                              .x_caption = request.x_caption,
                              .data_bound = request.chart,
                              .image_folder = request.image_folder,
                              .total_visits = 0};
  return Outcome(writer, c.BuildChartImage(r, rows));
}

ChartOutcome KitChartStep::WriteTrendChart(TfrmReporter& writer,
                                           const report::SectionRequest& section) {
  auto html = writer.HtmlFolder();
  // Without an output folder nothing is drawn and a default outcome goes back.
  if (!html.ok()) return {};
  charts::ReportCharts& c = Charts(writer);
  const charts::RowReader rows(writer.Results().Rows());
  std::string key = section.section_name;
  // PagesTopDetail becomes PagesTop; the length test keeps a bare Detail from ending up empty.
  if (key.size() > 6 && key.ends_with("Detail")) key.resize(key.size() - 6);
  return Outcome(writer,
                 c.WriteTrendChart(key, section.left_title, section.value_field, *html, rows));
}

std::string WriterChartTexts::Word(std::string_view key) const { return writer_->Word(key); }
std::string WriterChartTexts::TranslateCaption(std::string_view caption) const {
  return writer_->TranslateCaption(caption);
}
// Country codes, like the categories below, come back unchanged, without a lookup in the writer.
std::string WriterChartTexts::CountryName(std::string_view code) const { return std::string(code); }
std::string WriterChartTexts::CategoryName(std::string_view category) const {
  return std::string(category);
}
std::string WriterChartTexts::StreamingCaption(std::string_view heads) const {
  return writer_->StreamingCaption(heads);
}
std::string WriterChartTexts::WatchName(int n) const { return writer_->GetWatchGroup(n); }

}  // namespace orv::writer
