/*
 * Brings a parsed line's URL into one spelling and then sorts the line into counted, error,
 * filtered or no status. The order matters: the filters see the tidied URL, and a filtered line is
 * reported as such even when it has no date.
 */
#include "mergemonitor/engine/line_checks.h"

#include <string>
#include <string_view>

#include "base/ascii.h"

namespace orv::merge {
namespace {

// "//" becomes "/" everywhere but right after the scheme of an absolute URL ("http://host/...",
// the requests of proxy logs), whose host would be lost; "/./" becomes "/" when `dot_segments`.
void CollapseSlashes(std::string& url, bool dot_segments) {
  std::size_t start = 0;
  const std::size_t scheme = url.find("://");
  if (scheme != std::string::npos && scheme > 0) {
    bool letters = true;
    for (std::size_t i = 0; i < scheme; ++i) letters = letters && ascii::IsAlpha(url[i]);
    if (letters) start = scheme + 3;
  }
  // Compacts in place: out never passes i, so no unread character is overwritten. With
  // dot_segments, "/a/./b" becomes "/a/b".
  std::size_t out = start;
  for (std::size_t i = start; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '/' && out > start && url[out - 1] == '/') continue;
    if (dot_segments && c == '.' && out > 0 && url[out - 1] == '/' && i + 1 < url.size() &&
        url[i + 1] == '/') {
      ++i;  // skip "./"
      continue;
    }
    url[out++] = c;
  }
  url.resize(out);
}

}  // namespace

LineVerdict LineChecks::Check(TMyInfo& info) const {
  std::string& url = info.URL;
  const std::string_view trimmed = ascii::Trim(url);
  if (trimmed.size() != url.size()) url = std::string(trimmed);
  // "/docs" and "/v1.2/docs" gain a final slash, since no dot follows their last slash; "/a.html"
  // stays as it is.
  if (url != "Unknown" && !url.empty() && url.find('?') == std::string::npos) {
    const std::size_t slash = url.rfind('/');
    const std::size_t dot = url.rfind('.');
    if (url.back() != '/' &&
        (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
      url += '/';
  }
  if (url.find("//") != std::string::npos) CollapseSlashes(url, false);

  if (!interactive && filters.active()) {
    const FilterLine values{
        info.URL,     info.IP.view(),      info.Host, info.ServerIP.view(), info.ServerPort.view(),
        info.Referer, info.AuthUser.view()};
    if (!filters.PassesFilters(values)) return LineVerdict::kFiltered;
  }
  if (info.DDateTime == 0) return LineVerdict::kNoStatus;
  const int status = info.StatusCode;
  const bool error_status = status >= 400 && status <= 1000;
  if (status > 0 && !error_status && info.DDateTime > 30000) {
    if (page_types.Contains(info.FileType)) info.PageViews = 1;
    // Done after the filters, which therefore still see "/./" in the URL.
    if (url.find("/./") != std::string::npos) CollapseSlashes(url, true);
    return LineVerdict::kCounted;
  }
  // No status the statistics count ("-", 0, above 1000) or a date before the statistics begin.
  return error_status ? LineVerdict::kError : LineVerdict::kNoStatus;
}

}  // namespace orv::merge
