/*
 * Converts a page's line list to and from one CR LF text and writes it to a file. Joined puts the
 * line ends between lines only, whereas SaveTo also ends the last line with one.
 */
#include "reportserver/writer/page_text.h"

#include "shared/file_helpers.h"

namespace orv::writer {

std::string PageText::Joined() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += "\r\n";
    out += lines_[i];
  }
  return out;
}

void PageText::SetJoined(std::string_view text) {
  lines_.clear();
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find("\r\n", from);
    // The text after the last CR LF becomes a line even when empty, so "a" plus CR LF gives "a"
    // and "", and Joined returns the same text again.
    if (at == std::string_view::npos) {
      lines_.emplace_back(text.substr(from));
      break;
    }
    lines_.emplace_back(text.substr(from, at - from));
    from = at + 2;
  }
}

Status PageText::SaveTo(const std::filesystem::path& file) const {
  std::string text;
  for (const std::string& line : lines_) text.append(line).append("\r\n");
  if (!shared::WriteFileReplacing(file, text).ok())
    return Status::Io("cannot write the page " + file.string());
  return Status::Ok();
}

}  // namespace orv::writer
