#pragma once
// The registry stand-in: string values under Windows-style key paths, shared by every program of
// an installation.
//
// A key is the whole path as the system names it ("SOFTWARE\Orvanta\Version 3.0.0.0\Control");
// a leading "HKEY_LOCAL_MACHINE\" (or "HKLM\"), "/" for "\", doubled and trailing separators are
// normalised away, so "...\Control\" and "...\Control" are one key. Key paths and value names
// compare without regard to ASCII case; values are kept byte for byte.
//
// Reads never fail: Read gives no value on a miss or when the store cannot be read, and the
// Get* helpers turn that into the caller's default. Writes are atomic (a value is written whole or
// not at all) and report failure as a Status; the status-channel helpers of services.h drop that
// failure on purpose, as the system does.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"

namespace orv::reg {

// The key path in its stored form (see above).
std::string NormalizeKey(std::string_view key);

class Registry {
 public:
  virtual ~Registry() = default;

  // The value, or nullopt when the key or value is missing or cannot be read.
  virtual std::optional<std::string> Read(std::string_view key, std::string_view name) const = 0;
  // Creates or replaces one value. Fails with Busy when another process holds the store past the
  // busy timeout, Io when it cannot be written.
  virtual Status Write(std::string_view key, std::string_view name, std::string_view value) = 0;
  // Several values of one key in one atomic step: all are written or none.
  virtual Status WriteMany(std::string_view key,
                           const std::vector<std::pair<std::string, std::string>>& values) = 0;

  // The value, or fallback on a miss. Never fails.
  std::string GetString(std::string_view key, std::string_view name,
                        std::string_view fallback) const;
  // The value with leading and trailing blanks removed, or fallback on a miss. Never fails.
  std::string GetTrimmed(std::string_view key, std::string_view name,
                         std::string_view fallback) const;
};

}  // namespace orv::reg
