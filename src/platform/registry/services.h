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

// The settings helpers of the report side, the objects and the services: the same reads and
// writes under the names those programs use, with no fallback key. Each call opens nothing of
// its own beyond the store's read or write; nothing is cached, so a value written by another
// program is seen by the next read.
//
// The stored value under the full key path, as stored, or fallback when missing or unreadable.
std::string ReadMachineSetting(const Registry& reg, std::string_view key, std::string_view name,
                               std::string_view fallback);
// Writes the value under the full key path, creating the key; a failed write is ignored (a
// caller that must know reads the value back).
void WriteMachineSetting(Registry& reg, std::string_view key, std::string_view name,
                         std::string_view value);
// The value under kOrvantaKey + section, trimmed of leading and trailing blanks (a value of
// blanks reads as empty), or fallback when missing.
std::string ReadProductSetting(const Registry& reg, std::string_view section, std::string_view name,
                               std::string_view fallback);
// Writes under kOrvantaKey + section; a failed write is ignored.
void WriteProductSetting(Registry& reg, std::string_view section, std::string_view name,
                         std::string_view value);
// ReadProductSetting of section "Control" with an empty fallback.
std::string ReadControlSetting(const Registry& reg, std::string_view name);

// The key of the page-title lookup program's one setting (Control\ShowTitleLookup).
inline constexpr std::string_view kOldProductKey = "SOFTWARE\\Orvix\\Version 8.0.0.0\\";
// As ReadProductSetting, under kOldProductKey + section.
std::string ReadOldProductSetting(const Registry& reg, std::string_view section,
                                  std::string_view name, std::string_view fallback);

// A setting of a section, trimmed: the value under kOrvantaKey + section, else the one under
// kFallbackKey + section, else fallback. Never fails. (The merge monitor's reader.)
std::string ReadSetting(const Registry& reg, std::string_view section, std::string_view name,
                        std::string_view fallback);

}  // namespace orv::reg
