#pragma once
// Checks of report pages shared by the end-to-end request tests: a report page of a March
// request, a cell that shows a missing language key, and the output of a program the test runs.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "reportserver/object/method_table.h"
#include "reportserver/object/torv_viewer_asp.h"

namespace orv::object::testing {

// The request of one report of a profile over March 2024, in English, for session "abc".
inline Result<std::string> MarchRequest(TOrvViewerASP& object, const std::string& profile,
                                        const std::string& report,
                                        const std::string& file_index = {}) {
  return CallMethod(object, "CreateSingleReportASP",
                    {{"SiteName", profile},
                     {"ReportName", report},
                     {"DateStartStr", "03-01-2024"},
                     {"DateEndStr", "03-31-2024"},
                     {"FileIndex", file_index},
                     {"SessionID", "abc"},
                     {"Language", "English"}});
}

// Its page (line ends without carriage returns); empty, with a failure, when the request fails.
inline std::string MarchPage(TOrvViewerASP& object, const std::string& profile,
                             const std::string& report, const std::string& file_index = {}) {
  auto page = MarchRequest(object, profile, report, file_index);
  EXPECT_TRUE(page.ok()) << profile << " " << report << ": " << page.status().ToString();
  if (!page.ok()) return {};
  std::erase(*page, '\r');
  return *page;
}

// The first table cell whose whole text is a key in brackets, "(Word)", as a missing language
// text shows; empty when there is none.
inline std::string MissingKeyCell(const std::string& page) {
  for (std::size_t at = page.find(">("); at != std::string::npos; at = page.find(">(", at + 1)) {
    const std::size_t end = page.find(")<", at);
    if (end == std::string::npos) break;
    const std::string_view inner = std::string_view(page).substr(at + 2, end - at - 2);
    if (!inner.empty() && std::isalpha(static_cast<unsigned char>(inner.front())) &&
        std::all_of(inner.begin(), inner.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      return std::string(inner);
  }
  return {};
}

// How often `what` stands in `text`.
inline int Occurrences(std::string_view text, std::string_view what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The output of a program run through the shell, and its exit status.
inline std::pair<std::string, int> RunShell(const std::string& cmd) {
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = ::pclose(pipe);
  return {out, WEXITSTATUS(status)};
}

}  // namespace orv::object::testing
