#include "platform/registry/services.h"

#include "base/ascii.h"

namespace orv::reg {

std::string SectionKey(std::string_view section) {
  std::string key(kOrvantaKey);
  key += section;
  return key;
}

void WriteStatusValue(Registry& reg, std::string_view section, std::string_view name,
                      std::string_view value) {
  reg.Write(SectionKey(section), name, value).IgnoreOnPurpose();  // best-effort channel
}

void WriteKeyValue(Registry& reg, std::string_view key, std::string_view name,
                   std::string_view value) {
  reg.Write(key, name, value).IgnoreOnPurpose();  // best-effort channel
}

std::string ReadRegValue(const Registry& reg, std::string_view key, std::string_view name,
                         std::string_view fallback) {
  return reg.GetString(key, name, fallback);
}

std::string ReadSetting(const Registry& reg, std::string_view section, std::string_view name,
                        std::string_view fallback) {
  if (std::optional<std::string> v = reg.Read(SectionKey(section), name))
    return std::string(ascii::Trim(*v));
  std::string old_key(kFallbackKey);
  old_key += section;
  if (std::optional<std::string> v = reg.Read(old_key, name)) return std::string(ascii::Trim(*v));
  return std::string(fallback);
}

}  // namespace orv::reg
