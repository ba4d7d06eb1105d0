#pragma once
// The progress messages of a breakdown (--breakdown) as lines a person reads: the profile, the
// file in hand and the lines read so far, in words, never message numbers.

#include <string>
#include <string_view>

namespace orv::merge {

class ProgressLines {
 public:
  // `message` is one progress message as the breakdown form shows it: its fields separated by
  // tabs (code, profile, arguments). Gives the line to print, or "" for a message that only
  // moves a progress bar.
  std::string Line(std::string_view message);

 private:
  std::string file_;  // the file in hand (the last "current file" message)
};

}  // namespace orv::merge
