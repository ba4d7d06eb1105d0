// velmira: calls one method of the report server object over the installation in ORVANTA_ROOT
// and prints its answer.

#include <cstdlib>
#include <iostream>
#include <string>

#include "base/ascii.h"
#include "objects/image/tmypngobject.h"
#include "platform/cli/command_line.h"
#include "platform/cli/nearest_names.h"
#include "platform/paths/paths.h"
#include "platform/registry/sqlite_registry.h"
#include "reportserver/delivery/status_channel.h"
#include "reportserver/object/method_table.h"
#include "shared/scheduled_report.h"

namespace {

// The status messages of a report run as lines a user can follow, on standard error (standard
// output keeps the method's answer).
class ProgressLines final : public orv::delivery::StatusReceiver {
 public:
  // DescribeStatus turns the raw message into text; a message it describes with an empty string
  // prints nothing. std::endl flushes each line, so progress shows while the run is still going.
  int OnStatus(std::string_view message) override {
    const std::string line = orv::delivery::DescribeStatus(message);
    if (!line.empty()) std::cerr << line << std::endl;
    return 0;
  }
};

constexpr orv::cli::Option kOptions[] = {
    orv::cli::Flag("list", 'l', "print the method table (name and parameters) and exit"),
};

constexpr orv::cli::Program kProgram{
    .name = "velmira",
    .usage = "velmira METHOD [NAME=VALUE]...\nvelmira --list",
    .summary =
        "Calls one method of the report server object over the installation and prints its\n"
        "answer (a page or a text) on standard output. Arguments are the method's parameters\n"
        "as NAME=VALUE, names matched without regard to case. The folders, the comment window\n"
        "and the schedule values belong to the host and are not taken from the command line.\n"
        "The installation root is ORVANTA_ROOT (default /var/lib/orvanta). The merge monitor\n"
        "starts a schedule's report run with ORVANTA_SCHEDULE_RUN set to its number.\n"
        "Example: velmira CreateSingleReportASP SiteName=Shop ReportName=\"Top Pages\"\n"
        "         DateStartStr=01-01-2024 DateEndStr=12-31-2024 SessionID=abc",
    .options = kOptions,
    .details =
        "Exit status: 0 the method answered, 1 it failed (the reason on standard error),\n"
        "2 a wrong call (an unknown method, a malformed or host-owned argument).",
};

// The image object's GetPNG: the bytes of the chart (or of the blank image) on standard output.
int GetPng(const orv::cli::Arguments& args) {
  std::string filename;
  // The first operand is the method name, so the scan starts one past it; main calls this only
  // with at least one operand. When Filename is repeated the last value wins, and without one the
  // empty name goes on to GetPNG.
  for (auto it = args.operands().begin() + 1; it != args.operands().end(); ++it) {
    // The test for a missing "=" comes first because substr(0, eq) would otherwise take the whole
    // operand as the name.
    const std::size_t eq = it->find('=');
    if (eq == std::string::npos || !orv::ascii::EqualsIgnoreCase(it->substr(0, eq), "Filename"))
      return orv::cli::UsageError(kProgram, "GetPNG takes Filename=NAME only: " + *it, std::cerr);
    filename = it->substr(eq + 1);
  }
  auto registry = orv::reg::SqliteRegistry::OpenAtRoot(orv::paths::InstallRoot());
  // The image object takes the registry by reference, so a registry that did not open ends the
  // call here. The report methods in main go on without one instead.
  if (!registry.ok()) {
    std::cerr << "velmira: " << registry.status().message() << "\n";
    return 1;
  }
  orv::objects::TMyPNGObject image(**registry);
  orv::objects::StreamSink out(std::cout);
  const orv::Status served = image.GetPNG(filename, out);
  if (!served.ok()) {
    std::cerr << "velmira: " << served.message() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const orv::cli::Parsed parsed = orv::cli::Parse(kProgram, argc, argv, std::cout, std::cerr);
  if (parsed.exit_status) return *parsed.exit_status;
  const orv::cli::Arguments& args = parsed.arguments;
  // The list is answered before the operand check, so it needs no method name and opens neither
  // the registry nor the report server object.
  if (args.Has("list")) {
    for (const orv::object::MethodInfo& m : orv::object::MethodTable())
      std::cout << m.name << "(" << m.params << ")" << (m.built ? "" : "  [not available yet]")
                << "\n";
    std::cout << "GetPNG(Filename)  [the image object: writes the chart's bytes]\n";
    return 0;
  }
  if (args.operands().empty()) return orv::cli::UsageError(kProgram, "name a method", std::cerr);
  const std::string& method = args.operands().front();
  // This has to come before the table lookup: GetPNG belongs to the image object, and GetPng does
  // its own argument parsing and registry opening.
  if (orv::ascii::EqualsIgnoreCase(method, "GetPNG")) return GetPng(args);
  // Names from the method table are collected only on this path, to word the message about the
  // unknown name.
  if (orv::object::FindMethod(method) == nullptr) {
    std::vector<std::string> names;
    for (const orv::object::MethodInfo& m : orv::object::MethodTable()) names.emplace_back(m.name);
    std::cerr << "velmira: " << orv::cli::NoSuchName("method", method, names) << "\n";
    return orv::cli::kExitUsage;
  }
  orv::object::NamedArgs named;
  for (auto it = args.operands().begin() + 1; it != args.operands().end(); ++it) {
    // The split is at the first "=", so a value may hold more of them: "CatList=name=page,3,text"
    // gives the name "CatList" and the value "name=page,3,text". An operand that begins with "="
    // has no name and is refused, while "Theme=" passes with an empty value.
    const std::size_t eq = it->find('=');
    if (eq == std::string::npos || eq == 0)
      return orv::cli::UsageError(kProgram, "not NAME=VALUE: " + *it, std::cerr);
    named[it->substr(0, eq)] = it->substr(eq + 1);
  }

  // Arguments are checked before the registry is opened and the object is created, so a wrong call
  // ends with the usage message and not with a failure of the installation.
  if (const orv::Status s = orv::object::CheckArguments(method, named); !s.ok())
    return orv::cli::UsageError(kProgram, s.message(), std::cerr);
  const std::filesystem::path root = orv::paths::InstallRoot();
  auto registry = orv::reg::SqliteRegistry::OpenAtRoot(root);
  ProgressLines progress;
  // The configuration holds plain pointers to the registry and to progress. Both are locals
  // declared before the object, so they are destroyed after it; keep that order. A registry that
  // did not open becomes null, which the configuration reads as no registry values.
  orv::object::ViewerConfig config{.install_root = root,
                                   .registry = registry.ok() ? registry->get() : nullptr,
                                   .status_receiver = &progress};
  auto object = orv::object::TOrvViewerASP::Create(std::move(config));
  if (!object.ok()) {
    std::cerr << "velmira: " << object.status().message() << "\n";
    return 1;
  }
  // A schedule's report run, started by the merge monitor: the schedule number comes in the
  // environment it set, never from the arguments.
  const char* schedule = std::getenv(std::string(orv::shared::kScheduleRunVariable).c_str());
  // The variable counts only for CreateAllReports. With another method it is ignored, and the call
  // takes the ordinary path even if the text in it is malformed.
  const bool scheduled =
      schedule != nullptr && orv::ascii::EqualsIgnoreCase(method, "CreateAllReports");
  std::int64_t schedule_number = 0;
  if (scheduled) {
    const std::string text(orv::ascii::Trim(schedule));
    // Only digits pass, so a sign or a letter is refused before std::stoll could throw or stop
    // halfway. Twelve digits reach at most 999999999999, which fits std::int64_t. " 42 " is
    // trimmed and runs as 42; a variable that is set but blank ends the call and does not fall
    // back to an unscheduled run.
    if (text.empty() || text.size() > 12 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
      std::cerr << "velmira: " << orv::shared::kScheduleRunVariable
                << " is not a schedule number: \"" << text << "\"\n";
      return orv::cli::kExitUsage;
    }
    schedule_number = std::stoll(text);
  }
  // The schedule number travels as its own parameter and not inside named, so the NAME=VALUE
  // arguments stay apart from it.
  auto answer = scheduled ? orv::object::CallScheduledReportRun(**object, named, schedule_number)
                          : orv::object::CallMethod(**object, method, named);
  if (!answer.ok()) {
    std::cerr << "velmira: " << answer.status().message() << "\n";
    return 1;
  }
  std::cout << *answer;
  // A line end is added only where the answer lacks one: "Test" is printed with a newline, an
  // answer that ends in one stays as it is, and an empty answer prints nothing.
  if (!answer->empty() && answer->back() != '\n') std::cout << "\n";
  return 0;
}
