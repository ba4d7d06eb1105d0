// orvinit: sets an installation root up (the folder of system tables, every system table and the
// settings record) and prints what it made. Safe to run again: existing tables and rows are kept.
#include <array>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "platform/paths/paths.h"
#include "shared/datamain.h"
#include "shared/installation.h"
#include "shared/ip_countries.h"

namespace {

// The program's own options, one row each (--help and --version come with the convention).
constexpr std::array<orv::cli::Option, 1> kOptions{
    orv::cli::Valued("ip-countries", 0, "csv",
                     "load an address-to-country range list (first,last,country a line; give "
                     "the IPv4 and the IPv6 file each with this option) in place of the old "
                     "ranges"),
};

constexpr orv::cli::Program kProgram{
    .name = "orvinit",
    .usage = "orvinit [options] [installation root]",
    .summary =
        "Sets an installation root up: the folder of system tables (Datamain), every\n"
        "system table, the global settings record, the registry and the lookup lists.\n"
        "Safe to run again: what is there already is kept. The root defaults to\n"
        "ORVANTA_ROOT, else /var/lib/orvanta.",
    .options = kOptions,
    .details = "Exit status: 0 the root is set up, 1 it could not be, 2 a wrong call.",
};

// Prints what CreateInstallation did, keeping new items apart from kept ones. For the layouts a
// count of 0 stands for "kept", and for the lookup lists an empty vector does.
void PrintReport(const std::filesystem::path& root, const orv::shared::InstallationReport& report) {
  std::printf("Installation root: %s\n", root.string().c_str());
  std::printf("System tables in %s:\n", report.datamain_file.string().c_str());
  for (const std::string& t : report.tables_created) std::printf("  %-16s created\n", t.c_str());
  for (const std::string& t : report.tables_present)
    std::printf("  %-16s already there, kept\n", t.c_str());
  std::printf("Global settings record: %s\n",
              report.global_record_added ? "created" : "already there, kept");
  if (report.report_layouts_added > 0)
    std::printf("Report layouts: %d rows written\n", report.report_layouts_added);
  else
    std::printf("Report layouts: already there, kept\n");
  std::printf("Registry: %s\n", report.registry_file.string().c_str());
  if (report.lookup_lists_written.empty()) {
    std::printf("Lookup lists: all already there, kept\n");
  } else {
    std::printf("Lookup lists written:\n");
    for (const auto& p : report.lookup_lists_written) std::printf("  %s\n", p.string().c_str());
  }
}

}  // namespace

// Works in two stages: the installation is created or completed first, and the country ranges are
// loaded only when the option is given. A failure in the second stage gives exit status 1 but does
// not undo the first.
int main(int argc, char** argv) {
  const orv::cli::Parsed parsed = orv::cli::Parse(kProgram, argc, argv, std::cout, std::cerr);
  if (parsed.exit_status) return *parsed.exit_status;
  const orv::cli::Arguments& args = parsed.arguments;
  if (args.operands().size() > 1)
    return orv::cli::UsageError(kProgram, "give at most one installation root", std::cerr);
  // The operand takes precedence over the default root. The same root is used below to open
  // Datamain, so the ranges go into the installation just set up.
  const std::filesystem::path root = args.operands().empty()
                                         ? orv::paths::InstallRoot()
                                         : std::filesystem::path(args.operands().front());
  auto report = orv::shared::CreateInstallation(root);
  if (!report.ok()) {
    std::fprintf(stderr, "orvinit: %s\n", report.status().message().c_str());
    return 1;
  }
  // Printed before the ranges are read, so the report of the finished setup is shown even if a
  // range file then fails.
  PrintReport(root, *report);

  const std::vector<std::string> lists = args.Values("ip-countries");
  if (lists.empty()) return 0;
  // The rows of all files are gathered for a single ReplaceCountryRanges call. As that call
  // replaces the old ranges, one call per file would leave only the last file's rows: an IPv4 file
  // of 3 rows and an IPv6 file of 2 have to go in together as 5.
  std::vector<orv::shared::CountryRangeRow> ranges;
  for (const std::string& list : lists) {
    auto read = orv::shared::ReadCountryRanges(list);
    // A file that cannot be read ends the run before the database is opened for the ranges, so a
    // bad second file leaves the stored ranges as they were.
    if (!read.ok()) {
      std::fprintf(stderr, "orvinit: %s\n", read.status().message().c_str());
      return 1;
    }
    std::printf("Country ranges: %zu read from %s\n", read->size(), list.c_str());
    // Moves the rows instead of copying them, as range lists can be long. The count is printed
    // first, and read is not used again after this.
    ranges.insert(ranges.end(), std::make_move_iterator(read->begin()),
                  std::make_move_iterator(read->end()));
  }
  auto datamain = orv::shared::OpenDatamain(root);
  // A failed open is carried into written as its status, so the single check below covers both
  // opening and replacing, and datamain is dereferenced only when it is ok.
  auto written = datamain.ok() ? orv::shared::ReplaceCountryRanges(**datamain, ranges)
                               : orv::Result<std::size_t>(datamain.status());
  if (!written.ok()) {
    std::fprintf(stderr, "orvinit: the country ranges cannot be loaded: %s\n",
                 written.status().message().c_str());
    return 1;
  }
  std::printf("Country ranges: %zu loaded into IPCountry (the old ranges replaced)\n", *written);
  return 0;
}
