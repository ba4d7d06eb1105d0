#pragma once
// Building and reading progress messages: "<code>;<profile>[;<argument>]".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv::merge {

// The longest argument a message carries; a longer one is cut (the message block of the driver is
// 512 bytes).
inline constexpr std::size_t kMaxProgressArgument = 480;

// "<code>;<profile>" and, when has_argument, ";" and the argument cut to kMaxProgressArgument
// characters.
std::string FormatProgressMessage(int code, std::string_view profile, std::string_view argument,
                                  bool has_argument = true);

// The fields of a message split at every ";" (an empty message gives one empty field).
std::vector<std::string_view> SplitProgressMessage(std::string_view message);

// The numeric code of a message: its first field as a decimal number; a field that is not a
// number gives 0.
int ProgressCodeOf(std::string_view message);

// The argument of a message: everything after the second ";" (so an argument that holds ";"
// itself comes back whole); empty when there is none.
std::string_view ProgressArgumentOf(std::string_view message);

}  // namespace orv::merge
