#include "reportserver/delivery/site_catalogue.h"

#include "base/ascii.h"

namespace orv::delivery {

std::string PageNameOf(std::string_view descript) {
  std::string name;
  for (char c : descript)
    if (c != ' ') name.push_back(ascii::ToLower(c));
  return name + ".htm";
}

}  // namespace orv::delivery
