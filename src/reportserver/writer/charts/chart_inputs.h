#pragma once
// What the chart fillers read of the page writer: a few settings of the page, the language texts
// of the captions, and the rows of the report's result. The page writer fills these from its own
// state (chart_step.h); the fillers know nothing else of it, so they can be driven and tested
// on their own.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/chart/color.h"
#include "reportserver/data/result_source.h"

namespace orv::writer::charts {

struct ChartSettings {
  int graph_limit = 20;                // bars per chart (the content catalogue's GraphLimit)
  bool overview_mode = false;          // the page is an overview page: small images
  bool overview_images = false;        // the writer collects the small images of an overview page
  bool drill_filter = false;           // a drill-down condition narrows the report
  bool country_referer_stat = false;   // the report is a country, referer page or search statistic
  std::string detail_on{};             // the catalogue's key field ("key;second field")
  chart::Rgb bar_colour{0, 102, 204};  // page colour 11 (BarColour() draws with it)
  // The colour the engine gave the series of the error charts for this report; none: bar_colour.
  std::optional<chart::Rgb> error_colour{};
  int palette = 10;
  bool word_format = false;  // the page is written for the Word document
  bool interactive = false;  // the profile's SiteType is "Interactive"
  bool view_3d = true;       // the writer's 3-D setting
  int chart_width = 620;     // the chart width setting of the activity chart
  int bar_layout = 0;        // the activity chart's bar layout setting; negative: unchanged
  bool english = true;       // the report language is "English"
  bool media = false;        // streaming-media profile
  bool show_hits = true, show_page_views = true, show_clients = true, show_bandwidth = true;
  bool bandwidth_series = true;  // the engine leaves the bandwidth series of the activity chart on
  bool incl_images = false;      // the profile's INCLIMAGES
  std::string session_stamp{};
  std::string image_type = "png";

  // The colours single-colour bars are drawn in. Every page colour starts white until a theme
  // sets it, and white bars vanish on the white walls: a white colour gives kBarColour.
  static constexpr chart::Rgb kBarColour{0, 102, 204};
  chart::Rgb BarColour() const { return bar_colour == chart::kWhite ? kBarColour : bar_colour; }
  chart::Rgb ErrorColour() const {
    return error_colour && *error_colour != chart::kWhite ? *error_colour : BarColour();
  }
};

// The language texts the charts show.
class ChartTexts {
 public:
  virtual ~ChartTexts() = default;
  // The language-table-2 text of a word key ("FinBandwidth"), "(" + key + ")" when missing.
  virtual std::string Word(std::string_view key) const = 0;
  // The text of a caption (language table 2 under "Fin" + the caption without blanks).
  virtual std::string TranslateCaption(std::string_view caption) const = 0;
  // The country name of a two-letter code.
  virtual std::string CountryName(std::string_view code) const = 0;
  // The name of a URL category.
  virtual std::string CategoryName(std::string_view category) const = 0;
  // The column heads with the streaming words of a media profile.
  virtual std::string StreamingCaption(std::string_view heads) const = 0;
  // The name of watch n (1 to 9).
  virtual std::string WatchName(int n) const = 0;
};

// The texts as their keys, for callers without language tables.
class KeyTexts : public ChartTexts {
 public:
  std::string Word(std::string_view key) const override { return std::string(key); }
  std::string TranslateCaption(std::string_view c) const override { return std::string(c); }
  std::string CountryName(std::string_view code) const override { return std::string(code); }
  std::string CategoryName(std::string_view c) const override { return std::string(c); }
  std::string StreamingCaption(std::string_view h) const override { return std::string(h); }
  std::string WatchName(int n) const override { return "Watch" + std::to_string(n); }
};

// Fields of result rows by name (compared without case). A field the result lacks reads as an
// empty text and 0, as a missing field of the report data source does.
class RowReader {
 public:
  explicit RowReader(const report::ResultRows& rows) : rows_(rows) {}
  std::size_t size() const { return rows_.rows.size(); }
  bool empty() const { return rows_.rows.empty(); }
  bool Has(std::string_view field) const { return rows_.ColumnIndex(field) >= 0; }
  // The trimmed text of a cell; a whole real without its fraction.
  std::string Text(std::size_t row, std::string_view field) const;
  double Number(std::size_t row, std::string_view field) const;
  // The sum of `field` over the first `count` rows (all rows when 0).
  double Sum(std::string_view field, std::size_t count = 0) const;

 private:
  const report::ResultRows& rows_;
};

}  // namespace orv::writer::charts
