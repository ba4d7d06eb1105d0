#pragma once
// The merge run's look-up of resume positions: FilesRead of a profile's statistics database,
// read only.

#include <memory>

#include "mergemonitor/core/new_data_test.h"
#include "platform/xbase/database.h"
#include "platform/xbase/table.h"

namespace orv::merge {

class FilesReadLookup final : public ResumeLookup {
 public:
  ~FilesReadLookup() override { Close(); }
  // NotFound when the profile has no statistics database yet; Io when it cannot be read.
  Status Open(const std::string& data_folder) override;
  std::optional<std::int64_t> BytesReadOf(const std::string& lower_path) override;
  void Close() override;

 private:
  std::unique_ptr<xbase::Database> db_;
  std::unique_ptr<xbase::Table> table_;
};

}  // namespace orv::merge
