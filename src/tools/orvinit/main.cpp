// orvinit: sets an installation root up (the folder of system tables, every system table and the
// settings record) and prints what it made. Safe to run again: existing tables and rows are kept.
//
//   orvinit [root]      root defaults to ORVANTA_ROOT, else /var/lib/orvanta
#include <cstdio>
#include <string>

#include "platform/paths/paths.h"
#include "shared/installation.h"

int main(int argc, char** argv) {
  if (argc > 2 ||
      (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::fprintf(stderr, "usage: orvinit [installation root]\n");
    return 2;
  }
  const std::filesystem::path root =
      argc == 2 ? std::filesystem::path(argv[1]) : orv::paths::InstallRoot();
  auto report = orv::shared::CreateInstallation(root);
  if (!report.ok()) {
    std::fprintf(stderr, "orvinit: %s\n", report.status().message().c_str());
    return 1;
  }
  std::printf("Installation root: %s\n", root.string().c_str());
  std::printf("System tables in %s:\n", report->datamain_file.string().c_str());
  for (const std::string& t : report->tables_created) std::printf("  %-16s created\n", t.c_str());
  for (const std::string& t : report->tables_present)
    std::printf("  %-16s already there, kept\n", t.c_str());
  std::printf("Global settings record: %s\n",
              report->global_record_added ? "created" : "already there, kept");
  std::printf("Registry: %s\n", report->registry_file.string().c_str());
  if (report->lookup_lists_written.empty()) {
    std::printf("Lookup lists: all already there, kept\n");
  } else {
    std::printf("Lookup lists written:\n");
    for (const auto& p : report->lookup_lists_written) std::printf("  %s\n", p.string().c_str());
  }
  return 0;
}
