#include "mergemonitor/data/address_names.h"

#include <algorithm>

#include "base/ascii.h"
#include "platform/sqlite/statement.h"
#include "platform/xbase/database.h"
#include "shared/funcs.h"

namespace orv::merge {

namespace {

constexpr std::size_t kNameBytes = 50;

// `what` and SQLite's reason of a failed step.
Status SqlError(std::string_view what, const Status& failed) {
  return Status::Io(std::string(what) + ": " + failed.message());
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
  auto st = datamain.Query(
      "SELECT \"INTIPSTART\", \"INTIPEND\", \"IPENCRYPT\" FROM \"IPMasternew\" WHERE \"_DELETED\" "
      "= 0");
  if (!st.ok()) return st.status();
  while (true) {
    const Result<bool> row = st->Step();
    if (!row.ok()) return SqlError("reading IPMasternew", row.status());
    if (!*row) break;
    out.push_back({st->Number(0), st->Number(1), std::string(st->Blob(2))});
  }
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
    auto st = stats.Query(
        "SELECT rowid, \"IP\" FROM \"IPMain\" WHERE \"_DELETED\" = 0 AND \"RESOLVED\" = 0 AND "
        "(trim(\"IPRESOLVED\") = '' OR \"IPRESOLVED\" = \"IP\") ORDER BY rowid");
    if (!st.ok()) return st.status();
    while (true) {
      const Result<bool> row = st->Step();
      if (!row.ok()) return SqlError("reading IPMain", row.status());
      if (!*row) break;
      clients.push_back({st->Int(0), std::string(st->Text(1))});
    }
  }
  auto upd =
      stats.Query("UPDATE \"IPMain\" SET \"IPRESOLVED\" = ?1, \"RESOLVED\" = 1 WHERE rowid = ?2");
  if (!upd.ok()) return upd.status();
  ORV_RETURN_IF_ERROR(stats.Begin());
  int written = 0;
  for (const Client& c : clients) {
    std::string_view ip = ascii::Trim(c.ip);
    if (ip.size() > 80) ip = ip.substr(0, 80);
    if (ip.empty()) continue;
    std::string name = LookupAddressName(ip);
    if (name.size() > 50) name.resize(50);
    Status s = upd->BindText(1, name);
    if (s.ok()) s = upd->BindInt(2, c.rowid);
    if (s.ok()) s = upd->Run();
    upd->Reset();
    if (!s.ok()) {
      s = SqlError("writing IPMain", s);
      stats.Rollback().IgnoreOnPurpose();  // s says why
      return s;
    }
    ++written;
  }
  ORV_RETURN_IF_ERROR(stats.Commit());
  return written;
}

}  // namespace orv::merge
