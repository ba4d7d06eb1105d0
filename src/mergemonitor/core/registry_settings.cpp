#include "mergemonitor/core/registry_settings.h"

#include "platform/registry/services.h"

namespace orv::merge {

std::string RegistrySettings::ReadSetting(std::string_view section, std::string_view name,
                                          std::string_view fallback) {
  return reg::ReadSetting(registry_, section, name, fallback);
}

void RegistrySettings::WriteSetting(std::string_view section, std::string_view name,
                                    std::string_view value) {
  if (!write_failure_.empty()) return;
  const Status written = registry_.Write(reg::SectionKey(section), name, value);
  if (!written.ok()) NoteFailure(section, name, written);
}

void RegistrySettings::WriteSettings(std::string_view section, const Values& values) {
  if (!write_failure_.empty() || values.empty()) return;
  const Status written = registry_.WriteMany(reg::SectionKey(section), values);
  if (!written.ok()) NoteFailure(section, values.front().first, written);
}

void RegistrySettings::NoteFailure(std::string_view section, std::string_view name,
                                   const Status& written) {
  std::string why = written.message();
  while (!why.empty() && why.back() == '.') why.pop_back();
  write_failure_ = "the registry could not be written (" + std::string(section) + "\\" +
                   std::string(name) + "): " + why +
                   "; the status values of this run are out of date";
}

}  // namespace orv::merge
