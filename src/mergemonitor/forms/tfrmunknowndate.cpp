/*
 * Builds the fixed-width column text and carries out the OK step of the prompt. OkClick reaches
 * the user and the profile row only through the callbacks it is given.
 */
#include "mergemonitor/forms/tfrmunknowndate.h"

#include <algorithm>

#include "base/ascii.h"

namespace orv::merge {

std::string FormatLogFileFields(const std::array<int, 12>& columns) {
  std::string text;
  text.reserve(24);
  for (int value : columns) {
    // Keeps both digits valid: 7 gives "07", 120 gives "99" and -1 gives "00".
    value = std::clamp(value, 0, 99);
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
  }
  return text;
}

ModalResult TfrmUnknownDate::OkClick(const Confirm& confirm, const Inform& inform,
                                     const StoreChoice& store) {
  const std::string_view chosen = ascii::Trim(date_format_);
  if (chosen.empty()) {
    inform("Please select a valid date format");
    return ModalResult::kNone;
  }
  FormatChoice choice;
  // A "no" leaves the choice at its defaults, which are still stored below.
  if (confirm("Use this format for analysis? ")) {
    choice.log_fil_flds = FormatLogFileFields(columns_);
    choice.date_format = std::string(chosen);
  }
  const Status stored = store(choice);
  if (!stored.ok()) {
    inform(stored.message());
    return ModalResult::kNone;
  }
  return ModalResult::kOk;
}

}  // namespace orv::merge
