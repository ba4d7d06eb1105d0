// Adding one file to a zip archive: the archive is copied entry by entry into a new file beside
// it (an entry of the same name left out), the file is added, and the new archive replaces the
// old one by a rename.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/ascii.h"
#include "platform/archive/archive.h"

namespace orv::archive {
namespace {

// Size of each chunk moved between archives and from the added file, so memory use stays the same
// however large an entry is.
constexpr std::size_t kBlockBytes = 64 * 1024;

// Extensions of files that are packed already: stored as they are, not deflated again.
constexpr std::array<std::string_view, 24> kStoredExtensions = {
    ".ace", ".arc", ".arj", ".bh",  ".cab", ".enc", ".gz", ".ha",  ".jar", ".lha", ".lzh", ".pak",
    ".pk3", ".pk_", ".rar", ".tar", ".tgz", ".uue", ".uu", ".war", ".xxe", ".z",   ".zip", ".zoo"};

// Compares only the end of the name and ignores case: "Backup.ZIP" is stored, "notes.txt" is
// deflated.
bool StoredAsIs(std::string_view name) {
  for (std::string_view ext : kStoredExtensions) {
    if (ascii::EndsWithIgnoreCase(name, ext)) return true;
  }
  return false;
}

// Per entry: the zip writer takes the choice between entries (a format option would not).
void SetCompression(struct archive* out, bool store) {
  // The setting applies to entries whose header is written afterwards, so this has to run before
  // archive_write_header for the entry it is meant for.
  if (store) {
    archive_write_zip_set_compression_store(out);
  } else {
    archive_write_zip_set_compression_deflate(out);
  }
}

// These deleters let the functions below return at any point without leaking a libarchive handle.
struct ReadCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(struct archive* a) const { archive_write_free(a); }
};
struct EntryCloser {
  void operator()(struct archive_entry* e) const { archive_entry_free(e); }
};

// "/tmp/a/b.txt" gives "b.txt"; a path without a slash comes back unchanged.
std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies the data of the entry `from` is positioned on. The entry's header must already be written
// to `to`. Data passes through unpacked, so it is packed again by whatever SetCompression chose.
Status CopyData(struct archive* from, struct archive* to, const std::string& what) {
  std::unique_ptr<char[]> buf(new char[kBlockBytes]);
  while (true) {
    la_ssize_t n = archive_read_data(from, buf.get(), kBlockBytes);
    if (n == 0) return Status::Ok();
    if (n < 0) return Status::Corrupt("Could not read " + what + ": " + archive_error_string(from));
    // A short count is treated as failure too, because the rest of the block would be missing from
    // the entry.
    if (archive_write_data(to, buf.get(), static_cast<std::size_t>(n)) != n) {
      return Status::Io("Could not write " + what + ": " + archive_error_string(to));
    }
  }
}

// Builds the complete new archive at temp_path and only reads zip_path. On failure the partial
// file stays behind; AddFileToZip removes it.
Status WriteAll(const std::string& zip_path, const std::string& file_path,
                const std::string& temp_path) {
  const std::string name = BaseName(file_path);
  std::unique_ptr<struct archive, WriteCloser> out(archive_write_new());
  archive_write_set_format_zip(out.get());
  if (archive_write_open_filename(out.get(), temp_path.c_str()) != ARCHIVE_OK) {
    return Status::Io("Could not create " + temp_path + ": " + archive_error_string(out.get()));
  }

  struct stat zip_st {};
  // With no archive at zip_path the copying is skipped, and the result holds just the new file.
  if (::stat(zip_path.c_str(), &zip_st) == 0) {
    std::unique_ptr<struct archive, ReadCloser> in(archive_read_new());
    archive_read_support_format_zip(in.get());
    if (archive_read_open_filename(in.get(), zip_path.c_str(), kBlockBytes) != ARCHIVE_OK) {
      return Status::Invalid("Not a zip archive: " + zip_path);
    }
    // Owned by the reader and valid until the next header is read, so it is not freed here, unlike
    // the entry made for the new file.
    struct archive_entry* entry = nullptr;
    int rc;
    while ((rc = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
      const char* stored = archive_entry_pathname(entry);
      // The whole stored path is compared with the bare file name: "A.TXT" gives way to "a.txt",
      // while "docs/a.txt" is kept. Skipping without reading the data is fine, as the next header
      // call moves past it.
      if (stored != nullptr && ascii::EqualsIgnoreCase(stored, name)) {
        continue;  // replaced by the new file
      }
      SetCompression(out.get(), stored != nullptr && StoredAsIs(stored));
      if (archive_write_header(out.get(), entry) != ARCHIVE_OK) {
        return Status::Io("Could not write " + temp_path + ": " + archive_error_string(out.get()));
      }
      ORV_RETURN_IF_ERROR(CopyData(in.get(), out.get(), zip_path));
    }
    // The loop stops at any result but ARCHIVE_OK. Only ARCHIVE_EOF means that every entry was
    // seen; accepting another would let a shortened copy replace the archive.
    if (rc != ARCHIVE_EOF) {
      return Status::Corrupt("Could not read " + zip_path + ": " + archive_error_string(in.get()));
    }
  }

  std::FILE* file = std::fopen(file_path.c_str(), "rb");
  if (file == nullptr) return Status::NotFound("File does not exist: " + file_path);
  struct stat st {};
  ::fstat(fileno(file), &st);
  std::unique_ptr<struct archive_entry, EntryCloser> entry(archive_entry_new());
  // The entry carries no directory and a fixed mode of 0644, whatever the source file's mode is.
  // Size and time come from the opened file and must be set before the header is written.
  archive_entry_set_pathname(entry.get(), name.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_size(entry.get(), st.st_size);
  archive_entry_set_mtime(entry.get(), st.st_mtime, 0);
  SetCompression(out.get(), StoredAsIs(name));
  // From here errors are collected instead of returned, so that the fclose below is reached on
  // each path.
  Status st_write;
  if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK) {
    st_write = Status::Io("Could not write " + temp_path + ": " + archive_error_string(out.get()));
  }
  std::unique_ptr<char[]> buf(new char[kBlockBytes]);
  while (st_write.ok()) {
    std::size_t n = std::fread(buf.get(), 1, kBlockBytes, file);
    // fread gives 0 both at the end of the file and on an error; ferror tells them apart.
    if (n == 0) {
      if (std::ferror(file)) st_write = Status::Io("Could not read " + file_path);
      break;
    }
    if (archive_write_data(out.get(), buf.get(), n) != static_cast<la_ssize_t>(n)) {
      st_write =
          Status::Io("Could not write " + temp_path + ": " + archive_error_string(out.get()));
    }
  }
  std::fclose(file);
  ORV_RETURN_IF_ERROR(st_write);
  // Closing writes the zip's central directory. It is done explicitly because an error inside the
  // deleter would go unnoticed.
  if (archive_write_close(out.get()) != ARCHIVE_OK) {
    return Status::Io("Could not write " + temp_path + ": " + archive_error_string(out.get()));
  }
  return Status::Ok();
}

}  // namespace

// The source is checked first, so a missing file or a directory costs no rewriting. The old
// archive stays untouched until the rename.
Status AddFileToZip(const std::string& zip_path, const std::string& file_path) {
  struct stat st {};
  if (::stat(file_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Status::NotFound("File does not exist: " + file_path);
  }
  // Beside the archive, hence on the same file system, which rename needs.
  const std::string temp_path = zip_path + ".orv-new";
  Status written = WriteAll(zip_path, file_path, temp_path);
  if (!written.ok()) {
    std::remove(temp_path.c_str());
    return written;
  }
  if (std::rename(temp_path.c_str(), zip_path.c_str()) != 0) {
    // Saved first, since std::remove may overwrite errno.
    const int err = errno;
    std::remove(temp_path.c_str());
    return Status::Io("Could not replace " + zip_path + ": " + std::strerror(err), err);
  }
  return Status::Ok();
}

}  // namespace orv::archive
