/*
 * Walks a stored name component by component, tracking the depth below the archive's top and the
 * last component, which becomes the local name.
 */
#include "platform/archive/entry_name.h"

#include <cstddef>

namespace orv::archive {
namespace {

EntryName Refuse(const char* why) { return EntryName{{}, why}; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

EntryName CheckEntryName(std::string_view name) {
  if (name.empty()) return Refuse("empty name");
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return Refuse("name holds control characters");
  }
  if (IsSeparator(name[0])) return Refuse("absolute name");
  if (name.size() >= 2 && name[1] == ':') return Refuse("absolute name (drive letter)");

  int depth = 0;
  std::string_view last;
  std::size_t i = 0;
  // The bound includes size(), so "logs/" yields a final empty part and is refused for having no
  // file name.
  while (i <= name.size()) {
    std::size_t end = i;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == ".") {
      last = part;
      continue;
    }
    if (part == "..") {
      // "a/../b.log" goes 1, 0, 1 and passes; "a/../../b.log" reaches -1 and is refused at once,
      // even though it would climb back.
      if (--depth < 0) return Refuse("name leads outside the folder");
      last = part;
      continue;
    }
    ++depth;
    last = part;
  }
  if (last.empty() || last == "." || last == "..") return Refuse("no file name");
  if (last.size() > 255) return Refuse("file name too long");
  return EntryName{std::string(last), {}};
}

}  // namespace orv::archive
