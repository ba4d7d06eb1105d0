/*
 * Turns visit and conversion lines into a key and a list of deltas, and passes both to the
 * inherited Add, which does the summing. Calls that a statistic does not count are answered with
 * Ok and change nothing.
 */
#include "mergemonitor/aggregators/tfrmxstats.h"

#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

std::unique_ptr<Aggregator> TfrmXFileStat::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmXFileStat>(def, ctx);
}

Status TfrmXFileStat::Take(Call call, TMyInfo& line) {
  if (call != Call::kAddConversion) return Status::Ok();
  KeyBuilder kb;
  kb.Add(DayText(line.DDateOnly), def_.keys[0].width).Add(line.SubIndex.view(), def_.keys[1].width);
  const std::int64_t deltas[] = {1, 1, 1, 1};
  Add(kb.view(), deltas);
  return Status::Ok();
}

std::unique_ptr<Aggregator> TfrmXIPCountry::Create(const AggregatorDef& def,
                                                   const RunContext& ctx) {
  return std::make_unique<TfrmXIPCountry>(def, ctx);
}

Status TfrmXIPCountry::Take(Call call, TMyInfo& line) {
  if (call != Call::kAddLine && call != Call::kAddConversion) return Status::Ok();
  const bool conversion = call == Call::kAddConversion;
  KeyBuilder kb;
  // The third key part keeps visits, under kNoConversion, on a different row from the conversions
  // of a page.
  kb.Add(DayText(line.DDateOnly), def_.keys[0].width)
      .Add(line.DomainSuffix.view(), def_.keys[1].width)
      .Add(conversion ? line.MyConIndex.view() : kNoConversion, def_.keys[2].width);
  if (conversion) {
    // The order is clients, converted, cost, revenue: a conversion with cost 5 and revenue 20
    // gives 0, 1, 5, 20.
    const std::int64_t deltas[] = {0, 1, line.Cost, line.Revenue};
    Add(kb.view(), deltas);
  } else {
    const std::int64_t deltas[] = {1};
    Add(kb.view(), deltas);
  }
  return Status::Ok();
}

}  // namespace orv::agg
