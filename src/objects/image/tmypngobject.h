#pragma once
// TMyPNGObject: the image object behind the image page. GetPNG maps the `filename` value of an
// image request to a chart file of a profile's html folder and writes it to the response as
// "image/png"; on the way it removes old chart files of that folder.
//
// What is served: the value is cut at its first "?" (the page's cache stamp), a leading "./" is
// dropped, a backslash counts as "/", and the rest is a path under the install folder (the
// Control value InstallPath3000, the installation root when blank). Only a ".png" name is
// answered at all. The file is served when, after the path helper and with links followed, it is
// a regular .png file directly inside a Sites/<profile>/html folder of the install folder; a name
// that is missing, leaves that tree (a "..", an absolute path, a link out) or names anything else
// gets the blank image instead (install folder/images/blank.gif, or a built-in blank image when
// that file is missing), still announced as "image/png".
//
// The purge: when a chart is served and its requested path holds "/sites/" in lower case (the
// report pages link charts in lower case), the .png files of its html folder older than
// kPurgeAge are counted after the chart has been read, and when there are more than kPurgeKeep
// of them they are all deleted. Nothing else (no other kind of file, no folder, nothing outside
// Sites) is ever deleted; a failed
// delete is ignored.

#include <chrono>
#include <filesystem>
#include <string_view>

#include "base/status.h"
#include "objects/image/response_sink.h"
#include "platform/registry/registry.h"

namespace orv::objects {

// 0.006 days.
inline constexpr std::chrono::milliseconds kPurgeAge{518400};
inline constexpr int kPurgeKeep = 40;

class TMyPNGObject {
 public:
  // `registry` gives the install folder on every call; it must outlive the object.
  explicit TMyPNGObject(const reg::Registry& registry) : registry_(registry) {}

  // Keeps the response of the page until OnEndPage.
  void OnStartPage(ResponseSink* response) { response_ = response; }
  void OnEndPage() { response_ = nullptr; }

  // Writes the chart named by `filename` to the response of the page (see above). An empty value
  // or one that does not end in ".png" writes nothing. Fails (Io) when the file cannot be read or
  // the response cannot be written, and (Invalid) when no page is started.
  Status GetPNG(std::string_view filename);
  // The same, to the given response.
  Status GetPNG(std::string_view filename, ResponseSink& response);

  // The install folder GetPNG serves from.
  std::filesystem::path InstallFolder() const;

 private:
  const reg::Registry& registry_;
  ResponseSink* response_ = nullptr;
};

// Deletes every .png file (not links, not folders) of `folder` older than kPurgeAge when there are
// more than kPurgeKeep of them; returns how many were deleted. Only a folder of a folder named
// "Sites" (any case) is purged. `now` is the file clock's present.
int PurgeOldSiteImages(
    const std::filesystem::path& folder,
    std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

}  // namespace orv::objects
