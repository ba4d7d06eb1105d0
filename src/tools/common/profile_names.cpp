/*
 * Reads the profile names from the installation's database, opened read-only, and matches a given
 * name against them. FindProfileName calls ProfileNames afresh each time, so nothing is cached
 * between calls. A failed read passes its status on, while an unmatched name gives NotFound.
 */
#include "tools/common/profile_names.h"

#include "base/ascii.h"
#include "platform/cli/nearest_names.h"
#include "platform/xbase/table.h"
#include "shared/datamain.h"

namespace orv::tools {

Result<std::vector<std::string>> ProfileNames(const std::filesystem::path& base) {
  xbase::DatabaseOptions options;
  options.read_only = true;
  auto db = shared::OpenDatamain(base, options);
  if (!db.ok()) return Status::NotFound(db.status().message() + " (run orvinit first)");
  auto table = xbase::Table::Open(**db, "sSite");
  if (!table.ok()) return table.status();
  xbase::Table& site = **table;
  std::vector<std::string> names;
  for (Status s = site.First(); s.ok() && site.has_record() && !site.eof(); s = site.Next())
    names.emplace_back(ascii::Trim(site.GetString("DESCRIPT")));
  return names;
}

Result<std::string> FindProfileName(const std::filesystem::path& base, std::string_view wanted) {
  auto names = ProfileNames(base);
  if (!names.ok()) return names.status();
  const std::string_view key = ascii::Trim(wanted);
  // Of names that differ only in case, the first in table order wins.
  for (const std::string& name : *names)
    if (ascii::EqualsIgnoreCase(name, key)) return name;
  return Status::NotFound(cli::NoSuchName("profile", wanted, *names));
}

}  // namespace orv::tools
