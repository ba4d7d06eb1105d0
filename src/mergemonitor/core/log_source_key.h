#pragma once
// The key under which a profile's log-source password (sSite.MyPassword) is kept scrambled.
// It was built into the programs that write and read the field; here it is the setting
// Control\LogSourceKey, whose default is that built-in key, so stored passwords stay readable.

#include <string>
#include <string_view>

#include "mergemonitor/core/settings_channel.h"

namespace orv::merge {

inline constexpr std::string_view kLogSourceKeySetting = "LogSourceKey";
inline constexpr std::string_view kDefaultLogSourceKey = "Orvanta3000Logs!";

inline std::string LogSourceKey(SettingsChannel& settings) {
  return settings.ReadSetting(kControl, kLogSourceKeySetting, kDefaultLogSourceKey);
}

}  // namespace orv::merge
