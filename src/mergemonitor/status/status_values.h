#pragma once
// The status and control values of the merge monitor in the registry (sections Control and
// Status of "SOFTWARE\Orvanta\Version 3.0.0.0\"): their names, formats and the writes the
// breakdown engine and the driver make, on the merge monitor's SettingsChannel.
//
// All values are strings. Booleans are exactly "True" and "False"; times are local times in the
// long date-time format (dt::kRegistryTimeFormat); counts are decimal. Reads are trimmed and fall
// back to a default; a failed write is dropped (SettingsChannel).

#include <cstdint>
#include <string>
#include <string_view>

#include "mergemonitor/core/settings_channel.h"

namespace orv::merge::status {

// Section Control.
inline constexpr std::string_view kInstallPath3000 = "InstallPath3000";
inline constexpr std::string_view kMergeClientStopped = "MergeClientStopped";
inline constexpr std::string_view kLastSite = "LastSite";
inline constexpr std::string_view kTimeBeforeNextScan = "TimeBeforeNextScan";
inline constexpr std::string_view kLogScanIntervalSeconds = "LogScanIntervalSeconds";
inline constexpr std::string_view kMaxLinesPerProfile = "MaxLinesPerProfile";
inline constexpr std::string_view kShowMergeClient = "ShowMergeClient";
inline constexpr std::string_view kMakeBackup = "MakeBackup";
inline constexpr std::string_view kCounter = "Counter";
inline constexpr std::string_view kMergeServerRunning = "MergeServerRunning";
// The one client address that always counts as a spider (default "": none).
inline constexpr std::string_view kSpiderAddress = "SpiderAddress";
// Section Status.
inline constexpr std::string_view kMerging = "Merging";
inline constexpr std::string_view kStatus = "Status";
inline constexpr std::string_view kStarted = "Started";
inline constexpr std::string_view kEnded = "Ended";
inline constexpr std::string_view kProfileCount = "ProfileCount";
inline constexpr std::string_view kCurrentProfile = "CurrentProfile";
inline constexpr std::string_view kLinesStarted = "LinesStarted";
inline constexpr std::string_view kLinesEnded = "LinesEnded";
inline constexpr std::string_view kLinesScannedSoFar = "LinesScannedSoFar";
inline constexpr std::string_view kLinesnofz = "Linesnofz";
inline constexpr std::string_view kCurrentNumber = "CurrentNumber";
inline constexpr std::string_view kCurrentFile = "CurrentFile";

inline constexpr std::string_view kTrue = "True";
inline constexpr std::string_view kFalse = "False";

// "True" or "False".
inline std::string_view BoolText(bool value) noexcept { return value ? kTrue : kFalse; }
// The long date-time text of a status time ("Monday, March 4, 2024,  at  09:05:03 PM").
std::string TimeText(double local_time);

// True when Control\MergeClientStopped, trimmed, is exactly "True" (another case does not stop
// the run). Missing: "False".
bool StopRequested(SettingsChannel& channel);

// Lines between two stop checks and progress writes: ReportLine, or 500 when it is 0 or below.
std::int64_t ProgressInterval(std::int64_t report_line) noexcept;

// The engine's progress write: LinesScannedSoFar = lines, LinesEnded = the time.
void WriteProgress(SettingsChannel& channel, std::int64_t lines_so_far, double local_time);
// CurrentNumber = "File <n> of <count>" (n from 1).
void WriteFileNumber(SettingsChannel& channel, int file_no, int file_count);
// CurrentFile = path ("" clears it).
void WriteCurrentFile(SettingsChannel& channel, std::string_view path);

}  // namespace orv::merge::status
