#include "mergemonitor/core/registry_settings.h"

#include "platform/registry/services.h"

namespace orv::merge {

std::string RegistrySettings::ReadSetting(std::string_view section, std::string_view name,
                                          std::string_view fallback) {
  return reg::ReadSetting(registry_, section, name, fallback);
}

void RegistrySettings::WriteSetting(std::string_view section, std::string_view name,
                                    std::string_view value) {
  reg::WriteStatusValue(registry_, section, name, value);
}

}  // namespace orv::merge
