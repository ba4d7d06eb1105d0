#pragma once
// What a profile run gives its aggregators: the settings fixed for the run, the values the
// breakdown engine and the aggregators share line by line, the profile's statistics database and
// the client directory (address ranges of Datamain and the country list).
//
// The engine owns all of it and keeps it alive while the AggregatorSet lives.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "mergemonitor/aggregators/key_table.h"

namespace orv::xbase {
class Database;
}
namespace orv::shared {
class TMDM;
}

namespace orv::agg {

// Fixed for one run (read from the profile row, the global settings and the lookup lists).
struct RunSettings {
  // SiteType "Interactive": the complete log is written line by line and the IP aggregator uses
  // its interactive adder.
  bool interactive = false;
  // ProfilType: 1 traffic (anything else), 2 "Proxy", 3 "Media".
  int profile_kind = 1;
  // The global VISITLEN in minutes; 0 or less is taken as 30.
  int visit_timeout_minutes = 30;
  // "[short name]" of every spider of the browser-type list, concatenated.
  std::string spider_names;
  // The one client address that always counts as a spider (a setting; empty = none).
  std::string spider_address;
  // ".ext." list of the document, audio and video extensions (IsDocumentOrMediaExt).
  std::string document_media_exts;
  // The breakdown's switch for the IP master look-up of host names.
  bool master_lookup = true;
  // How the in-memory tables hash their keys (tests run with every key colliding).
  HashMode hash_mode = HashMode::kFolded;
  // The complete log's seconds are written while the lines are read (by a writer thread into
  // Complete, on the run's connection when it is opened serialized), once they lie
  // `complete_hold_minutes` of log time behind the newest second, at least
  // `complete_handoff_seconds` at a time.
  bool complete_early_write = true;
  int complete_hold_minutes = 15;
  std::size_t complete_handoff_seconds = 4096;
  // The client statistics' days are written the same way (by a writer thread into IP), once the
  // newest line lies `ip_hold_minutes` of log time past a day's end.
  bool ip_early_write = true;
  int ip_hold_minutes = 15;
  // Helper threads that work out the flushes' key orders while the save writes (FlushPreparer);
  // 0: each flush sorts its keys itself.
  int save_helpers = 3;

  int VisitTimeoutMinutes() const noexcept {
    return visit_timeout_minutes <= 0 ? 30 : visit_timeout_minutes;
  }

  // Takes the spider names and the document, audio and video extensions from the lookup lists.
  // The failure of a list that cannot be read is returned; the values read so far are kept.
  Status TakeLookupLists(shared::TMDM& lookups);
};

// Values the engine and the aggregators read and write while a line is handled.
struct BreakdownState {
  std::string search_engine_name;  // the traffic source of the line (query analysis), 30
  std::string search_phrase;       // the line's search phrase (query analysis)

  // The values of a line about to be counted: those its query analysis set (the line's `Files`
  // part, prepared before), else no source and the phrase its tracking cookie gave.
  template <class Line>
  void TakeLine(const Line& line) {
    if (line.Files.prepared) {
      search_engine_name.assign(line.Files.engine_name);
      search_phrase.assign(line.Files.phrase);
    } else {
      search_engine_name.clear();
      search_phrase.assign(line.CampaignDetail);
    }
  }
};

// Address ranges and the country list, for the IP aggregator's client resolution.
class ClientDirectory {
 public:
  virtual ~ClientDirectory() = default;
  struct MasterHit {
    std::string resolved_name;
    std::string country_code;
  };
  // The IPMaster range that holds `address_number`; false when none does. A failure to read the
  // table is returned as a Status through `status` (then the result is false).
  virtual bool FindMaster(std::int64_t address_number, MasterHit* hit, Status* status) = 0;
  // The lower-cased country code of the IPCountry range that starts at or before the number;
  // empty when there is none.
  virtual std::string CountryOfNumber(std::int64_t address_number, Status* status) = 0;
  // The region of a country code in the country list; "Unknown" when there is none.
  virtual std::string RegionOf(std::string_view country_code) = 0;
};

// One known search engine: a row of the search-engine table (engine name, identifying text and
// the query names that carry its search phrase), texts trimmed.
struct SearchEngineRow {
  std::string engine;
  std::string id;
  std::string indicator[3];
  std::string image_name;
  std::string country;
  std::string engine_type;
};

// The category of a requested host, for proxy and media profiles: the category index (-1 when
// none) and whether it is acceptable.
class CategoryLookup {
 public:
  virtual ~CategoryLookup() = default;
  virtual int FindCategoryOf(std::string_view name, bool* acceptable) const = 0;
};

// Flags of the profile row that the aggregators raise.
class ProfileNotes {
 public:
  virtual ~ProfileNotes() = default;
  // The profile has referrer data (RefAvail); called at the first referrer line of a run.
  virtual void SetReferrerAvailable() = 0;
};

struct RunContext {
  xbase::Database* stats = nullptr;  // Sites/<profile>/Data/statistics.db, open for the run
  const RunSettings* settings = nullptr;
  BreakdownState* state = nullptr;
  ClientDirectory* clients = nullptr;  // may be null: countries stay "Unknown"
  // The known search engines; null or empty: referrers are told apart by their host alone.
  const std::vector<SearchEngineRow>* search_engines = nullptr;
  const CategoryLookup* categories = nullptr;  // may be null: every host is of category 19
  ProfileNotes* profile = nullptr;             // may be null
};

}  // namespace orv::agg
