#pragma once
// The support files of a saved report page (images, the table script, the style sheets) and the
// profile's logo, copied from the base folder into the page's html folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace orv::writer {

// Copies one support file from the base folder (else its images folder) into `target`, keeping
// a file of that name already there. A name that could leave either folder is not copied.
void CopyImageFile(const std::filesystem::path& base, const std::filesystem::path& target,
                   std::string_view file);

// Copies every support file a report page links into `target`: the images, sortTable.js, the
// main style sheet and the theme's style sheet (from <base>/Themes). `web_mode` leaves out the
// search-engine logos, which only the static site links.
void CopyPageResources(const std::filesystem::path& base, const std::filesystem::path& target,
                       std::string_view theme, bool web_mode);

// The theme's style sheet name: the theme cut before ".thm" (any case), ".css", lower case.
std::string ThemeStyleSheet(std::string_view theme);

// Copies the profile's logo (its LogoName, else <base>/slogo.gif) into `target` without
// overwriting; its file name without folder, empty when there is no logo file. A logo name is
// taken only inside the base folder.
std::string CopySiteLogo(const std::filesystem::path& base, const std::filesystem::path& target,
                         std::string_view logo_name);

}  // namespace orv::writer
