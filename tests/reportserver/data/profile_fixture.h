#pragma once
// A temporary installation with one profile "Shop" whose statistics database is made by the test
// from SQL text, the way the table layer stores its tables (upper-case columns, _DELETED last).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace orv::report::testing {

class ProfileFixture {
 public:
  explicit ProfileFixture(std::string profile = "Shop") : profile_(std::move(profile)) {
    std::filesystem::create_directories(base_ / "Sites" / profile_ / "Data");
  }
  ProfileFixture(const ProfileFixture&) = delete;
  ProfileFixture& operator=(const ProfileFixture&) = delete;

  std::string base() const { return base_.string(); }
  const std::string& profile() const { return profile_; }
  std::string data_folder() const { return (base_ / "Sites" / profile_ / "Data").string(); }
  std::string database() const { return data_folder() + "/statistics.db"; }

  // Runs SQL on the profile's statistics database (created when missing).
  void Exec(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql;
  }

  // One text value of a query (first column of the first row), "" when none.
  std::string Scalar(const std::string& sql) const {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open(database().c_str(), &db) != SQLITE_OK) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

 private:
  std::string profile_;
  const test::TempFolder tmp_{"orv_report"};
  const std::filesystem::path base_ = tmp_.path();
};

}  // namespace orv::report::testing
