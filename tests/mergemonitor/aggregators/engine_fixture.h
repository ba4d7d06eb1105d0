#pragma once
// A profile merged through the real breakdown engine: an installation folder in a temporary
// directory, one profile row, a log file written from text, ProcessFile and SaveData as the
// per-profile driver calls them, and plain reads of the profile's statistics database.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mergemonitor/core/breakdown_engine.h"
#include "mergemonitor/core/merge_context.h"
#include "mergemonitor/data/tdm4.h"
#include "mergemonitor/engine/tfrmbreakdown.h"
#include "mergemonitor/parser/engine_helpers.h"
#include "mergemonitor/support/fake_profile_table.h"
#include "mergemonitor/support/recording_notices.h"
#include "platform/datetime/clock.h"
#include "platform/datetime/datetime.h"
#include "platform/xbase/database.h"
#include "support/temp_folder.h"

namespace orv::merge::testing {

// Settings in memory (the registry channel).
class MapSettings final : public SettingsChannel {
 public:
  std::string ReadSetting(std::string_view section, std::string_view name,
                          std::string_view fallback) override {
    const auto it = values.find(std::string(section) + "\\" + std::string(name));
    return it == values.end() ? std::string(fallback) : it->second;
  }
  void WriteSetting(std::string_view section, std::string_view name,
                    std::string_view value) override {
    values[std::string(section) + "\\" + std::string(name)] = std::string(value);
  }
  std::map<std::string, std::string> values;
};

// The per-profile driver as the engine sees it.
class TestDriver final : public BreakdownDriver {
 public:
  TestDriver(std::string install, std::string profile)
      : install_(std::move(install)),
        profile_(std::move(profile)),
        folders_(shared::ResolveSiteFolders(install_, profile_).value_or({})) {}
  const std::string& InstallFolder() const override { return install_; }
  const std::string& ProfileName() const override { return profile_; }
  const shared::SiteFolders& Folders() const override { return folders_; }
  bool Stopped() const override { return stopped_; }
  void SetStopped() override { stopped_ = true; }
  int SendProgress(std::string_view, int) override { return 0; }
  void ShowStatus(std::string_view, std::int64_t, std::int64_t) override {}
  bool LogsErrors() const override { return true; }
  void ReportProfileError(std::string_view text) override { errors.emplace_back(text); }
  std::vector<std::string> errors;

 private:
  std::string install_;
  std::string profile_;
  shared::SiteFolders folders_;
  bool stopped_ = false;
};

using Rows = std::vector<std::vector<std::string>>;
using Profile = FakeProfileTable::Row;

class EngineFixture {
 public:
  // `profile` holds the profile row's fields beyond its name (SiteType, ProfilType, ...).
  explicit EngineFixture(FakeProfileTable::Row profile = {}) {
    install_ = root_.string() + "/";
    for (const char* sub : {"LogFiles", "UnProcessed", "Extract", "Data", "HTML"})
      std::filesystem::create_directories(root_ / "Sites" / "demo" / sub);
    std::filesystem::create_directories(root_ / "Datamain");
    // The shipped lookup lists (search engines, categories, browser types).
    std::filesystem::copy(std::filesystem::path(ORV_SOURCE_DIR) / "data" / "DataMDM",
                          root_ / "DataMDM", std::filesystem::copy_options::recursive);
    profile["Descript"] = "demo";
    if (!profile.count("Method")) profile["Method"] = "Local";
    sites_.AddRow(std::move(profile));
    EXPECT_TRUE(sites_.Open(install_ + "Datamain").ok());
    EXPECT_TRUE(sites_.Seek("demo"));
    ctx_ = std::make_unique<MergeContext>(
        MergeContext{install_, state_, settings_, pump_, notices_, clock_, sites_});
    driver_ = std::make_unique<TestDriver>(install_, "demo");
    engine_ = std::make_unique<TfrmBreakdown>(*ctx_, *driver_, tables_, prompt_);
  }
  ~EngineFixture() {
    engine_.reset();
    tables_.CloseAll();
  }

  // Writes `text` as the log file `name` of the extract folder, breaks it down and saves.
  void Merge(const std::string& text, const std::string& name = "access.log") {
    const std::string path = install_ + "Sites/demo/Extract/" + name;
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << text;
    }
    engine_->ProcessFile(path, 1, 1);
    engine_->SaveData();
    for (const std::string& e : driver_->errors) ADD_FAILURE() << "engine reported: " << e;
    driver_->errors.clear();
  }

  // Every row of a query on the statistics database, each column as text ("" for NULL).
  Rows Q(const std::string& sql) {
    Rows out;
    if (!tables_.is_open()) {
      const Status s = tables_.OpenAll(install_ + "Sites/demo/Data");
      if (!s.ok()) {
        ADD_FAILURE() << s.ToString();
        return out;
      }
    }
    sqlite3* db = tables_.database()->handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
      return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        row.emplace_back(p ? p : "");
      }
      out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
  }

  // The single value of a query ("" when it gives no row).
  std::string V(const std::string& sql) {
    const Rows rows = Q(sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
  }

  FakeProfileTable& sites() { return sites_; }
  MapSettings& settings() { return settings_; }
  const std::string& install_folder() const { return install_; }

 private:
  const test::TempFolder tmp_{"orvengine"};  // removed after every member below is gone
  const std::filesystem::path root_ = tmp_.path();
  std::string install_;
  RunState state_;
  MapSettings settings_;
  NullMessagePump pump_;
  RecordingNotices notices_;
  dt::FixedClock clock_{dt::EncodeDateTime(2024, 3, 20, 12, 0, 0)};
  FakeProfileTable sites_;
  std::unique_ptr<MergeContext> ctx_;
  std::unique_ptr<TestDriver> driver_;
  TDM4 tables_;
  FixedAnswerPrompt prompt_;
  std::unique_ptr<TfrmBreakdown> engine_;
};

// One NCSA combined line of 4 March 2024.
inline std::string Ncsa(const std::string& ip, const std::string& time, const std::string& request,
                        int status = 200, const std::string& referrer = "-",
                        const std::string& agent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64)",
                        const std::string& user = "-", int bytes = 1000,
                        const std::string& day = "04") {
  return ip + " - " + user + " [" + day + "/Mar/2024:" + time + " +0000] \"GET " + request +
         " HTTP/1.1\" " + std::to_string(status) + " " + std::to_string(bytes) + " \"" + referrer +
         "\" \"" + agent + "\"\n";
}

// The day key of a day of March 2024.
inline std::string MarchDay(int day) { return std::to_string(dt::DaySerialOf(2024, 3, day)); }

}  // namespace orv::merge::testing
