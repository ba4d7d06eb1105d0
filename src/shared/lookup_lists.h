#pragma once
// The lookup lists shipped with the system (data/DataMDM in the source tree, built into the
// program) and their installation into <base>/DataMDM.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::shared {

struct ShippedList {
  std::string_view file_name;  // "Councode.txt"
  std::string_view content;    // the file as shipped
};

// The seven shipped lists: Councode, SearchEng, Exttypes, Category, ServerAttacks, Adview, BrTypes.
std::span<const ShippedList> ShippedLookupLists();

// Writes every shipped list that is missing from <base>/DataMDM (the folder and the file names
// matched without case; the folder made when missing). Lists already there are left alone, so
// an installation's edited lists are kept. Each file is written whole or not at all (temporary
// file, then rename). Result: the paths written; Refused / Io from the path helper or the file
// system.
Result<std::vector<std::filesystem::path>> InstallLookupLists(const std::filesystem::path& base);

}  // namespace orv::shared
