/*
 * Holds the client records of IPMain in memory and collects new ones until they are saved. Load
 * fills the table, Find looks a client up, the two Add methods create records that wait in
 * pending_, and Flush appends those and then updates stored records newly marked as spiders. A
 * waiting record points at its entry in the table and reads the spider flag, country and visit
 * time from there at flush time, so changes made after adding are saved too. Texts that differ
 * from the key are kept apart in own_texts_, in the order of the waiting records.
 */
#include "mergemonitor/aggregators/client_masters.h"

#include <cstring>

#include "mergemonitor/aggregators/flush_writer.h"
#include "platform/xbase/database.h"

namespace orv::agg {

namespace {

// Load reads the columns by position. The order by rowid decides which of several records of one
// client is kept.
const std::string kReadMasters =
    "SELECT rowid, \"IP\", \"FIRSTVISIT\", \"PREVVISIT\", \"COUNTRYCOD\", \"SPIDER\" "
    "FROM \"IPMain\" WHERE \"_DELETED\" = 0 ORDER BY rowid";
const std::string kAppendForClientStats =
    "INSERT INTO \"IPMain\" (\"IP\", \"BROWSHORT\", \"IPRESOLVED\", \"RESOLVED\", \"COUNTRYCOD\", "
    "\"REGIONCODE\", \"SPIDER\", \"FIRSTVISIT\", \"PREVVISIT\") "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
// Names just four columns; the others take their column defaults.
const std::string kAppendForErrors =
    "INSERT INTO \"IPMain\" (\"IP\", \"IPRESOLVED\", \"COUNTRYCOD\", \"SPIDER\") "
    "VALUES (?1, ?2, ?3, ?4)";
const std::string kMarkSpider = "UPDATE \"IPMain\" SET \"SPIDER\" = 1 WHERE rowid = ?1";

// The largest length a 16-bit count can hold, as used in OwnTexts.
constexpr std::size_t kMaxPendingText = 0xFFFF;
// A waiting record's browser and region share one pooled text of at most 255 bytes.
constexpr std::size_t kMaxPooledBrowser = 200;
// One length byte, 200 bytes of browser and 54 of region make exactly 255.
constexpr std::size_t kMaxPooledRegion = 54;

// The result is a view of the builder's key, so kb must outlive its use and the next call with the
// same kb replaces it.
std::string_view ClientKey(std::string_view client, KeyBuilder& kb) {
  kb.Reset();
  kb.Add(client, kMaxKeyPartWidth);
  return kb.view();
}

}  // namespace

// Falls back on the key part in the table when the record has no client text of its own.
std::string_view ClientMasters::ClientOf(const Pending& p, const OwnTexts* own) noexcept {
  return own != nullptr && own->client ? own->Text(0)
                                       : KeyParts::At(KeyTable<Master>::KeyOf(*p.master), 0);
}

// A resolved name equal to the client is not stored, so its absence means the client itself.
std::string_view ClientMasters::ResolvedOf(const Pending& p, const OwnTexts* own) noexcept {
  return own != nullptr && own->resolved ? own->Text(1) : ClientOf(p, own);
}

// The first byte is the browser's length: 7, "Firefox", "Europe" gives bytes 1 to 7. The cast
// matters because a length such as 200 would be negative in a signed char.
std::string_view ClientMasters::BrowserOf(const Pending& p) noexcept {
  const std::string_view t = p.agent.view();
  return t.empty() ? t : t.substr(1, static_cast<unsigned char>(t[0]));
}

// The region is whatever follows the browser, so it needs no length of its own; in the example
// above it starts at byte 8.
std::string_view ClientMasters::RegionOf(const Pending& p) noexcept {
  const std::string_view t = p.agent.view();
  return t.empty() ? t : t.substr(1 + static_cast<unsigned char>(t[0]));
}

// SQLite changes this number when another connection commits to the file, not for this
// connection's own writes. Two values can be compared only when they come from the same
// connection.
Result<std::int64_t> ClientMasters::DataVersion(xbase::Database& db) {
  auto st = db.Query("PRAGMA data_version");
  if (!st.ok()) return st.status();
  const Result<bool> row = st->Step();
  if (!row.ok() || !*row) return Status::Io("reading the data version: " + st->ErrorMessage());
  return st->Int(0);
}

Status ClientMasters::Load(xbase::Database& db) {
  // Taken before the rows are read: a commit by another connection in between gives a different
  // number next time, and the records are read again.
  auto version = DataVersion(db);
  if (!version.ok()) return version.status();
  // Held records stay good while no other connection has changed the file.
  if (loaded_ && *version == data_version_) return Status::Ok();
  // This also drops waiting records and spider marks not yet flushed, and Master pointers handed
  // out earlier must not be used after it.
  Forget();
  data_version_ = *version;
  ORV_RETURN_IF_ERROR(db.EnsureTable("IPMain"));
  auto st = db.Query(kReadMasters);
  if (!st.ok()) return st.status();
  KeyBuilder kb;
  for (;;) {
    const Result<bool> row = st->Step();
    if (!row.ok()) return Status::Io("reading the client master records: " + st->ErrorMessage());
    if (!*row) break;
    // A client is cut at the field's width before it is sought, so a longer stored address (or
    // one that is no text) is never found.
    if (!st->IsText(1)) continue;
    const std::string_view ip = st->Text(1);
    if (ip.size() > kClientWidth) continue;
    bool inserted = false;
    Master& m = masters_.FindOrInsert(ClientKey(ip, kb), &inserted);
    if (!inserted) continue;  // the first record of the client in record order is the one sought
    m.rowid = st->Int(0);
    m.first_visit = st->Real(2);
    m.prev_visit = st->Real(3);
    countries_.Set(m.country, st->Text(4), 255);
    m.spider = st->Int(5) != 0;
    // -1 means the record is stored and has a rowid; 0 or more is its place in pending_.
    m.pending = -1;
  }
  // Set only after the last row, so a read that failed halfway is started afresh by the next Load.
  loaded_ = true;
  return Status::Ok();
}

ClientMasters::Master* ClientMasters::Find(std::string_view client) const noexcept {
  KeyBuilder kb;
  return masters_.Find(ClientKey(client, kb));
}

// Hashes the built key, not the raw text, so clients that share a key share the hash.
std::uint32_t ClientMasters::HashOf(std::string_view client) const noexcept {
  KeyBuilder kb;
  return masters_.HashOf(ClientKey(client, kb));
}

ClientMasters::Master& ClientMasters::Add(std::string_view client, Kind kind,
                                          const NewMaster& values) {
  KeyBuilder kb;
  bool inserted = false;
  // A key already present is no error: its entry is overwritten with the new values and tied to
  // the new waiting record.
  Master& m = masters_.FindOrInsert(ClientKey(client, kb), &inserted);
  m.rowid = 0;
  countries_.Set(m.country, values.country, 255);
  m.spider = values.spider;
  m.first_visit = m.prev_visit = kind == Kind::kClientStats ? values.visit : 0;
  // The place p gets when it is pushed at the end; nothing may be added to pending_ in between.
  m.pending = static_cast<std::int32_t>(pending_.size());
  m.waiting_for_errors = kind == Kind::kErrors;
  m.waiting_resolved = values.is_resolved;
  Pending p{.master = &m, .agent = {}};
  // Each text is cut at what a length can hold (every field is far narrower).
  std::string_view texts[2] = {CutText(client, kMaxPendingText),
                               CutText(values.resolved, kMaxPendingText)};
  // The key part is the client byte for byte when this record made the key.
  const bool client_own = !inserted || KeyParts::At(ClientKey(client, kb), 0) != texts[0];
  // A client that made its own key and has a 12-byte resolved name stores just that name, with
  // lengths 0 and 12. If the name equals the client, no entry is made at all.
  const bool resolved_own = texts[1] != texts[0];
  if (client_own || resolved_own) {
    OwnTexts own{.pending = pending_.size(),
                 .texts = nullptr,
                 .lengths = {},
                 .client = client_own,
                 .resolved = resolved_own};
    if (!client_own) texts[0] = {};
    if (!resolved_own) texts[1] = {};
    std::size_t total = 0;
    for (std::size_t i = 0; i < 2; ++i) {
      own.lengths[i] = static_cast<std::uint16_t>(texts[i].size());
      total += texts[i].size();
    }
    // Both texts can be empty here: an empty resolved name for a non-empty client is still flagged
    // as its own, so it is saved empty and not replaced by the client.
    if (total != 0) {
      char* at = static_cast<char*>(texts_.Allocate(total, 1));
      own.texts = at;
      for (const std::string_view t : texts) {
        if (!t.empty()) std::memcpy(at, t.data(), t.size());
        at += t.size();
      }
    }
    own_texts_.push_back(own);
  }
  const std::string_view browser = CutText(values.browser_short, kMaxPooledBrowser);
  const std::string_view region = CutText(values.region, kMaxPooledRegion);
  // With neither text the pooled value stays empty, which BrowserOf and RegionOf read as two empty
  // texts.
  if (!browser.empty() || !region.empty()) {
    char agent[1 + kMaxPooledBrowser + kMaxPooledRegion];
    agent[0] = static_cast<char>(browser.size());
    if (!browser.empty()) std::memcpy(agent + 1, browser.data(), browser.size());
    if (!region.empty()) std::memcpy(agent + 1 + browser.size(), region.data(), region.size());
    agents_.Set(p.agent, std::string_view(agent, 1 + browser.size() + region.size()), sizeof agent);
  }
  pending_.push_back(p);
  return m;
}

ClientMasters::Master& ClientMasters::AddForClientStats(std::string_view client,
                                                        const NewMaster& values) {
  return Add(client, Kind::kClientStats, values);
}

ClientMasters::Master& ClientMasters::AddForErrors(std::string_view client,
                                                   const NewMaster& values) {
  return Add(client, Kind::kErrors, values);
}

void ClientMasters::MarkSpider(Master& m) {
  if (m.spider) return;
  m.spider = true;
  // A waiting record takes the flag along in its INSERT; a stored one needs an UPDATE. The early
  // return above keeps a rowid from being listed twice.
  if (m.pending < 0) spider_marks_.push_back(m.rowid);
}

Status ClientMasters::Flush(xbase::Database& db) {
  std::size_t next_own = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const Pending& p = pending_[i];
    const OwnTexts* own = nullptr;
    // Both lists run in the same order, so one forward pass pairs them: with own texts for records
    // 2 and 5, next_own stays at the first until i is 2, then waits for 5.
    if (next_own < own_texts_.size() && own_texts_[next_own].pending == i)
      own = &own_texts_[next_own++];
    Master& m = *p.master;
    const FlushValue spider = FlushValue::Int(m.spider ? 1 : 0);
    std::int64_t rowid = 0;
    if (!m.waiting_for_errors) {
      // The order follows ?1 to ?9 of the statement. The first visit is bound twice, so the
      // previous visit starts out equal to it, whatever prev_visit holds by now.
      const FlushValue values[] = {FlushValue::Text(ClientOf(p, own)),
                                   FlushValue::Text(BrowserOf(p)),
                                   FlushValue::Text(ResolvedOf(p, own)),
                                   FlushValue::Int(m.waiting_resolved ? 1 : 0),
                                   FlushValue::Text(m.country.view()),
                                   FlushValue::Text(RegionOf(p)),
                                   spider,
                                   FlushValue::Real(m.first_visit),
                                   FlushValue::Real(m.first_visit)};
      ORV_RETURN_IF_ERROR(AppendBound(db, kAppendForClientStats, values, &rowid));
    } else {
      const FlushValue values[] = {FlushValue::Text(ClientOf(p, own)),
                                   FlushValue::Text(ResolvedOf(p, own)),
                                   FlushValue::Text(m.country.view()), spider};
      ORV_RETURN_IF_ERROR(AppendBound(db, kAppendForErrors, values, &rowid));
    }
    // From here on the entry counts as stored, so a later MarkSpider lists this rowid for an
    // UPDATE.
    m.rowid = rowid;
    m.pending = -1;
  }
  std::deque<Pending>().swap(pending_);  // the save goes on without them and their texts
  std::deque<OwnTexts>().swap(own_texts_);
  // The texts go only after the records that point into them. countries_ stays, as the entries in
  // masters_ still use it.
  texts_.Clear();
  agents_.Clear();
  // If an update fails, the marks stay listed; repeating one is harmless because it sets the same
  // value again.
  for (const std::int64_t rowid : spider_marks_) {
    const FlushValue id[] = {FlushValue::Int(rowid)};
    ORV_RETURN_IF_ERROR(ExecBound(db, kMarkSpider, id));
  }
  spider_marks_.clear();
  return Status::Ok();
}

// Empties the memory without writing anything. Clearing loaded_ makes the next Load read the table
// even if the data version is unchanged.
void ClientMasters::Forget() {
  masters_.Clear();
  countries_.Clear();
  texts_.Clear();
  agents_.Clear();
  pending_.clear();
  own_texts_.clear();
  spider_marks_.clear();
  loaded_ = false;
}

}  // namespace orv::agg
