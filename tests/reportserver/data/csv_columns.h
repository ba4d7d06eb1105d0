#pragma once
// The values of one column of a recorded result (CSV text, the first line the heads), for the
// report engine tests.

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"

namespace orv::report {

// The values of one column of a CSV text (first line the heads), column found without case.
inline std::vector<std::string> Column(const std::string& csv, std::string_view name) {
  std::vector<std::string> out;
  std::istringstream in(csv);
  std::string line;
  int idx = -1;
  bool head = true;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
      if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted) {
        cells.push_back(cell);
        cell.clear();
      } else
        cell.push_back(c);
    }
    cells.push_back(cell);
    if (head) {
      for (std::size_t i = 0; i < cells.size(); ++i)
        if (ascii::EqualsIgnoreCase(cells[i], name)) idx = static_cast<int>(i);
      head = false;
      continue;
    }
    if (idx >= 0 && static_cast<std::size_t>(idx) < cells.size())
      out.push_back(cells[static_cast<std::size_t>(idx)]);
  }
  return out;
}

}  // namespace orv::report
