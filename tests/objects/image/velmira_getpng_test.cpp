// The image object from the command line: "velmira GetPNG Filename=<link>" writes the bytes of
// the chart a page links, and the blank image for anything outside the profiles' html folders.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/chart/png_export.h"
#include "shared/installation.h"
#include "support/png_image.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace orv::objects {
namespace {

namespace fs = std::filesystem;

TEST(VelmiraGetPng, WritesTheLinkedChartsBytesAndTheBlankImageOtherwise) {
  test::TempFolder root("velmira-png");
  ASSERT_TRUE(shared::CreateInstallation(root.path()).ok());
  const fs::path html = root.path() / "Sites" / "Demo" / "html";
  fs::create_directories(html);
  chart::Chart chart;
  chart.width = 620;
  chart.height = 220;
  chart.AddSeries(chart::SeriesKind::kVerticalBar).Add("a", 3);
  ASSERT_TRUE(chart::ExportPng(chart, html / "toppagest1.png").ok());
  std::ifstream in(html / "toppagest1.png", std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();

  const std::vector<std::string> env = {"ORVANTA_ROOT=" + root.path().string()};
  // The link of the page: the folder prefix, the chart and the cache stamp.
  test::ProgramRun run = test::RunBuiltProgram(
      "velmira", {"GetPNG", "Filename=sites/demo/html/toppagest1.png?46022.5"}, env, root.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, file.str());
  const auto png = test::PngImage::FromBytes(run.out);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width(), 620);

  for (const char* outside : {"Filename=sites/demo/html/../../../registry.db.png",
                              "Filename=sites/demo/html/missing.png"}) {
    run = test::RunBuiltProgram("velmira", {"GetPNG", outside}, env, root.path());
    EXPECT_EQ(run.exit_code, 0) << outside << ": " << run.err;
    EXPECT_TRUE(test::HasPngSignature(run.out) || run.out.starts_with("GIF"))
        << outside << " gave no blank image";
    EXPECT_NE(run.out, file.str()) << outside;
  }
  run = test::RunBuiltProgram("velmira", {"GetPNG", "Width=3"}, env, root.path());
  EXPECT_EQ(run.exit_code, 2);
}

}  // namespace
}  // namespace orv::objects
