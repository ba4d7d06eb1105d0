#pragma once
// Runs a test server script that prints "PORT <n>" on its first line once it listens, and stops
// it again. Shared by the test servers (FTP, SMTP) that the integration tests start on 127.0.0.1.

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/status.h"

namespace orv::testing {

// Starts `args[0]` with `args` (no shell), its standard error thrown away, and waits (at most
// 15 s) for the "PORT <n>" line. On success *pid and *port are set; on failure nothing is left
// running and the status names `what`.
Status StartPortScript(const std::vector<std::string>& args, const std::string& what, pid_t* pid,
                       int* port);
// SIGTERM, then SIGKILL after 5 s; *pid becomes -1. Safe with -1.
void StopChild(pid_t* pid);

}  // namespace orv::testing
