#pragma once
// A temporary installation root for the shared helpers' tests.

#include <filesystem>
#include <string>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace orv::shared::testing {

using TempRoot = test::TempFolder;
using test::ReadFile;

// Makes `p` (and the folders above it) holding `text`.
inline void Touch(const std::filesystem::path& p, const std::string& text = "x") {
  test::WriteFile(p, text);
}

}  // namespace orv::shared::testing
