#pragma once
// The aggregator catalogue: one immutable row per aggregator (what it is, the table and tag it
// flushes into, its key and sum columns where it has the common shape, and how its run object is
// made), and the fixed orders in which the breakdown engine hands lines over and flushes.
//
// Adding an aggregator: write its class (deriving from Aggregator, or from SumAggregatorWith for
// the common shape), give it a Create function, and add its row to kAggregators in catalogue.cpp.
// The per-line sequence and the flush order below already name every aggregator of the system;
// a row that is not in the catalogue is skipped by both.

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "mergemonitor/aggregators/aggregator.h"
#include "mergemonitor/aggregators/flush_writer.h"
#include "mergemonitor/aggregators/key_text.h"
#include "mergemonitor/aggregators/run_context.h"

namespace orv::agg {

inline constexpr std::size_t kMaxSums = 8;
inline constexpr std::size_t kMaxExtras = 12;

struct KeyColumn {
  std::string_view field;  // table field the key part is stored in (also on append)
  std::uint8_t width = 0;  // capacity of the key part
};

struct SumColumn {
  std::string_view field;
  SumKind kind = SumKind::kInteger;
};

struct AggregatorDef;
using Factory = std::unique_ptr<Aggregator> (*)(const AggregatorDef& def, const RunContext& ctx);

struct AggregatorDef {
  AggId id = AggId::kCount;
  std::string_view name;   // the system's class name, "TfrmLengthOfVisit"
  std::string_view table;  // statistics table it writes; empty when it writes none
  std::string_view tag;    // index tag its flush seeks on; its parts must be `keys`, in order
  // Common shape only (SumAggregator): key parts in order and the sums added per node.
  KeyColumn keys[kMaxKeyParts] = {};
  SumColumn sums[kMaxSums] = {};
  // Common shape with extra values (SumAggregatorWith<Extra>): fields set only on a new record,
  // and fields set at every flush, in the order the Extra gives their values.
  std::string_view on_append[kMaxExtras] = {};
  std::string_view always[kMaxExtras] = {};
  Factory make = nullptr;

  constexpr std::size_t n_keys() const noexcept {
    std::size_t n = 0;
    while (n < kMaxKeyParts && !keys[n].field.empty()) ++n;
    return n;
  }
  constexpr std::size_t n_sums() const noexcept {
    std::size_t n = 0;
    while (n < kMaxSums && !sums[n].field.empty()) ++n;
    return n;
  }
  constexpr std::size_t n_on_append() const noexcept {
    std::size_t n = 0;
    while (n < kMaxExtras && !on_append[n].empty()) ++n;
    return n;
  }
  constexpr std::size_t n_always() const noexcept {
    std::size_t n = 0;
    while (n < kMaxExtras && !always[n].empty()) ++n;
    return n;
  }
};

// When a step of the per-line sequence applies.
enum class When : std::uint8_t {
  kAlways,
  kNewVisit,              // the line opened a visit of its client
  kNewVisitOrProxyMedia,  // a visit, or any line of a "Proxy" or "Media" profile
  kNotNewVisit,
  kProxyProfile,     // profile kind 2 ("Proxy")
  kHasAuthUser,      // AuthUser, trimmed, is not "-" (nor empty)
  kImageNotFavicon,  // an image whose URL does not hold "favicon"
  kHasHits,          // Hits above 0
};

// What a step does: hand the line to an aggregator, or one of the engine's own steps.
enum class Action : std::uint8_t {
  kAggregator,
  kClearVisitFields,  // QueryParams, Referer and Agent cleared
  kClientLabel,       // the engine sets ClientLabel (LineHooks)
  kConversions,       // transactions and conversion pages (MatchConversion)
};

struct LineStep {
  Action action = Action::kAggregator;
  AggId agg = AggId::kCount;
  Call call = Call::kAddLine;
  When when = When::kAlways;
};

// Catalogue rows, in the order the engine creates the aggregators.
std::span<const AggregatorDef> Aggregators() noexcept;
// The row of `id`, or nullptr when the aggregator is not (yet) in the catalogue.
const AggregatorDef* FindAggregator(AggId id) noexcept;

// The per-line sequence for a counted line (status above 0 and not 400..1000).
std::span<const LineStep> CountedLineSteps() noexcept;
// The sequence for a line with a status from 400 to 1000 (error statistics only).
std::span<const LineStep> ErrorLineSteps() noexcept;
// The flush order of the save step (the client tracker first: it ends every visit).
std::span<const AggId> FlushOrder() noexcept;

// The aggregators whose steps may run in a later stage: after the rest of the per-line sequence
// is done with a line, on a thread of their own, while the earlier stage goes on with the next
// lines. Each of them shares no state with any other aggregator while the lines are counted (no
// other step calls it, it calls no other, and its state is its own), every field of the line it
// reads is final by its step (no later step writes it), and what it reads from outside the line
// is kept in the line by Hold at its step's place. Not for interactive profiles (which write
// during the lines).
std::span<const AggId> LaterStageAggregators() noexcept;
bool RunsInLaterStage(AggId id) noexcept;
// The later stage as a chain of threads: each line goes through the first thread's aggregators,
// then the second's, and so on. The later-stage aggregators fall into LaterStageGroups() groups
// that share nothing; with `threads` threads (1 up to the number of groups; more count as that
// many), the thread (0..) that runs the steps of `id`, or -1 when it is not in the later stage.
int LaterStageGroups() noexcept;
int LaterStageThread(AggId id, int threads) noexcept;

}  // namespace orv::agg
