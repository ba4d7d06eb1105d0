// The per-line look-ups of TMDM and the date routines the parser calls allocate nothing.
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <gtest/gtest.h>

#include "platform/datetime/datetime.h"
#include "platform/datetime/format.h"
#include "platform/datetime/names.h"
#include "shared/lookup_lists.h"
#include "shared/tmdm.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Every form that the library may pair with the deletes below (std::stable_sort's buffer uses
// the nothrow form), so that what malloc gave is what free takes back.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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

  const long before = g_allocations.load();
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
  EXPECT_EQ(g_allocations.load() - before, 0);
  EXPECT_NE(sink, 0);
}

}  // namespace
}  // namespace orv::shared
