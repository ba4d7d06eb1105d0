// A small log read by the real reader and parser, every parsed line handed to the aggregators the
// way the breakdown engine hands them over, then saved.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/log_reader.h"

namespace orv::agg::testing {
namespace {

// Hands parsed lines to one aggregator set and reads the saved tables back with SQL. The reader
// gives raw lines, the parser fills a single TMyInfo that is reset before each parse, and the
// status code chooses the path: 400 to 1000 goes to AddErrorLine, the rest to AddLine. The line
// totals are checked ahead of the tables, so a change in reading or parsing shows there first.
TEST(ParsedLogTest, VisitsClientsAndTheCompleteLogOfASmallLog) {
  RunFixture f;
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  const std::string path = std::string(ORV_FIXTURES_DIR) + "/aggregators/visits.log";
  merge::ParserSettings settings;
  settings.def_page = "index.html";
  merge::LineParser parser(settings, nullptr, nullptr);
  merge::LogReader reader;
  ORV_ASSERT_OK(reader.OpenLog(path, 0));
  parser.BeginFile(path);
  merge::TMyInfo info;
  int counted = 0, errors = 0;
  for (int line_idx = 0;; ++line_idx) {
    const auto r = reader.NextLine();
    if (r == merge::NextLineResult::kEnd || r == merge::NextLineResult::kReadError) break;
    if (r == merge::NextLineResult::kSkipped) continue;
    // The index moves on for skipped lines too, so this covers the first eight lines read, not the
    // first eight parsed.
    if (line_idx < 8) parser.TestEarlySigns(reader.line());
    info.Reset();
    if (parser.ParseLine(reader.line(), info) != merge::ParseResult::kLine) continue;
    ASSERT_NE(info.DDateTime, 0);
    if (info.StatusCode >= 400 && info.StatusCode <= 1000) {
      ORV_ASSERT_OK(set->AddErrorLine(info));
      ++errors;
      continue;
    }
    // AddLine takes the page count from its caller. An image is a hit without a page view, which
    // is why 10:00:00 ends with 3 hits and 2 views.
    info.PageViews = info.IsImage ? 0 : 1;
    ORV_ASSERT_OK(set->AddLine(info, nullptr));
    ++counted;
  }
  EXPECT_EQ(counted, 6);
  EXPECT_EQ(errors, 1);
  ORV_ASSERT_OK(set->Save(nullptr));

  const std::string d4 = DayText(2024, 3, 4), d5 = DayText(2024, 3, 5);
  EXPECT_EQ(f.Q("SELECT DTIME, HITS, PAGEVIEWS, NKB FROM Complete ORDER BY DDATETIME"),
            (Rows{{"10:00:00", "3", "2", "1800.0"},
                  {"10:29:00", "1", "1", "1000.0"},
                  {"11:00:00", "1", "1", "1000.0"},
                  {"09:15:00", "1", "1", "50.0"}}))
      << "three lines of one second make one record; the 404 is not traffic";
  EXPECT_EQ(f.Q("SELECT DDATE, IP, HITS, CLIENTS, COUNTRYCOD FROM IP ORDER BY DDATE, IP"),
            (Rows{{d4, "1.2.3.4", "2", "1", "au"},
                  {d4, "10.0.0.5", "3", "2", "us"},
                  {d5, "1.2.3.4", "1", "1", "au"}}))
      << "10.0.0.5 comes back after 31 minutes: a second visit";
  EXPECT_EQ(f.Q("SELECT IP, IPRESOLVED, SPIDER FROM IPMain ORDER BY IP"),
            (Rows{{"1.2.3.4", "1.2.3.4", "0"}, {"10.0.0.5", "Intranet", "0"}}))
      << "a client's master record is made when it is first seen";
  EXPECT_EQ(f.Q("SELECT DDATE, TIMESPENT, CLIENTS, PAGEVIEWS FROM LengthOfVisit ORDER BY DDATE, "
                "TIMESPENT"),
            (Rows{{d4, "    0", "2", "2"}, {d4, "   29", "1", "2"}, {d5, "    0", "1", "1"}}));
}

}  // namespace
}  // namespace orv::agg::testing
