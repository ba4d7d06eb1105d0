#include "mergemonitor/data/address_names.h"

#include <sqlite3.h>

#include <algorithm>

#include "base/ascii.h"
#include "platform/sqlite/glue.h"
#include "platform/xbase/database.h"
#include "shared/funcs.h"

namespace orv::merge {

namespace {

constexpr std::size_t kNameBytes = 50;

using sqlite::ColumnNumber;
using sqlite::Transient;

std::string ColumnBytes(sqlite3_stmt* st, int col) {
  const void* p = sqlite3_column_blob(st, col);
  const int n = sqlite3_column_bytes(st, col);
  return p != nullptr && n > 0
             ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string();
}

Status SqlError(xbase::Database& db, std::string_view what) {
  return Status::Io(std::string(what) + ": " + sqlite3_errmsg(db.handle()));
}

}  // namespace

std::string DecipherName(std::string_view text, const shared::StoredValueKey& key) {
  std::string buf(kNameBytes, '\0');
  std::copy_n(text.begin(), std::min(text.size(), kNameBytes), buf.begin());
  return shared::Rc4(buf, key.bytes.data(), key.bytes.size());
}

std::string CutName(std::string_view text) {
  std::size_t n = text.empty() ? 0 : 1;
  while (n < text.size()) {
    const auto c = static_cast<unsigned char>(text[n]);
    if (c < 32 || c > 122) break;
    ++n;
  }
  return std::string(text.substr(0, n));
}

AddressNames::AddressNames(std::vector<NameRange> ranges, shared::StoredValueKey key)
    : ranges_(std::move(ranges)), key_(key) {
  std::stable_sort(ranges_.begin(), ranges_.end(),
                   [](const NameRange& a, const NameRange& b) { return a.start < b.start; });
}

Result<std::vector<NameRange>> AddressNames::LoadRanges(xbase::Database& datamain) {
  std::vector<NameRange> out;
  if (!datamain.Find("IPMasternew").ok()) return out;
  ORV_RETURN_IF_ERROR(datamain.EnsureTable("IPMasternew"));
  auto st_or = datamain.Prepare(
      "SELECT \"INTIPSTART\", \"INTIPEND\", \"IPENCRYPT\" FROM \"IPMasternew\" WHERE \"_DELETED\" "
      "= 0");
  if (!st_or.ok()) return st_or.status();
  sqlite3_stmt* st = *st_or;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    out.push_back({ColumnNumber(st, 0), ColumnNumber(st, 1), ColumnBytes(st, 2)});
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return SqlError(datamain, "reading IPMasternew");
  return out;
}

std::string AddressNames::LookupAddressName(std::string_view address) {
  if (address.size() > 15) return std::string(address);
  if (has_last_ && address == last_address_) return last_result_;
  last_address_.assign(address);
  has_last_ = true;
  ++searches_;
  std::string result(address);
  const std::int64_t n = shared::IpToNumber(address);
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), n,
                             [](std::int64_t v, const NameRange& r) { return v < r.start; });
  if (it != ranges_.begin()) {
    --it;
    if (it->end == 0 || it->end >= n) {
      const std::string cut = CutName(DecipherName(it->enciphered_name, key_));
      const std::string name(ascii::TrimControls(cut));
      if (!name.empty()) result = name;
    }
  }
  last_result_ = result;
  return result;
}

Result<int> AddressNames::ResolveAddresses(xbase::Database& stats) {
  if (ranges_.size() <= 9) return 0;
  ORV_RETURN_IF_ERROR(stats.EnsureTable("IPMain"));
  struct Client {
    std::int64_t rowid;
    std::string ip;
  };
  std::vector<Client> clients;
  {
    auto st_or = stats.Prepare(
        "SELECT rowid, \"IP\" FROM \"IPMain\" WHERE \"_DELETED\" = 0 AND \"RESOLVED\" = 0 AND "
        "(trim(\"IPRESOLVED\") = '' OR \"IPRESOLVED\" = \"IP\") ORDER BY rowid");
    if (!st_or.ok()) return st_or.status();
    sqlite3_stmt* st = *st_or;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      clients.push_back({sqlite3_column_int64(st, 0), p ? std::string(p) : std::string()});
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return SqlError(stats, "reading IPMain");
  }
  auto upd_or =
      stats.Prepare("UPDATE \"IPMain\" SET \"IPRESOLVED\" = ?1, \"RESOLVED\" = 1 WHERE rowid = ?2");
  if (!upd_or.ok()) return upd_or.status();
  sqlite3_stmt* upd = *upd_or;
  ORV_RETURN_IF_ERROR(stats.Begin());
  int written = 0;
  for (const Client& c : clients) {
    std::string_view ip = ascii::Trim(c.ip);
    if (ip.size() > 80) ip = ip.substr(0, 80);
    if (ip.empty()) continue;
    std::string name = LookupAddressName(ip);
    if (name.size() > 50) name.resize(50);
    sqlite3_bind_text64(upd, 1, name.data(), name.size(), Transient(), SQLITE_UTF8);
    sqlite3_bind_int64(upd, 2, c.rowid);
    const int rc = sqlite3_step(upd);
    sqlite3_reset(upd);
    sqlite3_clear_bindings(upd);
    if (rc != SQLITE_DONE) {
      Status s = SqlError(stats, "writing IPMain");
      stats.Rollback().IgnoreOnPurpose();  // s says why
      return s;
    }
    ++written;
  }
  ORV_RETURN_IF_ERROR(stats.Commit());
  return written;
}

}  // namespace orv::merge
