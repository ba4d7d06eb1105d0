#pragma once
// The merge run's look-up of resume positions: FilesRead of a profile's statistics database,
// read only, a file's row chosen as the merge chooses it (MatchResumeRecord).

#include <memory>
#include <vector>

#include "mergemonitor/core/new_data_test.h"
#include "mergemonitor/data/tdm4.h"
#include "mergemonitor/engine/resume_match.h"

namespace orv::merge {

class FilesReadLookup final : public ResumeLookup {
 public:
  ~FilesReadLookup() override { Close(); }
  // Opens FilesRead only, shared and read only (TDM4::OpenOnly).
  // NotFound when the profile has no statistics database yet; Io when it cannot be read.
  Status Open(const std::string& data_folder) override;
  std::optional<std::int64_t> BytesReadOf(const std::string& path) override;
  void Close() override;

 private:
  TDM4 set_;
  std::vector<ResumeRecord> rows_;
};

}  // namespace orv::merge
