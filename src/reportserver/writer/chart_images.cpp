/*
 * Builds the file names of chart images and tells whether a chart step wrote a given kind of
 * image. Each name starts from ImageKey, so upper case and blanks in the report key make no
 * difference to the file.
 */
#include "reportserver/writer/chart_images.h"

#include <algorithm>

#include "base/ascii.h"

namespace orv::writer {

std::string ImageKey(std::string_view report_key) {
  std::string key;
  for (char c : report_key)
    if (c != ' ') key.push_back(c);
  return ascii::Lower(key);
}

std::string ChartImageName(std::string_view report_key, ChartImage kind,
                           std::string_view session_stamp, std::string_view image_type) {
  const std::string type = image_type.empty() ? std::string("png") : ascii::Lower(image_type);
  const std::string key = ImageKey(report_key);
  const std::string stamp(session_stamp);
  switch (kind) {
    case ChartImage::kMain:
      return key + stamp + "." + type;
    case ChartImage::kPage:
      return key + "page" + stamp + "." + type;
    case ChartImage::kHits:
      return key + "hits" + stamp + "." + type;
    case ChartImage::kDetail:
      return key + "detail" + stamp + "." + type;
    case ChartImage::kMap:
      return key + "map" + stamp + "." + type;
    case ChartImage::kClientsBandwidth:
      // The "2" follows the stamp and not the key: "Top Pages" with stamp "abc7" and an empty type
      // gives "toppagesabc72.png", next to "toppagesabc7.png" for the main chart.
      return key + stamp + "2." + type;
    case ChartImage::kOverview:
      return "s" + key + stamp + "." + type;
  }
  return key + stamp + "." + type;
}

bool ChartOutcome::Has(ChartImage kind) const {
  return std::find(written.begin(), written.end(), kind) != written.end();
}

}  // namespace orv::writer
