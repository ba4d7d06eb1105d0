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
#include "mergemonitor/run/folder_cleanup.h"
#include "mergemonitor/run/log_folders.h"
#include "mergemonitor/run/source_list.h"
#include "mergemonitor/run/trim_sched_log.h"

extern char** environ;

namespace orv::merge {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kBrindleMethod = "Brindle Service";

bool MethodIs(std::string_view method, std::string_view name) {
  return ascii::EqualsIgnoreCase(ascii::Trim(method), name);
}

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
  if (ascii::Trim(ctx_.sites.GetString("Descript")) != profile_ && !ctx_.sites.Seek(profile_ + " "))
    return Status::NotFound("there is no profile named " + profile_);
  ORV_RETURN_IF_ERROR(ResolveFolders());
  scheduled = false;
  if (parts_.make_downloader) downloader_ = parts_.make_downloader(*this);
  if (parts_.make_extractor) extractor_ = parts_.make_extractor(*this);
  if (parts_.make_engine) engine_ = parts_.make_engine(*this);
  if (!engine_) return Status::NotYet("the breakdown engine is not available");
  return Status::Ok();
}

int TfrmProcessBrkdown::SendProgress(std::string_view text, int code) {
  if (receiver_ == nullptr) return kAnswerGoOn;
  const int answer =
      receiver_->OnProgress(FormatProgressMessage(code, profile_, text, !text.empty()));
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
  std::string argument(text);
  argument += ';';
  argument += std::to_string(done);
  argument += ';';
  argument += std::to_string(total);
  SendProgress(argument, progress_code::kStatus);
}

void TfrmProcessBrkdown::ReportProfileError(std::string_view text) {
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
    SendProgress("Error: Site does not exist:" + profile_, progress_code::kMissingFolder);
    return;
  }
  if (ascii::Trim(ctx_.sites.GetString("Descript")) != profile_ &&
      !ctx_.sites.Seek(profile_ + " ")) {
    ReportProfileError("there is no profile named " + profile_);
    return;
  }
  const std::string method = Method();
  if (MethodIs(method, kBrindleMethod)) {
    add_to_ = true;
    rebuild_ = false;
  }

  if (!(MethodIs(method, "AutoResumeFTP") && !rebuild_)) DeleteFolderFiles(folders_.unprocessed);
  if (rebuild_) DeleteFolderFiles(folders_.log_files);

  engine_->ClearLineCounter();
  engine_->SetCountImages(ctx_.sites.GetLogical("InclImages"));
  ctx_.pump.ProcessMessages();
  use_existing_ = !rebuild_;

  if (scheduled) {
    // Schedule rows are the report scheduler's; this program has no schedule to follow.
    ReportProfileError("a scheduled merge is not available in this program yet");
    return;
  }
  const std::string create_act = ascii::Lower(ascii::Trim(ctx_.sites.GetString("CreateAct")));
  if (create_act == "addto") add_to_ = true;
  if (create_act == "useexisting") use_existing_ = true;

  if (add_to_ || use_existing_) rebuild_ = false;
  if (rebuild_) {
    std::error_code ec;
    fs::create_directories(folders_.data, ec);
    // The open statistics database is kept and emptied by PrepareTables instead of being
    // deleted under its open connection.
    DeleteFolderFilesKeepSettings(folders_.data, {folders_.statistics.filename().string()});
  }

  SendProgress("On the fly;" + ctx_.sites.GetString("OutputTo"), progress_code::kOutputTo);
  engine_->SetQuiet(quiet);
  if (ctx_.sites.GetNumber("FirstDate") == 0 && !automatic) {
    rebuild_ = true;
    add_to_ = false;
  }
  if (add_to_) {
    DownLdClick();
  } else if (rebuild_) {
    PrepareTables();
    if (!stopped_) DownLdClick();
  }
}

void TfrmProcessBrkdown::PrepareTables() {
  ShowStatus("Preparing Tables...");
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
  DeleteFolderFiles(folders_.extract);
  engine_->ClearFolderPassFlag();
  ctx_.pump.ProcessMessages();
  const std::string method = Method();
  if (MethodIs(method, "odbc")) {
    ReportProfileError("the ODBC log method is not available on this system");
    return;
  }
  if (MethodIs(method, "AutoFTP") || MethodIs(method, "AutoResumeFTP") ||
      MethodIs(method, kBrindleMethod)) {
    bool dialled = false;
    if (CheckConnection(&dialled)) {
      Download();
      engine_->ProcessProfile();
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
  if (ctx_.sites.GetLogical("MultiLogs") && remote.find("access") != std::string::npos) {
    remote = remote + ";" + ReplaceFirst(remote, "access", "agent") + ";" +
             ReplaceFirst(remote, "access", "referer");
  }
  if (MethodIs(Method(), kBrindleMethod) && rebuild_) {
    std::error_code ec;
    fs::remove_all(folders_.unprocessed, ec);
    fs::rename(folders_.log_files, folders_.unprocessed, ec);
    fs::create_directories(folders_.log_files, ec);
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
  SendProgress("", progress_code::kDownloadEnd);
}

void TfrmProcessBrkdown::ProcessLocalFolders() {
  CollectFiles(JoinLogFolders(ctx_.sites.GetString("LoginDir")), folders_.unprocessed.string(),
               /*extract=*/true);
  engine_->FinishProfile();
}

void TfrmProcessBrkdown::CollectFiles(const std::string& sources, const std::string& target,
                                      bool extract) {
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
    const std::string disk_folder = is_http ? folder : SourcePath(folder);
    if (!is_http && !fs::is_directory(disk_folder)) {
      if (!quiet)
        SendProgress("Directory " + folder + " does not exist", progress_code::kMissingFolder);
      continue;
    }
    std::string mask(ascii::Trim(list.mask()));
    if (folder.rfind("\\\\", 0) == 0 && (mask.empty() || mask.front() != '*')) mask = "*" + mask;
    matcher.SetPattern(mask);
    const std::vector<std::string> files = ListSourceFiles(disk_folder, mask, matcher);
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
            if (first.ok() && !first->empty())
              engine_->ProcessFiles(fs::path(*first).parent_path().string(),
                                    folders_.data.string());
          }
        } else {
          const std::int64_t answer = engine_->ProcessFile(file, number, count);
          if (answer < 0) walk_ended = true;
          if (save_each_file && answer > 0) engine_->SaveData();
        }
      } else {
        std::error_code ec;
        fs::copy_file(file, fs::path(target) / fs::path(file).filename(),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) ReportProfileError("Could not copy " + file + ": " + ec.message());
      }
      if (MethodIs(Method(), "http")) DeleteFolderFiles(folders_.unprocessed);
      if (stopped_ || walk_ended) break;
    }
  }
  ctx_.settings.WriteSetting(kStatus, "CurrentNumber", "");
  engine_->SaveData();
  ctx_.pump.ProcessMessages();
}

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
    if (file != current && !engine_->HasResumeRow(LogFileKey(file))) fresh.push_back(file);
  }
  if (fresh.empty()) return;
  const std::string saved_head_file = (folders_.data / "AccessData.txt").string();
  const std::string saved_head = HeadText(saved_head_file, 256);
  // Without a saved head there is nothing to follow (an empty new file must not take the row).
  if (saved_head.empty()) return;
  for (const std::string& file : fresh) {
    if (HeadText(file, 256) != saved_head) continue;
    const fs::path folder = fs::path(file).parent_path();
    for (const char* name : {"access_log", "access-log", "access"}) {
      if (engine_->RenameResumeRow(LogFileKey((folder / name).string()), LogFileKey(file)).ok())
        break;
    }
    std::error_code ec;
    fs::remove(saved_head_file, ec);
    break;
  }
}

void TfrmProcessBrkdown::SaveCookies() {
  if (engine_) engine_->SaveCookies();
}

void TfrmProcessBrkdown::CloseTables() {
  if (engine_) engine_->ReleaseTables();
  tables_.CloseAll();
}

Status TfrmProcessBrkdown::TrimSchedLog(std::int64_t max_bytes) {
  return merge::TrimSchedLog(ctx_.install_folder, max_bytes);
}

void TfrmProcessBrkdown::StartFileViewer() {
  const std::string program = ctx_.install_folder + "OrvZipper.exe";
  if (!fs::exists(program)) {
    ctx_.notices.Inform("The program \r" + program + "\rdoes not exist.");
    return;
  }
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program.c_str()),
                  nullptr};  // house-rule-ok: posix_spawn's signature
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    ctx_.notices.Inform("The program " + program + " could not be started.");
}

}  // namespace orv::merge
