// stroven: the merging service. Keeps the merge monitor brakkon running on the scan interval
// (Control\LogScanIntervalSeconds) and answers the service controls as signals:
//   SIGTERM, SIGINT   stop: the worker ends within about a second, the end values are written
//   SIGTSTP           pause: the worker takes no further step
//   SIGCONT           continue
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/cli/command_line.h"
#include "platform/instance/instance_lock.h"
#include "platform/paths/paths.h"
#include "platform/registry/sqlite_registry.h"
#include "services/stroven/tstatsmerger3000.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<orv::cli::Option, 2> kOptions{
    orv::cli::Flag("foreground", 'f', "stay in the foreground (as a systemd service does)"),
    orv::cli::Valued("merge-program", 0, "path",
                     "the merge monitor program (default: brakkon beside stroven)"),
};

constexpr orv::cli::Program kProgram{
    .name = "stroven",
    .usage = "stroven [--foreground] [--merge-program path]",
    .summary =
        "The merging service: keeps the merge monitor brakkon running on the scan interval\n"
        "(Control\\LogScanIntervalSeconds, seconds; 2 when missing or 0), writes the heartbeat\n"
        "Control\\Counter while a run goes on and the countdown Control\\TimeBeforeNextScan\n"
        "between runs. SIGTSTP pauses it, SIGCONT continues it, SIGTERM or SIGINT stop it.",
    .options = kOptions,
    .details =
        "Environment: ORVANTA_ROOT, the installation root (default /var/lib/orvanta).\n"
        "Exit status: 0 stopped, 1 the registry could not be opened or the merge monitor\n"
        "program is not there, 2 a wrong call, 3 another stroven runs for this root.",
};

// Leaves the terminal: a new session in the background, the standard streams on /dev/null.
bool Daemonize() {
  const pid_t first = ::fork();
  if (first < 0) return false;
  if (first > 0) ::_exit(0);
  if (::setsid() < 0) return false;
  const pid_t second = ::fork();
  if (second < 0) return false;
  if (second > 0) ::_exit(0);
  std::FILE* null_in = std::freopen("/dev/null", "r", stdin);
  std::FILE* null_out = std::freopen("/dev/null", "w", stdout);
  std::FILE* null_err = std::freopen("/dev/null", "w", stderr);
  return null_in != nullptr && null_out != nullptr && null_err != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const orv::cli::Parsed parsed = orv::cli::Parse(kProgram, argc, argv, std::cout, std::cerr);
  if (parsed.exit_status) return *parsed.exit_status;
  const orv::cli::Arguments& args = parsed.arguments;
  if (!args.operands().empty())
    return orv::cli::UsageError(kProgram, "stroven takes no operands", std::cerr);

  const fs::path root = orv::paths::InstallRoot();
  const std::string program =
      args.Value("merge-program").value_or((orv::paths::ProgramFolder() / "brakkon").string());
  if (::access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "stroven: the merge monitor program %s is not there\n", program.c_str());
    return 1;
  }
  auto lock = orv::instance::InstanceLock::Acquire((root / "stroven.lock").string());
  if (!lock.ok()) {
    std::fprintf(stderr, "stroven: %s\n", lock.status().message().c_str());
    return lock.status().code() == orv::Code::kBusy ? 3 : 1;
  }
  {
    // Checked before the program leaves the terminal, so that a failure is seen; opened again
    // after, as an SQLite connection must not cross a fork.
    auto check = orv::reg::SqliteRegistry::OpenAtRoot(root);
    if (!check.ok()) {
      std::fprintf(stderr, "stroven: %s\n", check.status().message().c_str());
      return 1;
    }
  }
  if (!args.Has("foreground") && !Daemonize()) {
    std::fprintf(stderr, "stroven: could not go into the background\n");
    return 1;
  }
  auto registry = orv::reg::SqliteRegistry::OpenAtRoot(root);
  if (!registry.ok()) return 1;

  // The controls arrive as signals, taken by this thread alone (blocked before the worker
  // starts, so the worker inherits the mask).
  sigset_t controls;
  sigemptyset(&controls);
  for (int sig : {SIGTERM, SIGINT, SIGTSTP, SIGCONT, SIGHUP}) sigaddset(&controls, sig);
  pthread_sigmask(SIG_BLOCK, &controls, nullptr);

  orv::svc::ProcessLauncher launcher((root / "brakkon.lock").string());
  orv::svc::TStatsMerger3000 service(**registry, launcher, program);
  service.ServiceCreate();
  service.ServiceStart();
  while (true) {
    int sig = 0;
    if (sigwait(&controls, &sig) != 0) continue;
    if (sig == SIGTSTP) {
      service.ServicePause();
    } else if (sig == SIGCONT && service.paused()) {
      service.ServiceContinue();
    } else if (sig == SIGTERM || sig == SIGINT) {
      break;
    }
    // SIGHUP (the terminal went away) and a SIGCONT when not paused change nothing.
  }
  service.ServiceStop();
  return 0;
}
