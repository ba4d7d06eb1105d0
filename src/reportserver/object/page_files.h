#pragma once
// The files an installation's base folder carries for the report pages: the support files the
// saved pages link (table script, style sheets, theme style sheets, images) and the language
// tables of DataLang. They are built into the program and written into the base folder when
// missing, so a fresh installation serves pages without the source tree.

#include <filesystem>
#include <span>
#include <string_view>

#include "base/status.h"

namespace orv::object {

struct ShippedFile {
  std::string_view path;  // relative to the base folder, "/" between folders
  std::string_view bytes;
};

std::span<const ShippedFile> ShippedPageFiles();

// Writes every shipped file that the base folder lacks (a file there is kept: an installation
// may have changed it); a language table there gets the shipped lines of the keys it lacks
// added at its end, so the words of a newer program reach an older installation. Io when a
// file cannot be read or written.
Status InstallPageFiles(const std::filesystem::path& base);

}  // namespace orv::object
