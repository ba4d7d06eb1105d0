// brakkon: the merge monitor. One merge run over every profile per process.
//
// The installation root is ORVANTA_ROOT (default /var/lib/orvanta). One instance runs at a time
// (<root>/brakkon.lock). SIGTERM stands for the quit message (stop, keep LastSite, end), SIGINT
// for "Stop, Save and exit" (stop, clear LastSite, end). Whatever happens, the program's last
// registry writes are MergeClientStopped = "True" and the end values, and then it exits.

#include <iostream>

#include "mergemonitor/brakkon/program.h"
#include "platform/cli/command_line.h"
#include "platform/sqlite/glue.h"

namespace {

constexpr orv::cli::Option kOptions[] = {
    orv::cli::Flag("console", 'c', "print the run's log lines on standard output"),
    orv::cli::Valued("breakdown", 'b', "PROFILE",
                     "rebuild one profile whose CREATEACT is overwrite (with addto: add its new "
                     "lines) and print its progress"),
};

constexpr orv::cli::Program kProgram{
    .name = "brakkon",
    .usage = "brakkon [--console]\nbrakkon --breakdown PROFILE",
    .summary =
        "The merge monitor: one merge run over every profile that is not suspended, then it\n"
        "ends. Run it from cron or the systemd timer on your scan interval. The installation\n"
        "root is ORVANTA_ROOT (default /var/lib/orvanta); one instance runs at a time.\n"
        "SIGTERM stops the run and keeps its place for the next one; SIGINT stops, saves and\n"
        "exits.",
    .options = kOptions,
    .details =
        "Each profile's merge is reported: files and lines read, lines counted, dropped by\n"
        "the profile's rules and not recognised (--console prints it, the day log under\n"
        "Logs/ keeps it). A profile stops at Control\\MaxLinesPerProfile lines (registry.db)\n"
        "and the next run goes on from there.\n"
        "Exit status: 0 every profile was merged, 1 a profile failed (its error on standard\n"
        "error), the installation could not be opened or the run failed, 2 a wrong call,\n"
        "3 another instance is running, 4 a profile stopped at the line cap with lines left.",
};

}  // namespace

int main(int argc, char** argv) {
  orv::sqlite::SkipMemoryStatistics();  // before the first file is opened
  const orv::cli::Parsed parsed = orv::cli::Parse(kProgram, argc, argv, std::cout, std::cerr);
  if (parsed.exit_status) return *parsed.exit_status;
  const orv::cli::Arguments& args = parsed.arguments;
  if (!args.operands().empty())
    return orv::cli::UsageError(kProgram, "unexpected argument " + args.operands().front(),
                                std::cerr);
  orv::merge::ProgramOptions options;
  options.console = args.Has("console");
  if (auto profile = args.Value("breakdown")) {
    options.breakdown = true;
    options.breakdown_profile = *profile;
  }
  return orv::merge::RunProgram(options);
}
