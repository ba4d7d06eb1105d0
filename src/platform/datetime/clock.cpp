/*
 * Reads the realtime clock and turns it into a local day-count value; if the local conversion
 * fails, the same instant is returned as UTC, without its milliseconds.
 */
#include "platform/datetime/clock.h"

#include <ctime>

namespace orv::dt {

DateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  const time_t seconds = ts.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr) return FromUnixSeconds(seconds);
  // struct tm counts years from 1900 and months from 0.
  const DateTime date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second shows as :59
  return date +
         EncodeTime(local.tm_hour, local.tm_min, sec, static_cast<int>(ts.tv_nsec / 1000000));
}

DateTime SystemClock::Now() const { return dt::Now(); }

}  // namespace orv::dt
