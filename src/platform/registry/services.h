#pragma once
// The registry helpers every program carries: the status and control channel under
// "SOFTWARE\Orvanta\Version 3.0.0.0\" (sections "Control" and "Status") and the reader with a
// default. Values are strings; times in them are written with dt::kRegistryTimeFormat.

#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace orv::reg {

inline constexpr std::string_view kOrvantaKey = "SOFTWARE\\Orvanta\\Version 3.0.0.0\\";
// Where older installations kept their settings; read when the value is not under kOrvantaKey.
inline constexpr std::string_view kFallbackKey = "SOFTWARE\\OrvixDatabase\\";
inline constexpr std::string_view kControl = "Control";
inline constexpr std::string_view kStatus = "Status";

// kOrvantaKey followed by the section: "SOFTWARE\Orvanta\Version 3.0.0.0\Control".
std::string SectionKey(std::string_view section);

// Writes value `name` of the section's key. A failure to write is ignored (the channel is
// best-effort by design; the next write carries the newer value).
void WriteStatusValue(Registry& reg, std::string_view section, std::string_view name,
                      std::string_view value);
// The same for a full key path.
void WriteKeyValue(Registry& reg, std::string_view key, std::string_view name,
                   std::string_view value);

// The stored string of `name` under the full key path, or fallback when the key or value is
// missing or cannot be read. Never fails; the value is returned as stored (not trimmed).
std::string ReadRegValue(const Registry& reg, std::string_view key, std::string_view name,
                         std::string_view fallback);

// A setting of a section, trimmed: the value under kOrvantaKey + section, else the one under
// kFallbackKey + section, else fallback. Never fails.
std::string ReadSetting(const Registry& reg, std::string_view section, std::string_view name,
                        std::string_view fallback);

}  // namespace orv::reg
