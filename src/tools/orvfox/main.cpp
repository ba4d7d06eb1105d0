// orvfox: the command window of the FoxPro command server. Runs one command or query in the
// database of a folder (as "set default to" does) and prints the rows of a query, one line each,
// values separated by a tab.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/cli/command_line.h"
#include "platform/foxpro/command_server.h"
#include "platform/paths/paths.h"

namespace {

// The option names are also the kinds ParseParam tests for, so a new row here needs a branch
// there; without one, each use of the option ends as a wrong call.
constexpr orv::cli::Option kOptions[] = {
    orv::cli::Valued("text", 0, "NAME=VALUE", "the parameter ?NAME is the text VALUE"),
    orv::cli::Valued("int", 0, "NAME=N", "the parameter ?NAME is the integer N"),
    orv::cli::Valued("real", 0, "NAME=X", "the parameter ?NAME is the number X"),
};

constexpr orv::cli::Program kProgram{
    .name = "orvfox",
    .usage = "orvfox [--text NAME=VALUE | --int NAME=N | --real NAME=X]... FOLDER 'COMMAND'",
    .summary =
        "Runs one FoxPro-style command or query in the database of FOLDER (a profile's\n"
        "Data folder, or Datamain) and prints the rows of a query, one line each, values\n"
        "separated by a tab. Values go into the command only as parameters (?NAME).\n"
        "FOLDER and \"set default to\" name folders of the installation (ORVANTA_ROOT,\n"
        "default /var/lib/orvanta) that hold a database; none is made.",
    .options = kOptions,
    .details =
        "Exit status: 0 the command ran, 1 it failed (the error on standard error), 2 a\n"
        "wrong call.",
};

// Turns one NAME=VALUE into a parameter of the given kind and appends it; on false, params is
// unchanged. The split is at the first "=", so --text q=a=b gives q the value "a=b". An empty name
// is refused, but an empty text value is accepted.
bool ParseParam(std::string_view kind, std::string_view spec, orv::foxpro::Params& params) {
  const std::size_t eq = spec.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  const std::string name(spec.substr(0, eq));
  const std::string_view value = spec.substr(eq + 1);
  if (kind == "text") {
    params.push_back({name, orv::foxpro::Value::Text(std::string(value))});
    return true;
  }
  if (kind == "int") {
    std::int64_t i = 0;
    auto r = std::from_chars(value.data(), value.data() + value.size(), i);
    // from_chars stops at the first character that does not fit, so the end pointer is compared
    // too: "12x" parses as 12 but is refused. An empty value or one too large for 64 bits sets ec.
    if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return false;
    params.push_back({name, orv::foxpro::Value::Integer(i)});
    return true;
  }
  if (kind == "real") {
    double d = 0;
    // from_chars ignores the locale: "1e3" and "1.5" are read the same everywhere, and "1,5" is
    // refused because parsing stops at the comma.
    auto r = std::from_chars(value.data(), value.data() + value.size(), d);
    if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return false;
    params.push_back({name, orv::foxpro::Value::Real(d)});
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const orv::cli::Parsed parsed = orv::cli::Parse(kProgram, argc, argv, std::cout, std::cerr);
  if (parsed.exit_status) return *parsed.exit_status;
  const orv::cli::Arguments& args = parsed.arguments;
  orv::foxpro::Params params;
  // Parameters are collected by kind in table order, not in the order typed: text ones first, then
  // int, then real.
  for (const orv::cli::Option& option : kOptions) {
    for (const std::string& spec : args.Values(option.name)) {
      if (!ParseParam(option.name, spec, params))
        return orv::cli::UsageError(
            kProgram,
            "not " + std::string(option.argument) + ": --" + std::string(option.name) + " " + spec,
            std::cerr);
    }
  }
  // The command has to arrive as one operand, so it needs quoting in the shell; unquoted words
  // would count as further operands.
  if (args.operands().size() != 2)
    return orv::cli::UsageError(kProgram, "give a folder and one command", std::cerr);
  const std::string& folder = args.operands()[0];
  const std::string& command = args.operands()[1];
  // FOLDER and every "set default to" stay inside the installation and open a database that is
  // there: orvfox never makes one.
  orv::foxpro::CommandServer server(orv::foxpro::ServerOptions{
      .base_folder = orv::paths::InstallRoot().string(), .create_databases = false});
  // The folder is set before Execute, because the command runs in the database chosen here.
  if (orv::Status s = server.SetDefault(folder); !s.ok()) {
    std::fprintf(stderr, "orvfox: %s\n", s.message().c_str());
    return 1;
  }
  auto rows = server.Execute(command, params);
  if (!rows.ok()) {
    std::fprintf(stderr, "orvfox: %s\n", rows.status().message().c_str());
    return 1;
  }
  // The rows are gathered into one string and written at the end by length, so a zero byte in a
  // value does not cut the output short.
  std::string out;
  for (const auto& row : rows->rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += '\t';
      out += row[c].ToText();
    }
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Flushing here, not at program exit, lets a write error met by the flush, such as a full disk,
  // turn into exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
