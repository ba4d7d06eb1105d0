/*
 * Holds the steps a merge run needs around a profile's driver: taking the resume profile, testing
 * a source folder for new data, moving old logs away and writing the outcome into the profile row.
 * While a driver runs, its messages arrive in OnProgress, which updates the panes and passes a
 * stop request back as the answer. RequestStop can come from the message pump in the middle of
 * this and works through the stop flags in the shared context. The cursor of ctx_.sites is shared
 * too: SetProfileError writes to the row it stands on, and RunBackupStep moves it.
 */
#include "mergemonitor/run/tfrmmergeit.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "mergemonitor/core/file_facts.h"
#include "mergemonitor/core/progress_codes.h"
#include "mergemonitor/core/progress_message.h"
#include "mergemonitor/run/log_folders.h"
#include "mergemonitor/run/tfrmmainclient3000.h"
#include "platform/datetime/format.h"
#include "shared/site_folders.h"

namespace orv::merge {
namespace fs = std::filesystem;

TfrmMergeIt::TfrmMergeIt(MergeContext& ctx, TfrmMainClient3000& main, ProfileRunner& runner,
                         ResumeLookup& resume, NewDataTest& new_data)
    : ctx_(ctx), main_(main), runner_(runner), resume_(resume), new_data_(new_data) {
  // The stop flags live in the shared context and would outlast an earlier run object, so a new
  // one starts with both down.
  ctx_.state.merge_stop = false;
  ctx_.state.run_stop = false;
}

void TfrmMergeIt::Log(std::string line) { main_.panes().AddLog(std::move(line)); }

void TfrmMergeIt::Prepare() {
  resume_profile_ = std::string(ascii::Trim(ctx_.settings.ReadSetting(kControl, "LastSite", "")));
  // Cleared as soon as it is read, so the name steers one run only, unless something stores it
  // again.
  ctx_.settings.WriteSetting(kControl, "LastSite", "");
}

void TfrmMergeIt::RequestStop() {
  // The flags go up before the driver is stopped, so a progress message sent while it stops is
  // already answered with kAnswerStop.
  ctx_.state.run_stop = true;
  ctx_.state.merge_stop = true;
  runner_.StopRunningDriver();
  // Pending messages are not pumped here: RequestStop runs inside the pump's own handlers.
  if (ctx_.sites.IsOpen() && ctx_.sites.Editing()) {
    const Status posted = ctx_.sites.Post();
    if (!posted.ok()) Log("  Error: the profile row could not be saved: " + posted.message());
  }
}

void TfrmMergeIt::SetProfileError(std::string_view text) {
  // A failure is kept in the run state even when there is no open row to write it to. An empty
  // text is no failure: it clears LastError further down and still sets LastScan.
  if (!text.empty())
    ctx_.state.failures.push_back(main_.panes().panel_site + ": " + std::string(text));
  ProfileTable& sites = ctx_.sites;
  if (!sites.IsOpen() || sites.Eof()) return;
  const bool was_editing = sites.Editing();
  if (!was_editing) {
    const Status edit = sites.Edit();
    if (!edit.ok()) {
      Log("  Error: the profile row could not be edited: " + edit.message());
      return;
    }
  }
  const dt::DateTime now = ctx_.clock.Now();
  std::string error;
  if (!text.empty()) {
    error = dt::FormatDateTime(dt::kErrorStampFormat, now);
    error += ": ";
    error += text;
  }
  // Each step runs only if the one before it succeeded, so the log line below names the first
  // failure.
  Status s = sites.SetString("LastError", error);
  if (s.ok()) s = sites.SetNumber("LastScan", now);
  if (s.ok()) s = sites.Post();
  if (!s.ok()) Log("  Error: the profile row could not be saved: " + s.message());
  // The merge run keeps the row in edit state while its driver runs.
  if (was_editing && !sites.Editing()) {
    const Status again = sites.Edit();
    if (!again.ok()) Log("  Error: the profile row could not be edited: " + again.message());
  }
}

int TfrmMergeIt::OnProgress(std::string_view message) {
  ctx_.pump.ProcessMessages();
  const std::vector<std::string_view> fields = SplitProgressMessage(message);
  const std::string_view argument = ProgressArgumentOf(message);
  MainWindowPanes& panes = main_.panes();
  // The whole text must be a number: "120" gives 120, while "120 lines", an empty text or a value
  // too large for long long gives 0.
  auto number = [](std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
  };
  switch (ProgressCodeOf(message)) {
    case progress_code::kStatus:
      panes.comment = "Lines : " + std::string(argument);
      break;
    case progress_code::kProgressTotal:
      panes.progress_total = number(argument);
      break;
    case progress_code::kProgressDone:
      panes.progress_done = number(argument);
      break;
    case progress_code::kLinesRead:
      panes.comment = "Lines : " + std::string(argument);
      panes.total_lines_comment = "Total Lines : " + std::to_string(ctx_.state.total_lines);
      panes.profile_lines_comment =
          "Total Lines This profile: " + std::to_string(ctx_.state.profile_lines);
      break;
    case progress_code::kReady:
    case progress_code::kStopped:
      panes.comment = "Ready";
      break;
    case progress_code::kInfoBox:
      Log("  " + std::string(argument));
      ctx_.notices.Inform(argument);
      break;
    case progress_code::kCurrentFile:
      panes.panel_filename = std::string(argument);
      break;
    default:
      if (fields.size() >= 3) {
        panes.comment = std::string(fields[1]) + " - " + std::string(argument);
      } else if (fields.size() >= 2) {
        panes.comment = std::string(fields[1]);
      }
      break;
  }
  // Only run_stop counts here. With merge_stop alone, as the end of a session sets it, the answer
  // is still kAnswerGoOn.
  return ctx_.state.run_stop ? kAnswerStop : kAnswerGoOn;
}

std::string TfrmMergeIt::ResolveFolder(std::string folder) const {
  return ResolveSourcePath(folder, ctx_.install_folder);
}

// The two kinds of trouble get opposite answers. A source folder that is blank or missing has
// nothing to merge and gives true; trouble with the profile's own folders or its statistics gives
// false, so the merge is still tried.
bool TfrmMergeIt::NoNewData(const std::string& profile, std::string folder) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (ascii::Trim(folder).empty()) return true;
  folder = ResolveFolder(folder);
  if (!fs::is_directory(folder)) {
    Log("Folder: " + folder + " could not be opened");
    return true;
  }
  const auto folders = shared::ResolveSiteFolders(ctx_.install_folder, profile);
  if (!folders.ok()) {
    Log("  Error: " + folders.status().message());
    return false;
  }
  const std::string data_folder = folders->data.string();
  if (!fs::is_directory(data_folder)) {
    Log("Folder: " + data_folder + " could not be opened");
    return false;
  }
  resume_.Close();
  if (const Status opened = resume_.Open(data_folder); !opened.ok()) {
    // A statistics database that cannot be read is no sign of "nothing new": the profile is
    // merged, and its merge meets the same error and reports it (LastError, the exit status).
    Log("  Error: " + opened.message());
    return false;
  }

  std::vector<std::string> files;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    std::error_code type_ec;
    if (entry.is_regular_file(type_ec)) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  Log("  Found " + std::to_string(files.size()) + " files in folder");

  bool no_new = true;
  for (const std::string& path : files) {
    ctx_.pump.ProcessMessages();
    const std::optional<std::int64_t> bytes_read = resume_.BytesReadOf(path);
    // A file without a resume position is new as a whole. For a known one the stored count is the
    // offset to look beyond: with 5000 bytes read, the test asks for data after byte 5000. One
    // such file settles the answer, so the rest are not opened.
    if (!bytes_read || new_data_.HasDataBeyond(path, *bytes_read)) {
      no_new = false;
      break;
    }
  }
  resume_.Close();
  return no_new;
}

void TfrmMergeIt::BackupOldFiles(const std::string& folder) {
  // Only the folder handled last is remembered. Several masks for one folder in a row cause one
  // pass; in the order A, B, A the second A is read again.
  if (folder == last_backup_folder_) return;
  Log(folder);
  last_backup_folder_ = folder;

  // The names are collected before anything is moved, because creating "backup" and renaming files
  // while the folder is being listed could upset the listing.
  std::vector<fs::path> files;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    std::error_code type_ec;
    // Only regular files of the folder itself; links are left alone so nothing outside the
    // profile's log folder is ever moved.
    if (entry.is_regular_file(type_ec) && !entry.is_symlink(type_ec)) files.push_back(entry.path());
  }
  if (ec && ec != std::errc::no_such_file_or_directory)
    Log("  Error: cannot read " + folder + ": " + ec.message());
  std::sort(files.begin(), files.end());

  const dt::DateTime now = ctx_.clock.Now();
  const fs::path backup = fs::path(folder) / "backup";
  for (const fs::path& file : files) {
    const dt::DateTime written = LocalWriteTimeOf(file.string());
    // Times are counted in days. A file written at 100.0 is moved when now is 102.5 and kept at
    // 101.5; an age of exactly 2.0 is kept too.
    if (now - written > 2.0) {
      std::error_code mk_ec;
      // Renaming through a linked "backup" would carry the logs out of the profile's folder.
      if (fs::is_symlink(backup, mk_ec)) {
        Log("  Error: " + backup.string() + " is a link; nothing is moved");
        return;
      }
      // A folder that already exists is not an error for create_directory, so this may run again
      // for each file.
      fs::create_directory(backup, mk_ec);
      if (mk_ec) {
        Log("  Error: cannot create " + backup.string() + ": " + mk_ec.message());
        return;
      }
      const fs::path target = backup / file.filename();
      std::error_code mv_ec;
      fs::rename(file, target, mv_ec);
      // One file that cannot be moved is logged and the next is tried, whereas a backup folder
      // that cannot be used ends the pass over this folder.
      if (mv_ec) {
        Log("  Error: cannot move " + file.string() + ": " + mv_ec.message());
      } else {
        Log("  Move: " + file.string() + " -> " + target.string());
      }
    } else {
      char number[64];
      const auto [end, to_ec] = std::to_chars(number, number + sizeof(number), written);
      Log("  Keep: " + file.string() + " " +
          std::string(number, to_ec == std::errc() ? end : number));
    }
  }
}

void TfrmMergeIt::RunBackupStep() {
  if (ctx_.settings.ReadSetting(kControl, "MakeBackup", "No") != "Yes") {
    Log("Orvanta is NOT set to backup files");
    return;
  }
  Log("Moving older files to backup folder");
  Log("-----------------------------------");
  last_backup_folder_.clear();
  ProfileTable& sites = ctx_.sites;
  for (sites.First(); !sites.Eof(); sites.Next()) {
    // Remote folders of FTP profiles are not local folders.
    if (IsFtpMethod(sites.GetString("Method"))) continue;
    const std::string dirs(ascii::Trim(JoinLogFolders(sites.GetString("LoginDir"))));
    std::string_view rest = dirs;
    while (true) {
      // The last entry has no semicolon after it: find gives npos, substr then takes the whole
      // rest, and the loop ends only after that entry was handled. In "a;;b" the blank middle part
      // is skipped.
      const std::size_t semi = rest.find(';');
      const std::string_view part = ascii::Trim(rest.substr(0, semi));
      if (!part.empty()) {
        const std::string folder = ResolveFolder(ExtractFolderPart(part));
        if (!folder.empty() && fs::is_directory(folder)) BackupOldFiles(folder);
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
}

}  // namespace orv::merge
