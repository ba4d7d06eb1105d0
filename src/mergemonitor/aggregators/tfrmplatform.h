#pragma once
// TfrmPlatform: the operating system of each visit, from its user agent (IdentifyPlatform, a
// rule table), counted per platform and day (table Platform). Every platform of a day gets an
// index (PlatforNDX), written into the line. Called for lines that open a visit.

#include <memory>
#include <string_view>

#include "mergemonitor/aggregators/agent_memo.h"
#include "mergemonitor/aggregators/indexed_aggregator.h"

namespace orv::agg {

struct PlatformExtra {};

class TfrmPlatform final : public IndexedAggregator<PlatformExtra> {
 public:
  TfrmPlatform(const AggregatorDef& def, const RunContext& ctx)
      : IndexedAggregator(def, ctx, "PLATFORNDX") {}
  static std::unique_ptr<Aggregator> Create(const AggregatorDef& def, const RunContext& ctx);

  Status AddLine(TMyInfo& line) override;
  // In the later stage: the stored platforms of the line's day are read at the step's place.
  void Hold(Call call, TMyInfo& line) override;

  // The platform name of a user agent: the first rule of the table whose texts all occur in the
  // lower-cased agent (its first 200 characters); "Unknown" when none does. Current systems
  // (Windows 7 to 11, Android, iOS, Chrome OS) are recognised before the older rules, whose
  // loose digit tests would otherwise name them after a version number ("win" and "16").
  static std::string_view IdentifyPlatform(std::string_view agent) noexcept;

 private:
  AgentMemo<std::string_view> platforms_;  // IdentifyPlatform of the agents met
};

}  // namespace orv::agg
