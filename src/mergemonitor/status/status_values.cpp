#include "mergemonitor/status/status_values.h"

#include "platform/datetime/format.h"

namespace orv::merge::status {

std::string TimeText(double local_time) {
  return dt::FormatDateTime(dt::kRegistryTimeFormat, local_time);
}

bool StopRequested(SettingsChannel& channel) {
  return channel.ReadSetting(kControl, kMergeClientStopped, kFalse) == kTrue;
}

std::int64_t ProgressInterval(std::int64_t report_line) noexcept {
  return report_line <= 0 ? 500 : report_line;
}

void WriteProgress(SettingsChannel& channel, std::int64_t lines_so_far, double local_time) {
  // Both in one step: written every ReportLine lines on the engine's thread, and a reader sees
  // the count with its own time.
  channel.WriteSettings(kStatus, {{std::string(kLinesScannedSoFar), std::to_string(lines_so_far)},
                                  {std::string(kLinesEnded), TimeText(local_time)}});
}

void WriteFileNumber(SettingsChannel& channel, int file_no, int file_count) {
  channel.WriteSetting(kStatus, kCurrentNumber,
                       "File " + std::to_string(file_no) + " of " + std::to_string(file_count));
}

void WriteCurrentFile(SettingsChannel& channel, std::string_view path) {
  channel.WriteSetting(kStatus, kCurrentFile, path);
}

}  // namespace orv::merge::status
