// The walk of the merge run over the profile table, with the driver replaced by a recorder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mergemonitor/core/file_facts.h"
#include "mergemonitor/core/progress_codes.h"
#include "mergemonitor/core/progress_message.h"
#include "mergemonitor/core/registry_settings.h"
#include "mergemonitor/run/tfrmmainclient3000.h"
#include "mergemonitor/run/tfrmmergeit.h"
#include "mergemonitor/support/fake_profile_table.h"
#include "mergemonitor/support/recording_notices.h"
#include "platform/datetime/datetime.h"
#include "platform/registry/memory_registry.h"
#include "platform/registry/services.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;
using testing::FakeProfileTable;
using testing::RecordingNotices;

class RecordingRunner final : public ProfileRunner {
 public:
  std::function<std::string(const std::string&)> on_run;
  std::vector<std::string> runs;
  int stops = 0;
  std::string RunProfileDriver(const std::string& profile, double,
                               ProgressSink& receiver) override {
    runs.push_back(profile);
    receiver.OnProgress(FormatProgressMessage(progress_code::kText, profile, "Parsing..."));
    return on_run ? on_run(profile) : "";
  }
  void StopRunningDriver() override { ++stops; }
};

class MapResume final : public ResumeLookup {
 public:
  std::map<std::string, std::int64_t> rows;
  bool fail = false;
  Status Open(const std::string&) override {
    return fail ? Status::Io("FilesRead cannot be opened") : Status::Ok();
  }
  std::optional<std::int64_t> BytesReadOf(const std::string& key) override {
    const auto it = rows.find(key);
    if (it == rows.end()) return std::nullopt;
    return it->second;
  }
  void Close() override {}
};

class SizeNewData final : public NewDataTest {
 public:
  bool HasDataBeyond(const std::string& path, std::int64_t offset) override {
    return static_cast<std::int64_t>(fs::file_size(path)) != offset;
  }
};

class MergeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("orv_merge_run_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "Datamain");
    ctx_.install_folder = root_.string() + "/";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string MakeLogFolder(const std::string& name, const std::string& content = "line\n") {
    const fs::path dir = root_ / "logs" / name;
    fs::create_directories(dir);
    std::ofstream(dir / "access.log") << content;
    return dir.string() + "/";
  }
  void AddProfile(const std::string& name, const std::string& login_dir, bool suspend = false,
                  double first = 0, double last = 0) {
    sites_.AddRow({{"Descript", name},
                   {"LoginDir", login_dir},
                   {"Method", "File"},
                   {"Suspend", suspend ? "T" : "F"},
                   {"FirstDate", std::to_string(first)},
                   {"LastDate", std::to_string(last)},
                   {"LastUpdate", "0"}});
  }
  std::string Control(const char* name) {
    return reg::ReadSetting(registry_, "Control", name, "<missing>");
  }
  std::string Status_(const char* name) {
    return reg::ReadSetting(registry_, "Status", name, "<missing>");
  }
  std::string Field(const std::string& profile, const char* field) {
    const auto* row = sites_.Find(profile);
    if (row == nullptr) return "<no row>";
    const auto it = row->find(field);
    return it == row->end() ? "" : it->second;
  }
  bool LogHas(const std::string& line) const {
    for (const auto& l : panes_.log_lines)
      if (l == line) return true;
    return false;
  }
  void Run() {
    ASSERT_TRUE(main_.FormCreate().ok());
    main_.Timer1Timer(merge_);
  }

  fs::path root_;
  reg::MemoryRegistry registry_;
  RegistrySettings settings_{registry_};
  RunState state_;
  NullMessagePump pump_;
  RecordingNotices notices_;
  dt::FixedClock clock_{dt::EncodeDateTime(2024, 3, 10, 14, 30, 0)};
  FakeProfileTable sites_;
  MergeContext ctx_{"", state_, settings_, pump_, notices_, clock_, sites_};
  MainWindowPanes panes_;
  TfrmMainClient3000 main_{ctx_, panes_};
  RecordingRunner runner_;
  MapResume resume_;
  SizeNewData new_data_;
  TfrmMergeIt merge_{ctx_, main_, runner_, resume_, new_data_};
};

TEST_F(MergeRunTest, SuspendedMissingAndNormalProfiles) {
  AddProfile("Alpha", MakeLogFolder("alpha") + "*.log");
  AddProfile("Bravo", (root_ / "nowhere").string() + "/*.log");
  AddProfile("Charlie", MakeLogFolder("charlie") + "*.log", /*suspend=*/true);
  Run();

  EXPECT_EQ(runner_.runs, std::vector<std::string>({"Alpha"}));
  EXPECT_TRUE(LogHas("Checking Sites"));
  EXPECT_TRUE(LogHas(" Stage 2: Updating Site Alpha"));
  const std::string missing = (root_ / "nowhere").string() + "/";
  EXPECT_TRUE(LogHas("  Folder (" + missing + ") could not be opened for profile Bravo"));
  EXPECT_TRUE(LogHas("Warning: Charlie is suspended"));
  EXPECT_TRUE(LogHas("Orvanta is NOT set to backup files"));

  EXPECT_EQ(Field("Bravo", "LASTERROR"),
            "10 Mar 2024 02:30 PM: Folder (" + missing + ") could not be opened");
  EXPECT_EQ(Field("Alpha", "LASTERROR"), "");
  EXPECT_EQ(Field("Charlie", "LASTERROR"), "");
  EXPECT_FALSE(Field("Charlie", "LASTSCAN").empty());
  EXPECT_TRUE(fs::is_directory(root_ / "Sites" / "Alpha" / "UnProcessed"));
  EXPECT_FALSE(fs::exists(root_ / "Sites" / "Charlie"));

  EXPECT_EQ(Control("MergeClientStopped"), "True");
  EXPECT_EQ(Control("LastSite"), "");
  EXPECT_EQ(Control("TimeBeforeNextScan"), "");
  EXPECT_EQ(Status_("Status"), "Idle");
  EXPECT_EQ(Status_("ProfileCount"), "3");
  EXPECT_EQ(Status_("LinesScannedSoFar"), "");
  EXPECT_EQ(Status_("Started"), "Sunday, March 10, 2024,  at  02:30:00 PM");
  EXPECT_EQ(Status_("Ended"), "Sunday, March 10, 2024,  at  02:30:00 PM");
  EXPECT_EQ(Status_("CurrentProfile"), "");
  EXPECT_TRUE(state_.terminating);
  EXPECT_EQ(panes_.iterations, 1);
  EXPECT_EQ(panes_.start_time, "Sun Mar 10 2024  02:30:00 PM");
}

TEST_F(MergeRunTest, ResumesAfterLastSite) {
  for (const char* name : {"A", "B", "C"}) AddProfile(name, MakeLogFolder(name) + "*.log");
  struct Case {
    const char* last_site;
    std::vector<std::string> runs;
  } cases[] = {
      {"B", {"C"}},
      {"b", {"C"}},            // the profile is found without regard to case
      {"C", {"A", "B", "C"}},  // after the last profile the run starts at the first
      {"Zulu", {"A", "B", "C"}},
      {"", {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_site);
    runner_.runs.clear();
    state_ = RunState{};
    ASSERT_TRUE(registry_.Write(reg::SectionKey("Control"), "LastSite", c.last_site).ok());
    Run();
    EXPECT_EQ(runner_.runs, c.runs);
    EXPECT_EQ(Control("LastSite"), "");
  }
}

TEST_F(MergeRunTest, ProfileCutShortEndsRunAndKeepsLastSite) {
  for (const char* name : {"A", "B", "C"}) AddProfile(name, MakeLogFolder(name) + "*.log");
  runner_.on_run = [&](const std::string& profile) {
    if (profile == "B") state_.resume = true;  // e.g. MaxLinesPerProfile reached
    return std::string();
  };
  Run();
  EXPECT_EQ(runner_.runs, std::vector<std::string>({"A", "B"}));
  EXPECT_EQ(Control("LastSite"), "B");
  EXPECT_EQ(Control("MergeClientStopped"), "True");
}

TEST_F(MergeRunTest, DriverFailureReachesLastError) {
  AddProfile("A", MakeLogFolder("a") + "*.log");
  runner_.on_run = [](const std::string&) {
    return std::string("Could not read from file: x.log");
  };
  Run();
  EXPECT_EQ(Field("A", "LASTERROR"), "10 Mar 2024 02:30 PM: Could not read from file: x.log");
  EXPECT_TRUE(LogHas("  Error: Could not read from file: x.log"));
}

TEST_F(MergeRunTest, AnEscapingFailureStillWritesTheEndValues) {
  AddProfile("A", MakeLogFolder("a") + "*.log");
  AddProfile("B", MakeLogFolder("b") + "*.log");
  runner_.on_run = [](const std::string&) -> std::string {
    throw std::runtime_error("disk on fire");
  };
  Run();
  EXPECT_EQ(runner_.runs, std::vector<std::string>({"A"}));
  EXPECT_EQ(Control("MergeClientStopped"), "True");
  EXPECT_EQ(Status_("Status"), "Idle");
  EXPECT_EQ(Status_("LinesScannedSoFar"), "");
  EXPECT_EQ(Control("TimeBeforeNextScan"), "");
  EXPECT_TRUE(state_.terminating);
  EXPECT_TRUE(LogHas("Error: the merge run failed: disk on fire"));
  ASSERT_EQ(notices_.informed.size(), 1u);
}

TEST_F(MergeRunTest, ProfileTableThatCannotOpenEndsTheProgram) {
  sites_.fail_open = true;
  EXPECT_FALSE(main_.FormCreate().ok());
  EXPECT_EQ(Control("MergeClientStopped"), "True");
  EXPECT_TRUE(state_.terminating);
  EXPECT_FALSE(panes_.timer_enabled);
}

// The timer's first tick is not preceded by a wait: only the messages already delivered are
// handled (a wait of 0 ms), and a stop among them ends the program without a run. The tick turns
// the timer off, so no wait follows it.
TEST_F(MergeRunTest, TheFirstTickComesAtOnceAfterTheDeliveredMessages) {
  enum class Delivered { kNothing, kQuit, kStopSaveExit };
  struct Case {
    const char* name;
    Delivered delivered;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"nothing delivered", Delivered::kNothing, {"wait 0", "run A"}},
      {"the quit message", Delivered::kQuit, {"wait 0"}},
      {"stop, save and exit", Delivered::kStopSaveExit, {"wait 0"}},
  };
  AddProfile("A", MakeLogFolder("A") + "*.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_ = RunState{};
    std::vector<std::string> events;
    runner_.on_run = [&](const std::string& profile) {
      events.push_back("run " + profile);
      return std::string();
    };
    ASSERT_TRUE(main_.FormCreate().ok());
    main_.RunTimer(merge_, [&](int timeout_ms) {
      events.push_back("wait " + std::to_string(timeout_ms));
      if (c.delivered == Delivered::kQuit) main_.OnQuitMessage(merge_);
      if (c.delivered == Delivered::kStopSaveExit) main_.QuitMessageClick(merge_);
    });
    EXPECT_EQ(events, c.events);
    EXPECT_FALSE(panes_.timer_enabled);
    EXPECT_TRUE(state_.terminating);
    EXPECT_EQ(Control("MergeClientStopped"), "True");
  }

  // A program whose profile table did not open has its timer off: no wait and no run.
  sites_.Close();
  sites_.fail_open = true;
  state_ = RunState{};
  runner_.runs.clear();
  EXPECT_FALSE(main_.FormCreate().ok());
  int waits = 0;
  main_.RunTimer(merge_, [&](int) { ++waits; });
  EXPECT_EQ(waits, 0);
  EXPECT_TRUE(runner_.runs.empty());
}

TEST_F(MergeRunTest, NoNewDataSkipsOnlyWhenEveryFileIsRead) {
  const std::string folder = MakeLogFolder("a", "0123456789\n");
  AddProfile("A", folder + "*.log", false, 45000, 45001);
  AddProfile("B", folder + "*.log;" + folder + "x*.log", false, 45000, 45001);
  fs::create_directories(root_ / "Sites" / "A" / "Data");
  resume_.rows[folder + "access.log"] = 11;  // everything read
  Run();
  EXPECT_TRUE(LogHas("  Stage 1: No new data for:A -> skipped"));
  EXPECT_TRUE(LogHas("  Found 1 files in folder"));
  // Two folders: never skipped by the test.
  EXPECT_EQ(runner_.runs, std::vector<std::string>({"B"}));

  runner_.runs.clear();
  resume_.rows[folder + "access.log"] = 5;  // the file grew
  state_ = RunState{};
  Run();
  EXPECT_EQ(runner_.runs, std::vector<std::string>({"A", "B"}));
}

TEST_F(MergeRunTest, SeveralFoldersOnSeveralLinesAreSplitBeforeTheTest) {
  const std::string one = MakeLogFolder("one");
  AddProfile("A", one + "*.log\r\n" + (root_ / "missing").string() + "/*.log");
  Run();
  // A memo of two lines is two folders: the missing second one is not "the" folder of the profile.
  EXPECT_EQ(runner_.runs, std::vector<std::string>({"A"}));
}

TEST_F(MergeRunTest, ProgressMessagesReachThePanesAndStopIsAnswered) {
  struct Case {
    int code;
    const char* argument;
    std::string MainWindowPanes::*pane;
    const char* expected;
  } cases[] = {
      {progress_code::kStatus, "Copying a to b", &MainWindowPanes::comment,
       "Lines : Copying a to b"},
      {progress_code::kReady, "", &MainWindowPanes::comment, "Ready"},
      {progress_code::kCurrentFile, "/x/ex1.log", &MainWindowPanes::panel_filename, "/x/ex1.log"},
      {1, "Parsing...", &MainWindowPanes::comment, "Shop - Parsing..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(merge_.OnProgress(FormatProgressMessage(c.code, "Shop", c.argument)), kAnswerGoOn);
    EXPECT_EQ(panes_.*(c.pane), c.expected);
  }
  merge_.OnProgress("1194;Shop;12345");
  EXPECT_EQ(panes_.progress_total, 12345);
  state_.total_lines = 7;
  state_.profile_lines = 3;
  merge_.OnProgress("1196;Shop;500");
  EXPECT_EQ(panes_.total_lines_comment, "Total Lines : 7");
  EXPECT_EQ(panes_.profile_lines_comment, "Total Lines This profile: 3");
  merge_.OnProgress("1199;Shop;Disk is full");
  ASSERT_EQ(notices_.informed.size(), 1u);
  EXPECT_EQ(notices_.informed[0], "Disk is full");

  merge_.RequestStop();
  EXPECT_EQ(merge_.OnProgress("1196;Shop;1000"), kAnswerStop);
  EXPECT_EQ(runner_.stops, 1);
}

TEST_F(MergeRunTest, QuitKeepsLastSiteAndStopSaveExitClearsIt) {
  for (const char* name : {"A", "B"}) AddProfile(name, MakeLogFolder(name) + "*.log");
  for (bool save_and_exit : {false, true}) {
    SCOPED_TRACE(save_and_exit);
    state_ = RunState{};
    runner_.runs.clear();
    ASSERT_TRUE(registry_.Write(reg::SectionKey("Control"), "LastSite", "").ok());
    runner_.on_run = [&](const std::string& profile) {
      if (profile == "A") {
        if (save_and_exit)
          main_.QuitMessageClick(merge_);
        else
          main_.OnQuitMessage(merge_);
      }
      return std::string();
    };
    Run();
    EXPECT_EQ(runner_.runs, std::vector<std::string>({"A"}));
    EXPECT_EQ(Control("LastSite"), save_and_exit ? "" : "A");
    EXPECT_EQ(Control("MergeClientStopped"), "True");
    EXPECT_TRUE(state_.terminating);
  }
}

void SetWriteTime(const fs::path& file, dt::DateTime local_time) {
  // Inverse of LocalWriteTimeOf for the machine's zone: try the offset of "now".
  const double unix_local = (local_time - dt::kUnixEpochSerial) * 86400.0;
  std::time_t guess = static_cast<std::time_t>(unix_local);
  std::tm tm{};
  localtime_r(&guess, &tm);
  guess -= tm.tm_gmtoff;
  timespec times[2] = {{guess, 0}, {guess, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST_F(MergeRunTest, BackupMovesFilesOlderThanTwoDays) {
  const std::string folder = MakeLogFolder("a");
  std::ofstream(folder + "old.log") << "x\n";
  std::ofstream(folder + "recent.log") << "x\n";
  const dt::DateTime now = clock_.Now();
  SetWriteTime(folder + "old.log", now - 2.0 - 1.0 / 1440);      // two days and a minute
  SetWriteTime(folder + "recent.log", now - 2.0 + 1.0 / 86400);  // a second short of two days
  SetWriteTime(folder + "access.log", now - 0.5);
  AddProfile("A", folder + "*.log");
  AddProfile("B", folder + "*.log");  // the same folder is handled once
  ASSERT_TRUE(registry_.Write(reg::SectionKey("Control"), "MakeBackup", "Yes").ok());
  Run();
  EXPECT_TRUE(fs::exists(folder + "backup/old.log"));
  EXPECT_FALSE(fs::exists(folder + "old.log"));
  EXPECT_TRUE(fs::exists(folder + "recent.log"));
  EXPECT_TRUE(LogHas("Moving older files to backup folder"));
  EXPECT_TRUE(LogHas("  Move: " + folder + "old.log -> " + folder + "backup/old.log"));
  int folder_lines = 0;
  for (const auto& l : panes_.log_lines) folder_lines += l == folder;
  EXPECT_EQ(folder_lines, 1);
}

}  // namespace
}  // namespace orv::merge
