#pragma once
// Shared pieces of the chart step tests: result rows built in code, a chart step writing into a
// temporary folder with plain image names, and the images read back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "reportserver/data/result_source.h"
#include "reportserver/writer/charts/report_charts.h"
#include "support/png_image.h"
#include "support/temp_folder.h"

namespace orv::writer::charts {

inline report::ResultRows Rows(std::vector<std::string> columns,
                               std::initializer_list<std::vector<report::CellValue>> rows) {
  report::ResultRows out;
  out.table = "ZRTEST";
  out.columns = std::move(columns);
  for (const auto& r : rows) out.rows.push_back(r);
  return out;
}

// Image names as the page writer forms them, with the session stamp "S1".
inline std::string TestImageName(std::string_view key, ImageKind kind) {
  std::string k;
  for (char c : key)
    if (c != ' ') k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  switch (kind) {
    case ImageKind::kMain:
      return k + "S1.png";
    case ImageKind::kPage:
      return k + "pageS1.png";
    case ImageKind::kHits:
      return k + "hitsS1.png";
    case ImageKind::kDetail:
      return k + "detailS1.png";
    case ImageKind::kMap:
      return k + "mapS1.png";
    case ImageKind::kClientsBandwidth:
      return k + "S12.png";
  }
  return k;
}

class ChartStepTest : public ::testing::Test {
 protected:
  ChartStepTest() : charts_(ChartSettings{}, texts_, TestImageName) {}
  // With ORV_CHART_LOOK set to a folder, the images of each test are copied there to be looked
  // at (named after the test).
  ~ChartStepTest() override {
    const char* look = std::getenv("ORV_CHART_LOOK");
    if (look == nullptr) return;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path(), ec))
      std::filesystem::copy_file(
          e.path(), std::filesystem::path(look) / (test + "-" + e.path().filename().string()),
          std::filesystem::copy_options::overwrite_existing, ec);
  }

  test::PngImage Image(const ChartImages& images, ImageKind kind) {
    for (const WrittenImage& w : images.written)
      if (w.kind == kind) {
        auto img = test::PngImage::FromFile(w.file);
        EXPECT_TRUE(img.has_value()) << w.file;
        EXPECT_EQ(img ? img->width() : 0, w.size.width);
        EXPECT_EQ(img ? img->height() : 0, w.size.height);
        return img.value_or(test::PngImage());
      }
    ADD_FAILURE() << "no image of kind " << static_cast<int>(kind);
    return {};
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  KeyTexts texts_;
  test::TempFolder dir_{"charts"};
  ReportCharts charts_;
};

}  // namespace orv::writer::charts
