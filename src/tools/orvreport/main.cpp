// orvreport: runs one report of the report catalogue over a profile's statistics and prints its
// rows as CSV.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "platform/cli/command_line.h"
#include "platform/cli/nearest_names.h"
#include "platform/datetime/format.h"
#include "platform/paths/paths.h"
#include "tools/common/profile_names.h"
#include "tools/orvreport/report_command.h"

namespace {

// main asks for these by name, with Has("list") and Value("from") or Value("to"), so a renamed
// option must be renamed there too.
constexpr orv::cli::Option kOptions[] = {
    orv::cli::Flag("list", 'l', "print the names of the reports and exit"),
    orv::cli::Valued("from", 0, "YYYYMMDD", "first day of the report period"),
    orv::cli::Valued("to", 0, "YYYYMMDD", "last day of the report period"),
};

constexpr orv::cli::Program kProgram{
    .name = "orvreport",
    .usage =
        "orvreport [--from YYYYMMDD --to YYYYMMDD] PROFILE REPORT\n"
        "orvreport --list",
    .summary =
        "Runs one report of the report catalogue over a profile's statistics, in the variant\n"
        "of the profile's SITETYPE, and prints its rows as CSV: a line of column names, then\n"
        "one line per row. Dates are written yyyy-mm-dd, byte counts are named BYTES.\n"
        "Report and profile names are matched without regard to case; --list names the\n"
        "reports, GeneralFirst is the general summary. A report waits while a merge holds\n"
        "the statistics. The installation root is ORVANTA_ROOT (default /var/lib/orvanta).",
    .options = kOptions,
    .details =
        "A period with nothing to show prints nothing and says so on standard error.\n"
        "Exit status: 0 the report ran, 1 it failed (its error on standard error),\n"
        "2 a wrong call (an unknown option, profile or report).",
};

// A yyyymmdd text as a whole-day number, or -1.
std::int64_t DayOf(std::string_view text) {
  // Anything that does not parse to a day above zero becomes -1. A result of 0 is therefore
  // impossible, which main relies on to tell a bound that was not given.
  const double day = orv::dt::ParseXbaseDate(text);
  return day > 0 ? static_cast<std::int64_t>(day) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const orv::cli::Parsed parsed = orv::cli::Parse(kProgram, argc, argv, std::cout, std::cerr);
  if (parsed.exit_status) return *parsed.exit_status;
  const orv::cli::Arguments& args = parsed.arguments;

  orv::tools::ReportRequest request;
  // match below points into this vector, so it must stay alive and unchanged until the report has
  // run.
  const std::vector<std::string> known = orv::tools::RunnableReports();
  // Answered first, so --list needs no profile and ignores the other arguments.
  if (args.Has("list")) {
    for (const std::string& name : known) std::cout << name << "\n";
    return 0;
  }
  // Both bounds take the same path; the option's name picks the request field that gets the day.
  for (const char* bound : {"from", "to"}) {
    if (auto text = args.Value(bound)) {
      const std::int64_t day = DayOf(*text);
      if (day < 0)
        return orv::cli::UsageError(kProgram, "not a date (yyyymmdd): " + *text, std::cerr);
      (std::string_view(bound) == "from" ? request.first_day : request.last_day) = day;
    }
  }
  // 0 means not given. --from 20240301 alone leaves last_day at 0, the two tests differ, and the
  // call is refused.
  if ((request.first_day == 0) != (request.last_day == 0))
    return orv::cli::UsageError(kProgram, "give both --from and --to, or neither", std::cerr);
  if (args.operands().empty()) return orv::cli::UsageError(kProgram, "name a profile", std::cerr);

  const std::filesystem::path root = orv::paths::InstallRoot();
  request.base_folder = root.string();
  auto profile = orv::tools::FindProfileName(root, args.operands().front());
  if (!profile.ok()) {
    std::cerr << "orvreport: " << profile.status().message() << "\n";
    return orv::cli::kExitUsage;
  }
  // The name as FindProfileName returns it is used from here on, not the word typed.
  request.profile = *profile;
  // Tested after the profile look-up, so a wrong profile name is reported before a missing report
  // name.
  if (args.operands().size() < 2)
    return orv::cli::UsageError(kProgram, "name a report (orvreport --list names them)", std::cerr);
  if (args.operands().size() > 2)
    return orv::cli::UsageError(kProgram, "one report per run", std::cerr);
  const std::string& wanted = args.operands()[1];
  const std::string* match = nullptr;
  // Compares without case but keeps the catalogue's own spelling, which RunReport gets.
  for (const std::string& name : known)
    if (orv::ascii::EqualsIgnoreCase(name, orv::ascii::Trim(wanted))) match = &name;
  if (match == nullptr) {
    std::cerr << "orvreport: " << orv::cli::NoSuchName("report", wanted, known) << "\n";
    return orv::cli::kExitUsage;
  }

  auto csv = orv::tools::RunReport(request, *match);
  if (!csv.ok()) {
    std::cerr << "orvreport: " << csv.status().message() << "\n";
    return 1;
  }
  // The remark goes to standard error so that a pipe or file receives no stray line; the status is
  // still 0.
  if (csv->empty()) std::cerr << "orvreport: " << *match << ": nothing to show in the period\n";
  std::cout << *csv;
  // Output may sit in a buffer until now, so a full disk can show only at the flush. Testing the
  // stream before it could report success for lost rows.
  std::cout.flush();
  if (!std::cout) return 1;
  return 0;
}
