// The per-line look-ups of TMDM and the date routines the parser calls allocate nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"
#include "platform/datetime/names.h"
#include "shared/lookup_lists.h"
#include "shared/tmdm.h"
#include "support/alloc_counter.h"

namespace orv::shared {
namespace {

TEST(PerLineLookUps, AllocateNothing) {
  char tmpl[] = "/tmp/orv_alloc_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path base = tmpl;
  ASSERT_TRUE(InstallLookupLists(base).ok());
  TMDM mdm(base);
  ASSERT_TRUE(mdm.LoadLookupTables().ok());
  std::filesystem::remove_all(base);

  const long before = orv::test::AllocationCount();
  std::int64_t sink = 0;
  for (int i = 0; i < 1000; ++i) {
    sink += static_cast<std::int64_t>(mdm.RegionOf(i % 2 ? "us" : "zz").size());
    sink += mdm.FindCountry(" DE ");
    sink += mdm.FindBrowserType("Googlebot");
    sink += mdm.IsAdFile("/banners/top.gif") ? 1 : 0;
    sink += static_cast<std::int64_t>(mdm.FindAttackDescription("/scripts/root.exe").size());
    const dt::DateTime v = dt::EncodeDateTime(2024, 3, 1 + i % 28, 12, 0, 0);
    sink += dt::Decode(v).date.day + dt::DayOfWeek(v) + dt::IsoWeekOfYear(v);
    sink += dt::WholeDays(dt::ParseDateTime("2024-03-04 21:05:03", "yyyy-mm-dd hh:nn:ss"));
    sink += dt::MonthFromName("Oct");
  }
  EXPECT_EQ(orv::test::AllocationCount() - before, 0);
  EXPECT_NE(sink, 0);
}

}  // namespace
}  // namespace orv::shared
