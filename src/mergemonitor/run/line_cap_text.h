#pragma once
// What a profile stopped at the line cap (Control\MaxLinesPerProfile) tells its user: how much it
// left and which setting sets the cap.

#include <string>
#include <string_view>

#include "mergemonitor/core/run_state.h"

namespace orv::merge {

// "<profile>: stopped at 10000 lines with 1234 lines of access.log left and 2 more files not yet
// read (the cap is Control\MaxLinesPerProfile in registry.db)", from state.lines_left.
std::string LineCapText(std::string_view profile, const RunState& state);

}  // namespace orv::merge
