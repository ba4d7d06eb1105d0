#pragma once
// An in-memory registry for tests and for programs that run without an installation: the same
// rules as the SQLite store (key paths and names without case, values as given), thread-safe.
// Writes can be made to fail, to test callers' failure paths.

#include <map>
#include <mutex>
#include <string>

#include "platform/registry/registry.h"

namespace orv::reg {

class MemoryRegistry final : public Registry {
 public:
  std::optional<std::string> Read(std::string_view key, std::string_view name) const override;
  Status Write(std::string_view key, std::string_view name, std::string_view value) override;
  Status WriteMany(std::string_view key,
                   const std::vector<std::pair<std::string, std::string>>& values) override;

  // While set, every write fails with this status and changes nothing.
  void FailWrites(Status status);
  void StopFailing();
  std::size_t size() const;

 private:
  static std::string Slot(std::string_view key, std::string_view name);

  mutable std::mutex mu_;
  std::map<std::string, std::string> values_;  // folded "key\0name" -> value
  Status fail_;
};

}  // namespace orv::reg
