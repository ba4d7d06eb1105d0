#pragma once
// The shape every aggregator of a profile run shares.
//
// An aggregator adds accepted log lines up in memory (a KeyTable on its folded key) and, at the
// save step, adds its sums into its statistics table. Its definition (a row of the catalogue,
// catalogue.h) is immutable and shared; the object made from it holds one run's state only and
// is created by AggregatorSet for one profile run.
//
// Life of an object: created (Create of its catalogue row) -> BindPeers once all exist -> Take()
// for each line -> FlushToTable at each save step (inside the save transaction) -> ClearTree
// when a run is stopped or a save failed -> destroyed with the set.

#include <cstdint>
#include <string_view>

#include "base/status.h"

namespace orv::merge {
class TMyInfo;
}

namespace orv::agg {

using merge::TMyInfo;

// Every aggregator of the system, in the order the breakdown engine creates them.
enum class AggId : std::uint8_t {
  kReferer,          // TfrmReferer
  kXReferer,         // TfrmxReferer
  kXTransact,        // TfrmxTransact
  kVisitIP,          // TfrmVisitIP
  kVisitAuth,        // TfrmVisitAuth
  kXIPCountry,       // TfrmXIPCountry
  kXFileStat,        // TfrmXFileStat
  kXFilnames,        // TfrmXFilnames
  kFiles,            // TfrmFiles
  kLast200Visitors,  // TfrmLast200Visitors
  kFilStat,          // TfrmFilStat
  kBrowser,          // TfrmBrowser
  kViewsPerVisit,    // TfrmViewsPerVisit
  kLengthOfVisit,    // TfrmLengthOfVisit
  kSearchEn,         // TfrmSearchEn
  kPlatform,         // TfrmPlatform
  kAuthUser,         // TfrmAuthUser
  kIP,               // TfrmIP
  kIPClients,        // TfrmIPClients
  kKeyword,          // TfrmKeyword
  kKeywords,         // TfrmKeywords
  kSearchPhrases,    // TfrmSearchPhrases
  kComplete,         // TfrmComplete
  kErrors,           // TfrmErrors
  kWatchStats,       // watch statistics of the profile's watches
  kCount
};
inline constexpr std::size_t kAggCount = static_cast<std::size_t>(AggId::kCount);

// The operations by which the per-line loop hands a line to an aggregator (LineStep of
// catalogue.h). An aggregator answers those it has and ignores the others.
enum class Call : std::uint8_t {
  kAddLine,         // AddLine: fold the line in
  kDetect,          // browser detection: set the line's browser name
  kVisitFollowUp,   // after the IP step: SetLastFileIndex, SetDownloadKeys
  kAddConversion,   // a line that reached a conversion page (second adder)
  kAddTransaction,  // a transaction line (second adder of the transaction statistics)
  kAddImage,        // files again, for an image line
  kAddErrorLine,    // a line with status 400..1000 (error path)
  kEntryPage,       // the line opened a visit at its file (file statistics)
};

class AggregatorSet;

class Aggregator {
 public:
  virtual ~Aggregator() = default;

  // Looks up the other aggregators this one calls (AggregatorSet::Find). Called once, after every
  // aggregator of the set exists. Invalid when a peer that must exist is missing.
  virtual Status BindPeers(AggregatorSet& set) {
    (void)set;
    return Status::Ok();
  }

  // Hands the line over with one of the calls of Call. The default takes kAddLine as AddLine and
  // ignores every other call. A failure (table work for a new key) is returned; the line then
  // counts as not added and the run's save must not commit.
  virtual Status Take(Call call, TMyInfo& line) {
    if (call == Call::kAddLine) return AddLine(line);
    return Status::Ok();
  }

  // Folds one line in. The default adds nothing (aggregators fed by other aggregators).
  virtual Status AddLine(TMyInfo& line) {
    (void)line;
    return Status::Ok();
  }

  // Before the lines of a transaction, on the engine's thread: reads what the per-line work needs
  // from the tables, so that the lines themselves run no statement of this aggregator (its steps
  // may then run on a thread of their own). A failure is kept and returned by the line that
  // needs the value.
  virtual void BeforeLines() {}

  // For a step of the later stage (LaterStageAggregators, catalogue.h): what must happen at the
  // step's own place in the per-line sequence, before the line goes on to the steps after it.
  // It keeps in the line what the step reads that is not the line's own (the breakdown's values
  // of the line), so that Take may run later, on another thread. The default keeps nothing.
  virtual void Hold(Call call, TMyInfo& line) {
    (void)call;
    (void)line;
  }

  // Adds the in-memory sums into the table and empties them. Runs inside the save transaction;
  // on failure the caller rolls the transaction back and clears every aggregator.
  virtual Status FlushToTable() = 0;

  // At the save, before FlushToTable, perhaps on another thread: work that only reads this
  // aggregator's own keys (their order). It runs once no other aggregator's flush adds to this
  // one, while the save flushes the others; the default does nothing.
  virtual void PrepareFlush() {}

  // Drops every in-memory sum without writing anything.
  virtual void ClearTree() = 0;

  // At the save's start, before any flush: what this aggregator writes on a thread of its own
  // while the lines are read is written to the end, and that thread is done with the run's
  // connection. Ok, or the failure of those writes (the save fails with it).
  virtual Status EndLineWrites() { return Status::Ok(); }

  // Number of keys held in memory (for progress and tests).
  virtual std::size_t size() const = 0;
};

// Calls that aggregators make on each other, as small interfaces so that the caller does not
// depend on the callee's class.

// The file statistics: a visit ended on `file_index` on day `day` (whole-day number as text).
class ExitPageTarget {
 public:
  virtual ~ExitPageTarget() = default;
  virtual void AddExitPage(std::string_view file_index, std::string_view day) = 0;
};

// The length-of-visit statistics.
class VisitLengthTarget {
 public:
  virtual ~VisitLengthTarget() = default;
  virtual void AddVisit(std::string_view day, std::int64_t visits, std::int64_t page_views,
                        std::int64_t minutes) = 0;
};

// The views-per-visit statistics.
class VisitDepthTarget {
 public:
  virtual ~VisitDepthTarget() = default;
  virtual void AddVisit(std::string_view day, std::int64_t visits, std::int64_t page_count) = 0;
};

}  // namespace orv::agg
