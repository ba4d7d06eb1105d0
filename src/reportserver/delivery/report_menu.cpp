#include "reportserver/delivery/report_menu.h"

namespace orv::delivery {

namespace {

// The profile types a menu row serves (the walk reads the flags as the catalogue's Traffic,
// eCommerce, Media and Proxy): every type; web traffic (Traffic, Traffic and eCommerce,
// Conversion Track); proxies alone; media servers beside web traffic; and the commerce reports,
// which reach the profiles that count web traffic and the e-commerce-only ones (a "Traffic"
// profile is kept from their headings, as the catalogue's inclusion rule says).
enum class Serves { kAll, kWeb, kProxy, kMedia, kCommerce };

struct Row {
  const char* descript;
  const char* heading;
  Serves serves;
};

constexpr Row kRows[] = {
    {"Summary Statistics", "Traffic Reports", Serves::kAll},
    {"Detail Daily Activity", "Traffic Reports", Serves::kAll},
    {"Detail Weekly Activity", "Traffic Reports", Serves::kAll},
    {"Detail Monthly Activity", "Traffic Reports", Serves::kAll},
    {"Hour of Day Activity", "Traffic Reports", Serves::kAll},
    {"Day of Week Activity", "Traffic Reports", Serves::kAll},
    {"Day of Month Activity", "Traffic Reports", Serves::kAll},
    {"All Reports", "Traffic Reports", Serves::kAll},
    {"Views per Visit", "User Activity", Serves::kWeb},
    {"Length of Visit", "User Activity", Serves::kWeb},
    {"Who is on", "User Activity", Serves::kWeb},
    {"Recent Spiders", "User Activity", Serves::kWeb},
    {"Last Visitors Click Path", "User Activity", Serves::kWeb},
    {"Last Spider Paths", "User Activity", Serves::kWeb},
    {"Path through Site", "User Activity", Serves::kWeb},
    {"Group1", "Watches", Serves::kAll},
    {"Group2", "Watches", Serves::kAll},
    {"Group3", "Watches", Serves::kAll},
    {"Top Visitors", "Visitors", Serves::kWeb},
    {"New Visitors", "Visitors", Serves::kWeb},
    {"Returning Visitors", "Visitors", Serves::kWeb},
    {"Top Visitor Organizations", "Visitors", Serves::kWeb},
    {"Top Visitors by Bandwidth", "Visitors", Serves::kWeb},
    {"Most Active Users", "Visitors", Serves::kWeb},
    {"Top Visitor Countries", "Visitors", Serves::kWeb},
    {"Top Visitor Regions", "Visitors", Serves::kWeb},
    {"Top Visitor Regions and Countries", "Visitors", Serves::kWeb},
    {"Organizations Summary", "Visitors", Serves::kWeb},
    {"Authenticated Top Visitors", "Visitors", Serves::kWeb},
    {"Authenticated Top Users", "Visitors", Serves::kWeb},
    {"Authenticated User Detail", "Visitors", Serves::kWeb},
    {"Authenticated User Detail by IP", "Visitors", Serves::kWeb},
    {"User Detail", "Visitors", Serves::kWeb},
    {"Authenticated Visitor Detail", "Visitors", Serves::kWeb},
    {"Individual Users", "Visitors", Serves::kWeb},
    {"Most Visited Sites", "Sites Visited", Serves::kProxy},
    {"Top Acceptable Sites", "Sites Visited", Serves::kProxy},
    {"Top Unacceptable Sites", "Sites Visited", Serves::kProxy},
    {"Detail Proxy Cache", "Sites Visited", Serves::kProxy},
    {"Sites Visited by Auth Users", "Sites Visited", Serves::kProxy},
    {"Sites Visited by IP", "Sites Visited", Serves::kProxy},
    {"Acceptable Visits by IP", "Sites Visited", Serves::kProxy},
    {"Unacceptable Visits by IP", "Sites Visited", Serves::kProxy},
    {"Acceptable Visits by Auth Users", "Sites Visited", Serves::kProxy},
    {"Unacceptable Visits by Auth Users", "Sites Visited", Serves::kProxy},
    {"Category Classification Activity", "URL Categories", Serves::kProxy},
    {"Category Summary", "URL Categories", Serves::kProxy},
    {"Most Popular Acceptable Web Pages", "URL Categories", Serves::kProxy},
    {"Most Popular Unacceptable Web Pages", "URL Categories", Serves::kProxy},
    {"Most Popular Acceptable Categories", "URL Categories", Serves::kProxy},
    {"Most Popular Unacceptable Categories", "URL Categories", Serves::kProxy},
    {"Auth Users visiting Acceptable Pages", "URL Categories", Serves::kProxy},
    {"Auth Users visiting Unacceptable Pages", "URL Categories", Serves::kProxy},
    {"Category Detail", "URL Categories", Serves::kProxy},
    {"Category Detail by IP", "URL Categories", Serves::kProxy},
    {"Top Pages", "Page Reports", Serves::kWeb},
    {"Top Pages and Parameters", "Page Reports", Serves::kWeb},
    {"Top Static Pages", "Page Reports", Serves::kWeb},
    {"Top Dynamic Pages", "Page Reports", Serves::kWeb},
    {"Least Requested Pages", "Page Reports", Serves::kWeb},
    {"Entry Pages Bounce Rate", "Page Reports", Serves::kWeb},
    {"Top Exit Pages", "Page Reports", Serves::kWeb},
    {"Single Access Pages", "Page Reports", Serves::kWeb},
    {"Site Bookmarked", "Page Reports", Serves::kWeb},
    {"Most Downloaded Files", "Page Reports", Serves::kWeb},
    {"Least Downloaded Files", "Page Reports", Serves::kWeb},
    {"Most Downloaded File Types", "Page Reports", Serves::kWeb},
    {"Most Accessed Directories", "Page Reports", Serves::kWeb},
    {"Top Images", "Page Reports", Serves::kWeb},
    {"Top Unknown Files", "Page Reports", Serves::kWeb},
    {"Server File Attacks", "Page Reports", Serves::kWeb},
    {"Top Audio Files", "Page Reports", Serves::kMedia},
    {"Top Video Files", "Page Reports", Serves::kMedia},
    {"Ad Views and Clicks", "Advertisement", Serves::kWeb},
    {"Ad Views", "Advertisement", Serves::kWeb},
    {"Ad Clicks", "Advertisement", Serves::kWeb},
    {"Top Browsers", "Browser Information", Serves::kWeb},
    {"Netscape Browsers", "Browser Information", Serves::kWeb},
    {"Internet Explorer Browsers", "Browser Information", Serves::kWeb},
    {"WAP Devices", "Browser Information", Serves::kWeb},
    {"Download Managers", "Browser Information", Serves::kWeb},
    {"Frame Support", "Browser Information", Serves::kWeb},
    {"VBScript Support", "Browser Information", Serves::kWeb},
    {"JavaScript Support", "Browser Information", Serves::kWeb},
    {"Java Applet Support", "Browser Information", Serves::kWeb},
    {"ActiveX Support", "Browser Information", Serves::kWeb},
    {"Top Platforms", "Browser Information", Serves::kWeb},
    {"Visiting Spiders", "Browser Information", Serves::kWeb},
    {"Top Spiders", "Browser Information", Serves::kWeb},
    {"Top Spider Organizations", "Browser Information", Serves::kWeb},
    {"Top Spiders by Bandwidth", "Browser Information", Serves::kWeb},
    {"Top Spider Countries", "Browser Information", Serves::kWeb},
    {"Top Spider Regions", "Browser Information", Serves::kWeb},
    {"Spider Activity", "Browser Information", Serves::kWeb},
    {"Search Robot Activity", "Browser Information", Serves::kWeb},
    {"Top Refering Sites", "Search Engine Results", Serves::kWeb},
    {"Referers by Country", "Search Engine Results", Serves::kWeb},
    {"Top Refering Domains", "Search Engine Results", Serves::kWeb},
    {"Page Referers", "Search Engine Results", Serves::kWeb},
    {"Referer Page", "Search Engine Results", Serves::kWeb},
    {"Top Search Engines", "Search Engine Results", Serves::kWeb},
    {"Paid Search Engines", "Search Engine Results", Serves::kWeb},
    {"Organic Search Engines", "Search Engine Results", Serves::kWeb},
    {"No Hits from Search Engine", "Search Engine Results", Serves::kWeb},
    {"Top Search Phrases", "Search Engine Results", Serves::kWeb},
    {"Top Search Keywords", "Search Engine Results", Serves::kWeb},
    {"Search Phrases per Engine", "Search Engine Results", Serves::kWeb},
    {"Search by Keyword", "Search Engine Results", Serves::kWeb},
    {"Search by Keyword2", "Search Engine Results", Serves::kWeb},
    {"Search Phrase Grid", "Search Engine Results", Serves::kWeb},
    {"Compare Search Engines", "Search Engine Results", Serves::kWeb},
    {"Compare Search Engines2", "Search Engine Results", Serves::kWeb},
    {"Search Engine", "Search Engine Results", Serves::kWeb},
    {"Search Engine and Phrase", "Search Engine Results", Serves::kWeb},
    {"Country", "Search Engine Results", Serves::kWeb},
    {"Top Destinations", "Search Engine Results", Serves::kWeb},
    {"Error Referers", "Errors", Serves::kWeb},
    {"Server Errors", "Errors", Serves::kWeb},
    {"Summary of HTTP Errors", "Errors", Serves::kWeb},
    {"Requests causing Errors", "Errors", Serves::kWeb},
    {"Detail Daily Errors", "Errors", Serves::kWeb},
    {"Revenue by Campaign", "Revenue Source", Serves::kCommerce},
    {"Revenue by Campaign Type", "Revenue Source", Serves::kCommerce},
    {"Revenue by Action", "Revenue Source", Serves::kCommerce},
    {"Revenue by Date", "Revenue Source", Serves::kCommerce},
    {"Revenue by Search Phrase", "Revenue Source", Serves::kCommerce},
    {"Cost by Search Phrase", "Revenue Source", Serves::kCommerce},
    {"Opt-Ins by Search Phrase", "Revenue Source", Serves::kCommerce},
    {"Trials by Search Phrase", "Revenue Source", Serves::kCommerce},
    {"Orders by Search Phrase", "Revenue Source", Serves::kCommerce},
    {"Conversion", "Revenue Source", Serves::kCommerce},
    {"Conversion Page by Referer", "Revenue Source", Serves::kCommerce},
    {"Scenario Analysis", "Revenue Source", Serves::kCommerce},
    {"Campaign details", "Revenue Source", Serves::kCommerce},
    {"Keyword Performance", "Revenue Source", Serves::kCommerce},
    {"Engine Performance", "Revenue Source", Serves::kCommerce},
    {"ROI Campaign Type and Campaign", "Revenue Source", Serves::kCommerce},
    {"ROI Campaign Type and Action", "Revenue Source", Serves::kCommerce},
    {"ROI Campaign and Action", "Revenue Source", Serves::kCommerce},
    {"ROI Campaign Source and Campaign", "Revenue Source", Serves::kCommerce},
    {"ROI Campaign Source and Keyword", "Revenue Source", Serves::kCommerce},
    {"ROI Product Category and Product", "Revenue Source", Serves::kCommerce},
    {"ROI Product and Search Phrase", "Revenue Source", Serves::kCommerce},
    {"Who clicked my ads", "Revenue Source", Serves::kCommerce},
    {"Suspicious ad clicks", "Revenue Source", Serves::kCommerce},
    {"Revenue by Product", "E-Commerce", Serves::kCommerce},
    {"Revenue by Product Category", "E-Commerce", Serves::kCommerce},
    {"Order Summary", "E-Commerce", Serves::kCommerce},
    {"Transactions", "E-Commerce", Serves::kCommerce},
    {"Transaction type breakdown", "E-Commerce", Serves::kCommerce},
    {"Revenue by Affiliate", "Affiliates", Serves::kCommerce},
    {"Affiliate Summary", "Affiliates", Serves::kCommerce},
    {"Orders by Affiliate", "Affiliates", Serves::kCommerce},
    {"Search Engine Performance", "Search Engine Performance", Serves::kCommerce},
};

}  // namespace

const std::vector<MenuEntry>& DefaultReportMenu() {
  static const std::vector<MenuEntry> kMenu = [] {
    std::vector<MenuEntry> menu;
    for (const Row& r : kRows) {
      MenuEntry e;
      e.descript = r.descript;
      e.heading = r.heading;
      e.traffic = r.serves != Serves::kProxy;
      e.ecommerce = r.serves == Serves::kAll || r.serves == Serves::kCommerce;
      e.media = r.serves == Serves::kAll || r.serves == Serves::kMedia;
      e.proxy = r.serves == Serves::kAll || r.serves == Serves::kProxy;
      menu.push_back(e);
    }
    return menu;
  }();
  return kMenu;
}

}  // namespace orv::delivery
