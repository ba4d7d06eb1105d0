#pragma once
// Helpers of the aggregator tests: a profile's statistics database in a temporary folder, parsed
// lines built the way the parser fills them, and plain reads of the stored tables.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/client_directory.h"
#include "mergemonitor/parser/tmyinfo.h"
#include "platform/datetime/datetime.h"
#include "platform/xbase/database.h"
#include "shared/funcs.h"
#include "shared/statistics/statistics_catalogue.h"
#include "support/temp_folder.h"

namespace orv::agg::testing {

#define ORV_ASSERT_OK(expr)                        \
  do {                                             \
    const ::orv::Status orv_s_ = (expr);           \
    ASSERT_TRUE(orv_s_.ok()) << orv_s_.ToString(); \
  } while (false)

using test::TempFolder;

struct LineSpec {
  std::string ip = "10.0.0.1";
  int year = 2024, month = 3, day = 4, hour = 10, minute = 0, second = 0;
  std::string url = "/index.htm";
  int status = 200;
  std::int64_t bytes = 1000;
  std::string file_type = ".htm";
  std::string my_index = "         1";
  std::string agent = "Mozilla/4.0 (compatible; MSIE 6.0)";
  std::string domain_suffix;
};

inline std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// A line as the parser hands it over (IP with its one trailing blank, KeysIndex reset, ...).
inline void FillLine(const LineSpec& s, merge::TMyInfo& l) {
  l.Reset();
  l.IP.assign(s.ip + " ");
  l.DYear.assign(std::to_string(s.year));
  l.DMonth.assign(Two(s.month));
  l.DDay.assign(Two(s.day));
  l.DHour.assign(Two(s.hour));
  l.DMinute.assign(Two(s.minute));
  l.DSecond.assign(Two(s.second));
  l.DTime.assign(Two(s.hour) + ":" + Two(s.minute) + ":" + Two(s.second));
  l.DDateTime = dt::EncodeDateTime(s.year, s.month, s.day, s.hour, s.minute, s.second);
  l.DDateTimeShifted = l.DDateTimeRaw = l.DDateTime;
  l.DDateOnly = dt::EncodeDate(s.year, s.month, s.day);
  l.DWeekNo = s.year * 100 + dt::IsoWeekOfYear(l.DDateTime);
  l.URL = s.url;
  l.FileType.assign(s.file_type);
  l.IsImage = s.file_type == ".gif" || s.file_type == ".jpg" || s.file_type == ".png";
  l.StatusCode = s.status;
  l.Hits = 1;
  l.PageViews = l.IsImage ? 0 : 1;
  l.Bytes = s.bytes;
  l.MyIndex.assign(s.my_index);
  l.KeysIndex.assign(merge::kKeysIndexStart);
  l.ClientLabel.assign("Unknown");
  l.Agent.assign(s.agent);
  l.Referer = "Unknown";
  l.AuthUser.assign("- ");
  l.Cached.assign("Unknown");
  l.DomainSuffix.assign(s.domain_suffix);
}

using Rows = std::vector<std::vector<std::string>>;

// Every row of a query, each column as text ("" for NULL).
inline Rows Query(xbase::Database& db, const std::string& sql) {
  Rows out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db.handle());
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

// The whole content of every statistics table, for before-or-after comparisons.
inline std::string Snapshot(xbase::Database& db) {
  std::string out;
  for (const xbase::TableDef& t : shared::StatisticsCatalogue().tables()) {
    auto has = db.HasTable(t.name());
    if (!has.ok() || !*has) continue;
    out += "[" + t.name() + "]\n";
    for (const auto& row : Query(db, "SELECT * FROM \"" + t.name() + "\" ORDER BY rowid")) {
      for (const auto& v : row) out += v + "|";
      out += "\n";
    }
  }
  return out;
}

// A statistics database, run settings and a small client directory.
class RunFixture {
 public:
  explicit RunFixture(HashMode mode = HashMode::kFolded, xbase::DatabaseOptions options = {}) {
    settings.hash_mode = mode;
    settings.visit_timeout_minutes = 30;
    settings.spider_names = "[Googlebot][Slurp]";
    settings.document_media_exts = ".pdf.doc.mp3.";
    options.serialized = true;  // as the merge's: the complete log's writer thread shares it
    auto db_or = xbase::Database::Open(folder.path(), std::string(shared::kStatisticsFile),
                                       shared::StatisticsCatalogue(), options);
    if (!db_or.ok()) {
      ADD_FAILURE() << db_or.status().ToString();
      return;
    }
    db = std::move(*db_or);
    directory = std::make_unique<RangeClientDirectory>(
        std::vector<MasterRange>{
            {shared::IpToNumber("10.0.0.0"), shared::IpToNumber("10.0.0.255"), "Intranet", "us"}},
        std::vector<CountryRange>{{shared::IpToNumber("1.0.0.0"), "AU"},
                                  {shared::IpToNumber("2.0.0.0"), "FR"},
                                  {shared::IpToNumber("3.0.0.0"), "DE"}},
        std::unordered_map<std::string, std::string>{
            {"au", "Oceania"}, {"us", "North America"}, {"fr", "Europe"}, {"DE", "Europe"}});
  }

  // The complete log's seconds handed to its early writer (with `early`) as soon as they are a
  // minute old, two at a time; the client statistics' days a minute after their end.
  void HandSecondsEarly(bool early = true) {
    settings.complete_early_write = early;
    settings.complete_hold_minutes = 1;
    settings.complete_handoff_seconds = 2;
    settings.ip_early_write = early;
    settings.ip_hold_minutes = 1;
  }

  std::unique_ptr<AggregatorSet> NewSet() {
    RunContext ctx;
    ctx.stats = db.get();
    ctx.settings = &settings;
    ctx.state = &state;
    ctx.clients = directory.get();
    auto set = AggregatorSet::Create(ctx);
    if (!set.ok()) {
      ADD_FAILURE() << set.status().ToString();
      return nullptr;
    }
    return std::move(*set);
  }

  // Adds each line as the engine does for a counted line.
  Status Add(AggregatorSet& set, const std::vector<LineSpec>& lines) {
    for (const LineSpec& s : lines) {
      FillLine(s, line);
      ORV_RETURN_IF_ERROR(set.AddLine(line, nullptr));
    }
    return Status::Ok();
  }

  Rows Q(const std::string& sql) { return Query(*db, sql); }

  TempFolder folder;
  RunSettings settings;
  BreakdownState state;
  std::unique_ptr<xbase::Database> db;
  std::unique_ptr<RangeClientDirectory> directory;
  merge::TMyInfo line;
};

inline std::string DayText(int y, int m, int d) { return std::to_string(dt::DaySerialOf(y, m, d)); }

}  // namespace orv::agg::testing
