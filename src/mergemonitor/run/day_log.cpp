#include "mergemonitor/run/day_log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/datetime/format.h"

namespace orv::merge {

Status WriteDayLogLine(const std::string& base_folder, const dt::Clock& clock, std::string_view line) {
  const dt::DateTime now = clock.Now();
  const std::filesystem::path folder = std::filesystem::path(base_folder) / "Logs";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file =
      folder / (dt::FormatDateTime(dt::kDayLogNameFormat, now) + ".log");
  std::string text = dt::FormatDateTime(dt::kDayLogTimeFormat, now);
  text += ": ";
  text += line;
  text += '\n';
  // One write of the whole line in append mode: lines of two processes never interleave.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  if (fd < 0) {
    const int err = errno;
    return Status::Io("cannot open the day log " + file.string() + ": " + std::strerror(err), err);
  }
  const ssize_t written = ::write(fd, text.data(), text.size());
  const int err = errno;
  ::close(fd);
  if (written != static_cast<ssize_t>(text.size()))
    return Status::Io("cannot write the day log " + file.string() + ": " + std::strerror(err), err);
  return Status::Ok();
}

void DayLogNotices::Inform(std::string_view text) {
  Status s = WriteDayLogLine(base_folder_, clock_, text);
  if (!s.ok()) last_write_ = std::move(s);
}

bool DayLogNotices::Confirm(std::string_view question, bool unattended_answer) {
  std::string line(question);
  line += unattended_answer ? " -> Yes (unattended)" : " -> No (unattended)";
  Status s = WriteDayLogLine(base_folder_, clock_, line);
  if (!s.ok()) last_write_ = std::move(s);
  return unattended_answer;
}

}  // namespace orv::merge
