#pragma once
// The merge monitor's registry channel on the registry stand-in.

#include "mergemonitor/core/settings_channel.h"
#include "platform/registry/registry.h"

namespace orv::merge {

class RegistrySettings final : public SettingsChannel {
 public:
  explicit RegistrySettings(reg::Registry& registry) : registry_(registry) {}

  // The trimmed value under "SOFTWARE\Orvanta\Version 3.0.0.0\" + section (then the older
  // fallback key), else the fallback.
  std::string ReadSetting(std::string_view section, std::string_view name,
                          std::string_view fallback) override;
  // Writes under "SOFTWARE\Orvanta\Version 3.0.0.0\" + section; a failed write is dropped.
  void WriteSetting(std::string_view section, std::string_view name,
                    std::string_view value) override;

  reg::Registry& registry() { return registry_; }

 private:
  reg::Registry& registry_;
};

}  // namespace orv::merge
