/*
 * Writes every notice to the day log and answers a question at once with the caller's unattended
 * answer; a failed write is kept in last_write_, which later successful writes leave set.
 */
#include "mergemonitor/run/day_log.h"

#include <string>

#include "shared/file_helpers.h"

namespace orv::merge {

void DayLogNotices::Inform(std::string_view text) {
  Status s = shared::WriteDailyLog(base_folder_, text, clock_);
  if (!s.ok()) last_write_ = std::move(s);
}

bool DayLogNotices::Confirm(std::string_view question, bool unattended_answer) {
  std::string line(question);
  line += unattended_answer ? " -> Yes (unattended)" : " -> No (unattended)";
  Status s = shared::WriteDailyLog(base_folder_, line, clock_);
  if (!s.ok()) last_write_ = std::move(s);
  return unattended_answer;
}

}  // namespace orv::merge
