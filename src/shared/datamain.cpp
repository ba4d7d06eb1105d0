#include "shared/datamain.h"

#include <cstdio>
#include <cstdlib>

#include "platform/datetime/datetime.h"
#include "platform/paths/paths.h"
#include "shared/datamain_catalogue.h"

namespace orv::shared {
namespace {

// One integer from a query on the profile table; `found` false when the query gave no row or NULL.
Result<std::int64_t> QueryInt(xbase::Database& db, const std::string& sql, std::int64_t bound,
                              bool& found) {
  auto st = db.Query(sql);
  if (!st.ok()) return st.status();
  if (sql.find("?1") != std::string::npos) ORV_RETURN_IF_ERROR(st->BindInt(1, bound));
  const Result<bool> row = st->Step();
  if (!row.ok()) return Status::Io("reading the profile table: " + row.status().message());
  found = *row && !st->IsNull(0);
  const std::int64_t v = found ? st->Int(0) : 0;
  return v;
}

}  // namespace

Result<std::unique_ptr<xbase::Database>> OpenDatamain(const std::filesystem::path& base,
                                                      xbase::DatabaseOptions options) {
  auto folder = paths::Resolve(base, kDatamainFolder);
  if (!folder.ok()) return folder.status();
  return xbase::Database::Open(*folder, kDatamainFile, DatamainCatalogue(), std::move(options));
}

std::int64_t ProfileIndexCandidate(dt::DateTime now, std::int64_t record_count) {
  const dt::Time t = dt::DecodeTime(now);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d%03d%04lld", t.second, t.millisecond,
                static_cast<long long>(record_count + 1));
  std::string text(buf);
  text = text.substr(0, 30);
  return text.size() > 18 ? kMaxProfileIndex + 1 : std::strtoll(text.c_str(), nullptr, 10);
}

Result<std::int64_t> NewProfileIndex(xbase::Table& site, dt::DateTime now) {
  xbase::Database& db = site.database();
  const std::string table = xbase::QuoteName(site.def().name());
  auto count = site.RecordCount();
  if (!count.ok()) return count.status();
  bool found = false;
  const std::int64_t candidate = ProfileIndexCandidate(now, *count);
  if (candidate >= 1 && candidate <= kMaxProfileIndex) {
    auto used = QueryInt(db, "SELECT 1 FROM " + table + " WHERE PROFINDEX = ?1", candidate, found);
    if (!used.ok()) return used.status();
    if (!found) return candidate;
  }
  auto largest = QueryInt(db, "SELECT max(PROFINDEX) FROM " + table, 0, found);
  if (!largest.ok()) return largest.status();
  const std::int64_t next = found ? *largest + 1 : 1;
  if (next >= 1 && next <= kMaxProfileIndex) return next;
  // At the limit: the lowest number with no record.
  auto one_used = QueryInt(db, "SELECT 1 FROM " + table + " WHERE PROFINDEX = 1", 0, found);
  if (!one_used.ok()) return one_used.status();
  if (!found) return std::int64_t{1};
  auto gap = QueryInt(
      db,
      "SELECT a.PROFINDEX + 1 FROM " + table +
          " a WHERE a.PROFINDEX >= 1 AND a.PROFINDEX < ?1 AND " + "NOT EXISTS (SELECT 1 FROM " +
          table + " b WHERE b.PROFINDEX = a.PROFINDEX + 1) " + "ORDER BY a.PROFINDEX LIMIT 1",
      kMaxProfileIndex, found);
  if (!gap.ok()) return gap.status();
  if (!found) return Status::Refused("every profile number is in use");
  return *gap;
}

Status FillNewProfileDefaults(xbase::Table& site, const dt::Clock& clock) {
  auto index = NewProfileIndex(site, clock.Now());
  if (!index.ok()) return index.status();
  ORV_RETURN_IF_ERROR(site.SetInt("PROFINDEX", *index));

  xbase::TableOptions ro;
  ro.read_only = true;
  auto global = xbase::Table::Open(site.database(), kGlobalTable, ro);
  if (!global.ok()) return global.status();
  const xbase::Table& g = **global;  // on its first record, or blank values when it has none
  ORV_RETURN_IF_ERROR(site.SetString("SIMPACKAGE", g.GetString("SIMPACKAGE")));
  for (std::string_view flag : {"XSCRIPTS", "XJUNK", "XIMAGES", "XUSECOOKIE"})
    ORV_RETURN_IF_ERROR(site.SetBool(flag, g.GetBool(flag)));
  ORV_RETURN_IF_ERROR(site.SetDouble("VISITLEN", g.GetDouble("VISITLEN")));
  ORV_RETURN_IF_ERROR(site.SetString("CAMPIDENT", "source"));
  ORV_RETURN_IF_ERROR(site.SetBool("PROTECT", false));
  return site.SetString("CNTVISIT", "Each file");
}

xbase::AfterAppendHook NewProfileHook(const dt::Clock& clock) {
  return [&clock](xbase::Table& site) { return FillNewProfileDefaults(site, clock); };
}

Status AppendProfile(xbase::Table& site, const dt::Clock& clock,
                     const std::function<Status(xbase::Table&)>& fill) {
  xbase::Transaction txn(site.database());
  ORV_RETURN_IF_ERROR(txn.status());
  ORV_RETURN_IF_ERROR(site.Append());
  Status s = site.GetInt("PROFINDEX") == 0 ? FillNewProfileDefaults(site, clock) : Status::Ok();
  if (s.ok() && fill) s = fill(site);
  if (s.ok()) s = site.Post();
  if (!s.ok()) {
    site.Cancel();
    return s;
  }
  s = txn.Commit();
  if (!s.ok())
    site.First()
        .IgnoreOnPurpose();  // the record was rolled back; the commit error is the one to report
  return s;
}

Status WriteSecretField(xbase::Table& table, std::string_view field, std::string_view secret,
                        const StoredValueKey& key) {
  ORV_RETURN_IF_ERROR(CheckSecretLength(secret));
  return table.SetString(field, EncryptHexPassword(secret, key));
}

std::string ReadSecretField(const xbase::Table& table, std::string_view field,
                            const StoredValueKey& key) {
  const std::string stored = table.GetString(field);
  if (stored.empty()) return "";
  return DecryptHexPassword(stored, key);
}

}  // namespace orv::shared
