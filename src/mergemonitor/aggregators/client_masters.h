#pragma once
// ClientMasters: the client master records (table IPMain) of a profile run, held in memory so
// that counting a line runs no statement to find or add its client.
//
// Load reads every live record once, before the first line: for each client address the first
// record in record order, addresses compared without case as the IP index compares them. A client
// seen for the first time gets a new record in memory; Flush (the start of the save) appends the
// new records in the order their clients were first seen, so they get the record numbers they
// would have had if appended one by one, and sets the spider marks given since the load. A
// committed save keeps every record known (the new ones with their numbers) while no other
// connection changes the file; after a rollback the store is dropped (Forget) and read again
// before the next line.
//
// Used by TfrmIP (clients of counted lines, with visit times) and TfrmErrors (clients of failed
// requests); both read the same records, so a client one of them added is found by the other.
// Not thread-safe: one store belongs to one run's aggregator set.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "mergemonitor/aggregators/key_table.h"
#include "mergemonitor/aggregators/text_pool.h"

namespace orv::xbase {
class Database;
}

namespace orv::agg {

struct ClientDayNode;  // tfrmip.h

class ClientMasters {
 public:
  static constexpr std::size_t kClientWidth = 50;  // IPMain's IP field

  // What a record holds of the fields the aggregators read back (as the record would give them),
  // and the client statistics' state of the client while they count its lines.
  struct Master {
    std::int64_t rowid;  // 0 while the record waits for the save
    // FIRSTVISIT and PREVVISIT as stored; the client statistics move them on with the client's
    // lines and write them back at their flush (the save appends a waiting record first).
    double first_visit;
    double prev_visit;
    PooledText country;  // COUNTRYCOD as stored (a record's country of more than 255 bytes, in
                         // none this system writes, is held cut there)
    // The client statistics' own (TfrmIP): the node of the client's latest day, its country and
    // region, that day, and the round of lines (from one save to the next) they belong to; a
    // record whose round is not the current one has none of them yet.
    ClientDayNode* day_node;
    PooledText place;
    std::int32_t day;
    std::uint32_t round;
    std::int32_t pending;  // index of its waiting append, or -1
    bool spider;
    // While it waits: made by the failed requests (their fields only), and its RESOLVED.
    bool waiting_for_errors;
    bool waiting_resolved;
  };

  // The values of a new record, as the aggregator that makes it gives them.
  struct NewMaster {
    std::string_view browser_short;  // BROWSHORT (the client statistics' records only)
    std::string_view resolved;       // IPRESOLVED
    bool is_resolved = false;        // RESOLVED (the client statistics' records only)
    std::string_view country;        // COUNTRYCOD
    std::string_view region;         // REGIONCODE (the client statistics' records only)
    bool spider = false;
    double visit = 0;  // FIRSTVISIT and PREVVISIT (the client statistics' records only)
  };

  explicit ClientMasters(HashMode mode = HashMode::kFolded) : masters_(mode) {}

  // Reads the live records of IPMain, unless they are held already and no other connection has
  // changed the file since (SQLite's data version). Run it inside the write transaction, before
  // the lines. Io when reading fails.
  Status Load(xbase::Database& db);
  bool loaded() const noexcept { return loaded_; }

  // The record of `client` (cut at kClientWidth by the caller), or nullptr.
  Master* Find(std::string_view client) const noexcept;

  // Looking ahead (key_table.h): the hash `client` is filed under, its slot, the entry there.
  std::uint32_t HashOf(std::string_view client) const noexcept;
  const void* SlotAhead(std::uint32_t hash) const noexcept { return masters_.SlotAhead(hash); }
  const KeyTable<Master>::Entry* EntryAhead(std::uint32_t hash) const noexcept {
    return masters_.EntryAhead(hash);
  }

  // A new record made by the client statistics (every field of NewMaster) or by the failed
  // requests (IP, IPRESOLVED, COUNTRYCOD and SPIDER only; the other fields keep their defaults).
  Master& AddForClientStats(std::string_view client, const NewMaster& values);
  Master& AddForErrors(std::string_view client, const NewMaster& values);

  // Marks the record a spider's (written at the next Flush).
  void MarkSpider(Master& m);

  // Appends the waiting records in order, then sets the spider marks given since the last Flush.
  // Runs inside the save's transaction; on failure the caller rolls back and calls Forget.
  Status Flush(xbase::Database& db);

  // Drops everything held; the next Load reads the table again.
  void Forget();

  std::size_t size() const noexcept { return masters_.size(); }

 private:
  enum class Kind : std::uint8_t { kClientStats, kErrors };
  // A new record waiting for the save: a run over a log of many new clients holds one of these
  // for each, so it is kept small. Its client is the master's key and its resolved name the
  // client, unless an OwnTexts of its index says otherwise (a record made for a key held
  // already, in other case; a name other than the client). BROWSHORT and REGIONCODE, of few
  // values, are one text of the pool `agents_` (BrowserOf, RegionOf; held cut at 200 and 54
  // bytes, where the client statistics give at most 40 and 13).
  // It is appended with the master's first visit as FIRSTVISIT and PREVVISIT: the visit it was
  // made with, moved on by the client statistics' lines, which write both visit times in the
  // same save (a record made again for a key held already, which no caller does, would take the
  // later values, as it takes its country).
  struct Pending {
    Master* master;
    PooledText agent;  // the browser's length, the browser, the region
  };
  // The client and resolved name of a waiting record where they are its own, one after the other
  // in texts_, in the order of the records.
  struct OwnTexts {
    std::size_t pending;  // the record's index
    const char* texts;
    std::uint16_t lengths[2];
    bool client;
    bool resolved;
    std::string_view Text(std::size_t i) const noexcept {
      return std::string_view(texts + (i == 0 ? 0 : lengths[0]), lengths[i]);
    }
  };
  static std::string_view BrowserOf(const Pending& p) noexcept;
  static std::string_view RegionOf(const Pending& p) noexcept;
  static std::string_view ClientOf(const Pending& p, const OwnTexts* own) noexcept;
  static std::string_view ResolvedOf(const Pending& p, const OwnTexts* own) noexcept;
  Master& Add(std::string_view client, Kind kind, const NewMaster& values);
  static Result<std::int64_t> DataVersion(xbase::Database& db);

  KeyTable<Master> masters_;
  TextPool countries_;  // the records' countries
  Arena texts_;         // the waiting records' clients and names, until the Flush that writes them
  TextPool agents_;     // the waiting records' browsers and regions, as long
  std::deque<Pending> pending_;             // in the order the clients were first seen
  std::deque<OwnTexts> own_texts_;          // the few records with texts of their own, in order
  std::vector<std::int64_t> spider_marks_;  // stored records marked since the last Flush
  bool loaded_ = false;
  std::int64_t data_version_ = 0;
};

}  // namespace orv::agg
