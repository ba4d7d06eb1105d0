#include "services/stroven/tstatsmerger3000.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/instance/instance_lock.h"
#include "platform/registry/services.h"

extern char** environ;

namespace orv::svc {

TStatsMerger3000::TStatsMerger3000(reg::Registry& registry, MergeClientLauncher& launcher,
                                   std::string program)
    : registry_(registry), launcher_(launcher), program_(std::move(program)) {}

TStatsMerger3000::~TStatsMerger3000() {
  if (worker_thread_.joinable()) {
    control_.RequestTermination();
    worker_thread_.join();
  }
}

void TStatsMerger3000::ServiceCreate() {
  reg::WriteStatusValue(registry_, reg::kControl, "MergeClientStopped", "True");
  reg::WriteStatusValue(registry_, reg::kControl, "MergeServerRunning", "False");
}

void TStatsMerger3000::ServiceStart() {
  reg::WriteStatusValue(registry_, reg::kControl, "MergeClientStopped", "True");
  reg::WriteStatusValue(registry_, reg::kControl, "MergeServerRunning", "True");
  interval_ms_ = ScanIntervalMs(
      reg::ReadRegValue(registry_, reg::SectionKey(reg::kControl), "LogScanIntervalSeconds", ""));
  worker_ = std::make_unique<TMergeThread>(registry_, control_, launcher_, program_, interval_ms_);
  worker_thread_ = std::thread([w = worker_.get()] { w->Execute(); });
}

void TStatsMerger3000::ServiceStop() {
  control_.RequestTermination();
  control_.Continue();  // a held worker must see the request
  if (worker_thread_.joinable()) worker_thread_.join();
  worker_.reset();
  reg::WriteStatusValue(registry_, reg::kControl, "MergeClientStopped", "True");
  reg::WriteStatusValue(registry_, reg::kControl, "MergeServerRunning", "False");
}

void TStatsMerger3000::ServicePause() { control_.Pause(); }

void TStatsMerger3000::ServiceContinue() {
  control_.Continue();
  reg::WriteStatusValue(registry_, reg::kControl, "MergeClientStopped", "False");
  reg::WriteStatusValue(registry_, reg::kControl, "MergeServerRunning", "True");
}

bool ProcessLauncher::ProgramExists(const std::string& program) {
  return ::access(program.c_str(), X_OK) == 0;
}

void ProcessLauncher::Start(const std::string& program) {
  const std::size_t slash = program.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
  // The environment of the service, with the program's folder in front of PATH unless PATH
  // holds it already.
  std::vector<std::string> env;
  bool has_path = false;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    if (entry.rfind("PATH=", 0) == 0) {
      has_path = true;
      if (entry.find(folder) == std::string::npos) entry = "PATH=" + folder + ":" + entry.substr(5);
    }
    env.push_back(std::move(entry));
  }
  if (!has_path) env.push_back("PATH=" + folder);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  // A failed start is not reported: the first heartbeat ends the watch, as the merge monitor
  // never says it runs.
  ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
}

void ProcessLauncher::QuitRunningCopy() {
  // Only a copy that holds the lock now is asked: the id in a lock file nobody holds may belong
  // to an unrelated process by now.
  Result<instance::InstanceLock> probe = instance::InstanceLock::Acquire(instance_lock_);
  if (probe.ok() || probe.status().code() != Code::kBusy) return;
  const pid_t holder = instance::InstanceLock::HolderOf(instance_lock_);
  if (holder > 0) ::kill(holder, SIGTERM);
}

void ProcessLauncher::Reap() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace orv::svc
