#pragma once
// The file names of NCSA split logs: an access log written beside a referrer log and an agent
// log. The merge run stages the three together and the engine reads them together, so both take
// the names from here.

#include <optional>
#include <string>
#include <string_view>

namespace orv::merge {

// The companion files of an access log: the file name with its "access" replaced by "agent" and
// by "referer" ("referrer" when there is no "referer" file but a "referrer" one). Only the file
// name is looked at, so a folder named "access" never changes. nullopt when the name holds no
// "access" (without regard to case).
struct SplitLogPaths {
  std::string referer;
  std::string agent;
};
std::optional<SplitLogPaths> SplitLogCompanions(const std::string& access_path);

// True when the file name is that of a companion log ("agent", "referer" or "referrer" in it and
// no "access"): with split logs such a file is read only beside its access log.
bool IsSplitLogCompanionName(std::string_view file_name);

}  // namespace orv::merge
