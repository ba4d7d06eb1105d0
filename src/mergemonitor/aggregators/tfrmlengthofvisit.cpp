/*
 * Turns each ended visit into a key of day and bucket, by minutes for one class and by page count
 * for the other, and adds it to the sums kept by the shared base class.
 */
#include "mergemonitor/aggregators/tfrmlengthofvisit.h"

namespace orv::agg {

std::unique_ptr<Aggregator> TfrmLengthOfVisit::Create(const AggregatorDef& def,
                                                      const RunContext& ctx) {
  return std::make_unique<TfrmLengthOfVisit>(def, ctx);
}

AlignedNumber TfrmLengthOfVisit::MinutesBucket(std::int64_t minutes) {
  // Clamps at both ends so that the number of buckets per day stays bounded: 90 minutes count as
  // 60 and -3 as 0.
  if (minutes >= 60) minutes = 60;
  if (minutes < 0) minutes = 0;
  return AlignedNumber(minutes, 5);
}

void TfrmLengthOfVisit::AddVisit(std::string_view day, std::int64_t visits, std::int64_t page_views,
                                 std::int64_t minutes) {
  KeyBuilder kb;
  kb.Add(day, def_.keys[0].width).Add(MinutesBucket(minutes), def_.keys[1].width);
  // The order of the deltas is the order of the sums in the record: visits first, then page views.
  const std::int64_t deltas[] = {visits, page_views};
  (void)Add(kb.view(), deltas);
}

std::unique_ptr<Aggregator> TfrmViewsPerVisit::Create(const AggregatorDef& def,
                                                      const RunContext& ctx) {
  return std::make_unique<TfrmViewsPerVisit>(def, ctx);
}

AlignedNumber TfrmViewsPerVisit::PagesBucket(std::int64_t page_count) {
  // A visit of 35 pages falls into bucket 20, which thus means 20 pages or more.
  if (page_count > 20) page_count = 20;
  if (page_count < 0) page_count = 0;
  return AlignedNumber(page_count, 8);
}

void TfrmViewsPerVisit::AddVisit(std::string_view day, std::int64_t visits,
                                 std::int64_t page_count) {
  KeyBuilder kb;
  kb.Add(day, def_.keys[0].width).Add(PagesBucket(page_count), def_.keys[1].width);
  const std::int64_t deltas[] = {visits};
  (void)Add(kb.view(), deltas);
}

}  // namespace orv::agg
