// Extraction of zip, tar, gzip and compress archives into one folder (see archive.h for the
// rules). libarchive reads; this file decides what each entry may become and writes it with
// openat/renameat below a handle of the target folder, so no path from the archive is ever
// resolved by the file system.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "base/ascii.h"
#include "platform/archive/archive.h"
#include "platform/archive/entry_name.h"

namespace orv::archive {
namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

struct ArchiveCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveCloser>;

// Owns one descriptor. Copying is disabled, since two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

std::string ErrnoText(int err) { return std::strerror(err); }

// The name of the one file a compressed stream without a tar archive inside gives.
std::string RawEntryName(const std::string& archive_path) {
  std::string base = archive_path;
  std::size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  // Example: "site.tgz" gives "site.tar" and "access.log.gz" gives "access.log". A file named just
  // ".gz" gives an empty name, which CheckEntryName then refuses.
  if (ascii::EndsWithIgnoreCase(base, ".tgz")) return base.substr(0, base.size() - 4) + ".tar";
  if (ascii::EndsWithIgnoreCase(base, ".gz")) return base.substr(0, base.size() - 3);
  if (ascii::EndsWithIgnoreCase(base, ".z")) return base.substr(0, base.size() - 2);
  return base + ".out";
}

// The process id separates processes and the atomic counter separates threads and entries, so
// extractions running side by side do not share a name.
std::string TempName() {
  static std::atomic<unsigned> counter{0};
  return ".orv-extract-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

int Percent(std::uint64_t part, std::uint64_t whole) {
  // An empty whole counts as done, which also avoids dividing by zero. The division rounds down,
  // so 199 of 200 is 99, and 100 appears only at the end.
  if (whole == 0) return 100;
  if (part >= whole) return 100;
  return static_cast<int>(part * 100 / whole);
}

// Works through one archive, once: Run moves the report out at its end. The path and limits are
// held by reference and must outlive the object.
class Extractor {
 public:
  Extractor(const std::string& archive_path, const ExtractLimits& limits, ExtractObserver* observer)
      : archive_path_(archive_path), limits_(limits), observer_(observer) {}

  // Opens both sides, then hands each entry to Entry, which vets it and passes it to Write.
  // Failures before the first entry come back as a Status; later ones are recorded in the report.
  Result<ExtractReport> Run(const std::string& target_folder) {
    struct stat st {};
    if (::stat(archive_path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return Status::NotFound("File does not exist: " + archive_path_);
    }
    archive_bytes_ = static_cast<std::uint64_t>(st.st_size);
    // The handle stays on this directory even if its path is renamed or replaced during the run;
    // files are created, renamed and removed relative to it.
    dir_.Reset(::open(target_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_.get() < 0) return Status::NotFound("Directory does not exist: " + target_folder);
    // Trailing slashes are trimmed so that reported paths get a single separator: "/out//" becomes
    // "/out". A lone "/" is kept.
    folder_ = target_folder;
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();

    ArchivePtr a(archive_read_new());
    if (!a) return Status::Io("could not start the archive reader");
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_compress(a.get());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    // The raw format accepts any data, but libarchive picks it only when no other format matches,
    // so a tar inside a gzip stream is still read as tar.
    archive_read_support_format_raw(a.get());
    if (archive_read_open_filename(a.get(), archive_path_.c_str(), kBlockBytes) != ARCHIVE_OK) {
      return Status::Invalid("Could not open the archive " + archive_path_ + ": " +
                             archive_error_string(a.get()));
    }
    // Borrowed from the local owner above: a_ is valid only while Run is active, and the helpers
    // below rely on it.
    a_ = a.get();

    int entry_number = 0;
    while (true) {
      struct archive_entry* entry = nullptr;
      int rc = archive_read_next_header(a_, &entry);
      if (rc == ARCHIVE_EOF) {
        // The whole archive has been read (a zip reads its directory first, so its byte count
        // alone does not reach the end).
        if (observer_ != nullptr && !report_.files.empty()) observer_->OnProgress(100, 100);
        break;
      }
      if (rc == ARCHIVE_FATAL) {
        // With no entry read, nothing has been written, so this can be a plain failure. After that
        // the report must be returned, as it lists files already in the folder.
        if (entry_number == 0) {
          return Status::Invalid("Not an archive that can be extracted: " + archive_path_ + ": " +
                                 archive_error_string(a_));
        }
        report_.error =
            Status::Corrupt("The archive " + archive_path_ + " broke off after " +
                            std::to_string(entry_number) + " entries: " + archive_error_string(a_));
        break;
      }
      // Folders and refused entries count too. With max_entries 2, the third header stops the run,
      // whatever the first two were.
      ++entry_number;
      if (entry_number == 1 && archive_format(a_) == ARCHIVE_FORMAT_RAW &&
          archive_filter_code(a_, 0) == ARCHIVE_FILTER_NONE) {
        // Neither an archive nor a compressed stream: a plain file.
        return Status::Invalid("Not an archive that can be extracted: " + archive_path_);
      }
      if (static_cast<std::uint32_t>(entry_number) > limits_.max_entries) {
        report_.stopped_at_limit = true;
        Refuse(Name(entry),
               "more entries than the limit of " + std::to_string(limits_.max_entries));
        break;
      }
      if (!Entry(entry, entry_number)) break;
    }
    return std::move(report_);
  }

 private:
  std::string Name(struct archive_entry* entry) const {
    // libarchive gives a raw stream's entry a fixed name, so the name is derived from the archive
    // file instead.
    if (archive_format(a_) == ARCHIVE_FORMAT_RAW) return RawEntryName(archive_path_);
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr) name = archive_entry_pathname_utf8(entry);
    // A missing name becomes empty, which CheckEntryName refuses.
    return name == nullptr ? std::string() : std::string(name);
  }

  // The observer is told first, because the reason is moved into the report afterwards.
  void Refuse(const std::string& stored_name, std::string reason) {
    if (observer_ != nullptr) observer_->OnEntryEnd(stored_name, false, reason);
    report_.refused.push_back({stored_name, std::move(reason)});
  }

  int ArchivePercent() const {
    // Index -1 asks for the bytes taken from the file itself, before decompression, which is what
    // the file size can be compared with.
    return Percent(static_cast<std::uint64_t>(archive_filter_bytes(a_, -1)), archive_bytes_);
  }

  // Handles one entry; false ends the extraction.
  bool Entry(struct archive_entry* entry, int entry_number) {
    const std::string stored = Name(entry);
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFDIR) return true;  // stored folders are dropped, silently
    if (observer_ != nullptr) observer_->OnEntryBegin(stored, entry_number);
    // Tested before the type, because a tar hard link can be presented as a regular file. Refused
    // entries need no draining: the next header call skips their data.
    if (archive_entry_hardlink(entry) != nullptr) {
      Refuse(stored, "hard link");
      return true;
    }
    if (type == AE_IFLNK) {
      Refuse(stored, "symbolic link");
      return true;
    }
    if (type != AE_IFREG && !(type == 0 && archive_format(a_) == ARCHIVE_FORMAT_RAW)) {
      Refuse(stored, "not a regular file (device, pipe or socket)");
      return true;
    }
    EntryName checked = CheckEntryName(stored);
    if (!checked.ok()) {
      Refuse(stored, checked.refusal);
      return true;
    }
    if (archive_entry_is_encrypted(entry)) {
      Refuse(stored, "encrypted");
      return true;
    }
    // Cannot wrap below zero: total_bytes grows only by amounts that Write has held within this
    // remainder.
    const std::uint64_t left_bytes = limits_.max_total_bytes - report_.total_bytes;
    const bool size_known = archive_entry_size_is_set(entry) != 0;
    const auto size_bytes = size_known ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    // A declared size lets the run stop before a file is created. With a cap of 100 and 70
    // written, an entry of 30 passes and one of 31 ends the run. Write counts the real bytes as
    // well, for sizes that are unknown or wrong.
    if (size_known && size_bytes > left_bytes) {
      report_.stopped_at_limit = true;
      Refuse(stored, LimitText());
      return false;
    }
    return Write(entry, stored, checked.base_name, size_known ? size_bytes : 0);
  }

  std::string LimitText() const {
    return "larger than the extraction limit of " + std::to_string(limits_.max_total_bytes) +
           " bytes";
  }

  // Copies the data to a temporary file and renames it to base. Failures are gathered in failure,
  // over_limit and broken and handled in one place after the loop. Returns false only when the
  // whole extraction must end.
  bool Write(struct archive_entry* entry, const std::string& stored, const std::string& base,
             std::uint64_t expected_bytes) {
    const std::string temp = TempName();
    // O_CREAT with O_EXCL fails if the name exists in any form, a link included, so an existing
    // file is never opened or truncated here.
    Fd out(::openat(dir_.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0644));
    if (out.get() < 0) {
      Refuse(stored, "cannot create a file in the folder: " + ErrnoText(errno));
      return true;
    }
    std::uint64_t written = 0;
    const std::uint64_t left_bytes = limits_.max_total_bytes - report_.total_bytes;
    std::string failure;
    bool over_limit = false;
    bool broken = false;
    std::unique_ptr<char[]> buf(new char[kBlockBytes]);
    while (true) {
      la_ssize_t n = archive_read_data(a_, buf.get(), kBlockBytes);
      if (n == 0) break;
      if (n < 0) {
        failure = std::string("cannot be read: ") + archive_error_string(a_);
        // Only a fatal error makes the reader unusable; after another read error just this entry
        // is refused and the next one is tried.
        broken = n == ARCHIVE_FATAL;
        break;
      }
      // Checked before writing, so the block that would pass the cap never reaches the disk.
      if (written + static_cast<std::uint64_t>(n) > left_bytes) {
        over_limit = true;
        break;
      }
      const char* p = buf.get();
      std::size_t todo = static_cast<std::size_t>(n);
      // write may take only part of the block, so the loop continues from where it stopped. A call
      // interrupted by a signal is simply repeated.
      while (todo > 0) {
        ssize_t w = ::write(out.get(), p, todo);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          failure = "cannot be written: " + ErrnoText(errno);
          break;
        }
        p += w;
        todo -= static_cast<std::size_t>(w);
      }
      // The break above leaves only the inner loop; this one ends the copying.
      if (!failure.empty()) break;
      written += static_cast<std::uint64_t>(n);
      // Without a known size there is no percentage to show, and the observer hears only the final
      // 100.
      if (observer_ != nullptr && expected_bytes > 0) {
        observer_->OnProgress(Percent(written, expected_bytes), ArchivePercent());
      }
    }
    if (failure.empty() && !over_limit) {
      // Keep the entry's time of last change, as unpackers do (the backup step looks at it).
      if (archive_entry_mtime_is_set(entry)) {
        // Set after the last write, which would otherwise renew the time, and before the close, as
        // it needs the descriptor. UTIME_OMIT leaves the access time alone. The result is ignored,
        // so a failure here does not cost the file.
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = archive_entry_mtime(entry);
        times[1].tv_nsec = archive_entry_mtime_nsec(entry);
        ::futimens(out.get(), times);
      }
      // close can report a write error that was held back, so it is checked before the rename.
      // Release gives up ownership first, which prevents a second close.
      if (::close(out.Release()) != 0) failure = "cannot be written: " + ErrnoText(errno);
    }
    // Closes the file on the failure paths; after Release it does nothing.
    out.Reset();
    // Within one folder the rename is a single step: readers see the old file or the complete new
    // one. An existing link is itself replaced, and its target is not touched.
    if (failure.empty() && !over_limit &&
        ::renameat(dir_.get(), temp.c_str(), dir_.get(), base.c_str()) != 0) {
      failure = errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST
                    ? "a folder of that name is in the target folder"
                    : "cannot be renamed into place: " + ErrnoText(errno);
    }
    if (!failure.empty() || over_limit) {
      ::unlinkat(dir_.get(), temp.c_str(), 0);
      if (over_limit) {
        report_.stopped_at_limit = true;
        Refuse(stored, LimitText());
        return false;
      }
      Refuse(stored, failure);
      if (broken) {
        report_.error = Status::Corrupt("The archive " + archive_path_ + " broke off in " + stored +
                                        ": " + archive_error_string(a_));
        return false;
      }
      return true;
    }
    // Counted and listed only once the file is in place, so a refused entry uses up none of the
    // cap.
    report_.total_bytes += written;
    report_.files.push_back({stored, folder_ + "/" + base, written});
    if (observer_ != nullptr) {
      // Sent here as well because an empty file never enters the copying part of the loop.
      observer_->OnProgress(100, ArchivePercent());
      observer_->OnEntryEnd(stored, true, {});
    }
    return true;
  }

  const std::string& archive_path_;
  const ExtractLimits& limits_;
  ExtractObserver* observer_;
  std::uint64_t archive_bytes_ = 0;
  Fd dir_;
  std::string folder_;
  struct archive* a_ = nullptr;
  ExtractReport report_;
};

}  // namespace

Result<ExtractReport> ExtractArchive(const std::string& archive_path,
                                     const std::string& target_folder, const ExtractLimits& limits,
                                     ExtractObserver* observer) {
  // A new Extractor for each call keeps the report and byte count of one archive apart from the
  // next, and the referenced arguments outlive it.
  Extractor extractor(archive_path, limits, observer);
  return extractor.Run(target_folder);
}

}  // namespace orv::archive
