/*
 * Turns the spellings of a key path into one form and supplies the reads with a default, which
 * rest on the store's virtual Read. Case is kept here; ignoring it is left to each store.
 */
#include "platform/registry/registry.h"

#include "base/ascii.h"

namespace orv::reg {

std::string NormalizeKey(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : ascii::Trim(key)) {
    const char sep = c == '/' ? '\\' : c;
    // Skips leading separators and all but the first of a run, so "//A//B" becomes "A\B".
    if (sep == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(sep);
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  for (std::string_view root : {"HKEY_LOCAL_MACHINE", "HKLM"}) {
    if (ascii::EqualsIgnoreCase(out, root)) return std::string();
    // The separator test keeps a longer first part whole: "HKLM\A" becomes "A", while "HKLMX\A"
    // has 'X' at index 4 and stays.
    if (out.size() > root.size() && out[root.size()] == '\\' &&
        ascii::StartsWithIgnoreCase(out, root))
      return out.substr(root.size() + 1);
  }
  return out;
}

std::string Registry::GetString(std::string_view key, std::string_view name,
                                std::string_view fallback) const {
  std::optional<std::string> v = Read(key, name);
  return v ? std::move(*v) : std::string(fallback);
}

std::string Registry::GetTrimmed(std::string_view key, std::string_view name,
                                 std::string_view fallback) const {
  std::optional<std::string> v = Read(key, name);
  // A stored value of blanks is a hit and gives an empty string, not the fallback.
  return v ? std::string(ascii::Trim(*v)) : std::string(fallback);
}

}  // namespace orv::reg
