#pragma once
// The folder of "set default to" and its database file.

#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::foxpro {

// Resolves a folder as the engine writes it: "\" counts as "/", and a component that does not
// exist as written is matched without regard to case. The result is the canonical path (links
// resolved). With a non-empty `base_folder` the folder goes through the installation's path rules
// (platform/paths): it must lie inside the base folder, ".." and links leading out are refused.
// Fails: kNotFound when the folder does not exist, kRefused when it lies outside the base folder.
Result<std::string> ResolveFolder(std::string_view folder, std::string_view base_folder);

// The SQLite file that holds a folder's tables: "statistics.db" when present, else the only
// "*.db" file of the folder, else "statistics.db" (created when first opened).
std::string FolderDatabase(const std::string& folder);

}  // namespace orv::foxpro
