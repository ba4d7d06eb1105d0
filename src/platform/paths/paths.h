#pragma once
// Windows-style paths on a Linux file system, confined to a base folder.
//
// The system names its files the Windows way ("Sites\Shop\Data", stored folders with a trailing
// "\"). Every such path goes through Resolve before it touches the disk:
//   - "\" becomes "/";
//   - each component that already exists is matched without regard to ASCII case (an exact match
//     wins; among several case variants the one first in byte order); components that do not
//     exist yet are kept as spelled, so they are created as spelled;
//   - the result must stay under the base folder: a ".." component, an absolute path elsewhere, a
//     drive ("C:") or server ("\\host") path, a control character, or a symbolic link whose target
//     lies outside (or nowhere) is refused with Code::kRefused and a message naming the path.
// The base folder itself may be (or lie below) a link; confinement is checked against its real
// location. Nothing here changes the current folder or any other process-wide state.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::paths {

namespace fs = std::filesystem;

inline constexpr std::string_view kRootEnv = "ORVANTA_ROOT";
inline constexpr std::string_view kDefaultRoot = "/var/lib/orvanta";

// "Sites\Shop\Data" -> "Sites/Shop/Data". Nothing else changes.
std::string ToSlashes(std::string_view windows_path);

// a and b joined with exactly one "/" between them ("\" in either counts as "/"); an empty side
// gives the other side.
std::string Join(std::string_view a, std::string_view b);

// The installation root: the value of ORVANTA_ROOT when it is set and not blank, else
// /var/lib/orvanta. InstallRootFrom takes the value (or nullptr) so callers and tests can decide.
fs::path InstallRoot();
fs::path InstallRootFrom(const char* env_value);

// The folder of the running program (where its sibling programs are installed); "." when the
// system does not say.
fs::path ProgramFolder();

// Checks a name that becomes ONE path component (a profile name, a report or file name from a
// request). Refused (Code::kRefused, message naming what and the name) when it is empty or blank,
// holds "/" or "\", a control character, is "." or "..", contains "..", or begins with ".".
Status CheckComponentName(std::string_view name, std::string_view what = "name");

// The real path of `path` under `base`, resolved as described above. `path` may be relative to
// base or absolute under it; an empty path gives the base. The base need not exist (then nothing
// below it exists either and the path is taken as spelled). Result: the base as given (made
// absolute) followed by the matched components; or Refused as above; or Io when the file system
// cannot be read.
Result<fs::path> Resolve(const fs::path& base, std::string_view path);

// Resolve, then create every missing folder of the result (as spelled), with its parents.
// Result: the folder; Refused as Resolve; Io (with errno) when a folder cannot be made or a
// component exists and is not a folder.
Result<fs::path> MakeFolders(const fs::path& base, std::string_view path);

// True when `path` (after following links of its existing part) lies in or under `base`.
bool IsWithin(const fs::path& base, const fs::path& path);

}  // namespace orv::paths
