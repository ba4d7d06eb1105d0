/*
 * Performs the merge of one profile: finds its row and folders, chooses between rebuilding, adding
 * and keeping, obtains the logs and feeds them to the engine file by file. LoadProfile must
 * succeed before Run, since it builds the engine. Run settles the mode, empties the tables through
 * PrepareTables for a rebuild and calls DownLdClick, which branches to downloaded files or local
 * folders. Progress leaves through SendProgress; a "stop" answer comes back as stopped_, which the
 * file loops test. The row of ctx_.sites is read throughout, so the cursor must stay on this
 * profile.
 */
#include "mergemonitor/run/tfrmprocessbrkdown.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/ascii.h"
#include "mergemonitor/core/file_facts.h"
#include "mergemonitor/core/progress_codes.h"
#include "mergemonitor/core/progress_message.h"
#include "mergemonitor/core/split_log_names.h"
#include "mergemonitor/run/log_file_moves.h"
#include "mergemonitor/run/log_folders.h"
#include "mergemonitor/run/source_list.h"
#include "mergemonitor/run/trim_sched_log.h"
#include "mergemonitor/status/status_values.h"

// Passed to posix_spawn so that the viewer inherits this process's environment; POSIX leaves this
// declaration to the program.
extern char** environ;

namespace orv::merge {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kBrindleMethod = "Brindle Service";

// The field is trimmed and case is ignored, so " autoftp " matches "AutoFTP".
bool MethodIs(std::string_view method, std::string_view name) {
  return ascii::EqualsIgnoreCase(ascii::Trim(method), name);
}

// Matches only the bare names that FollowRotatedAccessLog takes for the log still being written;
// "access.log" or "access_log.1" does not count.
bool IsAccessLogName(std::string_view name) {
  const std::string lower = ascii::Lower(name);
  return lower == "access" || lower == "access-log" || lower == "access_log";
}

// The first `n` bytes of a file as text up to its first NUL byte; "" when it cannot be read.
std::string HeadText(const std::string& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::string head(n, '\0');
  in.read(head.data(), static_cast<std::streamsize>(n));
  // A file shorter than `n` makes the read fail but still delivers its bytes. gcount tells how
  // many: a file of 100 bytes asked for 256 gives a text of 100.
  head.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t nul = head.find('\0');
  if (nul != std::string::npos) head.resize(nul);
  return head;
}

std::string ReplaceFirst(std::string text, std::string_view word, std::string_view replacement) {
  const std::size_t at = text.find(word);
  if (at != std::string::npos) text.replace(at, word.size(), replacement);
  return text;
}

}  // namespace

TfrmProcessBrkdown::TfrmProcessBrkdown(MergeContext& ctx, StatisticsTables& tables, Parts parts)
    : ctx_(ctx), tables_(tables), parts_(std::move(parts)) {}

TfrmProcessBrkdown::~TfrmProcessBrkdown() {
  // The engine must let go of the tables and be destroyed before CloseAll, or it would still hold
  // tables that are closed.
  if (engine_) engine_->ReleaseTables();
  engine_.reset();
  downloader_.reset();
  extractor_.reset();
  tables_.CloseAll();
}

std::string TfrmProcessBrkdown::Method() const {
  return std::string(ascii::Trim(ctx_.sites.GetString("Method")));
}

std::string TfrmProcessBrkdown::SourcePath(std::string_view path) const {
  return ResolveSourcePath(path, ctx_.install_folder);
}

Status TfrmProcessBrkdown::ResolveFolders() {
  auto folders = shared::ResolveSiteFolders(ctx_.install_folder, profile_);
  if (!folders.ok()) return folders.status();
  folders_ = std::move(*folders);
  return Status::Ok();
}

Status TfrmProcessBrkdown::LoadProfile() {
  // The cursor moves only when it is not already on the profile. The blank after the name matters
  // where a search goes by prefix: in a blank-padded field it keeps "Site1" from finding "Site10".
  if (ascii::Trim(ctx_.sites.GetString("Descript")) != profile_ && !ctx_.sites.Seek(profile_ + " "))
    return Status::NotFound("there is no profile named " + profile_);
  ORV_RETURN_IF_ERROR(ResolveFolders());
  scheduled = false;
  // Each part is optional, but only a missing engine fails the load. A missing downloader or
  // extractor is reported later, when a download or an archive needs it.
  if (parts_.make_downloader) downloader_ = parts_.make_downloader(*this);
  if (parts_.make_extractor) extractor_ = parts_.make_extractor(*this);
  if (parts_.make_engine) engine_ = parts_.make_engine(*this);
  if (!engine_) return Status::NotYet("the breakdown engine is not available");
  return Status::Ok();
}

int TfrmProcessBrkdown::SendProgress(std::string_view text, int code) {
  // Without a receiver nobody can ask for a stop, so the run goes on.
  if (receiver_ == nullptr) return kAnswerGoOn;
  const int answer =
      receiver_->OnProgress(FormatProgressMessage(code, profile_, text, !text.empty()));
  // The calls in this class drop the returned answer; stopped_ is what carries the request to the
  // loops and to Run.
  if (answer == kAnswerStop) {
    stopped_ = true;
    // Reported once: the receiver answers every later message with "stop" as well.
    if (!stop_reported_) {
      stop_reported_ = true;
      receiver_->OnProgress(FormatProgressMessage(progress_code::kStopped, profile_, "", false));
    }
  }
  return answer;
}

void TfrmProcessBrkdown::ShowStatus(std::string_view text, std::int64_t done, std::int64_t total) {
  // The three values travel as one argument: "Ready" with 3 and 10 becomes "Ready;3;10".
  std::string argument(text);
  argument += ';';
  argument += std::to_string(done);
  argument += ';';
  argument += std::to_string(total);
  SendProgress(argument, progress_code::kStatus);
}

void TfrmProcessBrkdown::ReportProfileError(std::string_view text) {
  // A later failure replaces this text, while the earlier ones remain in the notices. Reporting
  // does not stop the run; that takes stopped_ or a return in the caller.
  profile_error_ = std::string(text);
  ctx_.notices.Inform(profile_ + ": " + std::string(text));
}

void TfrmProcessBrkdown::Run(bool rebuild) {
  rebuild_ = rebuild;
  if (!engine_) {
    ReportProfileError("the profile was not loaded");
    return;
  }
  if (const Status resolved = ResolveFolders(); !resolved.ok()) {
    ReportProfileError(resolved.message());
    return;
  }
  if (!fs::is_directory(folders_.site)) {
    // This goes out as a progress message only and leaves profile_error_ alone, so a caller that
    // wants a text has to test the folder itself, as TfrmBrkdownServer does.
    SendProgress("Error: Site does not exist:" + profile_, progress_code::kMissingFolder);
    return;
  }
  if (ascii::Trim(ctx_.sites.GetString("Descript")) != profile_ &&
      !ctx_.sites.Seek(profile_ + " ")) {
    ReportProfileError("there is no profile named " + profile_);
    return;
  }
  const std::string method = Method();
  // This method adds to the statistics even when the caller asked for a rebuild.
  if (MethodIs(method, kBrindleMethod)) {
    add_to_ = true;
    rebuild_ = false;
  }

  // AutoResumeFTP reads its fetched files in place and ProcessFolder leaves them there, so they
  // are cleared only for a rebuild. The other methods start with an empty folder.
  if (!(MethodIs(method, "AutoResumeFTP") && !rebuild_))
    Report(DeleteFolderFiles(folders_.unprocessed));
  if (rebuild_) Report(DeleteFolderFiles(folders_.log_files));

  engine_->ClearLineCounter();
  engine_->SetCountImages(ctx_.sites.GetLogical("InclImages"));
  ctx_.pump.ProcessMessages();
  use_existing_ = !rebuild_;

  const std::string change_data(ascii::Trim(schedule_change_data));
  const std::string create_act = ascii::Lower(ascii::Trim(ctx_.sites.GetString("CreateAct")));
  // A scheduled run takes its mode from schedule_change_data and ignores CREATEACT; it also
  // returns before the FirstDate test further down.
  if (scheduled) {
    if (change_data == kChangeDataAdd) add_to_ = true;
    if (change_data == kChangeDataKeep) use_existing_ = true;
  } else {
    if (create_act == "addto") add_to_ = true;
    if (create_act == "useexisting") use_existing_ = true;
  }

  // A rebuild asked by hand (brakkon --breakdown) that CREATEACT turns into an addition or
  // into nothing says so, so that no one takes it for a rebuild.
  const bool rebuild_asked = rebuild_ && !scheduled;
  // Adding and keeping both win over rebuilding. With a rebuild asked by hand, CREATEACT
  // "overwrite" leaves rebuild_ true, "addto" turns the run into an addition, and "useexisting"
  // reads no log, unless the FirstDate test below forces the rebuild after all.
  if (add_to_ || use_existing_) rebuild_ = false;
  if (rebuild_) {
    Report(MakeFolder(folders_.data));
    // The open statistics database is kept and emptied by PrepareTables instead of being
    // deleted under its open connection.
    Report(DeleteFolderFilesKeepSettings(folders_.data, {folders_.statistics.filename().string()}));
  }

  if (scheduled) {
    SendProgress("Scheduled;" + schedule_output_to, progress_code::kOutputTo);
    // An empty value counts as a rebuild. With kChangeDataKeep neither test holds, and the run
    // ends without reading a log.
    if (change_data == kChangeDataRebuild || change_data.empty()) {
      PrepareTables();
      // PrepareTables has no return value and signals failure through stopped_. Without this test
      // the logs could be added to sums that were not emptied.
      if (!stopped_) DownLdClick();
    } else if (change_data == kChangeDataAdd) {
      DownLdClick();
    }
    return;
  }
  SendProgress("On the fly;" + ctx_.sites.GetString("OutputTo"), progress_code::kOutputTo);
  engine_->SetQuiet(quiet);
  // Outside an automatic run, a FirstDate of 0 forces a rebuild and overrides both "addto" and
  // "useexisting".
  if (ctx_.sites.GetNumber("FirstDate") == 0 && !automatic) {
    rebuild_ = true;
    add_to_ = false;
  }
  const std::string rebuild_needs =
      "(a rebuild needs CREATEACT=overwrite: orvprofile set " + profile_ + " CREATEACT=overwrite)";
  if (add_to_) {
    if (rebuild_asked && create_act == "addto")
      SendProgress(profile_ + ": CREATEACT is \"" + create_act +
                       "\", so the new log lines are added and nothing is rebuilt " + rebuild_needs,
                   progress_code::kInfoBox);
    DownLdClick();
  } else if (rebuild_) {
    PrepareTables();
    if (!stopped_) DownLdClick();
  } else if (rebuild_asked) {
    ReportProfileError("CREATEACT is \"" + create_act +
                       "\", so the statistics are kept as they are and no log is read " +
                       rebuild_needs);
  } else {
    // Neither added to nor rebuilt: a setting, not an absence of log lines, kept the merge out.
    ReportProfileError("CREATEACT is \"" + (create_act.empty() ? "overwrite" : create_act) +
                       "\", so a merge run adds nothing to this profile: set CREATEACT=addto "
                       "(orvprofile set " +
                       profile_ +
                       " CREATEACT=addto) or rebuild it (brakkon "
                       "--breakdown " +
                       profile_ + ")");
  }
}

void TfrmProcessBrkdown::PrepareTables() {
  ShowStatus("Preparing Tables...");
  // The caller may have opened the tables already, as TfrmBrkdownServer does before Run.
  if (!tables_.IsOpen()) {
    const Status opened = tables_.OpenAll(folders_.data);
    if (!opened.ok()) {
      ReportProfileError(opened.message());
      stopped_ = true;
      return;
    }
  }
  const Status emptied = tables_.EmptyAll();
  if (!emptied.ok()) {
    // Going on would add the logs to the old sums a second time.
    ReportProfileError("Error: could not truncate:" + emptied.message());
    stopped_ = true;
  }
}

void TfrmProcessBrkdown::DownLdClick() {
  ShowStatus("Preparing for download...");
  // ProcessFolder reads whatever lies in the extract folder, so leftovers of an earlier run would
  // be merged as if they were new.
  Report(DeleteFolderFiles(folders_.extract));
  folder_pass_busy_ = false;
  ctx_.pump.ProcessMessages();
  const std::string method = Method();
  if (MethodIs(method, "odbc")) {
    ReportProfileError("the ODBC log method is not available on this system");
    return;
  }
  // Only these three methods download. The others, "http" among them, go on to
  // ProcessLocalFolders.
  if (MethodIs(method, "AutoFTP") || MethodIs(method, "AutoResumeFTP") ||
      MethodIs(method, kBrindleMethod)) {
    bool dialled = false;
    if (CheckConnection(&dialled)) {
      Download();
      // Download reports a failure but does not stop the run, so files that did arrive are still
      // processed.
      ProcessDownloadedFiles();
    } else {
      stopped_ = true;
      SendProgress("Connection aborted by user", progress_code::kStopError);
    }
    return;
  }
  ProcessLocalFolders();
}

bool TfrmProcessBrkdown::CheckConnection(bool* dialled) {
  // There is no dial-up connection to make on this system: the host is taken as connected, and a
  // server that cannot be reached fails the download itself, which is reported.
  *dialled = false;
  return true;
}

void TfrmProcessBrkdown::Download() {
  if (!tables_.IsOpen()) {
    const Status opened = tables_.OpenAll(folders_.data);
    if (!opened.ok()) ReportProfileError(opened.message());
  }
  std::string remote = JoinLogFolders(ctx_.sites.GetString("LoginDir"));
  // One access log stands for three files here: "/logs/access.log" becomes
  // "/logs/access.log;/logs/agent.log;/logs/referer.log". The search is case-sensitive, so a list
  // with "Access" alone stays as it is.
  if (ctx_.sites.GetLogical("MultiLogs") && remote.find("access") != std::string::npos) {
    remote = remote + ";" + ReplaceFirst(remote, "access", "agent") + ";" +
             ReplaceFirst(remote, "access", "referer");
  }
  if (MethodIs(Method(), kBrindleMethod) && rebuild_) {
    // The kept logs are read again: they become the downloaded files.
    Report(ReplaceFolder(folders_.unprocessed, folders_.log_files));
    return;
  }
  SendProgress("", progress_code::kDownloadStart);
  if (!downloader_) {
    ReportProfileError("the FTP download is not available in this program yet");
  } else {
    DownloadRequest request;
    request.host = std::string(ascii::Trim(ctx_.sites.GetString("Address")));
    request.login = std::string(ascii::Trim(ctx_.sites.GetString("Login")));
    request.port = static_cast<int>(ctx_.sites.GetNumber("FTPPort"));
    // A port of 0 or less counts as not set; 21 is the standard FTP control port.
    if (request.port <= 0) request.port = 21;
    request.target_folder = folders_.unprocessed.string();
    request.remote_list = remote;
    request.start_folder = std::string(ascii::Trim(ctx_.sites.GetString("HLoginDir")));
    if (parts_.unscramble_password)
      request.password = parts_.unscramble_password(ctx_.sites.GetString("MyPassword"));
    request.passive = ctx_.sites.GetLogical("FTPPassive");
    const Status fetched = downloader_->DownloadLogs(request);
    if (!fetched.ok()) ReportProfileError("FTP download failed: " + fetched.message());
  }
  // Sent after a failed or unavailable download as well, so that the start message has its
  // counterpart.
  SendProgress("", progress_code::kDownloadEnd);
}

void TfrmProcessBrkdown::ProcessLocalFolders() {
  // With `extract` set, plain logs go to the engine from where they lie and archives are unpacked
  // into the extract folder; the target appears only in the status text.
  CollectFiles(JoinLogFolders(ctx_.sites.GetString("LoginDir")), folders_.unprocessed.string(),
               /*extract=*/true);
  engine_->FinishProfile();
}

void TfrmProcessBrkdown::CollectFiles(const std::string& sources, const std::string& target,
                                      bool extract) {
  // An automatic run with no earlier update also looks in the backup folders, because
  // BackupOldFiles may have moved older logs there.
  const std::string list_text = automatic && last_update == 0 ? AddBackupFolders(sources) : sources;
  engine_->ResetAggregators();
  engine_->SetAutomatic(automatic);
  FileMaskMatcher matcher;
  SourceList list(list_text, [&](std::string_view entry) {
    return parts_.expand_macros ? parts_.expand_macros(entry, profile_) : std::string(entry);
  });
  bool walk_ended = false;
  while (!stopped_ && !walk_ended) {
    if (!list.Next()) break;
    const std::string folder = AddTrailingSeparator(list.folder());
    const bool is_http = ascii::StartsWithIgnoreCase(folder, "http");
    // An http entry is no path on disk, so it is neither resolved against the install folder nor
    // tested for existence.
    const std::string disk_folder = is_http ? folder : SourcePath(folder);
    if (!is_http && !fs::is_directory(disk_folder)) {
      if (!quiet)
        SendProgress("Directory " + folder + " does not exist", progress_code::kMissingFolder);
      continue;
    }
    std::string mask(ascii::Trim(list.mask()));
    // For a network folder, one that begins with two backslashes, the mask gets a leading star:
    // "access.log" becomes "*access.log" and an empty mask becomes "*".
    if (folder.rfind("\\\\", 0) == 0 && (mask.empty() || mask.front() != '*')) mask = "*" + mask;
    matcher.SetPattern(mask);
    const std::vector<std::string> files = ListSourceFiles(disk_folder, mask, matcher);
    // Must come before the files are read, so that a resume position already belongs to the
    // renamed file when the engine reaches it.
    if (add_to_) FollowRotatedAccessLog(files);

    const int count = static_cast<int>(files.size());
    int number = 0;
    for (const std::string& file : files) {
      ++number;
      ctx_.settings.WriteSetting(kStatus, "CurrentNumber",
                                 "File " + std::to_string(number) + " of " + std::to_string(count));
      if (!is_http) ShowStatus("Copying " + file + " to " + target);
      if (extract) {
        const std::string ext = ascii::Upper(fs::path(file).extension().string());
        if (ext == ".GZ" || ext == ".ZIP" || ext == ".Z") {
          if (!extractor_) {
            ReportProfileError("archives cannot be unpacked in this program yet: " + file);
          } else {
            const Result<std::string> first = extractor_->Extract(file, folders_.extract.string());
            if (!first.ok())
              ReportProfileError("Could not extract " + file + ": " + first.status().message());
            // An empty result means there is no unpacked file to read. Otherwise the folder of the
            // first unpacked file is processed, and ProcessFolder deletes each file it has
            // finished, so the next archive does not meet it again.
            if (first.ok() && !first->empty()) ProcessFolder(fs::path(*first).parent_path());
          }
        } else {
          const std::int64_t answer = engine_->ProcessFile(file, number, count);
          // A negative answer ends the walk over all entries without marking the run as stopped.
          // Zero goes on but gives no reason to save.
          if (answer < 0) walk_ended = true;
          if (save_each_file && answer > 0) engine_->SaveData();
        }
      } else {
        Report(CopyLogFile(file, target, /*overwrite=*/true));
      }
      if (MethodIs(Method(), "http")) Report(DeleteFolderFiles(folders_.unprocessed));
      if (stopped_ || walk_ended) break;
    }
    if (ctx_.state.line_cap_reached) {
      // What the cap leaves for the next run: the files of this entry not reached, and those of
      // the entries after it.
      ctx_.state.lines_left.files += count - number;
      while (list.Next()) {
        const std::string rest = SourcePath(AddTrailingSeparator(list.folder()));
        if (!fs::is_directory(rest)) continue;
        const std::string rest_mask(ascii::Trim(list.mask()));
        matcher.SetPattern(rest_mask);
        ctx_.state.lines_left.files +=
            static_cast<std::int64_t>(ListSourceFiles(rest, rest_mask, matcher).size());
      }
    }
  }
  ctx_.settings.WriteSetting(kStatus, "CurrentNumber", "");
  // Runs after a stop too, so what was collected until then is saved. ProcessDownloadedFiles
  // differs: a stop found between two files drops its sums.
  engine_->SaveData();
  ctx_.pump.ProcessMessages();
}

void TfrmProcessBrkdown::Report(const Status& status) {
  if (!status.ok()) ReportProfileError(status.message());
}

void TfrmProcessBrkdown::ProcessFolder(const fs::path& folder) {
  if (ascii::Trim(folder.string()).empty()) return;
  // A path that ends in a separator has no file name; the loop below cuts "a/b/" to "a/b".
  fs::path dir = folder;
  while (dir.has_relative_path() && !dir.has_filename()) dir = dir.parent_path();
  const auto names = SortedFileNames(dir);
  if (!names.ok()) {
    Report(names.status());
    return;
  }
  const bool resume_ftp = MethodIs(Method(), "AutoResumeFTP");
  const int count = static_cast<int>(names->size());
  int number = 0;
  // The names were listed once beforehand, so deleting files in the loop does not disturb it.
  for (const std::string& name : *names) {
    ++number;
    status::WriteFileNumber(ctx_.settings, number, count);
    // Pumped before the test, so a stop request that is already waiting takes effect before the
    // next file is begun.
    ctx_.pump.ProcessMessages();
    if (stopped_) break;
    const fs::path path = dir / name;
    engine_->ProcessFile(path.string(), number, count);
    // Leaving here skips the deletion below, so a file interrupted by a stop stays on disk.
    if (stopped_) {
      if (ctx_.state.line_cap_reached) ctx_.state.lines_left.files += count - number;
      break;
    }
    // The order of the tests matters: for AutoResumeFTP the first one fails and RemoveLogFile is
    // never called. LogsErrors is asked only after a removal has failed.
    if (!resume_ftp && !RemoveLogFile(path).ok() && LogsErrors())
      ctx_.notices.Inform("Error deleting file - " + path.string());
    ShowStatus("Ready");
    // With MultiLogs only the first name goes to the engine. In name order "access" comes before
    // "agent" and "referer", so the companions are not read as logs of their own.
    if (ctx_.sites.GetLogical("MultiLogs")) break;
  }
}

void TfrmProcessBrkdown::ProcessDownloadedFiles() {
  // The pass pumps messages, so a second call could arrive in the middle of it and is turned away.
  // Each later return has to clear the flag, or the next pass is refused until DownLdClick resets
  // it.
  if (folder_pass_busy_) return;
  folder_pass_busy_ = true;
  const std::string method = Method();
  const bool resume_ftp = MethodIs(method, "AutoResumeFTP");
  const bool multi_logs = ctx_.sites.GetLogical("MultiLogs");
  const fs::path& unprocessed = folders_.unprocessed;
  // For AutoResumeFTP both names mean the same folder: nothing is copied, and the fetched files
  // are read where they are.
  const fs::path& extract = resume_ftp ? folders_.unprocessed : folders_.extract;
  const fs::path& log_folder = folders_.log_files;
  // A folder that cannot be listed is reported and then treated as empty, so the pass goes on.
  auto listed = [this](const fs::path& folder) {
    auto names = SortedFileNames(folder);
    Report(names.status());
    return names.ok() ? std::move(*names) : std::vector<std::string>{};
  };
  auto exists = [this](const fs::path& file) {
    std::error_code ec;
    const bool there = fs::exists(file, ec);
    if (ec) Report(Status::Io("Could not read " + file.string() + ": " + ec.message()));
    return there;
  };

  // The kept logs are read again with the downloaded ones; the old report pages go.
  if (!resume_ftp) {
    // Nothing is overwritten, so a freshly downloaded file wins over the kept copy of the same
    // name.
    for (const std::string& name : listed(log_folder))
      Report(CopyLogFile(log_folder / name, unprocessed, /*overwrite=*/false));
  }
  for (const std::string& name : listed(folders_.html)) Report(RemoveLogFile(folders_.html / name));

  engine_->ResetAggregators();
  for (const std::string& listed_name : listed(unprocessed)) {
    if (stopped_) {
      // Nothing of this pass is kept: the sums and positions are dropped together.
      engine_->ResetAggregators();
      folder_pass_busy_ = false;
      return;
    }
    // The name is cut at its first blank, and the path is built from the shortened name; if no
    // such file exists, the entry is skipped below.
    const std::string name = listed_name.substr(0, listed_name.find(' '));
    if (!name.empty() && name.front() == '-') break;
    // A referrer or agent log goes with its access log, never on its own.
    if (multi_logs && IsSplitLogCompanionName(name)) continue;
    const fs::path path = unprocessed / name;
    if (!exists(path)) continue;
    std::vector<fs::path> companions;
    if (multi_logs) {
      if (const auto split = SplitLogCompanions(path.string())) {
        for (const std::string* c : {&split->agent, &split->referer})
          if (exists(*c)) companions.emplace_back(*c);
      }
    }
    ShowStatus("Add " + name + " to Database ");
    if (!resume_ftp) {
      const std::string ext = ascii::Upper(path.extension().string());
      const bool archive = ext == ".GZ" || ext == ".ZIP" || ext == ".Z";
      if (archive && extractor_ != nullptr) {
        const Result<std::string> first = extractor_->Extract(path.string(), extract.string());
        if (!first.ok())
          ReportProfileError("Could not extract " + path.string() + ": " +
                             first.status().message());
      } else if (archive) {
        ReportProfileError("archives cannot be unpacked in this program yet: " + path.string());
      } else {
        Report(CopyLogFile(path, extract, /*overwrite=*/true));
      }
      // The file must still be there after it was copied or unpacked. If it is gone, the whole
      // pass ends and the sums collected so far are dropped.
      if (!exists(path)) {
        engine_->ResetAggregators();
        folder_pass_busy_ = false;
        return;
      }
      for (const fs::path& c : companions) Report(CopyLogFile(c, extract, /*overwrite=*/true));
    }
    // The originals leave the unprocessed folder before their copies are read. The FTP methods
    // keep them in the log folder, from which the next pass copies them back; the other methods
    // served here delete the original.
    if (MethodIs(method, "AutoFTP") || MethodIs(method, "ManualFTP")) {
      // The access log joins its companions, so one loop moves the whole set and keeps it
      // together.
      companions.insert(companions.begin(), path);
      for (const fs::path& moved : companions) Report(MoveLogFile(moved, log_folder));
    } else if (MethodIs(method, kBrindleMethod)) {
      Report(MakeFolder(log_folder));
      Report(RemoveLogFile(path));
    } else if (!resume_ftp) {
      Report(RemoveLogFile(path));
    }
    ProcessFolder(extract);
  }
  // The sums are written before the profile is finished, the same order ProcessLocalFolders gets
  // by calling CollectFiles first.
  engine_->SaveData();
  engine_->FinishProfile();
  folder_pass_busy_ = false;
}

// Handles a log that was renamed by rotation, say "access_log" to "access_log.1". The resume
// position is stored under the old name but belongs to the renamed file, which is recognised by
// its first 256 bytes. Moving the row lets the engine go on in the renamed file instead of
// applying the old position to the new log.
void TfrmProcessBrkdown::FollowRotatedAccessLog(const std::vector<std::string>& files) {
  bool seen_access = false;
  std::string current;
  for (const std::string& file : files) {
    if (ascii::Lower(file).find("access") != std::string::npos) seen_access = true;
    if (seen_access && IsAccessLogName(fs::path(file).filename().string())) {
      current = file;
      break;
    }
  }
  if (!seen_access) return;
  std::vector<std::string> fresh;
  for (const std::string& file : files) {
    // A renamed log has no resume row under its new name, so files that have one, and the current
    // log, cannot be the one sought.
    if (file != current && !engine_->HasResumeRow(file)) fresh.push_back(file);
  }
  if (fresh.empty()) return;
  const std::string saved_head_file = (folders_.data / "AccessData.txt").string();
  const std::string saved_head = HeadText(saved_head_file, 256);
  // Without a saved head there is nothing to follow (an empty new file must not take the row).
  if (saved_head.empty()) return;
  for (const std::string& file : fresh) {
    if (HeadText(file, 256) != saved_head) continue;
    const fs::path folder = fs::path(file).parent_path();
    // The old name is not known, so the three usual ones are tried in the same folder. For
    // "/logs/access_log.1" that is "/logs/access_log", then "/logs/access-log", then
    // "/logs/access", until one row can be renamed.
    for (const char* name : {"access_log", "access-log", "access"}) {
      if (engine_->RenameResumeRow((folder / name).string(), file).ok()) break;
    }
    // The head belonged to the log just followed; once removed, it cannot cause a second rename.
    Report(RemoveLogFile(saved_head_file));
    break;
  }
}

void TfrmProcessBrkdown::SaveCookies() {
  if (engine_) engine_->SaveCookies();
}

void TfrmProcessBrkdown::CloseTables() {
  // The engine releases the tables but is kept, so the same driver can run again once they are
  // reopened.
  if (engine_) engine_->ReleaseTables();
  tables_.CloseAll();
}

Status TfrmProcessBrkdown::TrimSchedLog(std::int64_t max_bytes) {
  // The qualifier is needed to reach the free function, since the bare name would find this member
  // again.
  return merge::TrimSchedLog(ctx_.install_folder, max_bytes);
}

void TfrmProcessBrkdown::StartFileViewer() {
  // The name is appended directly, so the install folder has to end in a separator.
  const std::string program = ctx_.install_folder + "OrvZipper.exe";
  if (!fs::exists(program)) {
    ctx_.notices.Inform("The program \r" + program + "\rdoes not exist.");
    return;
  }
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program.c_str()),
                  nullptr};  // house-rule-ok: posix_spawn's signature
  // posix_spawn returns an error number instead of setting errno, so anything but 0 is a failure.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    ctx_.notices.Inform("The program " + program + " could not be started.");
}

}  // namespace orv::merge
