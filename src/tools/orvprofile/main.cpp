// orvprofile: adds a profile to an installation, or changes fields of one, from the command line.
//
//   orvprofile add <name> [FIELD=VALUE ...]   a new profile with the new-profile values, then the
//                                             fields given (e.g. LOGINDIR=/srv/logs/*.log
//                                             CREATEACT=addto)
//   orvprofile set <name> FIELD=VALUE ...     changes fields of an existing profile
//   orvprofile list                           every profile with its log folder and last error
//
// The installation root is ORVANTA_ROOT (default /var/lib/orvanta); run orvinit first. Field
// names are the profile table's (any case); values are stored as the table layer converts text.
// MYPASSWORD (the log-source password) is stored scrambled under the installation's key.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "platform/datetime/clock.h"
#include "platform/paths/paths.h"
#include "platform/registry/services.h"
#include "platform/registry/sqlite_registry.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"
#include "shared/funcs.h"
#include "shared/log_source_key.h"
#include "shared/site_folders.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: orvprofile add <name> [FIELD=VALUE ...]\n"
               "       orvprofile set <name> FIELD=VALUE ...\n"
               "       orvprofile list\n");
  return 2;
}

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
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::filesystem::path root = orv::paths::InstallRoot();
  auto db = orv::shared::OpenDatamain(root);
  if (!db.ok()) return Fail(db.status().message() + " (run orvinit first)");
  auto table = orv::xbase::Table::Open(**db, "sSite");
  if (!table.ok()) return Fail(table.status().message());
  orv::xbase::Table& site = **table;
  orv::dt::SystemClock clock;

  if (command == "list" && argc == 2) {
    for (orv::Status s = site.First(); s.ok() && site.has_record() && !site.eof();
         s = site.Next()) {
      std::printf("%s\t%s\t%s\n", site.GetString("DESCRIPT").c_str(),
                  site.GetString("LOGINDIR").c_str(), site.GetString("LASTERROR").c_str());
      if (site.eof()) break;
    }
    return 0;
  }
  if (argc < 3 || (command != "add" && command != "set")) return Usage();
  const std::string name = argv[2];
  const std::vector<std::string> assignments(argv + 3, argv + argc);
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
  if (!*found) return Fail("there is no profile named " + name);
  if (assignments.empty()) return Usage();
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
