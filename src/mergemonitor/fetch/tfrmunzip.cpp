/*
 * Unpacks a log archive into a folder, or copies a plain file there, and hands back the first file
 * found in that folder. Extract checks the paths, chooses between the archive library and CopyInto
 * by the file's extension, and then scans the folder with FirstFileOf. Events turns the library's
 * callbacks into texts, which pass through SendText to the receiver. The returned path comes from
 * the folder scan and not from the extraction, so a file that was there before can be returned
 * even after a failure; last_status_ tells the outcome.
 */
#include "mergemonitor/fetch/tfrmunzip.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/ascii.h"

namespace orv::merge {
namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares without regard to case, then by bytes when only the case differs. That gives "a.log"
// before "B.log", and "A.log" before "a.log" in whatever order the folder lists them.
bool NameLess(const std::string& a, const std::string& b) {
  const std::string la = ascii::Lower(a);
  const std::string lb = ascii::Lower(b);
  return la != lb ? la < lb : a < b;
}

}  // namespace

// The extractor's events as the texts the receiving window gets.
class TfrmUnzip::Events final : public archive::ExtractObserver {
 public:
  explicit Events(TfrmUnzip& form) : form_(form) {}
  void OnEntryBegin(std::string_view name, int number) override {
    form_.SendText("Compressing: " + std::string(name) + " RecNum:" + std::to_string(number));
    // -1 is no real percentage, so the first progress of each entry is sent even when it equals
    // the last one of the entry before.
    last_file_percent_ = -1;
    last_archive_percent_ = -1;
  }
  void OnEntryEnd(std::string_view name, bool extracted, std::string_view reason) override {
    if (extracted) {
      form_.SendText(std::string(name) + ":Extracted");
    } else {
      form_.SendText("Error: File " + std::string(name) + " could not be extracted");
      form_.SendText("Refused: " + std::string(name) + " (" + std::string(reason) + ")");
    }
  }
  void OnProgress(int file_percent, int archive_percent) override {
    if (file_percent == last_file_percent_ && archive_percent == last_archive_percent_) return;
    last_file_percent_ = file_percent;
    last_archive_percent_ = archive_percent;
    std::string text = std::to_string(file_percent) + ":" + std::to_string(archive_percent);
    // The end mark is added only when both values are 100: "100:75" goes out plain, the last text
    // as "100:100EndOfFile".
    if (file_percent == 100 && archive_percent == 100) text += "EndOfFile";
    form_.SendText(text);
  }

 private:
  TfrmUnzip& form_;
  int last_file_percent_ = -1;
  int last_archive_percent_ = -1;
};

void TfrmUnzip::SendText(std::string_view text) {
  if (receiver_ == nullptr) return;
  receiver_->AddLine(text.substr(0, std::min(text.size(), kMaxTextBytes)));
}

std::string TfrmUnzip::Extract() {
  last_status_ = Status::Ok();
  refused_.clear();
  if (!IsFile(archive_file)) {
    SendText("Error: File does not exist:" + archive_file);
    last_status_ = Status::NotFound("File does not exist: " + archive_file);
    return {};
  }
  if (!IsFolder(target_folder)) {
    SendText("Error: Directory does not exist:" + target_folder);
    last_status_ = Status::NotFound("Directory does not exist: " + target_folder);
    return {};
  }
  // Only the last suffix counts, in upper case: "ex.log.gz" gives ".GZ". A name without a dot
  // gives "" and is copied like any other plain file.
  const std::string ext = [&] {
    const std::string base = BaseName(archive_file);
    const std::size_t dot = base.rfind('.');
    return dot == std::string::npos ? std::string() : ascii::Upper(base.substr(dot));
  }();
  if (ext != ".GZ" && ext != ".ZIP" && ext != ".Z") {
    last_status_ = CopyInto(archive_file, target_folder);
    if (!last_status_.ok()) SendText(last_status_.message());
    return FirstFileOf(target_folder);
  }

  Events events(*this);
  auto report = archive::ExtractArchive(archive_file, target_folder, limits_, &events);
  if (!report.ok()) {
    SendText("Could not extract " + archive_file);
    last_status_ = report.status();
    return FirstFileOf(target_folder);
  }
  refused_ = report->refused;
  // The report can carry an error of its own when the archive broke off after some entries. That
  // error takes precedence in last_status_; the refused entries are still in refused_.
  if (!report->error.ok()) {
    SendText("Could not extract " + archive_file);
    last_status_ = report->error;
  } else if (!refused_.empty()) {
    std::string text = "Refused " + std::to_string(refused_.size()) + " entr" +
                       (refused_.size() == 1 ? "y" : "ies") + " of " + archive_file + ": " +
                       refused_.front().stored_name + " (" + refused_.front().reason + ")";
    if (refused_.size() > 1) text += ", ...";
    last_status_ = Status::Refused(text);
  }
  return FirstFileOf(target_folder);
}

std::string TfrmUnzip::FirstFileOf(const std::string& folder) const {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::vector<std::string> names;
  while (struct dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    if (name.rfind(".orv-extract-", 0) == 0) continue;  // an extraction in progress
    std::string path = folder + "/" + name;
    struct stat st {};
    // lstat keeps symbolic links out of the result, along with folders.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(std::move(name));
  }
  ::closedir(dir);
  if (names.empty()) return {};
  std::sort(names.begin(), names.end(), NameLess);
  std::string path = folder;
  // path is not empty here, because opendir fails on an empty name and the method has already
  // returned.
  if (path.back() != '/') path += '/';
  return path + names.front();
}

// Extract has checked that folder exists, so it is not empty and back() is valid. The data goes to
// a temporary name in the same folder, which keeps the rename within one file system and leaves an
// older copy in place until the new one is complete.
Status TfrmUnzip::CopyInto(const std::string& file, const std::string& folder) const {
  std::string target = folder;
  if (target.back() != '/') target += '/';
  target += BaseName(file);
  const std::string temp = target + ".orv-copy";
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Status::Io("Could not read " + file + ": " + std::strerror(errno), errno);
  // O_NOFOLLOW makes the open fail when the temporary name is a symbolic link, and O_TRUNC empties
  // a leftover from an earlier copy.
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return Status::Io("Could not create " + temp + ": " + std::strerror(err), err);
  }
  char buf[64 * 1024];
  Status result;
  while (true) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result = Status::Io("Could not read " + file + ": " + std::strerror(errno), errno);
      break;
    }
    ssize_t done = 0;
    // write may take fewer bytes than asked, so the rest is sent again from buf + done. The break
    // on an error leaves only this loop; the test of result after it ends the outer one.
    while (done < n) {
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        result = Status::Io("Could not write " + temp + ": " + std::strerror(errno), errno);
        break;
      }
      done += w;
    }
    if (!result.ok()) break;
  }
  ::close(in);
  // Some file systems report a failed write only at close, so its result decides whether the old
  // copy may be replaced.
  if (::close(out) != 0 && result.ok()) result = Status::Io("Could not write " + temp, errno);
  // Renamed over the old copy: a link under the name is replaced, never written through.
  if (result.ok() && std::rename(temp.c_str(), target.c_str()) != 0) {
    result =
        Status::Io("Could not copy " + file + " to " + target + ": " + std::strerror(errno), errno);
  }
  if (!result.ok()) std::remove(temp.c_str());
  return result;
}

// Sends the same kinds of text as an extraction, so a successful add also ends in ":Extracted".
// The outcome is only returned; last_status_ keeps that of the last Extract.
Status TfrmUnzip::AddToZip(const std::string& archive, const std::string& file) {
  const std::string name = BaseName(file);
  SendText("Scanning dir: " + FolderOf(file));
  SendText("Compressing: " + name + " RecNum:1");
  Status added = archive::AddFileToZip(archive, file);
  if (added.ok()) {
    SendText(name + ":Extracted");
  } else {
    SendText("Error: File " + name + " could not be zipped");
  }
  return added;
}

}  // namespace orv::merge
