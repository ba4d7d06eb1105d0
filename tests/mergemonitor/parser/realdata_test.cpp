// Real logs written by other servers (ORV_REALDATA_DIR; skipped when the folder is absent). The
// expected counts and values were taken from the files by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mergemonitor/parser/parse_file.h"
#include "platform/datetime/datetime.h"

namespace orv::merge {
namespace {

using testing::ParseFile;

std::string Real(const std::string& name) { return testing::RealDataDir() + "/" + name; }

#define ORV_NEED_REALDATA(name) \
  if (!std::filesystem::exists(Real(name))) GTEST_SKIP() << "no " << (name)

TEST(RealData, NcsaAccessLogOfASplitTriple) {
  ORV_NEED_REALDATA("ncsa-split-xeryko/access_log");
  const auto parsed = ParseFile(Real("ncsa-split-xeryko/access_log"));
  ASSERT_TRUE(parsed.opened);
  EXPECT_EQ(parsed.log_format, 0);
  ASSERT_EQ(parsed.lines.size(), 2264u);  // every line of the file
  EXPECT_EQ(parsed.bad_dates + parsed.dropped + parsed.failed, 0);
  std::int64_t bytes = 0;
  int ok = 0, not_modified = 0, bad_request = 0;
  for (const TMyInfo& l : parsed.lines) {
    bytes += l.Bytes;
    ok += l.StatusCode == 200;
    not_modified += l.StatusCode == 304;
    bad_request += l.StatusCode == 400;
  }
  EXPECT_EQ(bytes, 57902316);
  EXPECT_EQ(ok, 968);
  EXPECT_EQ(not_modified, 1119);
  EXPECT_EQ(bad_request, 177);  // requests of one blank
  const TMyInfo& first = parsed.lines.front();
  EXPECT_NEAR(first.DDateTime, dt::EncodeDateTime(2016, 3, 1, 23, 8, 47), 1e-7);
  EXPECT_EQ(first.IP, "127.0.0.1 ");
  EXPECT_EQ(first.URL, "/default.asp");
  EXPECT_EQ(first.Bytes, 7533);
  const TMyInfo& last = parsed.lines.back();
  EXPECT_EQ(last.DDateHour, "2016030215");
  EXPECT_EQ(last.DTime, "15:03:58");
  EXPECT_EQ(last.StatusCode, 400);
}

TEST(RealData, IisSamples) {
  ORV_NEED_REALDATA("iis-samples/ex010320.log");
  const auto native = ParseFile(Real("iis-samples/ex010320.log"));
  EXPECT_EQ(native.log_format, 4);
  ASSERT_EQ(native.lines.size(), 2u);
  EXPECT_NEAR(native.lines[1].DDateTime, dt::EncodeDateTime(2001, 3, 20, 7, 57, 20), 1e-7);
  EXPECT_EQ(native.lines[1].URL, "/style.css");
  EXPECT_EQ(native.lines[1].Bytes, 1967);

  // Four fields, no time column, a short last line: the time comes from "#Date:".
  const auto w3c = ParseFile(Real("iis-samples/ex031118.log"));
  ASSERT_EQ(w3c.lines.size(), 4u);
  EXPECT_NEAR(w3c.lines[0].DDateTime, dt::EncodeDateTime(2003, 11, 18, 0, 28, 33), 1e-7);
  EXPECT_EQ(w3c.lines[2].URL, "/images/address.gif");
  EXPECT_EQ(w3c.lines[3].IP, "192.168.1.102 ");
  EXPECT_EQ(w3c.lines[3].FileType, ".exe");

  // A firewall log: read, but nothing in it is a request with a status.
  const auto firewall = ParseFile(Real("iis-samples/pf040903.log"));
  ASSERT_EQ(firewall.lines.size(), 4u);
  for (const TMyInfo& l : firewall.lines) EXPECT_EQ(l.StatusCode, 0);
}

TEST(RealData, OtherImportersSamples) {
  ORV_NEED_REALDATA("matomo-log-analytics-tests/iis.log");
  const auto iis = ParseFile(Real("matomo-log-analytics-tests/iis.log"));
  ASSERT_EQ(iis.lines.size(), 1u);
  const TMyInfo& a = iis.lines[0];
  EXPECT_NEAR(a.DDateTime, dt::EncodeDateTime(2012, 4, 1, 0, 0, 13), 1e-7);
  EXPECT_EQ(a.IP, "1.2.3.4 ");
  EXPECT_EQ(a.ServerIP, "5.6.7.8 ");
  EXPECT_EQ(a.AuthUser, "theuser ");
  EXPECT_EQ(a.URL, "/foo/bar");
  EXPECT_EQ(a.QueryParams, "&topCat1=divinity&submit=Search");
  EXPECT_EQ(a.Host, "example.com");
  EXPECT_EQ(a.StatusCode, 200);
  EXPECT_EQ(a.Bytes, 27028);

  const auto vhost = ParseFile(Real("matomo-log-analytics-tests/static_ignores.log"));
  ASSERT_EQ(vhost.lines.size(), 4u);
  EXPECT_EQ(vhost.lines[1].URL, "/robots.txt");
  EXPECT_EQ(vhost.lines[1].IP, "2.2.3.4 ");
  EXPECT_EQ(vhost.lines[3].FileType, ".woff2");

  // A tab-separated W3C log whose "#Fields:" header is separated by blanks.
  const auto cloudfront = ParseFile(Real("matomo-log-analytics-tests/amazon_cloudfront_web.log"));
  ASSERT_FALSE(cloudfront.lines.empty());
  EXPECT_EQ(cloudfront.lines[0].URL, "/view/my/file.html");
  EXPECT_EQ(cloudfront.lines[0].IP, "192.0.2.10 ");
  EXPECT_EQ(cloudfront.lines[0].StatusCode, 200);

  // IIS Advanced Logging: local date and time columns, quoted fields, a comma in a stem.
  const auto advanced = ParseFile(Real("matomo-log-analytics-tests/iis_custom.log"));
  ASSERT_EQ(advanced.lines.size(), 3u);
  EXPECT_NEAR(advanced.lines[0].DDateTime, dt::EncodeDateTime(2012, 8, 15, 17, 0, 0), 1e-7);
  EXPECT_EQ(advanced.lines[0].IP, "70.95.0.0 ");
  EXPECT_EQ(advanced.lines[1].IP, "Unknown");
  EXPECT_EQ(advanced.lines[1].StatusCode, 301);
  EXPECT_EQ(advanced.lines[2].URL, "/hello/world/6,681965");
  EXPECT_EQ(advanced.lines[2].StatusCode, 404);

  const auto isa = ParseFile(Real("doc-examples/isa-native-awstats-faq.log"));
  EXPECT_EQ(isa.log_format, 19);
  ASSERT_EQ(isa.lines.size(), 1u);
  EXPECT_EQ(isa.lines[0].Bytes, 406);
}

}  // namespace
}  // namespace orv::merge
