/*
 * Turns a report name into its file name, so "Search Engines" gives searchengines.htm, and
 * compares headings exactly, case included, against the four commerce ones.
 */
#include "reportserver/delivery/site_catalogue.h"

#include "base/ascii.h"

namespace orv::delivery {

std::string PageNameOf(std::string_view descript) {
  std::string name;
  for (char c : descript)
    if (c != ' ') name.push_back(ascii::ToLower(c));
  return name + ".htm";
}

bool IsCommerceHeading(std::string_view heading) {
  for (std::string_view h :
       {"Revenue Source", "E-Commerce", "Affiliates", "Search Engine Performance"})
    if (heading == h) return true;
  return false;
}

}  // namespace orv::delivery
