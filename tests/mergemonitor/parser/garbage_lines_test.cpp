// Hostile input: seeded random lines built from the pieces the detection and the parser look for
// (quotes, brackets, header words, separators, dates) go through the reader and the parser, each
// file recognised anew. Nothing may crash (the sanitizer build runs this too) or fail.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mergemonitor/parser/parse_file.h"

namespace orv::merge {
namespace {

// Written out here so that a seed gives the same lines on every platform; the standard
// distributions may differ between libraries. Unsigned 64-bit arithmetic wraps by definition,
// which the mixing relies on.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t Next() {
    // Only the addition changes the state; the mixing works on the copy z. As the step is odd, the
    // state passes through all 64-bit values before it repeats.
    std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // n must not be 0, as the remainder would be undefined; the result lies in 0 to n - 1.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

 private:
  std::uint64_t s_;
};

TEST(GarbageLines, NeverCrashNorFail) {
  const char* pieces[] = {
      "\"",
      "\"\"",
      "[",
      "]",
      " ",
      "  ",
      ",",
      "\t",
      "|",
      ":",
      "/",
      "?",
      "&",
      "=",
      "-",
      ";",
      "#Fields:",
      "#Date:",
      "#Software:",
      "!!LOG_FORMAT",
      "format=",
      "<134>",
      "W3SVC",
      "Acceleration Server",
      "TCP_HIT/200",
      "NetCache",
      "Microsoft",
      "windows media services",
      "GET",
      "/index.html",
      "http://www.example.com/?a=b",
      "Mozilla/5.0",
      "10/Oct/2000:13:55:36",
      "2004-05-06",
      "10:11:12",
      "1066036250.844",
      "Feb",
      "Foo",
      "200",
      "-5",
      "99999999999999999999",
      "VLCapture.asp",
      "path=/x&ref=http://r/?q=1&addr=1.2.3.4&agt=A",
      "cs-uri-stem",
      "c-ip",
      "sc-status",
      "date",
      "time",
      "zztype=order",
      "OrvDetails=source=a&q=b",
      "sessionid=",
      "mms://h/x.wmv",
      "aaaaaaaaaa",
      "\x01",
      "\xff",
      "Y",
      "N",
  };
  constexpr std::size_t kPieces = sizeof pieces / sizeof pieces[0];
  // One generator runs through all files, so an added piece or draw changes everything generated
  // after it.
  Rng rng(7);
  for (int file = 0; file < 40; ++file) {
    std::string text;
    for (int line = 0; line < 150; ++line) {
      const std::size_t n = 1 + rng.Below(40);
      // Pieces are joined with nothing between them, so "-" and "200" can meet as "-200".
      for (std::size_t i = 0; i < n; ++i) text += pieces[rng.Below(kPieces)];
      text += rng.Below(5) == 0 ? "\r\n" : "\n";
    }
    const std::string path = testing::WriteTemp("garbage.log", text);
    testing::ParseOptions opt;
    opt.settings.uses_cookies = true;
    // The cast comes before the subtraction because an unsigned 0 - 12 would wrap; the offsets run
    // from -12 to 12.
    opt.settings.time_zone_hours = static_cast<int>(rng.Below(25)) - 12;
    opt.settings.def_page = "index.html";
    const auto parsed = testing::ParseFile(path, opt);
    ASSERT_TRUE(parsed.opened);
    EXPECT_EQ(parsed.failed, 0) << "file " << file;
    for (const TMyInfo& l : parsed.lines) {
      // EncodeLineDate gives 0 for an impossible date, so a record holding 0 would mean that such
      // a line had been accepted.
      EXPECT_GT(l.DDateTime, 0);
      EXPECT_LT(l.DDateTime, 100000);
      EXPECT_FALSE(l.URL.empty());
      EXPECT_FALSE(l.FileType.empty());
    }
  }
}

}  // namespace
}  // namespace orv::merge
