#pragma once
// Emptying a profile's working folders: the files directly in a folder (no subfolders, no
// folder entries). A missing or blank folder is left alone; a file that cannot be deleted stays.

#include <initializer_list>
#include <string>
#include <string_view>

namespace orv::merge {

// Deletes every file of the folder.
void DeleteFolderFiles(const std::string& folder);

// Deletes every file whose lower-case name contains none of "swatch", "content.", "campaign" and
// "conversion" (the kept settings files), and whose name is not one of `also_keep`.
void DeleteFolderFilesKeepSettings(const std::string& folder,
                                   std::initializer_list<std::string_view> also_keep = {});

}  // namespace orv::merge
