#pragma once
// The log sources of a profile as the per-profile driver walks them: a ";"-separated list of
// entries, each a folder followed by a file mask ("/srv/logs/ex*.log", "logs\access*").

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::merge {

// DOS-style file masks: "*" any run of characters, "?" any one character, compared without
// regard to ASCII case. "*.*" matches every name, with or without a dot, as DOS masks do.
class FileMaskMatcher {
 public:
  void SetPattern(std::string_view mask);
  bool Matches(std::string_view name) const;

 private:
  std::string pattern_;
};

// The walk over a source list (TfrmProcessBrkdown.NextSource).
class SourceList {
 public:
  // Expands the name macros of an entry for the profile (the shared macro routine).
  using ExpandMacros = std::function<std::string(std::string_view entry)>;

  SourceList(std::string sources, ExpandMacros expand)
      : rest_(std::move(sources)), expand_(std::move(expand)) {}

  // Takes the next entry: the text up to the first ";" (the whole rest when there is none), its
  // macros expanded, split into folder and mask: an entry holding "/" at its last "/" or "\"
  // (folder "/" when that part is empty), any other at its last "\" (the folder keeping its
  // "\"). Returns false when the entry gives neither folder nor mask (the list is used up, or an
  // empty entry ends the walk).
  bool Next();
  const std::string& folder() const { return folder_; }
  const std::string& mask() const { return mask_; }

 private:
  std::string rest_;
  ExpandMacros expand_;
  std::string folder_;
  std::string mask_;
};

// Every non-empty trimmed part of the ";"-separated sources, each followed by its folder's
// "backup" subfolder with the mask "*.*" (TfrmProcessBrkdown.AddBackupFolders): files that the
// merge run's backup step moved there are read on a profile's first merge.
std::string AddBackupFolders(std::string_view sources);

// "/" appended to a folder that holds no "\", "\" to any other; trimmed; "" stays "".
std::string AddTrailingSeparator(std::string_view folder);

// The log files of a source entry: an "http..." entry as itself (folder followed by mask text);
// otherwise the regular files (no folders, nothing below) of `folder` whose names match `mask`,
// sorted by name, each as the folder followed by the name. A folder that cannot be read gives no
// file.
std::vector<std::string> ListSourceFiles(const std::string& folder, std::string_view mask_text,
                                         const FileMaskMatcher& mask);

}  // namespace orv::merge
