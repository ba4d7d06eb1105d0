/*
 * Sums the traffic of each client address or authenticated user per file and day. Both classes
 * build their key with ProxyKey and pass the line's four counts to Add of the base class; they
 * differ only in whether the middle part is the IP or the AuthIndex.
 */
#include "mergemonitor/aggregators/tfrmvisitip.h"

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

namespace {
// Day, who (trimmed: the stored text has no trailing blank) and file index.
std::string_view ProxyKey(const AggregatorDef& def, const TMyInfo& line, std::string_view who,
                          KeyBuilder& kb) {
  // The parts follow the order of def.keys. The caller owns kb because the returned view refers to
  // its text and must last until Add has used it.
  kb.Add(DayText(line.DDateOnly), def.keys[0].width)
      .Add(ascii::Trim(who), def.keys[1].width)
      .Add(line.MyIndex.view(), def.keys[2].width);
  return kb.view();
}
}  // namespace

std::unique_ptr<Aggregator> TfrmVisitIP::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmVisitIP>(def, ctx);
}

Status TfrmVisitIP::AddLine(TMyInfo& line) {
  KeyBuilder kb;
  const std::int64_t deltas[] = {line.Hits, line.PageViews, line.Clients, line.Bytes};
  Add(ProxyKey(def_, line, line.IP.view(), kb), deltas);
  return Status::Ok();
}

std::unique_ptr<Aggregator> TfrmVisitAuth::Create(const AggregatorDef& def, const RunContext& ctx) {
  return std::make_unique<TfrmVisitAuth>(def, ctx);
}

Status TfrmVisitAuth::AddLine(TMyInfo& line) {
  KeyBuilder kb;
  const std::int64_t deltas[] = {line.Hits, line.PageViews, line.Clients, line.Bytes};
  Add(ProxyKey(def_, line, line.AuthIndex.view(), kb), deltas);
  return Status::Ok();
}

}  // namespace orv::agg
