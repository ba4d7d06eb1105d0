#pragma once
// The merge run's new-data test on the log reader's tail check.

#include "mergemonitor/core/new_data_test.h"

namespace orv::merge {

class LogNewDataTest final : public NewDataTest {
 public:
  // A file shorter than the offset has been replaced and is new data; otherwise the log reader's
  // tail check decides (anything but NUL bytes after the offset). Nothing is truncated.
  bool HasDataBeyond(const std::string& path, std::int64_t offset_bytes) override;
};

}  // namespace orv::merge
