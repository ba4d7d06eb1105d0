#pragma once
// Runs the `sqlite3` command on a database file, as a user inspecting the data would.

#include <stdio.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace orv::test {

// The output of `sqlite3 -batch <file> <sql>` (errors included), or nullopt when the command
// could not be started or failed. `sql` must hold no double quote.
inline std::optional<std::string> RunSqlite3(const std::filesystem::path& file,
                                             const std::string& sql) {
  const std::string cmd = "sqlite3 -batch '" + file.string() + "' \"" + sql + "\" 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  char buf[512];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) return std::nullopt;
  return out;
}

}  // namespace orv::test
