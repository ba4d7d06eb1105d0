// orvfox: the command window of the FoxPro command server.
//
//   orvfox [--text name=value | --int name=N | --real name=X]... <folder> '<command or query>'
//
// Runs the command or query in the database of <folder> (as "set default to" does) and prints
// the rows of a query, one line each, values separated by a tab. The options give values of the
// parameters ?name of the command. An error goes to standard error, and the exit code is 1;
// a wrong call prints the usage and exits with 2.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/foxpro/command_server.h"

namespace {

constexpr const char* kUsage =
    "usage: orvfox [--text name=value | --int name=N | --real name=X]... <folder> "
    "'<command or query>'\n";

bool ParseParam(std::string_view kind, std::string_view spec, orv::foxpro::Params& params) {
  const std::size_t eq = spec.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  const std::string name(spec.substr(0, eq));
  const std::string_view value = spec.substr(eq + 1);
  if (kind == "--text") {
    params.push_back({name, orv::foxpro::Value::Text(std::string(value))});
    return true;
  }
  if (kind == "--int") {
    std::int64_t i = 0;
    auto r = std::from_chars(value.data(), value.data() + value.size(), i);
    if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return false;
    params.push_back({name, orv::foxpro::Value::Integer(i)});
    return true;
  }
  if (kind == "--real") {
    double d = 0;
    auto r = std::from_chars(value.data(), value.data() + value.size(), d);
    if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return false;
    params.push_back({name, orv::foxpro::Value::Real(d)});
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  orv::foxpro::Params params;
  int i = 1;
  while (i < argc && std::strncmp(argv[i], "--", 2) == 0) {
    if (i + 1 >= argc || !ParseParam(argv[i], argv[i + 1], params)) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    i += 2;
  }
  if (argc - i != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  orv::foxpro::CommandServer server;
  if (orv::Status s = server.SetDefault(argv[i]); !s.ok()) {
    std::fprintf(stderr, "orvfox: %s\n", s.message().c_str());
    return 1;
  }
  auto rows = server.Execute(argv[i + 1], params);
  if (!rows.ok()) {
    std::fprintf(stderr, "orvfox: %s\n", rows.status().message().c_str());
    return 1;
  }
  std::string out;
  for (const auto& row : rows->rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += '\t';
      out += row[c].ToText();
    }
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
