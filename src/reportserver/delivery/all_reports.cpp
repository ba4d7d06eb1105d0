/*
 * Picks the catalogue reports that a full run writes for a profile and drives the page maker
 * through them in catalogue order. WriteAllReports first counts the entries that pass its filter,
 * which rests on IsReportForProfile and IsParameterReport, and announces that number. It then
 * walks the catalogue again with the same filter, sending progress and waiting briefly for each
 * page. The closing pages come last, after a final look at the cancel request.
 */
#include "reportserver/delivery/all_reports.h"

#include <array>

#include "base/ascii.h"

namespace orv::delivery {

namespace {

// Written once, after the walk, when every other page is there.
constexpr std::string_view kAllReports = "All Reports";

constexpr std::array<std::string_view, 11> kParameterReports = {
    "URL Parameter Query",
    "URL Parameter Analysis",
    "URL 2D Parameter Analysis",
    "URL 2D+ Parameter Analysis",
    "Pages by Auth User",
    "Pages by IP User",
    "Pages by IP",
    "Individual Categories by Auth User",
    "Individual Categories by IP",
    "Individual Authenticated Users",
    "Individual Users by IP",
};

constexpr std::array<std::string_view, 4> kInteractiveOnly = {
    "Authenticated Visitor Detail", "Error Referers", "Top Destinations", "Spider Activity"};

}  // namespace

// A profile type that matches no branch leaves the flag false and so gets no reports. "Traffic and
// eCommerce" goes by the traffic flag alone, but keeps the commerce headings that a plain
// "Traffic" profile loses.
bool IsReportForProfile(const MenuEntry& entry, std::string_view profile_type,
                        std::string_view site_type) {
  if (!entry.incl_in_rep) return false;
  bool flag = false;
  if (profile_type == "Traffic" || profile_type == "Traffic and eCommerce" ||
      profile_type == "Conversion Track") {
    flag = entry.traffic;
  } else if (profile_type == "eCommerce Only") {
    flag = entry.ecommerce;
  } else if (profile_type == "Proxy") {
    flag = entry.proxy;
  } else if (profile_type == "Media") {
    flag = entry.media;
  }
  if (!flag) return false;
  // The catalogue's inclusion rule: the commerce headings are not for a "Traffic" profile.
  if (profile_type == "Traffic" && IsCommerceHeading(entry.heading)) return false;
  if (site_type == "Interactive") return true;
  for (std::string_view name : kInteractiveOnly)
    if (entry.descript == name) return false;
  return true;
}

bool IsParameterReport(std::string_view report_name) {
  for (std::string_view name : kParameterReports)
    if (report_name == name) return true;
  return false;
}

Result<AllReportsResult> WriteAllReports(const std::vector<MenuEntry>& catalogue,
                                         std::string_view profile_type, std::string_view site_type,
                                         StatusChannel& channel, ReportPageMaker& maker) {
  AllReportsResult result;
  const bool interactive = site_type == "Interactive";
  // The reports the walk writes. The count announced first is the number of these, so the
  // progress ends at "n of n" (counting the pages the walk skips would announce pages that
  // never come).
  const auto writes = [&](const MenuEntry& entry) {
    const std::string name(ascii::Trim(entry.descript));
    return IsReportForProfile(entry, profile_type, site_type) &&
           entry.heading.find("Overview") == std::string::npos &&
           !(!interactive && (name == "Server File Attacks" || name == "Pages by Auth User" ||
                              name == "Pages by IP User")) &&
           !IsParameterReport(name) && name != kAllReports;
  };
  std::int64_t count = 0;
  for (const MenuEntry& entry : catalogue)
    if (writes(entry)) ++count;
  channel.SendReportCount(count);
  channel.SendReportNumber(0);

  std::int64_t n = 1;
  for (const MenuEntry& entry : catalogue) {
    // Looked at before each entry, so a page already under way is finished first.
    if (channel.cancel_requested()) {
      channel.SendCancelled();
      result.cancelled = true;
      return Status::Cancelled("the report run was cancelled");
    }
    const std::string name(ascii::Trim(entry.descript));
    if (!writes(entry)) continue;
    channel.SendProgress("Creating " + name, n, count);
    channel.SendReportNumber(n + 1);
    ++n;
    // Counts pages asked for: a report that fails is counted too, its message is kept, and the
    // walk goes on.
    ++result.written;
    const Status made = maker.CreateReportFile(entry);
    if (!made.ok()) result.failures.push_back(name + ": " + made.message());
    // A page may appear a little later; wait for it at most five times.
    bool there = maker.PageExists(entry);
    // A page that is there at the first look costs no pause. One that does not come is looked for
    // six times in all, with five pauses between, and then counts as missing.
    for (int wait = 0; !there && wait < 5 && name.find("Overview") == std::string::npos; ++wait) {
      maker.Pause();
      there = maker.PageExists(entry);
    }
    if (!there) ++result.missing;
  }
  // Catches a request that came in during the last page, before the closing pages are written.
  if (channel.cancel_requested()) {
    channel.SendCancelled();
    result.cancelled = true;
    return Status::Cancelled("the report run was cancelled");
  }
  // A failure returns here, before the receiver is told that the run is done.
  ORV_RETURN_IF_ERROR(maker.CreateAllReportsPage());
  channel.SendAllDone();
  return result;
}

}  // namespace orv::delivery
