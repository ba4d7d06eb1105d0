/*
 * Builds the one-line message for a profile stopped at the line cap from the run state, shortening
 * the file's path to its bare name.
 */
#include "mergemonitor/run/line_cap_text.h"

#include <filesystem>

namespace orv::merge {

std::string LineCapText(std::string_view profile, const RunState& state) {
  const RunState::LinesLeft& left = state.lines_left;
  const std::string file = std::filesystem::path(left.file).filename().string();
  std::string text = std::string(profile) + ": stopped at " +
                     std::to_string(state.max_lines_per_profile) + " lines with ";
  // A negative count means the number of lines left is unknown, so no figure is given; 1 gives "1
  // line of", 0 gives "0 lines of".
  if (left.lines < 0) {
    text += "lines of " + file + " left";
  } else {
    text += std::to_string(left.lines) + (left.lines == 1 ? " line of " : " lines of ") + file +
            " left";
  }
  if (left.files > 0)
    text += " and " + std::to_string(left.files) +
            (left.files == 1 ? " more file" : " more files") + " not yet read";
  return text + " (the cap is Control\\MaxLinesPerProfile in registry.db)";
}

}  // namespace orv::merge
