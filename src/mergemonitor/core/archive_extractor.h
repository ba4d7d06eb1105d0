#pragma once
// How the driver and the engine have log archives unpacked.

#include <string>

#include "base/status.h"

namespace orv::merge {

class ArchiveExtractor {
 public:
  virtual ~ArchiveExtractor() = default;
  // Unpacks `archive` (zip, gzip, tar, compress) into `target_folder`, entries by base name
  // only, regular files only, within the size cap. Result: the path of the first file
  // extracted ("" when the archive held none); a refused entry or a broken archive is returned
  // as a failure after what could be extracted safely.
  virtual Result<std::string> Extract(const std::string& archive,
                                      const std::string& target_folder) = 0;
};

}  // namespace orv::merge
