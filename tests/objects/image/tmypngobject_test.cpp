// The image object: which requests are answered with the chart, which with the blank image,
// which with nothing; and the purge of old chart files.

#include "objects/image/tmypngobject.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"
#include "support/png_image.h"
#include "support/temp_folder.h"

namespace orv::objects {
namespace {

namespace fs = std::filesystem;

// Creates the folders above the file as needed. The stream is a temporary, so the bytes are
// flushed and the file closed when the statement ends.
void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// One hour back is enough for the purge to count the file as old.
void MakeOld(const fs::path& p) {
  fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

class ImageObjectTest : public ::testing::Test {
 protected:
  ImageObjectTest() {
    // object_ is already constructed when this line runs, so it has to look up the install path
    // when a request comes in.
    reg::WriteProductSetting(registry_, reg::kControl, "InstallPath3000", base().string());
    WriteFile(html() / "chart.png", "CHART-BYTES");
    WriteFile(base() / "images" / "blank.gif", "BLANK-GIF");
    // This file and those in Data lie inside the install folder but outside html. Their contents
    // all differ, so a wrong answer shows which file was read.
    WriteFile(base() / "registry.png", "SECRET");
    WriteFile(base() / "Sites" / "Shop" / "Data" / "x.png", "DATA-PNG");
    WriteFile(base() / "Sites" / "Shop" / "Data" / "statistics.db", "TABLES");
    WriteFile(outside_.path() / "secret.png", "OUTSIDE");
    fs::create_symlink(outside_.path() / "secret.png", html() / "out.png");
    // A relative link target is resolved from the link's own folder, html, and so leads to
    // Sites/Shop/Data/statistics.db.
    fs::create_symlink("../Data/statistics.db", html() / "in.png");
  }
  const fs::path& base() const { return dir_.path(); }
  fs::path html() const { return base() / "Sites" / "Shop" / "HTML"; }

  test::TempFolder dir_{"golvane"};
  test::TempFolder outside_{"golvane-out"};
  // Declared before object_, which is constructed from it.
  reg::MemoryRegistry registry_;
  TMyPNGObject object_{registry_};
};

// The folder is found without regard to case and with either slash. What follows the question mark
// is cut off before the ending is checked: "chart.png.txt?x.png" ends in .txt and gets nothing. A
// refused request is no error either, so the status is Ok in all cases and only the sink tells
// them apart.
TEST_F(ImageObjectTest, RequestsGetTheChartTheBlankImageOrNothing) {
  enum Want { kChart, kBlank, kNothing };
  const struct {
    std::string request;
    Want want;
  } cases[] = {
      {"sites/shop/html/chart.png?46000.5123", kChart},
      {"./sites/shop/html/chart.png?1", kChart},
      {"Sites\\Shop\\HTML\\chart.png", kChart},
      {".\\sites\\shop\\html\\chart.png", kChart},
      {"sites/shop/html/missing.png?2", kBlank},
      {"sites/shop/html/../../../registry.png", kBlank},
      {"registry.png", kBlank},
      {base().string() + "/Sites/Shop/HTML/chart.png", kBlank},
      {"sites/shop/html/out.png", kBlank},  // a link out of the tree
      {"sites/shop/html/in.png", kBlank},   // a link to a table file inside it
      {"sites/shop/data/x.png", kBlank},    // not an html folder
      {"sites/shop/html/page.htm", kNothing},
      {"sites/shop/html/chart.png.txt?x.png", kNothing},
      {"", kNothing},
  };
  for (const auto& c : cases) {
    BufferSink sink;
    // Hands the object the sink that the one-argument GetPNG writes to, so it has to come before
    // that call.
    object_.OnStartPage(&sink);
    Status st = object_.GetPNG(c.request);
    object_.OnEndPage();
    ASSERT_TRUE(st.ok()) << c.request << ": " << st.ToString();
    switch (c.want) {
      case kChart:
        EXPECT_EQ(sink.bytes(), "CHART-BYTES") << c.request;
        EXPECT_EQ(sink.content_type(), "image/png") << c.request;
        break;
      case kBlank:
        EXPECT_EQ(sink.bytes(), "BLANK-GIF") << c.request;
        EXPECT_EQ(sink.content_type(), "image/png") << c.request;
        break;
      case kNothing:
        EXPECT_FALSE(sink.written()) << c.request;
        EXPECT_EQ(sink.content_type(), "") << c.request;
        break;
    }
  }
}

// Uses the GetPNG that takes a sink, which needs no OnStartPage. The bytes are decoded rather than
// compared, since only the format and size matter here.
TEST_F(ImageObjectTest, WithoutBlankGifTheBuiltInBlankIsAOnePixelPng) {
  fs::remove(base() / "images" / "blank.gif");
  BufferSink sink;
  ASSERT_TRUE(object_.GetPNG("sites/shop/html/none.png", sink).ok());
  std::optional<test::PngImage> img = test::PngImage::FromBytes(sink.bytes());
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->width(), 1);
  EXPECT_EQ(img->height(), 1);
}

TEST_F(ImageObjectTest, WithoutAPageThereIsNoResponseToWriteTo) {
  EXPECT_EQ(object_.GetPNG("sites/shop/html/chart.png").code(), Code::kInvalid);
}

TEST_F(ImageObjectTest, ServingAChartPurgesTheOldPngFilesOfItsFolderOnlyAboveForty) {
  const struct {
    int old_files;
    std::string request;
    bool purged;
  } cases[] = {
      {40, "sites/shop/html/chart.png", false},
      {41, "sites/shop/html/chart.png", true},
      {41, "Sites/Shop/HTML/chart.png", false},  // the purge looks for "sites" in lower case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request + " with " + std::to_string(c.old_files));
    // Files left by the case before would change the count that decides about the purge.
    fs::remove_all(html());
    WriteFile(html() / "chart.png", "CHART-BYTES");  // new: never purged
    // One fewer than old_files, because served.png below is the last of them: 41 means old0 to
    // old39 and served.png.
    for (int i = 0; i < c.old_files - 1; ++i) {
      const fs::path f = html() / ("old" + std::to_string(i) + ".png");
      WriteFile(f, "x");
      MakeOld(f);
    }
    WriteFile(html() / "served.png", "SERVED");
    MakeOld(html() / "served.png");  // the last old file is the one requested below
    // New files do not count towards the limit: in the first case the folder holds 43 PNG files,
    // of which 40 are old, and nothing is purged.
    for (const char* keep : {"new1.png", "new2.png"}) WriteFile(html() / keep, "n");
    // This page and sub/deep.png are old, but one is no PNG and the other lies a folder deeper.
    // Were either counted, the case with 40 would reach 41 and purge.
    WriteFile(html() / "page.htm", "<html>");
    MakeOld(html() / "page.htm");
    fs::create_directories(html() / "sub");
    WriteFile(html() / "sub" / "deep.png", "d");
    MakeOld(html() / "sub" / "deep.png");

    std::string request = c.request;
    // Swaps just the file name, 9 characters long, and keeps the case's spelling of the folder, on
    // which the purge depends.
    request.replace(request.rfind("chart.png"), 9, "served.png");
    BufferSink sink;
    ASSERT_TRUE(object_.GetPNG(request, sink).ok());
    EXPECT_EQ(sink.bytes(), "SERVED");  // read before the purge
    EXPECT_EQ(fs::exists(html() / "old0.png"), !c.purged);
    // A purge takes the old files as a whole, not just the one above forty, and the file just
    // served goes with them.
    EXPECT_EQ(fs::exists(html() / "served.png"), !c.purged);
    for (const char* keep : {"chart.png", "new1.png", "new2.png", "page.htm", "sub/deep.png"})
      EXPECT_TRUE(fs::exists(html() / keep)) << keep;
  }
}

// The 45 old files are above the limit from the start, so the 0 for "elsewhere" comes from its
// place alone. A folder that does not exist gives 0 as well, not an error.
TEST(PurgeOldSiteImages, OnlyFoldersBelowSitesArePurged) {
  test::TempFolder dir("purge");
  const fs::path folder = dir.path() / "elsewhere";
  for (int i = 0; i < 45; ++i) {
    const fs::path f = folder / (std::to_string(i) + ".png");
    WriteFile(f, "x");
    MakeOld(f);
  }
  EXPECT_EQ(PurgeOldSiteImages(folder), 0);
  EXPECT_EQ(PurgeOldSiteImages(dir.path() / "sites" / "missing"), 0);
  const fs::path site = dir.path() / "sites" / "shop" / "html";
  // Creates only the parent, as the rename below supplies the html folder itself. Moving the
  // folder keeps the files' times, so they are still old at the new place.
  fs::create_directories(site.parent_path());
  fs::rename(folder, site);
  // The result is the number of files removed.
  EXPECT_EQ(PurgeOldSiteImages(site), 45);
}

}  // namespace
}  // namespace orv::objects
