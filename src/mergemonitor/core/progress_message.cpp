/*
 * Writes progress messages and takes them apart again. Nothing is escaped: SplitProgressMessage
 * cuts at every ";", while ProgressArgumentOf looks no further than the second. The views returned
 * point into the caller's message, which must outlive them.
 */
#include "mergemonitor/core/progress_message.h"

#include <charconv>

namespace orv::merge {

std::string FormatProgressMessage(int code, std::string_view profile, std::string_view argument,
                                  bool has_argument) {
  std::string message = std::to_string(code);
  message += ';';
  message += profile;
  // An empty argument still gets its separator, so "1181;Shop;" differs from "1181;Shop".
  if (has_argument) {
    message += ';';
    message += argument.substr(0, kMaxProgressArgument);
  }
  return message;
}

std::vector<std::string_view> SplitProgressMessage(std::string_view message) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t semi = message.find(';', start);
    if (semi == std::string_view::npos) {
      fields.push_back(message.substr(start));
      return fields;
    }
    fields.push_back(message.substr(start, semi - start));
    start = semi + 1;
  }
}

int ProgressCodeOf(std::string_view message) {
  // Without a ";" the whole text is the first field.
  const std::string_view first = message.substr(0, message.find(';'));
  int code = 0;
  const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), code);
  // The end check refuses trailing characters, so "12x" gives 0, not 12.
  if (ec != std::errc() || end != first.data() + first.size()) return 0;
  return code;
}

std::string_view ProgressArgumentOf(std::string_view message) {
  const std::size_t first = message.find(';');
  if (first == std::string_view::npos) return {};
  const std::size_t second = message.find(';', first + 1);
  if (second == std::string_view::npos) return {};
  return message.substr(second + 1);
}

}  // namespace orv::merge
