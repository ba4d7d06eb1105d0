#pragma once
// Where "now" comes from. Routines that depend on the current date take a Clock (or the value it
// gave) so that tests can fix the time; production code passes SystemClock.

#include "platform/datetime/datetime.h"

namespace orv::dt {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current local date and time as a day-count value.
  virtual DateTime Now() const = 0;
  DateTime Today() const { return DateOf(Now()); }
};

// Local time of the machine (the TZ setting), to the millisecond.
class SystemClock final : public Clock {
 public:
  DateTime Now() const override;
};

// Always the same moment, for tests.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(DateTime now) : now_(now) {}
  DateTime Now() const override { return now_; }
  void Set(DateTime now) { now_ = now; }

 private:
  DateTime now_;
};

// Local date-time of the machine now (what SystemClock gives).
DateTime Now();

}  // namespace orv::dt
