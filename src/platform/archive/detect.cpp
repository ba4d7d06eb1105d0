// Telling archives from plain files, by their first bytes or by their names.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/ascii.h"
#include "platform/archive/archive.h"

namespace orv::archive {

const char* ArchiveKindName(ArchiveKind kind) noexcept {
  switch (kind) {
    case ArchiveKind::kZip:
      return "zip";
    case ArchiveKind::kGzip:
      return "gzip";
    case ArchiveKind::kCompress:
      return "compress";
    case ArchiveKind::kTar:
      return "tar";
    case ArchiveKind::kNone:
      // kNone and a value outside the enumerators both end at the return below.
      break;
  }
  return "none";
}

Result<ArchiveKind> DetectArchiveByContent(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // errno is saved at once, because the calls that build the message may change it.
    const int err = errno;
    if (err == ENOENT) return Status::NotFound("File does not exist: " + path);
    return Status::Io("Could not read " + path + ": " + std::strerror(err), err);
  }
  // A short file leaves the tail zero, and each test below also checks n, so bytes that were not
  // read never decide the kind.
  unsigned char head[512] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  if (n >= 4 && head[0] == 'P' && head[1] == 'K' &&
      ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6) ||
       (head[2] == 7 && head[3] == 8))) {
    return ArchiveKind::kZip;
  }
  // Only the outer layer is seen: a tar packed with gzip is kGzip, not kTar.
  if (n >= 2 && head[0] == 0x1f && head[1] == 0x8b) return ArchiveKind::kGzip;
  if (n >= 2 && head[0] == 0x1f && head[1] == 0x9d) return ArchiveKind::kCompress;
  // The five letters at offset 257 end at byte 262, hence the length test.
  if (n >= 262 && std::memcmp(head + 257, "ustar", 5) == 0) return ArchiveKind::kTar;
  return ArchiveKind::kNone;
}

ArchiveKind ArchiveKindByExtension(std::string_view name) noexcept {
  if (ascii::EndsWithIgnoreCase(name, ".zip")) return ArchiveKind::kZip;
  // "logs.tgz" ends in "gz" but not in ".gz", so it needs its own test.
  if (ascii::EndsWithIgnoreCase(name, ".gz") || ascii::EndsWithIgnoreCase(name, ".tgz")) {
    return ArchiveKind::kGzip;
  }
  if (ascii::EndsWithIgnoreCase(name, ".z")) return ArchiveKind::kCompress;
  if (ascii::EndsWithIgnoreCase(name, ".tar")) return ArchiveKind::kTar;
  return ArchiveKind::kNone;
}

bool IsArchiveFile(const std::string& path) {
  Result<ArchiveKind> by_content = DetectArchiveByContent(path);
  // Readable content has the last word: a text file named "a.zip" is no archive, while a missing
  // "a.zip" counts as one by its name.
  if (by_content.ok()) return *by_content != ArchiveKind::kNone;
  return ArchiveKindByExtension(path) != ArchiveKind::kNone;
}

}  // namespace orv::archive
