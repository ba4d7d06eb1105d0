#include "reportserver/delivery/report_menu.h"

namespace orv::delivery {

const std::vector<MenuEntry>& DefaultReportMenu() {
  static const std::vector<MenuEntry> kMenu = [] {
    struct Row {
      const char* descript;
      const char* heading;
    };
    static constexpr Row kRows[] = {
        {"Summary Statistics", "Traffic Reports"},
        {"Detail Daily Activity", "Traffic Reports"},
        {"Detail Weekly Activity", "Traffic Reports"},
        {"Detail Monthly Activity", "Traffic Reports"},
        {"Hour of Day Activity", "Traffic Reports"},
        {"Day of Week Activity", "Traffic Reports"},
        {"Day of Month Activity", "Traffic Reports"},
        {"All Reports", "Traffic Reports"},
        {"Views per Visit", "User Activity"},
        {"Group1", "Watches"},
        {"Group2", "Watches"},
        {"Group3", "Watches"},
        {"Top Pages", "Page Reports"},
        {"Top Pages and Parameters", "Page Reports"},
        {"Top Static Pages", "Page Reports"},
        {"Top Dynamic Pages", "Page Reports"},
        {"Least Requested Pages", "Page Reports"},
        {"Entry Pages Bounce Rate", "Page Reports"},
        {"Top Exit Pages", "Page Reports"},
        {"Single Access Pages", "Page Reports"},
        {"Site Bookmarked", "Page Reports"},
    };
    std::vector<MenuEntry> menu;
    for (const Row& r : kRows) {
      MenuEntry e;
      e.descript = r.descript;
      e.heading = r.heading;
      e.traffic = e.ecommerce = e.media = e.proxy = true;
      menu.push_back(e);
    }
    return menu;
  }();
  return kMenu;
}

}  // namespace orv::delivery
