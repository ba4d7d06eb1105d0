// The client visit tracker on its own: visit boundaries, labels, items and download keys.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/tfrmipclients.h"
#include "platform/datetime/datetime.h"

namespace orv::agg {
namespace {

struct Credit {
  std::string day;
  std::int64_t pages, minutes;
};

// Stands in for all three targets at once and keeps what the tracker reports when a visit ends.
// The two AddVisit overloads differ only in their parameter count: the one with minutes records a
// length, the shorter one just counts a depth.
class Recorder : public VisitLengthTarget, public VisitDepthTarget, public ExitPageTarget {
 public:
  void AddVisit(std::string_view day, std::int64_t, std::int64_t page_views,
                std::int64_t minutes) override {
    lengths.push_back({std::string(day), page_views, minutes});
  }
  void AddVisit(std::string_view, std::int64_t, std::int64_t) override { ++depths; }
  void AddExitPage(std::string_view file, std::string_view day) override {
    exits.push_back(std::string(file) + "@" + std::string(day));
  }
  std::vector<Credit> lengths;
  int depths = 0;
  std::vector<std::string> exits;
};

class TrackerTest : public ::testing::Test {
 protected:
  TrackerTest() : tracker_(Ctx()) {}
  // Hands the tracker pointers to the fixture's own settings and state, so a test can change
  // state_ between lines and the tracker sees it, and what the tracker writes there can be read
  // back.
  RunContext Ctx() {
    settings_.document_media_exts = ".pdf.mp3.";
    RunContext c;
    c.settings = &settings_;
    c.state = &state_;
    return c;
  }
  VisitLine Line(const char* client, int minute, const char* file = "1", bool image = false) {
    VisitLine l;
    l.client = client;
    // Times are in days, so a minute is 1/1440. The whole part of 4 March 2024 is 45355, the day
    // that the exit page test expects.
    l.time = dt::EncodeDateTime(2024, 3, 4, 10, 0, 0) + minute / 1440.0;
    l.is_image = image;
    l.my_index = file;
    l.ref_index = "5";
    return l;
  }
  // Must stay declared before tracker_: members are built in declaration order, and the
  // constructor calls Ctx(), which already assigns to settings_ and takes the address of state_.
  RunSettings settings_;
  BreakdownState state_;
  TfrmIPClients tracker_;
};

TEST_F(TrackerTest, AVisitOpenedByAnImageIsMeasuredFromItsFirstPage) {
  EXPECT_TRUE(tracker_.TrackVisit(Line("1.1.1.1 ", 0, "9", true)));
  // False means that the line joined an open visit. The first line's client ended in a blank, so
  // this also shows that the blank does not make another client.
  EXPECT_FALSE(tracker_.TrackVisit(Line("1.1.1.1", 10, "2")));
  EXPECT_FALSE(tracker_.TrackVisit(Line("1.1.1.1", 25, "3")));
  EXPECT_FALSE(tracker_.TrackVisit(Line("1.1.1.1", 26, "8", true)));  // images leave it alone
  EXPECT_TRUE(tracker_.TrackVisit(Line("1.1.1.1", 60, "4")));         // 35 minutes after the page
  tracker_.FlushVisits();
  EXPECT_EQ(tracker_.size(), 0u);
}

TEST_F(TrackerTest, EndedVisitsAreCreditedWithTheirLengthAndExit) {
  Recorder rec;
  // Set before the first line because credits are handed over when a visit ends, either through a
  // later line of the same client or through FlushVisits.
  tracker_.SetTargets(&rec, &rec, &rec);
  TfrmIPClients& t = tracker_;
  t.TrackVisit(Line("2.2.2.2", 0, "1"));
  t.TrackVisit(Line("2.2.2.2", 20, "2"));
  EXPECT_EQ(t.GetReferrerIndex("2.2.2.2 "), "5");
  EXPECT_TRUE(t.AddVisitItem("2.2.2.2", "conv7"));
  // Items are compared without regard to case, so this is a repeat within the same visit.
  EXPECT_FALSE(t.AddVisitItem("2.2.2.2", "CONV7"));
  // 35 minutes after the page at 20, which is enough to close the visit, while the earlier gap of
  // 20 minutes was not. The closed visit has 2 pages, 20 - 0 = 20 minutes and file "2" as its
  // exit.
  EXPECT_TRUE(t.TrackVisit(Line("2.2.2.2", 55, "3")));
  ASSERT_EQ(rec.lengths.size(), 1u) << "the first visit ends when the second begins";
  EXPECT_EQ(rec.lengths[0].pages, 2);
  EXPECT_EQ(rec.lengths[0].minutes, 20);
  EXPECT_EQ(rec.exits, (std::vector<std::string>{"2@45355"}));
  EXPECT_TRUE(t.AddVisitItem("2.2.2.2", "conv7")) << "a new visit counts the item again";
  EXPECT_TRUE(t.AddVisitItem("9.9.9.9", "conv7")) << "no visit: true";
  t.FlushVisits();
  ASSERT_EQ(rec.lengths.size(), 2u);
  EXPECT_EQ(rec.lengths[1].pages, 1);
  // The length runs from the first page to the last, so a visit of a single page lasts 0 minutes.
  EXPECT_EQ(rec.lengths[1].minutes, 0);
  EXPECT_EQ(rec.depths, 2);
  EXPECT_EQ(rec.exits.back(), "3@45355");
}

// TrackVisit both reads and writes state_.search_engine_name: the first line gives the visit its
// label, and later lines may get their name from it.
TEST_F(TrackerTest, SearchEngineLabelsFollowTheVisit) {
  state_.search_engine_name = "Google";
  tracker_.TrackVisit(Line("3.3.3.3", 0));
  state_.search_engine_name.clear();
  tracker_.TrackVisit(Line("3.3.3.3", 1));
  EXPECT_EQ(state_.search_engine_name, "Google") << "an empty name takes the visit's label";
  state_.search_engine_name = "PPC -";
  tracker_.TrackVisit(Line("3.3.3.3", 2));
  // The visit's label takes the place of the dash, and the joined name becomes the visit's own
  // label, as GetVisitId shows.
  EXPECT_EQ(state_.search_engine_name, "PPC Google");
  EXPECT_EQ(tracker_.GetVisitId("3.3.3.3"), "PPC Google");
}

TEST_F(TrackerTest, DownloadKeysAreNotedOncePerVisit) {
  tracker_.TrackVisit(Line("4.4.4.4", 0));
  EXPECT_FALSE(tracker_.SetDownloadKeys("4.4.4.4", "12", ".htm", "x")) << "not a document";
  EXPECT_FALSE(tracker_.SetDownloadKeys("5.5.5.5", "12", ".pdf", "x")) << "unknown client";
  EXPECT_TRUE(tracker_.SetDownloadKeys("4.4.4.4 ", "12", ".pdf", "Newsletter"));
  // ".mp3" is listed too, but the visit already has its keys. The refused call changes nothing:
  // the index stays "12" and the id "Newsletter".
  EXPECT_FALSE(tracker_.SetDownloadKeys("4.4.4.4", "13", ".mp3", "Other"));
  EXPECT_EQ(tracker_.GetKeysIndex("4.4.4.4"), "12");
  EXPECT_EQ(tracker_.GetVisitId("4.4.4.4"), "Newsletter");
}

// The file types of a log come back in every order, more of them than the answers kept, some
// only a blank or the case apart, some longer than an answer holds: each is answered as itself.
TEST_F(TrackerTest, EveryFileTypeIsAnsweredAsItselfWhateverCameBefore) {
  // Only a whole entry of ".pdf.mp3." counts, apart from case and outer blanks. ".pdf." is refused
  // although that text occurs in the list, and so are the beginnings ".mp" and ".p".
  const struct {
    const char* type;
    bool listed;
  } kTypes[] = {{".pdf", true},
                {".htm", false},
                {".PDF", true},
                {".gif", false},
                {".mp3 ", true},
                {".css", false},
                {".pdf.", false},
                {".mp", false},
                {".pdf", true},
                {".gif", false},
                {"", false},
                {".mp3", true},
                {".verylongextension", false},
                {".pdf", true},
                {".htm", false},
                {" .pdf", true},
                {".p", false},
                {".mp3", true},
                {".gif", false}};
  int client = 0;
  // The second round asks for each type again after all the others have been seen.
  for (int round = 0; round < 2; ++round)
    for (const auto& t : kTypes) {
      // A new client for each question, because a visit accepts download keys once: on a reused
      // client a listed type would be answered false for that reason alone.
      const std::string ip = "10.0.0." + std::to_string(++client);
      tracker_.TrackVisit(Line(ip.c_str(), 0));
      EXPECT_EQ(tracker_.SetDownloadKeys(ip, "12", t.type, ""), t.listed)
          << "\"" << t.type << "\" in round " << round;
    }
}

// A client asked for again is the same client until the visits are flushed, whichever text of it
// (a trailing blank, another case) asks, and after the flush it is no client at all.
TEST_F(TrackerTest, AClientAskedForAgainIsTheSameUntilTheFlush) {
  state_.search_engine_name = "Bing";
  tracker_.TrackVisit(Line("6.6.6.6", 0));
  state_.search_engine_name = "Yahoo";
  tracker_.TrackVisit(Line("7.7.7.7", 0));
  EXPECT_EQ(tracker_.GetVisitId("6.6.6.6"), "Bing");
  EXPECT_EQ(tracker_.GetVisitId("6.6.6.6 "), "Bing");
  EXPECT_EQ(tracker_.GetVisitId("7.7.7.7"), "Yahoo");
  // A key of 70 characters must be found again as well, here by its upper-case form.
  const std::string long_client(70, 'a');
  state_.search_engine_name = "Ask";
  tracker_.TrackVisit(Line(long_client.c_str(), 0));
  EXPECT_EQ(tracker_.GetVisitId(std::string(70, 'A')), "Ask");
  // Goes back to the first client after others were asked for, so an answer remembered from the
  // latest lookup would show up as "Ask".
  EXPECT_EQ(tracker_.GetVisitId("6.6.6.6"), "Bing");
  tracker_.FlushVisits();
  EXPECT_EQ(tracker_.GetVisitId("6.6.6.6"), "");
  EXPECT_TRUE(tracker_.AddVisitItem("6.6.6.6", "x")) << "no visit: true";
}

// The two addresses differ only in their 28th and last character. Were the key cut shorter, the
// second line, one minute later, would join the first visit and return false.
TEST_F(TrackerTest, LongAddressesDoNotMerge) {
  EXPECT_TRUE(tracker_.TrackVisit(Line("2001:db8:85a3::8a2e:370:7334", 0)));
  EXPECT_TRUE(tracker_.TrackVisit(Line("2001:db8:85a3::8a2e:370:7335", 1)));
  EXPECT_EQ(tracker_.size(), 2u);
}

// An extension has to match a whole entry between dots: ".pd" merely begins ".pdf", and the empty
// text, which a plain substring search would find anywhere, is not listed.
TEST(TrackerHelpersTest, ListedExtensions) {
  EXPECT_TRUE(IsListedExtension(".pdf", ".doc.pdf."));
  EXPECT_TRUE(IsListedExtension(".PDF", ".doc.pdf."));
  EXPECT_FALSE(IsListedExtension(".pd", ".doc.pdf."));
  EXPECT_FALSE(IsListedExtension("", ".doc.pdf."));
}

}  // namespace
}  // namespace orv::agg
