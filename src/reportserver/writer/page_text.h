#pragma once
// PageText: the text of the page a writer is writing, one entry per written line. Each page
// writer owns one; nothing else writes to it. Lines are writer-built markup: every value in
// them went through the HTML output module (shared/html/html_out.h) before.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::writer {

class PageText {
 public:
  // Appends the markup as one line; an empty text adds an empty line.
  void WritePageLine(std::string_view markup) { lines_.emplace_back(markup); }
  void Clear() { lines_.clear(); }
  bool empty() const noexcept { return lines_.empty(); }
  const std::vector<std::string>& lines() const noexcept { return lines_; }
  // The lines joined by CR LF.
  std::string Joined() const;
  // Replaces the whole text by `text` split at its CR LF line ends.
  void SetJoined(std::string_view text);
  // Writes the lines, each ended by CR LF, to `file` (replacing it).
  Status SaveTo(const std::filesystem::path& file) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace orv::writer
