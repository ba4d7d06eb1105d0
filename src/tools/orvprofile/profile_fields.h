#pragma once
// What each field of the profile table means, as `orvprofile fields` prints it.

#include <string_view>
#include <vector>

namespace orv::tools {

struct ProfileFieldMeaning {
  std::string_view field;    // upper case, as the profile table names it
  std::string_view meaning;  // one line
};

// Every field of the profile table, in the table's order.
const std::vector<ProfileFieldMeaning>& ProfileFieldMeanings();

}  // namespace orv::tools
