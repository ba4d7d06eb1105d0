#pragma once
// The keys under which a profile's passwords are kept scrambled: the log-source password
// (sSite.MyPassword) and the delivery passwords (the FTP password OutPass of a profile or a
// schedule, the global mail password EPassword). Each was built into the programs that write and
// read the field; here each is a Control setting whose default is that built-in key, so stored
// passwords stay readable.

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

inline constexpr std::string_view kDeliveryKeySetting = "DeliveryKey";
inline constexpr std::string_view kDefaultDeliveryKey = "Orvanta3000Out!";

// The installation's delivery key: Control\DeliveryKey, the built-in key when it is missing.
std::string DeliveryKey(const reg::Registry& settings);

}  // namespace orv::shared
