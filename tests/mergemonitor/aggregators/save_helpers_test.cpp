// The flushes' key orders worked out on helper threads while the save writes store exactly what
// each flush's own sort stores: every table row for row, record numbers included, over a save
// into empty tables and saves that continue and overlap what is stored.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/agg_test_support.h"

namespace orv::agg::testing {
namespace {

// Many clients, files, agents and failed requests over a few days, with file names that differ
// only in case (one key of the file statistics) and clients that come back on later days.
std::vector<LineSpec> ManyKeys(int first_day, int days, unsigned seed) {
  std::vector<LineSpec> lines;
  unsigned x = seed;
  auto next = [&x](unsigned n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  for (int d = first_day; d < first_day + days; ++d) {
    for (int i = 0; i < 600; ++i) {
      LineSpec s;
      s.day = d;
      s.hour = i * 24 / 600;
      s.minute = static_cast<int>(next(60));
      s.second = static_cast<int>(next(60));
      s.ip = "10." + std::to_string(next(3)) + "." + std::to_string(next(40)) + "." +
             std::to_string(next(250));
      const unsigned page = next(300);
      s.url = (next(2) == 0 ? "/Dir" : "/dir") + std::to_string(page % 7) + "/page" +
              std::to_string(page) + ".htm";
      if (next(5) == 0) {
        s.url = "/img/i" + std::to_string(next(80)) + ".gif";
        s.file_type = ".gif";
      }
      if (next(9) == 0) s.status = next(2) == 0 ? 404 : 500;
      s.agent = "Agent/" + std::to_string(next(25)) + " (X11)";
      s.bytes = 100 + next(9000);
      lines.push_back(s);
    }
  }
  return lines;
}

std::string Merged(const std::vector<std::vector<LineSpec>>& saves, int helpers) {
  RunFixture f;
  f.settings.save_helpers = helpers;
  auto set = f.NewSet();
  if (set == nullptr) return "no set";
  for (const auto& lines : saves) {
    const Status added = f.Add(*set, lines);
    if (!added.ok()) return added.ToString();
    const Status saved = set->Save(nullptr);
    if (!saved.ok()) return saved.ToString();
  }
  set.reset();
  return Snapshot(*f.db);
}

TEST(SaveHelpersTest, TheTablesAreThoseOfEachFlushSortingItsOwnKeys) {
  const struct {
    const char* name;
    std::vector<std::vector<LineSpec>> saves;
  } cases[] = {
      {"into_empty_tables", {ManyKeys(4, 3, 1)}},
      {"saves_that_continue_and_overlap",
       {ManyKeys(4, 2, 2), ManyKeys(6, 2, 3), ManyKeys(5, 2, 4)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string alone = Merged(c.saves, 0);
    EXPECT_NE(alone.find("[FileStat]"), std::string::npos) << alone.substr(0, 200);
    EXPECT_NE(alone.find("[IP]"), std::string::npos) << alone.substr(0, 200);
    for (const int helpers : {1, 3}) EXPECT_EQ(Merged(c.saves, helpers), alone) << helpers;
  }
}

}  // namespace
}  // namespace orv::agg::testing
