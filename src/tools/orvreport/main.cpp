// orvreport [--from yyyymmdd] [--to yyyymmdd] [--interactive] <profile> [<report>...]
//   Runs reports of the report catalogue over the profile's statistics (installation root from
//   ORVANTA_ROOT) and prints each report's rows as CSV. Without report names: every report.
//   `orvreport --list` prints the report names.
// Exit status: 0 every report ran, 1 a report failed (its error on standard error), 2 wrong call.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime/format.h"
#include "platform/paths/paths.h"
#include "tools/orvreport/report_command.h"

namespace {

int Usage() {
  std::cerr << "usage: orvreport [--from yyyymmdd] [--to yyyymmdd] [--interactive] <profile> "
               "[<report>...]\n       orvreport --list [--interactive]\n";
  return 2;
}

// A yyyymmdd text as a whole-day number, or -1.
std::int64_t DayOf(std::string_view text) {
  const double day = orv::dt::ParseXbaseDate(text);
  return day > 0 ? static_cast<std::int64_t>(day) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  orv::tools::ReportRequest request;
  bool list = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--list") {
      list = true;
    } else if (arg == "--interactive") {
      request.interactive = true;
    } else if ((arg == "--from" || arg == "--to") && i + 1 < argc) {
      const std::int64_t day = DayOf(argv[++i]);
      if (day < 0) {
        std::cerr << "orvreport: not a date (yyyymmdd): " << argv[i] << "\n";
        return 2;
      }
      (arg == "--from" ? request.first_day : request.last_day) = day;
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      words.emplace_back(arg);
    }
  }
  if (list) {
    for (const std::string& name : orv::tools::RunnableReports(request.interactive))
      std::cout << name << "\n";
    return 0;
  }
  if (words.empty()) return Usage();
  if ((request.first_day == 0) != (request.last_day == 0)) {
    std::cerr << "orvreport: give both --from and --to, or neither\n";
    return 2;
  }
  request.base_folder = orv::paths::InstallRoot().string();
  request.profile = words.front();
  request.reports.assign(words.begin() + 1, words.end());
  if (request.reports.empty()) request.reports = orv::tools::RunnableReports(request.interactive);

  const orv::Status s = orv::tools::RunReports(request, std::cout, std::cerr);
  if (!s.ok()) {
    std::cerr << "orvreport: " << s.message() << "\n";
    return 1;
  }
  return 0;
}
