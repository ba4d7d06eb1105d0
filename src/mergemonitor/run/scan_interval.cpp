/*
 * Turns the stored scan interval, line limit and thread count into usable values. The two label
 * functions walk kScanIntervals in opposite directions, and the two normalisers parse text with
 * from_chars and answer bad input with a usable number instead of an error.
 */
#include "mergemonitor/run/scan_interval.h"

#include <algorithm>
#include <charconv>

namespace orv::merge {

std::string_view ScanIntervalLabelOf(std::string_view seconds) {
  for (const ScanIntervalItem& item : kScanIntervals) {
    // Skips the closing empty item, so empty seconds give the default label, not "".
    if (item.seconds[0] != '\0' && seconds == item.seconds) return item.label;
  }
  return kDefaultScanIntervalLabel;
}

std::string_view ScanIntervalSecondsOf(std::string_view label) {
  for (const ScanIntervalItem& item : kScanIntervals) {
    if (label == item.label) return item.seconds;
  }
  return "";
}

long long NormaliseMaxLinesPerProfile(std::string_view text) {
  long long value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars accepts "-" but not "+", so "+20000" needs this step.
  if (begin != end && *begin == '+') ++begin;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  // Overflow lands here too and gives the default, not the largest value.
  if (text.empty() || ec != std::errc() || stop != end) return kDefaultMaxLinesPerProfile;
  return value < kMinMaxLinesPerProfile ? kMinMaxLinesPerProfile : value;
}

int NormaliseMergeThreads(std::string_view text, unsigned machine) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // Trailing text counts as no number: "8x" on a 128-thread machine gives 128, which the clamp
  // makes 64.
  if (text.empty() || ec == std::errc::invalid_argument || stop != end)
    value = machine == 0 ? 1 : static_cast<long long>(machine);
  else if (ec == std::errc::result_out_of_range)
    value = text.front() == '-' ? 1 : kMostMergeThreads;
  return static_cast<int>(std::clamp<long long>(value, 1, kMostMergeThreads));
}

}  // namespace orv::merge
