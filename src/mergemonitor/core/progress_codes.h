#pragma once
// The codes of the progress messages (the first field of a message), with what each carries.
// The numbers are the system's own and are kept as they are: receivers dispatch on them.

namespace orv::merge::progress_code {

inline constexpr int kText = 1;                // free text ("Parsing...", "Analyzing..")
inline constexpr int kStatus = 1174;           // driver status text, then two numbers after ";"
inline constexpr int kOutputTo = 1176;         // "On the fly;" or "Scheduled;" + OutputTo
inline constexpr int kStopError = 1177;        // an error that stopped the driver
inline constexpr int kDownloadingFile = 1179;  // "Downloading file: " + name
inline constexpr int kDownloadStart = 1181;    // before the FTP download (no argument)
inline constexpr int kDownloadEnd = 1182;      // after the FTP download (no argument)
inline constexpr int kMissingFolder = 1190;    // a missing site or log folder
inline constexpr int kProgressTotal = 1194;    // total parts of the file progress bar
inline constexpr int kProgressDone = 1195;     // parts complete of the file progress bar
inline constexpr int kLinesRead = 1196;        // lines read so far
inline constexpr int kReady = 1197;            // the engine is idle again
inline constexpr int kInfoBox = 1199;          // an information the user should see
inline constexpr int kStopped = 1202;          // the driver stopped on a stop answer (no argument)
inline constexpr int kCurrentFile = 1206;      // the file being processed

}  // namespace orv::merge::progress_code
