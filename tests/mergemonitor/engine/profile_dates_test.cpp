// The profile's first date after a save: the earliest live record of the complete log.

#include <gtest/gtest.h>

#include "mergemonitor/aggregators/engine_fixture.h"

namespace orv::merge::testing {
namespace {

double At(int day, int hour, int minute, int second) {
  return dt::EncodeDateTime(2024, 3, day, hour, minute, second);
}

TEST(ProfileDates, FirstDateIsTheEarliestLiveRecord) {
  EngineFixture f;
  // Lines out of time order: the earliest is neither the first nor the last line.
  f.Merge(Ncsa("1.1.1.1", "10:00:00", "/a.htm", 200, "-", "Mozilla/5.0", "-", 100, "05") +
          Ncsa("1.1.1.2", "09:00:30", "/b.htm", 200, "-", "Mozilla/5.0", "-", 100, "04") +
          Ncsa("1.1.1.3", "08:00:00", "/c.htm", 200, "-", "Mozilla/5.0", "-", 100, "06"));
  EXPECT_NEAR(f.sites().GetNumber("FirstDate"), At(4, 9, 0, 30), 1e-5);

  // A deleted record is not traffic: with the earliest record deleted, the next save finds the
  // one after it.
  f.V("UPDATE Complete SET _DELETED = 1 WHERE DDATE = '20240304'");
  ASSERT_EQ(f.V("SELECT count(*) FROM Complete WHERE _DELETED = 1"), "1");
  if (!f.sites().Editing()) {
    ASSERT_TRUE(f.sites().Edit().ok());
  }
  ASSERT_TRUE(f.sites().SetString("FirstDate", "0").ok());
  ASSERT_TRUE(f.sites().Post().ok());
  f.Merge(Ncsa("1.1.1.4", "12:00:00", "/d.htm", 200, "-", "Mozilla/5.0", "-", 100, "07"),
          "next.log");
  EXPECT_NEAR(f.sites().GetNumber("FirstDate"), At(5, 10, 0, 0), 1e-5);
}

}  // namespace
}  // namespace orv::merge::testing
