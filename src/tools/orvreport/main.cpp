// orvreport: runs reports of the report catalogue over a profile's statistics and prints each
// report's rows as CSV.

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

constexpr orv::cli::Option kOptions[] = {
    orv::cli::Flag("list", 'l', "print the names of the reports and exit"),
    orv::cli::Valued("from", 0, "YYYYMMDD", "first day of the report period"),
    orv::cli::Valued("to", 0, "YYYYMMDD", "last day of the report period"),
};

constexpr orv::cli::Program kProgram{
    .name = "orvreport",
    .usage =
        "orvreport [--from YYYYMMDD --to YYYYMMDD] PROFILE [REPORT]...\n"
        "orvreport --list",
    .summary =
        "Runs reports of the report catalogue over a profile's statistics, in the variant\n"
        "of the profile's SITETYPE, and prints their rows as CSV. Without REPORT names:\n"
        "every report. Report and profile names are matched without regard to case.\n"
        "The installation root is ORVANTA_ROOT (default /var/lib/orvanta).",
    .options = kOptions,
    .details =
        "Exit status: 0 every report ran, 1 a report failed (its error on standard error),\n"
        "2 a wrong call (an unknown option, profile or report).",
};

// A yyyymmdd text as a whole-day number, or -1.
std::int64_t DayOf(std::string_view text) {
  const double day = orv::dt::ParseXbaseDate(text);
  return day > 0 ? static_cast<std::int64_t>(day) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const orv::cli::Parsed parsed = orv::cli::Parse(kProgram, argc, argv, std::cout, std::cerr);
  if (parsed.exit_status) return *parsed.exit_status;
  const orv::cli::Arguments& args = parsed.arguments;

  orv::tools::ReportRequest request;
  const std::vector<std::string> known = orv::tools::RunnableReports();
  if (args.Has("list")) {
    for (const std::string& name : known) std::cout << name << "\n";
    return 0;
  }
  for (const char* bound : {"from", "to"}) {
    if (auto text = args.Value(bound)) {
      const std::int64_t day = DayOf(*text);
      if (day < 0)
        return orv::cli::UsageError(kProgram, "not a date (yyyymmdd): " + *text, std::cerr);
      (std::string_view(bound) == "from" ? request.first_day : request.last_day) = day;
    }
  }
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
  request.profile = *profile;
  for (auto word = args.operands().begin() + 1; word != args.operands().end(); ++word) {
    const std::string* match = nullptr;
    for (const std::string& name : known)
      if (orv::ascii::EqualsIgnoreCase(name, orv::ascii::Trim(*word))) match = &name;
    if (match == nullptr) {
      std::cerr << "orvreport: " << orv::cli::NoSuchName("report", *word, known) << "\n";
      return orv::cli::kExitUsage;
    }
    request.reports.push_back(*match);
  }
  if (request.reports.empty()) request.reports = known;

  const orv::Status s = orv::tools::RunReports(request, std::cout, std::cerr);
  if (!s.ok()) {
    std::cerr << "orvreport: " << s.message() << "\n";
    return 1;
  }
  return 0;
}
