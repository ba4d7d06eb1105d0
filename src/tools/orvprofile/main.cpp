// orvprofile: adds a profile to an installation, or changes fields of one, from the command line.
// MYPASSWORD (the log-source password) is stored scrambled under the installation's key.
#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "platform/cli/command_line.h"
#include "platform/cli/nearest_names.h"
#include "platform/datetime/clock.h"
#include "platform/paths/paths.h"
#include "platform/registry/services.h"
#include "platform/registry/sqlite_registry.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/funcs.h"
#include "shared/log_source_key.h"
#include "shared/site_folders.h"
#include "tools/common/profile_names.h"

namespace {

constexpr std::array<orv::cli::Option, 0> kOptions{};

constexpr orv::cli::Program kProgram{
    .name = "orvprofile",
    .usage =
        "orvprofile add NAME [FIELD=VALUE]...\n"
        "orvprofile set NAME FIELD=VALUE...\n"
        "orvprofile list",
    .summary =
        "Adds a profile (one monitored site) to an installation, changes fields of one,\n"
        "or lists them. add makes a profile with the new-profile values and then sets the\n"
        "fields given, e.g. LOGINDIR=/var/log/nginx/access.log* CREATEACT=addto.\n"
        "Field names are the profile table's, in any case. The installation root is\n"
        "ORVANTA_ROOT (default /var/lib/orvanta); run orvinit first.",
    .options = kOptions,
    .details =
        "Exit status: 0 done, 1 it could not be done, 2 a wrong call (an unknown command,\n"
        "option or profile).",
};

int Usage(std::string_view message) { return orv::cli::UsageError(kProgram, message, std::cerr); }

int Fail(const std::string& text) {
  std::fprintf(stderr, "orvprofile: %s\n", text.c_str());
  return 1;
}

// The log-source password is kept scrambled under the installation's key (Control\LogSourceKey).
std::string LogSourceKeyOf(const std::filesystem::path& root) {
  auto registry = orv::reg::SqliteRegistry::OpenAtRoot(root);
  if (!registry.ok()) return std::string(orv::shared::kDefaultLogSourceKey);
  return orv::shared::LogSourceKey(**registry);
}

orv::Status SetFields(orv::xbase::Table& t, const std::vector<std::string>& assignments,
                      const std::filesystem::path& root) {
  for (const std::string& a : assignments) {
    const std::size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) return orv::Status::Invalid("not FIELD=VALUE: " + a);
    const std::string field = a.substr(0, eq);
    if (!t.HasField(field)) return orv::Status::NotFound("the profile table has no field " + field);
    if (orv::ascii::EqualsIgnoreCase(field, "MYPASSWORD")) {
      ORV_RETURN_IF_ERROR(t.SetBytes(
          field, orv::shared::XorUnscrambleText(a.substr(eq + 1), LogSourceKeyOf(root))));
      continue;
    }
    ORV_RETURN_IF_ERROR(t.SetString(field, a.substr(eq + 1)));
  }
  return orv::Status::Ok();
}

}  // namespace

int main(int argc, char** argv) {
  const orv::cli::Parsed parsed = orv::cli::Parse(kProgram, argc, argv, std::cout, std::cerr);
  if (parsed.exit_status) return *parsed.exit_status;
  const std::vector<std::string>& words = parsed.arguments.operands();
  if (words.empty()) return Usage("name a command: add, set or list");
  const std::string& command = words[0];
  static constexpr std::array<std::string_view, 3> kCommands = {"add", "set", "list"};
  if (std::find(kCommands.begin(), kCommands.end(), command) == kCommands.end()) {
    const std::vector<std::string> names(kCommands.begin(), kCommands.end());
    return Usage(orv::cli::NoSuchName("command", command, names));
  }
  const std::filesystem::path root = orv::paths::InstallRoot();
  auto db = orv::shared::OpenDatamain(root);
  if (!db.ok()) return Fail(db.status().message() + " (run orvinit first)");
  auto table = orv::xbase::Table::Open(**db, "sSite");
  if (!table.ok()) return Fail(table.status().message());
  orv::xbase::Table& site = **table;
  orv::dt::SystemClock clock;

  if (command == "list") {
    if (words.size() > 1) return Usage("list takes no arguments");
    for (orv::Status s = site.First(); s.ok() && site.has_record() && !site.eof();
         s = site.Next()) {
      std::printf("%s\t%s\t%s\n", site.GetString("DESCRIPT").c_str(),
                  site.GetString("LOGINDIR").c_str(), site.GetString("LASTERROR").c_str());
      if (site.eof()) break;
    }
    return 0;
  }
  if (words.size() < 2) return Usage("name the profile");
  const std::string name = words[1];
  const std::vector<std::string> assignments(words.begin() + 2, words.end());
  if (const orv::Status ok = orv::shared::CheckProfileName(name); !ok.ok())
    return Fail(ok.message());
  if (!site.SelectTag("DESCRIPT").ok()) return Fail("the profile table has no DESCRIPT tag");
  const auto found = site.Seek(name);
  if (!found.ok()) return Fail(found.status().message());

  if (command == "add") {
    if (*found) return Fail("a profile named " + name + " exists already");
    const orv::Status added = orv::shared::AppendProfile(site, clock, [&](orv::xbase::Table& t) {
      ORV_RETURN_IF_ERROR(t.SetString("DESCRIPT", name));
      return SetFields(t, assignments, root);
    });
    if (!added.ok()) return Fail(added.message());
    const orv::Status folders = orv::shared::CreateSiteFolders(root, name, /*keep_existing=*/true);
    if (!folders.ok()) return Fail(folders.message());
    std::printf("profile %s added\n", name.c_str());
    return 0;
  }
  if (!*found) {
    auto names = orv::tools::ProfileNames(root);
    std::cerr << "orvprofile: "
              << orv::cli::NoSuchName("profile", name,
                                      names.ok() ? *names : std::vector<std::string>())
              << "\n";
    return orv::cli::kExitUsage;
  }
  if (assignments.empty()) return Usage("give FIELD=VALUE to set");
  orv::Status s = site.Edit();
  if (s.ok()) s = SetFields(site, assignments, root);
  if (s.ok()) s = site.Post();
  if (!s.ok()) {
    site.Cancel();
    return Fail(s.message());
  }
  std::printf("profile %s changed\n", name.c_str());
  return 0;
}
