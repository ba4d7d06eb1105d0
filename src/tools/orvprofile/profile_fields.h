#pragma once
// What each field of the profile table means, as `orvprofile fields` prints it.

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::tools {

struct ProfileFieldMeaning {
  std::string_view field;    // upper case, as the profile table names it
  std::string_view meaning;  // one line
};

// Every field of the profile table, in the table's order.
const std::vector<ProfileFieldMeaning>& ProfileFieldMeanings();

// The value to store for a field that takes one of a fixed set of values (PROFILTYPE, CREATEACT):
// the set's own spelling of the value, matched in any case; a value outside the set is refused
// with the set named. Any other field's value is returned as given.
Result<std::string> ChosenValue(std::string_view field, const std::string& value);

}  // namespace orv::tools
