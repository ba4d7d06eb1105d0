// The per-profile driver over a real site folder tree and log folders, with the breakdown engine
// replaced by a recorder of the files it is given and of its resume rows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mergemonitor/core/file_facts.h"
#include "mergemonitor/core/progress_codes.h"
#include "mergemonitor/run/tfrmprocessbrkdown.h"
#include "mergemonitor/support/merge_test_context.h"
#include "shared/site_folders.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;
using testing::FakeProfileTable;

class RecordingEngine final : public BreakdownEngine {
 public:
  explicit RecordingEngine(BreakdownDriver& driver) : driver_(driver) {}

  std::vector<std::string> read;  // file names, in the order given
  std::set<std::string> rows;     // resume keys
  std::vector<std::pair<std::string, std::string>> renames;

  void SetAutomatic(bool) override {}
  void SetQuiet(bool) override {}
  void SetCountImages(bool) override {}
  void ClearLineCounter() override {}
  void ResetAggregators() override {}
  std::int64_t ProcessFile(const std::string& path, int, int) override {
    driver_.SendProgress(path, progress_code::kCurrentFile);
    read.push_back(fs::path(path).filename().string());
    rows.insert(LogFileKey(path));
    return 1;
  }
  void SaveData() override {}
  void FinishProfile() override {}
  void SaveCookies() override {}
  void ReleaseTables() override {}
  bool HasResumeRow(const std::string& key) override { return rows.count(key) > 0; }
  Status RenameResumeRow(const std::string& from, const std::string& to) override {
    if (rows.erase(from) == 0) return Status::NotFound("no row for " + from);
    rows.insert(to);
    renames.emplace_back(from, to);
    return Status::Ok();
  }

 private:
  BreakdownDriver& driver_;
};

class OpenTables final : public StatisticsTables {
 public:
  Status OpenAll(const fs::path&) override {
    open_ = true;
    return Status::Ok();
  }
  bool IsOpen() const override { return open_; }
  Status EmptyAll() override { return Status::Ok(); }
  void CloseAll() override { open_ = false; }
  xbase::Database* database() override { return nullptr; }

 private:
  bool open_ = false;
};

// Keeps every progress message; answers "stop" to the first of `stop_code` when set.
class RecordingReceiver final : public ProgressSink {
 public:
  int stop_code = -1;
  std::vector<std::string> messages;
  int OnProgress(std::string_view message) override {
    messages.emplace_back(message);
    return message.rfind(std::to_string(stop_code) + ";", 0) == 0 ? kAnswerStop : kAnswerGoOn;
  }
  int CountOf(int code) const {
    int n = 0;
    for (const std::string& m : messages) n += m.rfind(std::to_string(code) + ";", 0) == 0;
    return n;
  }
  bool Has(const std::string& message) const {
    for (const std::string& m : messages)
      if (m == message) return true;
    return false;
  }
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::FreshTestRoot("orv_driver_");
    fs::create_directories(root_ / "logs");
    ctx_.install_folder = root_.string() + "/";
    auto folders = shared::CreateSiteFolders(root_, "Site", /*keep_existing=*/true);
    ASSERT_TRUE(folders.ok()) << folders.status().message();
    data_ = folders->data;
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Logs() const { return root_ / "logs"; }
  void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void AddProfile(const std::string& login_dir, const std::string& create_act = "addto") {
    sites_.AddRow({{"Descript", "Site"},
                   {"LoginDir", login_dir},
                   {"Method", "File"},
                   {"CreateAct", create_act},
                   {"FirstDate", "45000"}});
  }
  // The merge run's way: automatic, quiet, saving each file, rebuild off.
  void RunDriver(bool quiet = true, double last_update = 45000) {
    TfrmProcessBrkdown driver(ctx_, tables_, Parts());
    driver.SetProfile("Site");
    driver.SetReceiver(&receiver_);
    ASSERT_TRUE(driver.LoadProfile().ok());
    driver.automatic = true;
    driver.quiet = quiet;
    driver.save_each_file = true;
    driver.last_update = last_update;
    driver.Run(/*rebuild=*/false);
    error_ = driver.profile_error();
    // The engine goes with the driver: what it recorded is kept here.
    read_ = engine_->read;
    renames_ = engine_->renames;
    engine_ = nullptr;
  }
  TfrmProcessBrkdown::Parts Parts() {
    TfrmProcessBrkdown::Parts parts;
    parts.make_engine = [this](BreakdownDriver& driver) {
      auto engine = std::make_unique<RecordingEngine>(driver);
      engine->rows = rows_;
      engine_ = engine.get();
      return engine;
    };
    parts.expand_macros = [](std::string_view entry, std::string_view) {
      return std::string(entry);
    };
    return parts;
  }
  const std::vector<std::string>& Read() const { return read_; }

  fs::path root_;
  fs::path data_;
  testing::MergeTestContext merge_;
  MergeContext& ctx_ = merge_.ctx;
  FakeProfileTable& sites_ = merge_.sites;
  OpenTables tables_;
  RecordingReceiver receiver_;
  std::set<std::string> rows_;         // the resume rows the engine starts with
  RecordingEngine* engine_ = nullptr;  // while the driver runs
  std::vector<std::string> read_;      // the files the engine was given, by name
  std::vector<std::pair<std::string, std::string>> renames_;  // resume rows moved
  std::string error_;
};

// logrotate moved access_log to access_log.1 and began a new access_log. The rotated file starts
// with the head the reader saved of the old access_log, so it takes over the old file's resume
// row (and goes on from its position); the new access_log is read from its start. A file with
// another head is a new log and takes nothing.
TEST_F(DriverTest, ARotatedAccessLogTakesOverTheResumeRowOfTheFileItWas) {
  auto lines = [](int client) {
    std::string text;
    for (int i = 0; i < 6; ++i)
      text += "10.0.0." + std::to_string(client) + " - - [04/Mar/2024:10:00:0" + std::to_string(i) +
              " +0000] \"GET /page" + std::to_string(i) + ".html HTTP/1.1\" 200 1\n";
    return text;
  };
  const std::string old_log = lines(1);
  ASSERT_GT(old_log.size(), 256u);
  struct Case {
    const char* name;
    std::string rotated;  // what access_log.1 holds
    bool follows;
  };
  const Case cases[] = {
      {"the same head", old_log + lines(2), true},
      {"another head", lines(9), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const fs::path access = Logs() / "access_log";
    const fs::path rotated = Logs() / "access_log.1";
    Write(rotated, c.rotated);
    Write(access, lines(3));
    // The reader keeps the first 256 bytes of the access log it read.
    Write(data_ / "AccessData.txt", old_log.substr(0, 256));
    rows_ = {LogFileKey(access.string())};
    sites_ = FakeProfileTable();
    AddProfile((Logs() / "access_log*").string());
    RunDriver();

    EXPECT_EQ(Read(), (std::vector<std::string>{"access_log", "access_log.1"}));
    if (c.follows) {
      ASSERT_EQ(renames_.size(), 1u);
      EXPECT_EQ(renames_[0].first, LogFileKey(access.string()));
      EXPECT_EQ(renames_[0].second, LogFileKey(rotated.string()));
      EXPECT_FALSE(fs::exists(data_ / "AccessData.txt")) << "the saved head is used up";
    } else {
      EXPECT_TRUE(renames_.empty());
      EXPECT_TRUE(fs::exists(data_ / "AccessData.txt"));
    }
    EXPECT_EQ(error_, "");
  }
}

// A merge run adds to a profile only when CREATEACT says "addto": any other value reads no log
// and says which setting kept the merge out.
TEST_F(DriverTest, AProfileThatIsNotAddedToReadsNoLog) {
  Write(Logs() / "a.log", "line\n");
  AddProfile((Logs() / "*.log").string(), "overwrite");
  RunDriver();
  EXPECT_TRUE(Read().empty());
  EXPECT_NE(error_.find("CREATEACT is \"overwrite\""), std::string::npos) << error_;
}

// The first merge of a profile (no last update) also reads the "backup" folder beside each
// source, where the backup step moves old logs; later merges do not.
TEST_F(DriverTest, TheFirstMergeAlsoReadsTheBackupFolder) {
  Write(Logs() / "ex240301.log", "line\n");
  Write(Logs() / "backup" / "ex240201.log", "line\n");
  Write(Logs() / "other.txt", "line\n");
  AddProfile((Logs() / "ex*.log").string());
  RunDriver(/*quiet=*/true, /*last_update=*/0);
  EXPECT_EQ(Read(), (std::vector<std::string>{"ex240301.log", "ex240201.log"}));

  sites_ = FakeProfileTable();
  AddProfile((Logs() / "ex*.log").string());
  RunDriver(/*quiet=*/true, /*last_update=*/45000);
  EXPECT_EQ(Read(), (std::vector<std::string>{"ex240301.log"}));
}

// A missing log folder is reported with code 1190 unless the run is quiet; the next source is
// read either way.
TEST_F(DriverTest, AMissingLogFolderIsReportedUnlessQuiet) {
  Write(Logs() / "a.log", "line\n");
  const std::string missing = (root_ / "nowhere").string() + "/";
  const std::string sources = missing + "*.log\r\n" + (Logs() / "*.log").string();
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    receiver_ = RecordingReceiver();
    sites_ = FakeProfileTable();
    AddProfile(sources);
    RunDriver(quiet);
    EXPECT_EQ(receiver_.Has("1190;Site;Directory " + missing + " does not exist"), !quiet);
    EXPECT_EQ(Read(), (std::vector<std::string>{"a.log"}));
  }
}

// A receiver that answers "stop" stops the driver before the next file; the stop is reported
// once with code 1202.
TEST_F(DriverTest, AStopAnswerEndsTheWalkBeforeTheNextFile) {
  Write(Logs() / "a.log", "line\n");
  Write(Logs() / "b.log", "line\n");
  AddProfile((Logs() / "*.log").string());
  receiver_.stop_code = progress_code::kCurrentFile;
  RunDriver();
  EXPECT_EQ(Read(), (std::vector<std::string>{"a.log"}));
  EXPECT_EQ(receiver_.CountOf(progress_code::kStopped), 1);
}

// A scheduled run follows its schedule row's CHANGEDATA, not the profile's CreateAct (here
// "overwrite", which would read nothing), and announces the row's output.
TEST_F(DriverTest, AScheduledRunFollowsTheSchedulesChangeData) {
  const struct {
    const char* change_data;
    bool rebuild;  // as the merge monitor asks for it
    bool reads;
  } cases[] = {
      {"Add changes in log files to database", false, true},
      {"Do not process log files", false, false},
      {"Rebuild database completely", true, true},
      {"", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change_data);
    TearDown();
    SetUp();
    Write(Logs() / "ex1.log", "x\n");
    sites_ = FakeProfileTable();
    AddProfile((Logs() / "ex*.log").string(), "overwrite");
    receiver_ = RecordingReceiver();
    TfrmProcessBrkdown driver(ctx_, tables_, Parts());
    driver.SetProfile("Site");
    driver.SetReceiver(&receiver_);
    ASSERT_TRUE(driver.LoadProfile().ok());
    driver.scheduled = true;
    driver.schedule_change_data = c.change_data;
    driver.schedule_output_to = "Copy to folder";
    driver.quiet = true;
    driver.save_each_file = true;
    driver.Run(c.rebuild);
    EXPECT_EQ(engine_->read.size(), c.reads ? 1u : 0u);
    EXPECT_TRUE(receiver_.Has("1176;Site;Scheduled;Copy to folder"));
    EXPECT_EQ(driver.profile_error(), "");
  }
}

}  // namespace
}  // namespace orv::merge
