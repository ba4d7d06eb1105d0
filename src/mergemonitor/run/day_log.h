#pragma once
// The notices of an unattended run, written to the day log of the installation
// (<base>/Logs/yyyy_mm_dd.log, shared::WriteDailyLog).

#include <string>
#include <string_view>

#include "base/status.h"
#include "mergemonitor/core/notices.h"
#include "platform/datetime/clock.h"

namespace orv::merge {

// Notices of an unattended run: informations and questions are written to the day log (a
// question with the answer given, which is always the unattended answer).
class DayLogNotices final : public Notices {
 public:
  DayLogNotices(std::string base_folder, const dt::Clock& clock)
      : base_folder_(std::move(base_folder)), clock_(clock) {}
  void Inform(std::string_view text) override;
  bool Confirm(std::string_view question, bool unattended_answer) override;
  // The last failure to write the day log (Ok when every line was written).
  const Status& last_write() const { return last_write_; }

 private:
  std::string base_folder_;
  const dt::Clock& clock_;
  Status last_write_;
};

}  // namespace orv::merge
