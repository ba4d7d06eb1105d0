// The complete log's seconds and the client statistics' days written while the lines are read
// (writer threads appending to Complete and IP on the run's connection, inside the run's
// transaction) store exactly what the save alone stores: every table row for row, record numbers
// included, whether the log keeps its time order, breaks it (the records written early are taken
// back), or continues what is stored; and nothing is left beside the statistics file.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "mergemonitor/aggregators/agg_test_support.h"
#include "mergemonitor/aggregators/tfrmcomplete.h"
#include "mergemonitor/aggregators/tfrmip.h"

namespace orv::agg::testing {
namespace {

// A line `t` seconds after 2024-03-04 00:00:00.
LineSpec At(std::int64_t t, std::string ip) {
  LineSpec s;
  s.ip = std::move(ip);
  s.day = 4 + static_cast<int>(t / 86400);
  s.hour = static_cast<int>(t / 3600 % 24);
  s.minute = static_cast<int>(t / 60 % 60);
  s.second = static_cast<int>(t % 60);
  return s;
}

// Hours of traffic from a few clients that come back after long pauses (their last page's exit
// is cleared long after it was written), some seconds with several lines, images and pages.
std::vector<LineSpec> Traffic(std::int64_t from, std::int64_t seconds, unsigned seed) {
  std::vector<LineSpec> lines;
  unsigned x = seed;
  auto next = [&x](unsigned n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  for (std::int64_t t = from; t < from + seconds; t += 1 + next(40)) {
    const int repeat = next(4) == 0 ? 3 : 1;
    for (int r = 0; r < repeat; ++r) {
      LineSpec s = At(t, "10.0.0." + std::to_string(next(12)));
      if (next(3) == 0) {
        s.url = "/logo.gif";
        s.file_type = ".gif";
      } else {
        s.url = "/page" + std::to_string(next(5)) + ".htm";
      }
      s.bytes = 100 + next(5000);
      lines.push_back(s);
    }
  }
  return lines;
}

struct EarlyCase {
  const char* name;
  // The lines of each save, in parts: the writers are watched at the end of each part.
  std::vector<std::vector<std::vector<LineSpec>>> saves;
  // At the end of each part, the records the writer is waited for (at most a few seconds), and
  // whether the seconds it wrote must have been dropped from memory by then.
  std::int64_t wait_written = 1;
  bool drops = false;
  bool days = false;  // the log leaves a day before a save: IP is written early too
  // Seconds handed to the writer at a time, at least: runs longer than a statement's records
  // are told which values differ from the record a statement before.
  std::size_t handoff_seconds = 2;
};

std::vector<EarlyCase> Cases() {
  std::vector<EarlyCase> cases;
  cases.push_back({"in_time_order", {{Traffic(0, 6 * 3600, 1)}}});
  {
    // A line of a second written long ago comes after hours of later ones.
    std::vector<LineSpec> later = Traffic(5 * 3600, 3600, 3);
    later.insert(later.begin(), At(600, "10.0.0.3"));
    cases.push_back({"an_old_second_again", {{Traffic(0, 5 * 3600, 2), later}}});
  }
  {
    // A second never seen, hours before the newest.
    std::vector<LineSpec> later = Traffic(5 * 3600, 3600, 5);
    later.insert(later.begin(), At(601 * 3 + 1, "10.0.0.4"));
    cases.push_back({"a_new_second_out_of_order", {{Traffic(0, 5 * 3600, 4), later}}});
  }
  // A second save that continues the stored log, and a third that goes over it again.
  cases.push_back({"saves_that_continue_and_overlap",
                   {{Traffic(0, 3 * 3600, 6)},
                    {Traffic(3 * 3600, 3 * 3600, 7)},
                    {Traffic(3600, 4 * 3600, 8)}}});
  {
    // Hundreds of seconds written (and dropped from memory, with the exit pages cleared on their
    // records since) before the first of them comes again: they are read back for the save.
    std::vector<LineSpec> again = Traffic(5 * 3600 + 1800, 1800, 11);
    again.insert(again.begin(), At(0, "10.0.0.5"));
    cases.push_back({"a_dropped_second_again",
                     {{Traffic(0, 5 * 3600, 9), Traffic(5 * 3600, 1800, 10), again}},
                     600,
                     true});
  }
  constexpr std::int64_t kDay = 86400;
  cases.push_back({"days_in_time_order", {{Traffic(0, 3 * kDay, 12)}}, 1, false, true});
  cases.push_back({"long_runs_handed", {{Traffic(0, 2 * kDay, 21)}}, 1, false, true, 500});
  {
    // After two days were written, a line of the first: for a client already counted that day,
    // and for one new to it.
    std::vector<LineSpec> later = Traffic(2 * kDay + 3600, 3600, 14);
    later.insert(later.begin(), At(kDay / 2, "10.0.0.3"));
    std::vector<LineSpec> new_client = Traffic(2 * kDay + 7200, 3600, 15);
    new_client.insert(new_client.begin(), At(kDay + 5, "10.0.0.77"));
    cases.push_back({"a_handed_day_again",
                     {{Traffic(0, 2 * kDay + 3600, 13), later},
                      {Traffic(4 * kDay, kDay + 600, 16), new_client}},
                     1,
                     false,
                     true});
  }
  // A save that begins on a day after the stored ones (its days are written early after the
  // stored records), and one that goes over stored days again (they are left to the save).
  cases.push_back({"days_that_continue_and_overlap",
                   {{Traffic(0, kDay + 600, 17)},
                    {Traffic(2 * kDay, 2 * kDay, 18)},
                    {Traffic(kDay, 3 * kDay, 19)}},
                   1,
                   false,
                   true});
  {
    // Every tenth line comes after the next one, a second or more late (as a server that logs a
    // request when it ends writes them): the late seconds take their places, the writer goes on.
    std::vector<LineSpec> lines = Traffic(0, 5 * 3600, 14);
    for (std::size_t i = 0; i + 1 < lines.size(); i += 10) std::swap(lines[i], lines[i + 1]);
    cases.push_back({"seconds_a_little_late", {{lines, Traffic(5 * 3600, 1800, 15)}}, 600, true});
  }
  return cases;
}

// What was seen of the writer during a merge.
struct Watched {
  bool written_early = false;     // a record was written before its save
  bool dropped = false;           // seconds were dropped from memory after they were written
  bool ip_written_early = false;  // a record of the client statistics was written before its save
};

// The tables after the case's saves; with `early`, the seconds are handed on as soon as they are
// a minute old, two at a time, and the days a minute after their end.
std::string Merged(const EarlyCase& c, bool early, Watched* watched) {
  RunFixture f;
  f.HandSecondsEarly(early);
  if (early) f.settings.complete_handoff_seconds = c.handoff_seconds;
  auto set = f.NewSet();
  if (set == nullptr) return "no set";
  const auto* complete = set->Get<TfrmComplete>(AggId::kComplete);
  const auto* ip = set->Get<TfrmIP>(AggId::kIP);
  if (complete == nullptr || ip == nullptr) return "no complete log or client statistics";
  for (const auto& parts : c.saves) {
    for (const auto& lines : parts) {
      const Status added = f.Add(*set, lines);
      if (!added.ok()) return added.ToString();
      watched->dropped = watched->dropped || complete->seconds_dropped() > 0;
      // The writer runs on its own: wait a little for it to write its records.
      for (int i = 0; i < 500 && early && complete->records_written_early() < c.wait_written; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      watched->written_early = watched->written_early || complete->records_written_early() > 0;
      // And for the client statistics' writer to write every day handed to it (so that the next
      // part's lines meet their records in the table).
      for (int i = 0; i < 500 && ip->records_written_early() < ip->records_handed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      watched->ip_written_early = watched->ip_written_early || ip->records_written_early() > 0;
    }
    const Status saved = set->Save(nullptr);
    if (!saved.ok()) return saved.ToString();
  }
  set.reset();
  // Only the statistics file and what the table layer keeps beside it.
  for (const auto& entry : std::filesystem::directory_iterator(f.folder.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(std::string(shared::kStatisticsFile), 0) != 0 && name != ".locks")
      return "left beside the statistics file: " + name;
  }
  return Snapshot(*f.db);
}

TEST(EarlyWriteTest, TheTablesAreThoseOfTheSaveAlone) {
  for (const EarlyCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Watched unused, watched;
    const std::string alone = Merged(c, false, &unused);
    const std::string early = Merged(c, true, &watched);
    EXPECT_NE(alone.find("[Complete]"), std::string::npos) << alone.substr(0, 200);
    EXPECT_NE(alone.find("[IP]"), std::string::npos) << alone.substr(0, 200);
    EXPECT_EQ(early, alone);
    EXPECT_TRUE(watched.written_early) << "the writer never wrote before a save";
    if (c.drops) {
      EXPECT_TRUE(watched.dropped) << "no second was dropped before it came again";
    }
    if (c.days) {
      EXPECT_TRUE(watched.ip_written_early)
          << "the client statistics' writer never wrote before a save";
    }
  }
}

// Complete refuses, with `message`, every new record whose DDATETIME is `compared` (an operator
// and a number, "< 45355.2").
Status RefuseRecords(RunFixture& f, const std::string& compared, const std::string& message) {
  return f.db->ExecuteNoValues(
      "CREATE TEMP TRIGGER refuse_records BEFORE INSERT ON Complete WHEN NEW.DDATETIME " +
      compared + " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
}

// A failure of the writer's appends is the run's: the lines or the save fail with it, and every
// table stays as the last save left it. A trigger refuses the records of the first two hours
// after the stored ones, which only the writer writes (the save's own seconds come later).
TEST(EarlyWriteTest, AFailureOfTheWriterIsTheRunsFailure) {
  RunFixture f;
  f.HandSecondsEarly();
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(f.Add(*set, Traffic(0, 3600, 10)).ok());
  ASSERT_TRUE(set->Save(nullptr).ok());
  const std::string before = Snapshot(*f.db);
  const Rows last = f.Q("SELECT max(DDATETIME) + 2.0 / 24 FROM Complete");
  ASSERT_EQ(last.size(), 1u);
  ASSERT_TRUE(RefuseRecords(f, "< " + last[0][0], "no early record").ok());
  Status run = f.Add(*set, Traffic(3600, 3 * 3600, 11));
  if (run.ok()) run = set->Save(nullptr);
  EXPECT_NE(run.ToString().find("no early record"), std::string::npos) << run.ToString();
  EXPECT_EQ(Snapshot(*f.db), before);
}

// While the lines are read, the complete log's appended pages go out to the log file as they fill
// (the connection's page cache is kept small then), still inside the run's transaction: a save
// that fails after them leaves every table as the last save left it.
TEST(EarlyWriteTest, PagesWrittenOutWhileTheLinesAreReadGoWithAFailedSave) {
  RunFixture f;
  f.HandSecondsEarly();
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  const auto* complete = set->Get<TfrmComplete>(AggId::kComplete);
  ASSERT_NE(complete, nullptr);
  ASSERT_TRUE(f.Add(*set, Traffic(0, 600, 13)).ok());
  ASSERT_TRUE(set->Save(nullptr).ok());
  const std::string before = Snapshot(*f.db);
  const std::filesystem::path wal =
      f.folder.path() / (std::string(shared::kStatisticsFile) + "-wal");
  const auto wal_before = std::filesystem::exists(wal) ? std::filesystem::file_size(wal) : 0;
  // Some 60,000 records of a second each: about 7 MiB of pages.
  std::vector<LineSpec> lines;
  for (std::int64_t t = 3600; t < 3600 + 60000; ++t) lines.push_back(At(t, "10.0.0.7"));
  ASSERT_TRUE(f.Add(*set, lines).ok());
  // The writer has written every second handed to it once its count stays put.
  std::int64_t written = -1;
  for (int i = 0; i < 300 && complete->records_written_early() != written; ++i) {
    written = complete->records_written_early();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GT(written, 50000);
  EXPECT_GT(std::filesystem::file_size(wal), wal_before + 2 * 1024 * 1024)
      << "the appended pages stayed in memory";
  // The save's own seconds (above every record written early) are refused.
  const Rows last = f.Q("SELECT max(DDATETIME) FROM Complete");
  ASSERT_EQ(last.size(), 1u);
  ASSERT_TRUE(RefuseRecords(f, "> " + last[0][0], "no saved record").ok());
  const Status saved = set->Save(nullptr);
  EXPECT_NE(saved.ToString().find("no saved record"), std::string::npos) << saved.ToString();
  EXPECT_EQ(Snapshot(*f.db), before);
}

// A run killed while an earlier writer wrote into a file of its own left that file's folder; the
// next run clears it away (and what else lies in the folder stays).
TEST(EarlyWriteTest, TheFolderOfAKilledRunsWriterIsClearedAway) {
  RunFixture f;
  f.HandSecondsEarly();
  const std::filesystem::path stale = f.folder.path() / ".complete-k1ll3d";
  std::filesystem::create_directories(stale);
  std::ofstream(stale / "complete.db") << "left by a killed run";
  std::ofstream(f.folder.path() / ".complete-note") << "not a folder of the writer";
  auto set = f.NewSet();
  ASSERT_NE(set, nullptr);
  const auto* complete = set->Get<TfrmComplete>(AggId::kComplete);
  ASSERT_NE(complete, nullptr);
  ASSERT_TRUE(f.Add(*set, Traffic(0, 2 * 3600, 9)).ok());
  for (int i = 0; i < 200 && complete->records_written_early() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GT(complete->records_written_early(), 0) << "the writer never wrote before the save";
  ASSERT_TRUE(set->Save(nullptr).ok());
  set.reset();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(f.folder.path() / ".complete-note"));
}

}  // namespace
}  // namespace orv::agg::testing
