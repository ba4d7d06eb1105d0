#pragma once
// The rows of the report families, one file per group of families, and the texts they share.
// Internal to the report catalogue (report_catalogue.cpp puts the families together).

#include <span>
#include <string_view>

#include "reportserver/data/report_catalogue.h"

namespace orv::report {

// Visits, conversions and search phrases, visitors and spiders.
std::span<const ReportDef> VisitorRows();
// Sites, proxy and authenticated users, organizations and categories, individual users,
// downloads and attacks, pages by client and URL parameters.
std::span<const ReportDef> SiteRows();
// Revenue, orders and ROI, transactions and campaigns.
std::span<const ReportDef> CommerceRows();
// Files and advertisements, errors, browsers and platforms, referrers and searches.
std::span<const ReportDef> FileRows();

// The sums of a summary table: hits, page views, visits and kilobytes.
inline constexpr std::string_view kSumsA1 =
    "sum(Hits) Hits, sum(PageViews) PageViews,sum(Clients) Clients,sum(nkb) NKB, sum(Clients) "
    "TheClients ";
// The same sums over the requests of the Complete table.
inline constexpr std::string_view kSumsAC =
    "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews, sum(Complete.Clients) Clients,"
    "sum(Complete.nkb) NKB,sum(Complete.Clients) TheClients ";
inline constexpr std::string_view kSumsPageViewsAC =
    "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews, sum(Complete.Clients) Clients,"
    "sum(Complete.nkb) NKB,sum(Complete.PageViews) ThePageViews ";
inline constexpr std::string_view kPlainDayColumns =
    "Hits, PageViews, Clients,NKB,PageViews ThePage";

}  // namespace orv::report

// The Interactive joins. A Complete row is one request: it meets the one FilNames row of its file
// and, where a report shows client columns, the one IP row of its client on its day (IP holds a
// row per client and day) and the client's IPMain row; a Browser or Platform row likewise by its
// index and day. Complete carries a referrer index on the first request of a visit only, so no
// Interactive variant joins Referer (that join drops every other request of a visit).
#define ORV_FILE_JOIN " Complete.MyIndex = FilNames.MyIndex "
#define ORV_CLIENT_JOIN \
  " and Complete.IP = IP.IP and IP.DDate = str(int(Complete.DDateTime),5) and ip.ip = ipmain.ip "
#define ORV_COMPLETE_FILTERS " {17}{18} and {12} "
