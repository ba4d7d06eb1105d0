/*
 * Splits a message into its tab-separated fields and picks the wording by the leading code. The
 * one state kept between calls is the file name from the last kCurrentFile message, which later
 * line counts are prefixed with, so messages must be passed in the order they were sent.
 */
#include "mergemonitor/brakkon/progress_lines.h"

#include <charconv>
#include <vector>

#include "mergemonitor/core/progress_codes.h"

namespace orv::merge {

namespace {

// The views point into `message`, which must outlive them. Even an empty message gives one field,
// so fields[0] is valid.
std::vector<std::string_view> Fields(std::string_view message) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = message.find('\t', start);
    fields.push_back(message.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

std::string ProgressLines::Line(std::string_view message) {
  const std::vector<std::string_view> fields = Fields(message);
  int code = -1;
  const std::string_view code_text = fields[0];
  const auto parsed = std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
  if (parsed.ec != std::errc() || fields.size() < 2) return std::string(message);
  const std::string profile(fields[1]);
  const std::string text = fields.size() > 2 ? std::string(fields[2]) : std::string();
  namespace pc = progress_code;
  switch (code) {
    case pc::kProgressTotal:
    case pc::kProgressDone:
    case pc::kDownloadStart:
    case pc::kDownloadEnd:
      return {};
    case pc::kCurrentFile:
      file_ = text;
      return profile + ": reading " + text;
    case pc::kLinesRead:
      // After a.log became the current file, the fields 1196, Shop, 2500 give "Shop: a.log: 2500
      // lines so far".
      return profile + ": " + (file_.empty() ? std::string() : file_ + ": ") + text +
             " lines so far";
    case pc::kReady:
      return profile + ": ready";
    case pc::kStopped:
      return profile + ": stopped";
    default:
      // A text that names its profile already (the dropped-line report) is left as it is.
      if (text.empty() || text.rfind(profile + ": ", 0) == 0) return text;
      return profile + ": " + text;
  }
}

}  // namespace orv::merge
