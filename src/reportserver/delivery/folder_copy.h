#pragma once
// The folder copy of a report run: the pages of the HTML folder copied into a target folder.
//
// Where a copy may go. The target (after its name macros) must lie under the base folder or under
// one of the folders named in the setting Control\ExportRoots (a ";"-separated list of absolute
// folders; empty by default, which allows only the base folder). A relative target is taken
// relative to the base folder. Components are matched without case as the path helper does, and
// a "..", a drive or server path ("C:\...", "\\host\..."), a control character or a link that
// leads out of the allowed folder is refused.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/datetime/datetime.h"
#include "platform/registry/registry.h"

namespace orv::delivery {

namespace fs = std::filesystem;

inline constexpr std::string_view kExportRootsSetting = "ExportRoots";

struct ExportRules {
  fs::path base_folder;
  std::vector<fs::path> roots;  // absolute folders besides the base folder
};

// The folders of an ExportRoots text: ";"-separated, trimmed, empty and relative parts dropped.
std::vector<fs::path> ParseExportRoots(std::string_view text);
// The base folder and the roots of Control\ExportRoots.
ExportRules ReadExportRules(const fs::path& base_folder, const reg::Registry& registry);

// The real folder of a copy target (it need not exist yet). Refused, with a message naming the
// target, when it lies outside every allowed folder; Invalid when it is empty.
Result<fs::path> ResolveCopyTarget(const ExportRules& rules, std::string_view target);

// Copies the files named by a ";"-separated source list (each entry a folder and a file mask,
// "<site>/HTML/*.*"; its name macros expanded for the site; a relative folder taken relative to
// the base folder and kept inside it) into `target` (a folder made by ResolveCopyTarget),
// overwriting. `progress`, when given, gets "Copying <file> to <target>" per file. Ok when every
// listed file is in the target afterwards; otherwise the first failure (the other files are
// still copied).
Status CopyFilesToFolder(std::string_view sources, const fs::path& target,
                         const fs::path& base_folder, std::string_view site_name, dt::DateTime now,
                         const std::function<void(const std::string&)>& progress);

}  // namespace orv::delivery
