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
  // Writes under "SOFTWARE\Orvanta\Version 3.0.0.0\" + section. A write that fails (the
  // registry held by another process past its busy timeout) is dropped, and so is every write
  // after it without waiting again: a held registry costs one timeout, never the whole hold.
  void WriteSetting(std::string_view section, std::string_view name,
                    std::string_view value) override;
  // In one registry transaction (one commit, not one for each value).
  void WriteSettings(std::string_view section, const Values& values) override;

  // The first failed write ("" when every write went through), for the program to report once.
  const std::string& write_failure() const { return write_failure_; }

  reg::Registry& registry() { return registry_; }

 private:
  void NoteFailure(std::string_view section, std::string_view name, const Status& written);

  reg::Registry& registry_;
  std::string write_failure_;
};

}  // namespace orv::merge
