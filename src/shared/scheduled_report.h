#pragma once
// How the merge monitor hands a schedule's report run to the report server program: the
// schedule number travels in this environment variable of the child it starts, never on the
// command line (a caller of the report server may not name a schedule: its delivery and its
// settings are the host's).

#include <string_view>

namespace orv::shared {

inline constexpr std::string_view kScheduleRunVariable = "ORVANTA_SCHEDULE_RUN";

}  // namespace orv::shared
