#pragma once
// The registry values of the merge monitor (sections Control and Status of
// "SOFTWARE\Orvanta\Version 3.0.0.0\"), as the main window, the merge run, the driver and the
// engine read and write them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry/services.h"

namespace orv::merge {

// The section names are the registry's own.
using reg::kControl;
using reg::kStatus;

class SettingsChannel {
 public:
  virtual ~SettingsChannel() = default;
  // The value, trimmed; the fallback when the key or value is missing or cannot be read.
  virtual std::string ReadSetting(std::string_view section, std::string_view name,
                                  std::string_view fallback) = 0;
  // Writes the value. A failed write is dropped (the channel is advisory): readers fall back to
  // their defaults.
  virtual void WriteSetting(std::string_view section, std::string_view name,
                            std::string_view value) = 0;
  // Writes several values of one section (name, value), where the channel can in one step: a
  // reader sees all of them or none of them. The default writes them one by one.
  using Values = std::vector<std::pair<std::string, std::string>>;
  virtual void WriteSettings(std::string_view section, const Values& values) {
    for (const auto& [name, value] : values) WriteSetting(section, name, value);
  }
};

}  // namespace orv::merge
