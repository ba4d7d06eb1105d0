#pragma once
// Pieces of a profile's log source as the merge run and the driver read them.

#include <string>
#include <string_view>

namespace orv::merge {

// The LoginDir memo with every line break (CR LF, CR or LF) replaced by ";", so that a log folder
// list given on several lines reads like one given with ";".
std::string JoinLogFolders(std::string_view login_dir);

// The folder part of a source entry: everything up to and including its last "/" or "\"
// ("" when it has none).
std::string ExtractFolderPart(std::string_view entry);

// True for the log methods whose LoginDir names remote folders ("AutoFTP", "ManualFTP",
// "AutoResumeFTP", any case).
bool IsFtpMethod(std::string_view method);

// A source path as this system reads it: "\" becomes "/"; a leading "./" (or ".\") and any other
// relative path are taken from the install folder (which ends in "/"); an absolute path stays.
std::string ResolveSourcePath(std::string_view path, const std::string& install_folder);

}  // namespace orv::merge
