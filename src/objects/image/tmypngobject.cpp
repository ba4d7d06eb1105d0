/*
 * Answers a chart request by cleaning the requested value, turning it into a real path and sending
 * either that file or a blank image. GetPNG takes the install folder from the registry, and
 * ChartFile decides whether the name points at a chart there. The bytes are in memory before the
 * purge runs and before the response is touched, so a read error leaves the response unwritten.
 */
#include "objects/image/tmypngobject.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "platform/paths/paths.h"
#include "platform/registry/services.h"

namespace orv::objects {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kContentType = "image/png";
constexpr std::string_view kBlankImage = "images/blank.gif";

// A transparent image of one pixel, for an installation without images/blank.gif.
constexpr unsigned char kBuiltInBlank[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Only the last dot counts: "day.PNG" passes, "day.png.gif" does not.
bool HasPngExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && ascii::Lower(name.substr(dot)) == ".png";
}

// An empty file gives an empty string, which is not the same as nullopt.
std::optional<std::string> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Only the path's side is lowered, so name must be passed in lower case.
bool SameName(const fs::path& p, std::string_view name) {
  return ascii::Lower(p.filename().string()) == name;
}

// The real file of a chart request, when it is a .png file directly inside
// <base>/Sites/<profile>/html; nullopt for anything else.
std::optional<fs::path> ChartFile(const fs::path& base, std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  Result<fs::path> resolved = paths::Resolve(base, relative);
  if (!resolved.ok()) return std::nullopt;
  std::error_code ec;
  // canonical follows links, removes ".." and fails on a missing file, so the checks below judge
  // the place where the file really lies.
  const fs::path real = fs::canonical(*resolved, ec);
  if (ec || !fs::is_regular_file(real, ec) || !HasPngExtension(real.filename().string()))
    return std::nullopt;
  // The base is resolved too; otherwise an install folder reached through a link would never equal
  // the chart's resolved ancestor.
  const fs::path real_base = fs::canonical(base, ec);
  if (ec) return std::nullopt;
  // For <base>/Sites/acme/html/day.png the three steps up give html, acme and Sites, whose parent
  // must be the base. A file one folder deeper fails the html test.
  const fs::path html = real.parent_path();
  const fs::path profile = html.parent_path();
  const fs::path sites = profile.parent_path();
  if (!SameName(html, "html") || !SameName(sites, "sites") || sites.parent_path() != real_base)
    return std::nullopt;
  return real;
}

}  // namespace

fs::path TMyPNGObject::InstallFolder() const {
  const std::string folder = reg::ReadControlSetting(registry_, "InstallPath3000");
  if (folder.empty()) return paths::InstallRoot();
  return fs::path(paths::ToSlashes(folder));
}

Status TMyPNGObject::GetPNG(std::string_view filename) {
  if (response_ == nullptr)
    return Status::Invalid("GetPNG: no page is started (OnStartPage was not called)");
  return GetPNG(filename, *response_);
}

Status TMyPNGObject::GetPNG(std::string_view filename, ResponseSink& response) {
  if (filename.empty()) return Status::Ok();
  // The cut must come before the extension test, or "day.png?17" would be turned down.
  // ".\Sites\acme\html\day.png?17" ends up as "Sites/acme/html/day.png".
  std::string relative = paths::ToSlashes(filename.substr(0, filename.find('?')));
  if (relative.starts_with("./")) relative.erase(0, 2);
  if (!HasPngExtension(relative)) return Status::Ok();

  const fs::path base = InstallFolder();
  const std::optional<fs::path> chart = ChartFile(base, relative);
  std::optional<std::string> bytes;
  // The purge test below puts a slash in front, so that a path starting with "sites/" matches as
  // well.
  if (chart) {
    bytes = ReadWhole(*chart);
    if (!bytes) return Status::Io("GetPNG: cannot read " + chart->string());
    // The chart is read before its folder is purged, so the answer is whole even when the
    // chart itself is among the old files.
    if (("/" + relative).find("/sites/") != std::string::npos)
      PurgeOldSiteImages(chart->parent_path());
  } else {
    Result<fs::path> blank = paths::Resolve(base, kBlankImage);
    std::error_code ec;
    // A blank image that exists but cannot be read is an error; the built-in one stands in only
    // when there is no such regular file.
    if (blank.ok() && fs::is_regular_file(*blank, ec)) {
      bytes = ReadWhole(*blank);
      if (!bytes) return Status::Io("GetPNG: cannot read " + blank->string());
    } else {
      // The array holds zero bytes, so the length has to be given explicitly.
      bytes = std::string(reinterpret_cast<const char*>(kBuiltInBlank), sizeof kBuiltInBlank);
    }
  }
  response.SetContentType(kContentType);
  return response.BinaryWrite(*bytes);
}

int PurgeOldSiteImages(const fs::path& folder, fs::file_time_type now) {
  std::error_code ec;
  if (folder.empty() || !SameName(folder.parent_path().parent_path(), "sites") ||
      !fs::is_directory(folder, ec))
    return 0;
  std::vector<fs::path> old_files;
  // A failure on one file leaves ec set only until increment overwrites it, so that file is
  // skipped and the loop goes on.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec || !fs::is_regular_file(st) || !HasPngExtension(it->path().filename().string()))
      continue;
    const fs::file_time_type written = it->last_write_time(ec);
    if (!ec && now - written > kPurgeAge) old_files.push_back(it->path());
  }
  // With 40 old files nothing is deleted; with 41 all 41 go. Collecting them first allows this
  // count and keeps the folder unchanged while it is being listed.
  if (old_files.size() <= static_cast<std::size_t>(kPurgeKeep)) return 0;
  int deleted = 0;
  for (const fs::path& f : old_files)
    if (fs::remove(f, ec)) ++deleted;  // a file that cannot be deleted stays; the next call tries
  return deleted;
}

}  // namespace orv::objects
