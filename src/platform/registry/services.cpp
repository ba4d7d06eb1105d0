/*
 * Maps section names to full key paths and passes reads and writes on to the Registry it is given,
 * holding no state. The writers all end in WriteMachineSetting, which drops the status. Reads by
 * section trim the value, while reads by full key path return it as stored. ReadSetting alone
 * tries a second key before the caller's fallback.
 */
#include "platform/registry/services.h"

#include "base/ascii.h"

namespace orv::reg {

std::string SectionKey(std::string_view section) {
  std::string key(kOrvantaKey);
  key += section;
  return key;
}

namespace {

std::string UnderKey(std::string_view key, std::string_view section) {
  std::string out(key);
  out += section;
  return out;
}

}  // namespace

void WriteMachineSetting(Registry& reg, std::string_view key, std::string_view name,
                         std::string_view value) {
  reg.Write(key, name, value).IgnoreOnPurpose();  // best-effort channel
}

std::string ReadMachineSetting(const Registry& reg, std::string_view key, std::string_view name,
                               std::string_view fallback) {
  return reg.GetString(key, name, fallback);
}

std::string ReadProductSetting(const Registry& reg, std::string_view section, std::string_view name,
                               std::string_view fallback) {
  return reg.GetTrimmed(SectionKey(section), name, fallback);
}

void WriteProductSetting(Registry& reg, std::string_view section, std::string_view name,
                         std::string_view value) {
  WriteMachineSetting(reg, SectionKey(section), name, value);
}

std::string ReadControlSetting(const Registry& reg, std::string_view name) {
  // A missing value, an unreadable one and one of blanks all come back as "", so callers cannot
  // tell them apart.
  return ReadProductSetting(reg, kControl, name, "");
}

std::string ReadOldProductSetting(const Registry& reg, std::string_view section,
                                  std::string_view name, std::string_view fallback) {
  return reg.GetTrimmed(UnderKey(kOldProductKey, section), name, fallback);
}

void WriteStatusValue(Registry& reg, std::string_view section, std::string_view name,
                      std::string_view value) {
  WriteProductSetting(reg, section, name, value);
}

void WriteKeyValue(Registry& reg, std::string_view key, std::string_view name,
                   std::string_view value) {
  WriteMachineSetting(reg, key, name, value);
}

std::string ReadRegValue(const Registry& reg, std::string_view key, std::string_view name,
                         std::string_view fallback) {
  return ReadMachineSetting(reg, key, name, fallback);
}

std::string ReadSetting(const Registry& reg, std::string_view section, std::string_view name,
                        std::string_view fallback) {
  // Reads directly rather than through GetTrimmed, because only the optional tells a miss from an
  // empty value. A value of blanks found here returns "" and ends the search; a miss or a failed
  // read goes on to the older key.
  if (std::optional<std::string> v = reg.Read(SectionKey(section), name))
    return std::string(ascii::Trim(*v));
  if (std::optional<std::string> v = reg.Read(UnderKey(kFallbackKey, section), name))
    return std::string(ascii::Trim(*v));
  return std::string(fallback);
}

}  // namespace orv::reg
