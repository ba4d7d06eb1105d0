#pragma once
// What the run pieces read of the report catalogue and the report texts: the menu entries of the
// catalogue in table order, and the language texts they are shown with. The page writer provides
// both; tests fill them by hand.

#include <string>
#include <string_view>
#include <vector>

namespace orv::delivery {

struct MenuEntry {
  std::string descript{};  // report name
  std::string heading{};   // menu heading
  bool incl_in_rep = true;
  bool traffic = true;
  bool ecommerce = false;
  bool media = false;
  bool proxy = false;
  int table_count = 30;  // rows to show
  int tab_sub_cnt = 30;  // rows of sub-tables
};

class SiteTexts {
 public:
  virtual ~SiteTexts() = default;
  // The language description of a catalogue text ("(" key ")" when missing).
  virtual std::string LangDescript(std::string_view text) const = 0;
  // The language text of a heading or caption.
  virtual std::string TranslateCaption(std::string_view caption) const = 0;
  // The name of watch group 1, 4 or 7 (by the watch number); "" when none.
  virtual std::string WatchGroup(int watch) const = 0;
  // The row colour attribute of page colour n (` bgcolor="#..."`).
  virtual std::string RowColorAttr(int n) const = 0;
};

// True for the catalogue headings of the commerce reports ("Revenue Source", "E-Commerce",
// "Affiliates", "Search Engine Performance"), which a "Traffic" profile is not given.
bool IsCommerceHeading(std::string_view heading);

// A report's page name: the lower-cased name with every blank removed, and ".htm".
std::string PageNameOf(std::string_view descript);

}  // namespace orv::delivery
