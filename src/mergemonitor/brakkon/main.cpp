// brakkon: the merge monitor. One merge run over every profile per process.
//
//   brakkon                       wait one second, merge every profile that is not suspended, end
//   brakkon --console             the same, printing the run's log lines (the main window's list)
//   brakkon --breakdown <profile> the breakdown test form: one profile, rebuilt, printing every
//                                 progress message (its fields joined by tabs)
//
// The installation root is ORVANTA_ROOT (default /var/lib/orvanta). One instance runs at a time
// (<root>/brakkon.lock). SIGTERM stands for the quit message (stop, keep LastSite, end), SIGINT
// for "Stop, Save and exit" (stop, clear LastSite, end). Whatever happens, the program's last
// registry writes are MergeClientStopped = "True" and the end values, and then it exits.
//
// Exit status: 0 the run ended (profiles that failed are in their LastError and the day log),
// 1 the installation could not be opened or the run failed, 2 wrong arguments, 3 another
// instance is running.

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "mergemonitor/brakkon/program.h"

int main(int argc, char** argv) {
  orv::merge::ProgramOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--console") {
      options.console = true;
    } else if (arg == "--breakdown" && i + 1 < argc) {
      options.breakdown_profile = argv[++i];
      options.breakdown = true;
    } else if (arg == "--help" || arg == "-h") {
      std::puts("usage: brakkon [--console] [--breakdown <profile>]");
      return 0;
    } else {
      std::fprintf(
          stderr,
          "brakkon: unknown argument %s\nusage: brakkon [--console] [--breakdown <profile>]\n",
          argv[i]);
      return 2;
    }
  }
  return orv::merge::RunProgram(options);
}
