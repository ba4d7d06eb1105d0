#pragma once
// The watches of a profile: up to nine saved filters whose accepted lines are counted per day
// into the watch statistics (fields Watch1 .. Watch9 of one row a day).
//
// Values are compared lower-cased like the profile filters (patterns are stored lower-cased, so a
// watch on "/Shop/*" must also count "/Shop/a"); the parser's trailing blank of the client is
// dropped before the comparison.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/filters/tfilter.h"

namespace orv::merge {

inline constexpr int kMaxWatches = 9;

// The six filter values of one row of the watch table, as stored.
struct WatchValues {
  std::string InclFile, InclIP, InclRef, ExclFile, ExclIP, ExclRef;
};

class Watches {
 public:
  // Reads the first kMaxWatches rows, in table order; later rows are ignored.
  void Load(const std::vector<WatchValues>& rows);
  void Clear();

  // True when watch `watch_no` (1..9) has at least one value.
  bool IsSet(int watch_no) const noexcept;
  // True when at least one watch is set.
  bool any() const noexcept { return any_; }

  // True when watch `watch_no` does not count the line (values as the line holds them).
  // An unset watch refuses every line.
  bool WatchRefuses(int watch_no, std::string_view url, std::string_view client,
                    std::string_view referer) const;

 private:
  struct Watch {
    bool set = false;
    FilterList incl_file, incl_ip, incl_ref, excl_file, excl_ip, excl_ref;
  };
  std::array<Watch, kMaxWatches> watches_;
  bool any_ = false;
  mutable std::array<std::string, 3> scratch_;
};

}  // namespace orv::merge
