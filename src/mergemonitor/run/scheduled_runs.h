#pragma once
// The scheduled runs of a merge run. Each active row of Datamain's Schedule table (SCHACTIVE)
// whose NEXTRUNAT has come runs once: its profile is merged as the row's CHANGEDATA says, then
// the profile's report run starts as a child program for that schedule (its output and delivery
// as the row says, the delivery's results in the day log), and the row gets its LASTRUN, STATUS
// and next NEXTRUNAT.
//
// The report run is the report server program (velmira CreateAllReports) started without a
// shell; the schedule number reaches it in the environment (shared::kScheduleRunVariable), never
// as a command-line argument, since a caller of the report server may not name a schedule. Its
// output is added to SchedLog.log of the install folder, which is then kept to its last 30,000
// bytes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/status.h"
#include "mergemonitor/core/merge_context.h"
#include "mergemonitor/core/progress_sink.h"
#include "mergemonitor/run/driver_runner.h"
#include "platform/datetime/datetime.h"
#include "platform/xbase/table.h"

namespace orv::merge {

// SchedLog.log is kept to this many bytes after each scheduled run.
inline constexpr std::int64_t kSchedLogBytes = 30000;

// One report run of a schedule.
struct ScheduledReport {
  std::string profile;
  std::int64_t schedule_number = 0;  // the row's DUMMY
  dt::DateTime start = 0;            // the report period (days)
  dt::DateTime end = 0;
};

// Starts the report server program for the schedule (velmira CreateAllReports SiteName=...
// DateStart=... DateEnd=..., the schedule number in shared::kScheduleRunVariable, ORVANTA_ROOT =
// root),
// its output added to install_folder + "SchedLog.log", which is then trimmed. Ok when it ended
// with exit status 0.
Status StartScheduledReport(const std::filesystem::path& program, const std::filesystem::path& root,
                            const std::string& install_folder, const ScheduledReport& report,
                            const dt::Clock& clock);

class ScheduledRuns {
 public:
  struct Hooks {
    // Datamain's Schedule table (open), or null.
    std::function<xbase::Table*()> schedule_table;
    // The merge of the schedule's profile; the text of its last failure, "" when none.
    std::function<std::string(const std::string& profile, double last_update,
                              const DriverRunner::ScheduleRow& row, ProgressSink& receiver)>
        merge;
    // The report run of the schedule.
    std::function<Status(const ScheduledReport& report)> report;
  };

  ScheduledRuns(MergeContext& ctx, Hooks hooks) : ctx_(ctx), hooks_(std::move(hooks)) {}

  // Runs every due schedule once, in table order; the number run. Each result goes to the day
  // log; a failure of one schedule does not keep the next from running.
  int RunDue(ProgressSink& receiver);

 private:
  // The merge and the report run of the schedule row the table stands on; the row's STATUS.
  std::string RunSchedule(xbase::Table& schedule, ProgressSink& receiver);
  // LASTRUN, STATUS and the next NEXTRUNAT of the row (a row without a repeat step is made
  // inactive: it has run).
  Status MoveOn(xbase::Table& schedule, const std::string& result);

  MergeContext& ctx_;
  Hooks hooks_;
};

}  // namespace orv::merge
