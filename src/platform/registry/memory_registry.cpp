/*
 * Keeps registry values in one map whose single string key is built by Slot from the normalised
 * key path and the name. Reads, writes and the size take the same mutex, so a WriteMany is seen by
 * other threads whole or not at all. Both writes check the fail status first, before the map is
 * touched.
 */
#include "platform/registry/memory_registry.h"

#include "base/ascii.h"

namespace orv::reg {

// The NUL keeps key and name apart: ("a", "bc") and ("ab", "c") would otherwise both become "abc".
// Lowering both parts makes the map's exact comparison ignore ASCII case.
std::string MemoryRegistry::Slot(std::string_view key, std::string_view name) {
  std::string slot = ascii::Lower(NormalizeKey(key));
  slot.push_back('\0');
  slot += ascii::Lower(name);
  return slot;
}

std::optional<std::string> MemoryRegistry::Read(std::string_view key, std::string_view name) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = values_.find(Slot(key, name));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

Status MemoryRegistry::Write(std::string_view key, std::string_view name, std::string_view value) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!fail_.ok()) return fail_;
  values_[Slot(key, name)] = std::string(value);
  return Status::Ok();
}

Status MemoryRegistry::WriteMany(std::string_view key,
                                 const std::vector<std::pair<std::string, std::string>>& values) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!fail_.ok()) return fail_;
  for (const auto& [name, value] : values) values_[Slot(key, name)] = value;
  return Status::Ok();
}

// An OK status leaves writes working, since they test only ok().
void MemoryRegistry::FailWrites(Status status) {
  std::lock_guard<std::mutex> lock(mu_);
  fail_ = std::move(status);
}

void MemoryRegistry::StopFailing() {
  std::lock_guard<std::mutex> lock(mu_);
  fail_ = Status::Ok();
}

std::size_t MemoryRegistry::size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return values_.size();
}

}  // namespace orv::reg
