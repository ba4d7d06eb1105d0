/*
 * Decides for each numbered watch whether it counts a line. Load fills a fixed set of slots from
 * the table rows, and WatchRefuses folds the line's values and tests them against one slot. Watch
 * numbers start at 1 and slots at 0.
 */
#include "mergemonitor/filters/watches.h"

#include "base/ascii.h"
#include "mergemonitor/filters/profile_filters.h"

namespace orv::merge {

void Watches::Clear() {
  for (Watch& w : watches_) w = Watch{};
  any_ = false;
}

void Watches::Load(const std::vector<WatchValues>& rows) {
  Clear();
  for (std::size_t i = 0; i < rows.size() && i < watches_.size(); ++i) {
    const WatchValues& v = rows[i];
    Watch& w = watches_[i];
    w.set = false;
    for (const std::string* s :
         {&v.InclFile, &v.InclIP, &v.InclRef, &v.ExclFile, &v.ExclIP, &v.ExclRef})
      if (!ascii::Trim(*s).empty()) w.set = true;
    // A blank row keeps its slot, so the rows after it keep their watch numbers.
    if (!w.set) continue;
    w.incl_file = ReadFilterValue(v.InclFile);
    w.incl_ip = ReadFilterValue(v.InclIP);
    w.incl_ref = ReadFilterValue(v.InclRef);
    w.excl_file = ReadFilterValue(v.ExclFile);
    w.excl_ip = ReadFilterValue(v.ExclIP);
    w.excl_ref = ReadFilterValue(v.ExclRef);
    any_ = true;
  }
}

bool Watches::IsSet(int watch_no) const noexcept {
  return watch_no >= 1 && watch_no <= kMaxWatches && watches_[watch_no - 1].set;
}

bool Watches::WatchRefuses(int watch_no, std::string_view url_raw, std::string_view client_raw,
                           std::string_view referer_raw) const {
  if (!IsSet(watch_no)) return true;
  const Watch& w = watches_[watch_no - 1];
  const std::string_view url = FoldFilterValue(url_raw, false, scratch_[0]);
  const std::string_view ip = FoldFilterValue(client_raw, true, scratch_[1]);
  const std::string_view ref = FoldFilterValue(referer_raw, false, scratch_[2]);
  // Excludes are tested first, so they win over any include match.
  if (MatchesAny(url, w.excl_file) || MatchesAny(ip, w.excl_ip) || MatchesAny(ref, w.excl_ref))
    return true;
  // Records that an include list was set but missed. With no include list at all it stays false,
  // and a line that no exclude caught is counted.
  bool other_include = false;
  if (!w.incl_file.empty()) {
    if (MatchesAny(url, w.incl_file)) return false;
    other_include = true;
  }
  if (!w.incl_ip.empty()) {
    if (MatchesAny(ip, w.incl_ip)) return false;
    other_include = true;
  }
  // As the last list, this one settles the answer: an earlier miss no longer matters if the
  // referrer matches, and refuses the line if it does not.
  if (!w.incl_ref.empty()) return !MatchesAny(ref, w.incl_ref);
  return other_include;
}

}  // namespace orv::merge
