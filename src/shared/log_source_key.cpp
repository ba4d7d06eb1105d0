/*
 * Looks up two scrambling keys in the Control settings through reg::ReadSetting, pairing each
 * setting name with its own built-in default.
 */
#include "shared/log_source_key.h"

#include "platform/registry/services.h"

namespace orv::shared {

std::string LogSourceKey(const reg::Registry& settings) {
  return reg::ReadSetting(settings, reg::kControl, kLogSourceKeySetting, kDefaultLogSourceKey);
}

std::string DeliveryKey(const reg::Registry& settings) {
  return reg::ReadSetting(settings, reg::kControl, kDeliveryKeySetting, kDefaultDeliveryKey);
}

}  // namespace orv::shared
