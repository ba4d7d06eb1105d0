#pragma once
// Runs one of the built programs as a child process, without a shell in between, and gives back
// its exit status and what it wrote on standard output and standard error.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace orv::test {

struct ProgramRun {
  int exit_code = -1;  // 128 + the signal when the program was killed
  std::string out;
  std::string err;
};

// Runs the program file `exe` with `args`. `environment` entries ("NAME=value") replace the
// entries of the same name of this process's environment. Output goes through files of `scratch`.
inline ProgramRun RunProgramFile(const std::string& exe, const std::vector<std::string>& args,
                                 const std::vector<std::string>& environment,
                                 const std::filesystem::path& scratch) {
  const std::string program = std::filesystem::path(exe).filename().string();
  std::vector<std::string> env_text = environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& own : environment)
      replaced =
          replaced || entry.substr(0, entry.find('=') + 1) == own.substr(0, own.find('=') + 1);
    if (!replaced) env_text.push_back(entry);
  }
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_text = {exe};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::filesystem::path out_file = scratch / (program + ".out");
  const std::filesystem::path err_file = scratch / (program + ".err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  if (rc != 0) {
    run.err = "cannot start " + exe;
    return run;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) == pid)
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  run.out = slurp(out_file);
  run.err = slurp(err_file);
  return run;
}

// Runs ORV_BIN_DIR/<program>, as RunProgramFile does.
inline ProgramRun RunBuiltProgram(const std::string& program, const std::vector<std::string>& args,
                                  const std::vector<std::string>& environment,
                                  const std::filesystem::path& scratch) {
  return RunProgramFile(std::string(ORV_BIN_DIR) + "/" + program, args, environment, scratch);
}

}  // namespace orv::test
