#pragma once
// The key under which a profile's log-source password (sSite.MyPassword) is kept scrambled.
// It was built into the programs that write and read the field; here it is the setting
// Control\LogSourceKey, whose default is that built-in key, so stored passwords stay readable.

#include <string>
#include <string_view>

namespace orv::reg {
class Registry;
}

namespace orv::shared {

inline constexpr std::string_view kLogSourceKeySetting = "LogSourceKey";
inline constexpr std::string_view kDefaultLogSourceKey = "Orvanta3000Logs!";

// The installation's key: the Control setting, the built-in key when it is missing.
std::string LogSourceKey(const reg::Registry& settings);

}  // namespace orv::shared
