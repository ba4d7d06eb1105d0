#pragma once
// Starts a program as a child process without a shell in between (the arguments reach it as
// given, never parsed by a shell), waits for it within a time limit and gives back its exit
// status. Standard input is /dev/null; standard output and error go to a file when one is named,
// else to /dev/null.

#include <chrono>
#include <string>
#include <vector>

#include "base/status.h"

namespace orv::process {

struct ChildRequest {
  std::vector<std::string> argv;         // argv[0] is the program: a path, or a name on PATH
  std::vector<std::string> environment;  // "NAME=value" entries replacing or adding to ours
  std::string working_folder;            // "" = ours
  std::string output_file;               // standard output and error; "" = /dev/null
  std::chrono::milliseconds time_limit{std::chrono::minutes(5)};
};

// The exit status of the program (0 = success). Io when it could not be started or was ended by
// a signal; Cancelled (the child killed) when it ran past the time limit.
Result<int> RunChild(const ChildRequest& request);

// The program's full path when `name` is found on PATH (or is a path to an executable file),
// else "".
std::string FindOnPath(const std::string& name);

}  // namespace orv::process
