#pragma once
// The profiles of an installation by name, for the tools that take a profile name: the names as
// stored, and a name given on the command line matched to one of them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::tools {

// Every profile's name (DESCRIPT, trimmed), in the profile table's order. NotFound when the
// installation has no Datamain (orvinit not run).
Result<std::vector<std::string>> ProfileNames(const std::filesystem::path& base);

// The stored name of the profile `wanted` names, compared without case. NotFound "no such
// profile: <wanted>" with the nearest names when there is none.
Result<std::string> FindProfileName(const std::filesystem::path& base, std::string_view wanted);

}  // namespace orv::tools
