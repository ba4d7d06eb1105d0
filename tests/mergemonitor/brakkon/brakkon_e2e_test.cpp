// brakkon end to end: the program run as a child process on a temporary installation root.

#include <gtest/gtest.h>

#include <csignal>
#include <tuple>

#include "mergemonitor/brakkon/brakkon_harness.h"
#include "platform/instance/instance_lock.h"

namespace orv::merge::testing {
namespace {

using namespace std::chrono_literals;

std::string Mask(const fs::path& folder, const char* mask) { return (folder / mask).string(); }

TEST(BrakkonRun, SuspendedMissingAndNormalProfiles) {
  BrakkonRoot r("walk");
  const fs::path alpha = r.LogFolder("alpha");
  AppendNcsaLines(alpha / "access.log", 120);
  const fs::path charlie = r.LogFolder("charlie");
  AppendNcsaLines(charlie / "access.log", 30);
  r.AddProfile("Alpha", {{"LOGINDIR", Mask(alpha, "*.log")}});
  r.AddProfile("Bravo", {{"LOGINDIR", (r.root() / "nowhere" / "*.log").string()}});
  r.AddProfile("Charlie", {{"LOGINDIR", Mask(charlie, "*.log")}, {"SUSPEND", "T"}});

  // Bravo's missing folder fails that profile: the run goes on, says so on standard error and
  // ends with status 1.
  const RunResult run = r.Run();
  ASSERT_EQ(run.exit_code, 1) << run.err;
  EXPECT_TRUE(run.HasLine("Checking Sites")) << run.out;
  EXPECT_TRUE(run.HasLine(" Stage 2: Updating Site Alpha")) << run.out;
  EXPECT_TRUE(
      run.HasLine("  Alpha: 1 file, 120 lines read, 120 counted, 0 dropped by the "
                  "profile's rules, 0 not recognised"))
      << run.out;
  const std::string missing = (r.root() / "nowhere").string() + "/";
  EXPECT_TRUE(run.HasLine("  Folder (" + missing + ") could not be opened for profile Bravo"))
      << run.out;
  EXPECT_EQ(run.err, "brakkon: Bravo: Folder (" + missing + ") could not be opened\n");
  EXPECT_TRUE(run.HasLine("Warning: Charlie is suspended")) << run.out;

  EXPECT_EQ(r.Hits("Alpha"), 120);
  EXPECT_FALSE(fs::exists(r.root() / "Sites" / "Charlie"));
  EXPECT_NE(r.ProfileField("Bravo", "LASTERROR").find("could not be opened"), std::string::npos);
  EXPECT_EQ(r.ProfileField("Alpha", "LASTERROR"), "");
  EXPECT_GT(std::stod(r.ProfileField("Alpha", "FIRSTDATE")), 45000);

  EXPECT_EQ(r.Read("Control", "MergeClientStopped"), "True");
  EXPECT_EQ(r.Read("Control", "LastSite"), "");
  EXPECT_EQ(r.Read("Control", "TimeBeforeNextScan"), "");
  EXPECT_EQ(r.Read("Status", "Status"), "Idle");
  EXPECT_EQ(r.Read("Status", "Merging"), "Idle");
  EXPECT_EQ(r.Read("Status", "ProfileCount"), "3");
  EXPECT_EQ(r.Read("Status", "LinesScannedSoFar"), "");
  EXPECT_NE(r.Read("Status", "Started").find(" at "), std::string::npos);
  EXPECT_NE(r.Read("Status", "Ended"), "");

  // With Bravo's folder made (and empty) every profile is merged: status 0, nothing on standard
  // error, and a profile with nothing new says so.
  r.SetProfileField("Bravo", "LOGINDIR", Mask(r.LogFolder("bravo"), "*.log"));
  const RunResult again = r.Run();
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_TRUE(again.HasLine("  Bravo: no new lines to read")) << again.out;
}

// A profile a merge run leaves alone because of its CREATEACT says so, and fails the run.
TEST(BrakkonRun, AProfileThatASettingKeepsOutSaysSo) {
  BrakkonRoot r("createact");
  const fs::path logs = r.LogFolder("site");
  AppendNcsaLines(logs / "access.log", 10);
  r.AddProfile("ByHand", {{"LOGINDIR", Mask(logs, "*.log")}, {"CREATEACT", "overwrite"}});
  const RunResult run = r.Run();
  EXPECT_EQ(run.exit_code, 1) << run.out;
  const std::string said =
      "CREATEACT is \"overwrite\", so a merge run adds nothing to this profile: set "
      "CREATEACT=addto (orvprofile set ByHand CREATEACT=addto) or rebuild it (brakkon "
      "--breakdown ByHand)";
  EXPECT_EQ(run.err, "brakkon: ByHand: " + said + "\n");
  EXPECT_NE(r.ProfileField("ByHand", "LASTERROR").find(said), std::string::npos);
  EXPECT_EQ(r.Hits("ByHand"), 0);
}

TEST(BrakkonRun, ResumesWithTheProfileAfterLastSite) {
  BrakkonRoot r("resume");
  for (const char* name : {"A", "B", "C"}) {
    const fs::path folder = r.LogFolder(name);
    AppendNcsaLines(folder / "access.log", 10);
    r.AddProfile(name, {{"LOGINDIR", Mask(folder, "*.log")}});
  }
  r.SetControl("LastSite", "A");
  const RunResult run = r.Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(run.HasLine(" Stage 2: Updating Site A")) << run.out;
  EXPECT_TRUE(run.HasLine(" Stage 2: Updating Site B")) << run.out;
  EXPECT_TRUE(run.HasLine(" Stage 2: Updating Site C")) << run.out;
  EXPECT_EQ(r.Hits("A"), -1);
  EXPECT_EQ(r.Hits("C"), 10);
  EXPECT_EQ(r.Read("Control", "LastSite"), "");
}

TEST(BrakkonRun, ASecondInstanceEndsAtOnceAndTouchesNothing) {
  BrakkonRoot r("instance");
  r.SetControl("MergeClientStopped", "untouched");
  auto held = instance::InstanceLock::Acquire((r.root() / "brakkon.lock").string());
  ASSERT_TRUE(held.ok()) << held.status().ToString();
  const RunResult run = r.Run();
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_NE(run.err.find("another instance is running"), std::string::npos) << run.err;
  EXPECT_EQ(r.Read("Control", "MergeClientStopped"), "untouched");
  held->Release();
  EXPECT_EQ(r.Run().exit_code, 0);
}

TEST(BrakkonRun, ALogThatGrowsBetweenRunsIsCountedOnce) {
  BrakkonRoot r("grow");
  const fs::path folder = r.LogFolder("site");
  const fs::path log = folder / "access.log";
  AppendNcsaLines(log, 250);
  r.AddProfile("Site", {{"LOGINDIR", Mask(folder, "*.log")}});
  ASSERT_EQ(r.Run().exit_code, 0);
  EXPECT_EQ(r.Hits("Site"), 250);
  EXPECT_EQ(r.BytesRead("Site", log), static_cast<std::int64_t>(fs::file_size(log)));

  // Nothing new: the profile is skipped without reading.
  RunResult again = r.Run();
  EXPECT_TRUE(again.HasLine("  Stage 1: No new data for:Site -> skipped")) << again.out;
  EXPECT_EQ(r.Hits("Site"), 250);

  AppendNcsaLines(log, 170, 250);
  ASSERT_EQ(r.Run().exit_code, 0);
  EXPECT_EQ(r.Hits("Site"), 420);
  EXPECT_EQ(r.BytesRead("Site", log), static_cast<std::int64_t>(fs::file_size(log)));
}

TEST(BrakkonRun, AFileThatShrankIsReadAgainFromItsStart) {
  BrakkonRoot r("shrink");
  const fs::path folder = r.LogFolder("site");
  const fs::path log = folder / "access.log";
  AppendNcsaLines(log, 300);
  r.AddProfile("Site", {{"LOGINDIR", Mask(folder, "*.log")}});
  ASSERT_EQ(r.Run().exit_code, 0);
  ASSERT_EQ(r.Hits("Site"), 300);

  fs::remove(log);
  AppendNcsaLines(log, 40, 100000);  // rotated: a new, shorter file under the same name
  ASSERT_EQ(r.Run().exit_code, 0);
  EXPECT_EQ(r.Hits("Site"), 340);
  EXPECT_EQ(r.BytesRead("Site", log), static_cast<std::int64_t>(fs::file_size(log)));
}

TEST(BrakkonRun, MaxLinesPerProfileCutsTheRunShortAndTheNextRunGoesOn) {
  BrakkonRoot r("maxlines");
  const fs::path folder = r.LogFolder("site");
  AppendNcsaLines(folder / "access.log", 25000);
  AppendNcsaLines(folder / "later.log", 300, 30000);
  r.AddProfile("Site", {{"LOGINDIR", Mask(folder, "*.log")}});
  r.SetControl("MaxLinesPerProfile", "5000");  // raised to 10000
  // A run cut short says so, with what it left and the setting, and ends with status 4.
  const RunResult capped = r.Run();
  ASSERT_EQ(capped.exit_code, 4) << capped.out << capped.err;
  const std::int64_t first = r.Hits("Site");
  EXPECT_GE(first, 10000);
  EXPECT_LT(first, 25000);
  EXPECT_TRUE(capped.HasLine("  Site: stopped at 10000 lines with " +
                             std::to_string(25000 - first) +
                             " lines of access.log left and 1 more file not yet read (the cap is "
                             "Control\\MaxLinesPerProfile in registry.db); the next run goes on "
                             "from there"))
      << capped.out;
  EXPECT_EQ(r.Read("Control", "MaxLinesPerProfile"), "10000");
  EXPECT_EQ(r.Read("Control", "LastSite"), "Site");
  int status = 4;
  for (int i = 0; i < 3 && status == 4; ++i) status = r.Run().exit_code;
  EXPECT_EQ(status, 0) << "the run that merges the rest ends with 0";
  EXPECT_EQ(r.Hits("Site"), 25300);
  EXPECT_EQ(r.Read("Control", "LastSite"), "");
}

// The visit time-out is the installation's VISITLEN (Global record), not the profile's copy of
// it; the one address that always counts as a spider is Control\SpiderAddress.
TEST(BrakkonRun, VisitLengthIsTheGlobalOneAndTheSpiderAddressASetting) {
  BrakkonRoot r("visitlen");
  const fs::path folder = r.LogFolder("site");
  {
    std::ofstream log(folder / "access.log", std::ios::binary);
    for (const char* line : {
             "10.0.0.1 - - [04/Mar/2024:10:00:00 +0000] \"GET /a.html HTTP/1.1\" 200 100",
             "10.9.9.9 - - [04/Mar/2024:10:10:00 +0000] \"GET /a.html HTTP/1.1\" 200 100",
             "10.0.0.1 - - [04/Mar/2024:10:45:00 +0000] \"GET /b.html HTTP/1.1\" 200 100",
             "10.0.0.1 - - [04/Mar/2024:12:00:00 +0000] \"GET /c.html HTTP/1.1\" 200 100",
         })
      log << line << " \"-\" \"Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0\"\n";
  }
  r.SetGlobalField("VISITLEN", "60");
  r.AddProfile("Site", {{"LOGINDIR", Mask(folder, "*.log")}});
  r.SetProfileField("Site", "VISITLEN", "10");
  r.SetControl("SpiderAddress", "10.9.9.9");
  const RunResult run = r.Run();
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  // 45 minutes apart is one visit under 60 (two under the profile's 10 or the default 30); the
  // line 75 minutes later opens the second.
  EXPECT_EQ(r.QueryInt("Site", "SELECT SUM(CLIENTS) FROM IP WHERE TRIM(IP) = '10.0.0.1'"), 2);
  EXPECT_EQ(r.QueryInt("Site", "SELECT SPIDER FROM IPMain WHERE TRIM(IP) = '10.9.9.9'"), 1);
  EXPECT_EQ(r.QueryInt("Site", "SELECT SPIDER FROM IPMain WHERE TRIM(IP) = '10.0.0.1'"), 0);
}

TEST(BrakkonBreakdown, TestFormPrintsTheProgressMessages) {
  BrakkonRoot r("breakdown");
  const fs::path folder = r.LogFolder("site");
  AppendNcsaLines(folder / "access.log", 1200);
  r.AddProfile("NoFolders", {{"LOGINDIR", Mask(folder, "*.log")}});
  const RunResult missing = r.Run({"--breakdown", "NoFolders"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(missing.HasLine("NoFolders: Error: Site does not exist:NoFolders")) << missing.out;

  r.AddProfile("Site", {{"LOGINDIR", Mask(folder, "*.log")}, {"CREATEACT", "overwrite"}}, true);
  const RunResult run = r.Run({"--breakdown", "Site"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The progress in words: profile, file in hand, lines so far; no message numbers.
  EXPECT_TRUE(run.HasLine("Site: Analyzing..")) << run.out;
  EXPECT_TRUE(run.HasLine("Site: Preparing Tables...")) << run.out;
  EXPECT_TRUE(run.HasLine("Site: " + (folder / "access.log").string() + ": 1000 lines so far"))
      << run.out;
  EXPECT_TRUE(run.HasLine("Site: ready")) << run.out;
  EXPECT_EQ(run.out.find("\t"), std::string::npos) << run.out;
  EXPECT_EQ(r.Hits("Site"), 1200);
  // A rebuild: run again and the sums are made anew, not doubled.
  ASSERT_EQ(r.Run({"--breakdown", "Site"}).exit_code, 0);
  EXPECT_EQ(r.Hits("Site"), 1200);
  EXPECT_EQ(r.Read("Control", "MergeClientStopped"), "True");
  EXPECT_EQ(r.Run({"--breakdown", "Nobody"}).exit_code, 1);
}

// A profile whose CREATEACT adds to or keeps its statistics is not rebuilt by hand either, and
// the run says so instead of passing for a rebuild.
TEST(BrakkonBreakdown, AProfileThatAddsOrKeepsSaysThatNothingWasRebuilt) {
  BrakkonRoot r("breakdown_createact");
  const fs::path folder = r.LogFolder("site");
  AppendNcsaLines(folder / "access.log", 100);
  r.AddProfile("Adds", {{"LOGINDIR", Mask(folder, "*.log")}, {"CREATEACT", "addto"}});
  r.AddProfile("Keeps", {{"LOGINDIR", Mask(folder, "*.log")}, {"CREATEACT", "addto"}});
  ASSERT_EQ(r.Run().exit_code, 0) << "a first merge reads everything";
  r.SetProfileField("Keeps", "CREATEACT", "useexisting");
  AppendNcsaLines(folder / "access.log", 20);

  const RunResult adds = r.Run({"--breakdown", "Adds"});
  ASSERT_EQ(adds.exit_code, 0) << adds.err;
  EXPECT_NE(adds.out.find("Adds: CREATEACT is \"addto\", so the new log lines are added and "
                          "nothing is rebuilt (a rebuild needs CREATEACT=overwrite: orvprofile set "
                          "Adds CREATEACT=overwrite)"),
            std::string::npos)
      << adds.out;
  EXPECT_NE(DayLogs(r.root()).find("nothing is rebuilt"), std::string::npos);
  EXPECT_EQ(r.Hits("Adds"), 120);

  const RunResult keeps = r.Run({"--breakdown", "Keeps"});
  EXPECT_EQ(keeps.exit_code, 1);
  EXPECT_NE(keeps.err.find("brakkon: CREATEACT is \"useexisting\", so the statistics are kept as "
                           "they are and no log is read (a rebuild needs CREATEACT=overwrite: "
                           "orvprofile set Keeps CREATEACT=overwrite)"),
            std::string::npos)
      << keeps.err;
  EXPECT_EQ(keeps.err.find("brakkon --breakdown"), std::string::npos) << keeps.err;
  EXPECT_EQ(r.Hits("Keeps"), 100);
}

// A rebuild stopped by the line cap is not a finished one: it says what it left and which
// setting sets the cap, and ends with status 4; a merge run then adds the rest.
TEST(BrakkonBreakdown, ARebuildStoppedAtTheLineCapSaysSo) {
  BrakkonRoot r("breakdown_cap");
  const fs::path folder = r.LogFolder("site");
  AppendNcsaLines(folder / "access.log", 12000);
  r.AddProfile("Site", {{"LOGINDIR", Mask(folder, "*.log")}}, true);
  r.SetControl("MaxLinesPerProfile", "10000");
  const RunResult capped = r.Run({"--breakdown", "Site"});
  EXPECT_EQ(capped.exit_code, 4) << capped.out << capped.err;
  const std::int64_t first = r.Hits("Site");
  EXPECT_GE(first, 10000);
  EXPECT_LT(first, 12000);
  EXPECT_NE(capped.err.find("brakkon: Site: stopped at 10000 lines with " +
                            std::to_string(12000 - first) +
                            " lines of access.log left (the cap is Control\\MaxLinesPerProfile "
                            "in registry.db); a merge run goes on from there"),
            std::string::npos)
      << capped.err;
  ASSERT_EQ(r.Run().exit_code, 0);
  EXPECT_EQ(r.Hits("Site"), 12000);
}

// A stop during a long run: every line is counted at most once, and the next run completes the
// sums exactly; with the lines read and counted on one thread, and on six (the reader, the
// complete log's writer, the preparer, a parse worker and a later-stage thread beside the engine).
class BrakkonStop : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(BrakkonStop, StopDuringALongRunLosesAndDoublesNothing) {
  const std::string how = std::get<0>(GetParam());
  const std::string threads = std::get<1>(GetParam());
  BrakkonRoot r("stop_" + how + "_" + threads);
  r.SetControl("MergeThreads", threads);
  const fs::path folder = r.LogFolder("big");
  const fs::path log = folder / "access.log";
  constexpr int kLines = 600000;
  AppendNcsaLines(log, kLines);
  r.AddProfile("Big", {{"LOGINDIR", Mask(folder, "*.log")}});

  const pid_t pid = r.Start({"--console"});
  ASSERT_GT(pid, 0);
  // Wait until the engine reports lines read.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string so_far = r.Read("Status", "LinesScannedSoFar");
    if (so_far != "<missing>" && !so_far.empty() && std::stoll(so_far) >= 2000) break;
    std::this_thread::sleep_for(2ms);
  }
  if (how == "SIGTERM") ::kill(pid, SIGTERM);
  if (how == "SIGINT") ::kill(pid, SIGINT);
  if (how == "SIGKILL") ::kill(pid, SIGKILL);
  if (how == "MergeClientStopped") r.SetControl("MergeClientStopped", "True");
  const RunResult stopped = r.Wait(pid);

  const std::int64_t hits = r.Hits("Big");
  const std::int64_t bytes_read = r.BytesRead("Big", log);
  if (how == "SIGKILL") {
    EXPECT_EQ(stopped.exit_code, 128 + SIGKILL);
    // Killed before or after a save: the tables and the resume row agree either way.
    if (bytes_read > 0) {
      EXPECT_EQ(hits, LinesInPrefix(log, bytes_read));
    }
  } else {
    ASSERT_EQ(stopped.exit_code, 0) << stopped.err;
    EXPECT_EQ(r.Read("Control", "MergeClientStopped"), "True");
    EXPECT_EQ(r.Read("Status", "Status"), "Idle");
    EXPECT_EQ(r.Read("Control", "LastSite"), how == "SIGINT" ? "" : "Big");
    ASSERT_GT(bytes_read, 0);
    EXPECT_LT(hits, kLines) << "the stop came too late to test anything";
    EXPECT_EQ(hits, LinesInPrefix(log, bytes_read));
  }

  // The next run goes on from the resume position; the sums end exactly complete.
  const RunResult rest = r.Run();
  ASSERT_EQ(rest.exit_code, 0) << rest.err;
  EXPECT_EQ(r.Hits("Big"), kLines);
}

INSTANTIATE_TEST_SUITE_P(Ways, BrakkonStop,
                         ::testing::Combine(::testing::Values("SIGTERM", "SIGINT",
                                                              "MergeClientStopped", "SIGKILL"),
                                            ::testing::Values("1", "6")));

}  // namespace
}  // namespace orv::merge::testing

namespace orv::merge::testing {
namespace {

TEST(BrakkonRun, ArchivedLogsAreUnpackedAndCountedOnce) {
  BrakkonRoot r("archive");
  const fs::path folder = r.LogFolder("site");
  const fs::path plain = r.root() / "access.2024-03-01";
  AppendNcsaLines(plain, 180);
  ASSERT_EQ(
      std::system(("gzip -c " + plain.string() + " > " + (folder / "access.2024-03-01.gz").string())
                      .c_str()),
      0);
  AppendNcsaLines(folder / "access.log", 20, 5000);
  r.AddProfile("Site", {{"LOGINDIR", Mask(folder, "access*")}}, true);
  const RunResult first = r.Run();
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(r.Hits("Site"), 200);
  EXPECT_EQ(r.ProfileField("Site", "LASTERROR"), "");
  // The archive is unpacked again next time; what was read of it is not counted twice.
  ASSERT_EQ(r.Run().exit_code, 0);
  EXPECT_EQ(r.Hits("Site"), 200);
}

}  // namespace
}  // namespace orv::merge::testing

namespace orv::merge::testing {
namespace {

// Every day log of the installation, one after the other (the folder of the test's log files,
// "logs", is the day logs' folder as well: folders are matched without case).
// Lines the parser drops are counted per file and reported in the run's output and the day log,
// in a merge run and in the breakdown test form alike; a clean file reports nothing.
TEST(BrakkonRun, DroppedLinesAreReportedInTheOutputAndTheDayLog) {
  BrakkonRoot r("dropped");
  const fs::path folder = r.LogFolder("site");
  AppendNcsaLines(folder / "access.log", 10);
  {
    std::ofstream out(folder / "access.log", std::ios::app | std::ios::binary);
    out << "10.0.0.9 - - [no date here] \"GET /a.html HTTP/1.1\" 200 10 \"-\" \"Mozilla\"\n"
        << "10.0.0.9 - - [31/Foo/2024:10:00:00 +0000] \"GET /b.html HTTP/1.1\" 200 10 \"-\" "
           "\"M\"\n";
  }
  AppendNcsaLines(folder / "clean.log", 5, 100);
  r.AddProfile("Shop", {{"LOGINDIR", Mask(folder, "*.log")}});

  const RunResult run = r.Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string report = "Shop: access.log: 2 of 12 lines dropped (2 without a readable date)";
  EXPECT_TRUE(run.HasLine("  " + report)) << run.out;
  EXPECT_EQ(run.out.find("clean.log: "), std::string::npos) << run.out;
  EXPECT_NE(DayLogs(r.root()).find(": " + report + "\n"), std::string::npos) << DayLogs(r.root());
  EXPECT_EQ(r.Hits("Shop"), 15);

  r.AddProfile("Form", {{"LOGINDIR", Mask(folder, "access.log")}, {"CREATEACT", "overwrite"}},
               true);
  const RunResult form = r.Run({"--breakdown", "Form"});
  ASSERT_EQ(form.exit_code, 0) << form.err;
  const std::string form_report =
      "Form: access.log: 2 of 12 lines dropped (2 without a readable date)";
  EXPECT_TRUE(form.HasLine(form_report)) << form.out;
  EXPECT_NE(DayLogs(r.root()).find(": " + form_report + "\n"), std::string::npos);
}

}  // namespace
}  // namespace orv::merge::testing
