#pragma once
// What an entry name stored in an archive may become locally: its base name, or a refusal.

#include <string>
#include <string_view>

namespace orv::archive {

struct EntryName {
  std::string base_name;  // empty when refused
  std::string refusal;    // why the name is refused; empty when accepted
  bool ok() const noexcept { return refusal.empty(); }
};

// Reads "/" and "\" both as separators. Refuses absolute names ("/x", "\x", "C:x", "\\host\x"),
// names whose ".." components climb above the archive's top, names without a base name (empty,
// ".", "..", a trailing separator), base names longer than 255 bytes and names holding control
// characters. Otherwise gives the last component.
EntryName CheckEntryName(std::string_view stored_name);

}  // namespace orv::archive
