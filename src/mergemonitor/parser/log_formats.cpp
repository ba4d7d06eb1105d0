// Log format detection and the header lines: how the first line of a file (or a header line met
// later) is compiled into the column map. Table-shaped on purpose: one rule per recognised sign,
// first match wins.

#include <array>
#include <string_view>

#include "base/ascii.h"
#include "base/text.h"
#include "mergemonitor/parser/column_map.h"
#include "mergemonitor/parser/field_splitter.h"
#include "mergemonitor/parser/line_parser.h"

namespace orv::merge {

namespace {

using text::Contains;
using text::ContainsNoCase;
using text::StartsWith;

// W3C extended and comma logs (and the IIS native log before its own columns).
constexpr MainColumns kExtendedColumns = {
    .time = 3, .client = 6, .user = 1, .stem = 13, .status = 10, .bytes = 9};
// The proxy server's native comma log.
constexpr MainColumns kProxyNativeColumns = {.time = 5,
                                             .date = 4,
                                             .client = 0,
                                             .user = 1,
                                             .stem = 18,
                                             .status = 21,
                                             .bytes = 13,
                                             .referer = 9};
// Comma logs with quoted fields.
constexpr MainColumns kQuotedCsvColumns = {.time = 2,
                                           .date = 2,
                                           .client = 0,
                                           .user = 1,
                                           .method = 3,
                                           .stem = 4,
                                           .status = 5,
                                           .bytes = 7,
                                           .agent = 6,
                                           .referer = 8};
// Common and combined logs.
constexpr MainColumns kCommonColumns = {.time = 3,
                                        .date = 3,
                                        .client = 0,
                                        .user = 2,
                                        .method = 4,
                                        .stem = 4,
                                        .status = 5,
                                        .bytes = 6,
                                        .agent = 8,
                                        .referer = 7};
// Common logs with ": [" before the date.
constexpr MainColumns kCommonColonColumns = {.time = 1,
                                             .date = 1,
                                             .client = 3,
                                             .user = 5,
                                             .method = 6,
                                             .stem = 6,
                                             .status = 7,
                                             .bytes = 8,
                                             .agent = 10,
                                             .referer = 9};
// Proxy cache native logs.
constexpr MainColumns kProxyCacheColumns = {
    .time = 0, .date = 0, .client = 2, .user = 2, .method = 5, .stem = 6, .status = 3, .bytes = 4};
// "<" lines of capture logs.
constexpr MainColumns kAngleColumns = {.time = 3, .date = 0, .client = 5, .stem = 8, .status = 7};
// Logs with the date and time first.
constexpr MainColumns kDateTimeFirstColumns = {.time = 1,
                                               .date = 0,
                                               .client = 8,
                                               .method = 3,
                                               .stem = 4,
                                               .query = 5,
                                               .status = 10,
                                               .bytes = 11,
                                               .agent = 9};
// The cache appliance log.
constexpr MainColumns kNetCacheColumns = {
    .time = 1, .date = 0, .client = 3, .user = 9, .method = 7, .stem = 8, .status = 4, .bytes = 5};
// Tab-separated logs without a header.
constexpr MainColumns kTabColumns = {.time = 0,
                                     .date = 0,
                                     .client = 1,
                                     .stem = 6,
                                     .status = 10,
                                     .bytes = 12,
                                     .agent = 9,
                                     .referer = 2};
// Any other line without "[".
constexpr MainColumns kOtherColumns = {
    .time = 3, .client = 6, .user = 1, .stem = 13, .status = 10, .bytes = 9, .agent = 18};

struct HeaderName {
  std::string_view name;  // compared on its first 8 characters, without regard to case
  Col col;
};

// Names of the "#Fields:" header (after any prefix before "cs-" is cut).
constexpr HeaderName kW3cNames[] = {
    {"time", kColTime},
    {"date", kColDate},
    {"c-ip", kColClient},
    // IIS Advanced Logging names the server's local date and time so.
    {"time-loc", kColTime},
    {"date-loc", kColDate},
    {"s-ip", kColServerIP},
    {"r-ip", kColServerIP},
    {"r-port", kColServerPort},
    {"s-port", kColServerPort},
    {"cs-usern", kColUser},
    {"c-dns", kColUser},
    {"cs-host", kColHost},
    {"cs-metho", kColMethod},
    {"cs-uri", kColStem},
    {"cs-uri-", kColStem},
    {"cs-uri-s", kColStem},
    {"cs-uri-q", kColQuery},
    {"sc-statu", kColStatus},
    {"c-status", kColStatus},
    {"sc-bytes", kColBytes},
    {"cs(User-", kColAgent},
    {"c-agent", kColAgent},
    {"cs(Cooki", kColCookie},
    {"cs(Refer", kColReferer},
    {"cs-Refer", kColReferer},
    {"s-pkts-s", kColPackets},
};

// Names of the "!!LOG_FORMAT" header.
constexpr HeaderName kLogFormatNames[] = {
    {"TIME", kColTime},        {"DATE", kColDate},       {"HOSTNAME", kColClient},
    {"C-IP", kColClient},      {"C-DNS", kColClient},    {"CS-USERN", kColUser},
    {"CS-METHOD", kColMethod}, {"CS-URI-S", kColStem},   {"URL", kColStem},
    {"CS-URI-Q", kColQuery},   {"STATUS", kColStatus},   {"SC-STATU", kColStatus},
    {"BYTES", kColBytes},      {"BYTES_SE", kColBytes},  {"AGENT", kColAgent},
    {"CS(USER-", kColAgent},   {"CS(COOKI", kColCookie}, {"CD(REFER", kColReferer},
    {"CS(REFER", kColReferer}, {"REFERER", kColReferer},
};

template <std::size_t N>
const HeaderName* FindName(const HeaderName (&names)[N], std::string_view key) noexcept {
  const std::string_view k8 = key.substr(0, 8);
  for (const HeaderName& n : names) {
    if (ascii::EqualsIgnoreCase(k8, n.name.substr(0, 8))) return &n;
  }
  return nullptr;
}

bool IsAddressLike(std::string_view s) noexcept {
  return StartsWith(s, "http://") || StartsWith(s, "www");
}

}  // namespace

void LineParser::ApplyProfileDateOrder() noexcept { SetDateOrder(map_, settings_.date_format); }

void LineParser::DetectFormat(LogLine& line) {
  ColumnMap& m = map_;
  const std::string_view t = line.text;
  const std::string_view f0 = line.Field(0);
  const std::string_view f1 = line.Field(1);
  const bool w3svc = Contains(t, "W3SVC");
  const bool bracket = Contains(t, "[");
  const bool hash = !t.empty() && t.front() == '#';

  if (((!bracket || w3svc) && Contains(t, ",")) ||
      (f0 == "#Software:" && StartsWith(f1, "Microsoft"))) {
    m.LogFormat = kFormatExtended;
    m.SetMain(kExtendedColumns);
    m.SetOrder(2, 1, 0);
    const bool acceleration = Contains(t, "Acceleration Server");
    const std::string_view f3 = ascii::TrimControls(line.Field(3));
    if (!w3svc && !acceleration && !f3.empty() &&
        (f3[0] == 'y' || f3[0] == 'Y' || f3[0] == 'n' || f3[0] == 'N')) {
      m.LogFormat = kFormatProxyNative;
      m.SetMain(kProxyNativeColumns);
      m[kColCacheStatus] = 20;
      m[kColCacheBytes] = 14;
      m.SetOrder(2, 0, 1);
      if (line.separator != ',') {
        line.separator = ',';
        FieldSplitter::ForSeparator(',').Split(line.text, line);
      }
    } else if (!w3svc && acceleration) {
      m.LogFormat = kFormatAcceleration;
      m[kColCacheStatus] = 20;
      m[kColCacheBytes] = 14;
      m.SetOrder(0, 1, 2);
      line.separator = '\t';
    } else if (w3svc) {
      m.LogFormat = kFormatIisNative;
      m[kColDate] = 2;
      m[kColServerIP] = 6;
      // The native log's fifteenth field is the request's parameters (its query); the log
      // names no browser and no referrer, so a query must not be counted as either.
      m[kColQuery] = 14;
      m[kColAgent] = kColAbsent;
      m[kColReferer] = kColAbsent;
      m[kColClient] = 0;
      // The native log writes month/day/year (the year first in some set-ups, see SplitDate).
      m.SetOrder(2, 0, 1);
    }
    if (Contains(t, "\",\"")) {
      m.LogFormat = kFormatQuotedCsv;
      m.SetMain(kQuotedCsvColumns);
      m.SetOrder(0, 1, 2);
    }
    ApplyProfileDateOrder();
  } else if (hash && ContainsNoCase(t, "microsoft")) {
    m.LogFormat = kFormatW3cMicrosoft;
    m[kColReferer] = 10;
  } else if (hash && ContainsNoCase(t, "windows media services")) {
    m.LogFormat = kFormatMediaServer;
    m[kColReferer] = 10;
  } else if ((hash && ContainsNoCase(t, "oracle")) || ascii::StartsWithIgnoreCase(t, "#orvix")) {
    m.LogFormat = kFormatCommon;
    m.SetMain(kCommonColumns);
    m.SetOrder(2, 1, 0);
    ApplyProfileDateOrder();
  } else if (Contains(t, "tcp_") || Contains(t, "none/") || Contains(t, "TCP_")) {
    m.LogFormat = kFormatProxyCache;
    m.SetMain(kProxyCacheColumns);
    m[kColCacheStatus] = 3;
    m.SetOrder(2, 1, 0);
    if (!Contains(m.Get(line, kColDate), ".")) {
      m.LogFormat = kFormatProxyCacheSeconds;
      m[kColUser] = 7;
    }
    ApplyProfileDateOrder();
  } else if (ascii::TrimControls(settings_.log_fil_flds).size() == 24) {
    const std::string_view flds = ascii::TrimControls(settings_.log_fil_flds);
    for (std::size_t i = 0; i < kMainColumns.size(); ++i) {
      const std::string_view pair = flds.substr(i * 2, 2);
      const bool digits = ascii::IsDigit(pair[0]) && ascii::IsDigit(pair[1]);
      m[kMainColumns[i]] = digits ? (pair[0] - '0') * 10 + (pair[1] - '0') : kColAbsent;
    }
    m.LogFormat = kFormatExtended;
    m.SetOrder(2, 1, 0);
    ApplyProfileDateOrder();
  } else if (!t.empty() && t.front() == '<') {
    m.LogFormat = kFormatAngle;
    m.SetMain(kAngleColumns);
    m.SetOrder(0, 1, 2);
    ApplyProfileDateOrder();
  } else if (f0.size() == 10 && f1.size() == 8) {
    m.LogFormat = kFormatDateTimeFirst;
    m.SetMain(kDateTimeFirstColumns);
    m.SetOrder(0, 1, 2);
    ApplyProfileDateOrder();
  } else if (StartsWith(t, "!!")) {
    m.LogFormat = kFormatLogFormatHeader;
    for (Col c : kMainColumns) m[c] = kColAbsent;
  } else if (Contains(t, "NetCache")) {
    m.LogFormat = kFormatNetCache;
    m.SetMain(kNetCacheColumns);
    date_format_text_ = "yyyy-mm-dd";
    m[kColCacheStatus] = 4;
    m[kColCacheBytes] = 5;
    m.SetOrder(0, 1, 2);
    ApplyProfileDateOrder();
  } else if (!bracket) {
    m.LogFormat = kFormatExtended;
    m.SetMain(kOtherColumns);
  } else {
    m.LogFormat = kFormatCommon;
    m.SetMain(Contains(t, ": [") ? kCommonColonColumns : kCommonColumns);
    m.SetOrder(2, 1, 0);
    ApplyProfileDateOrder();
    AdjustNcsaColumns(line);
  }
  TestStemNeighbours(line);
}

void LineParser::AdjustNcsaColumns(LogLine& line) {
  ColumnMap& m = map_;
  // Extra tokens before the date (a virtual-host prefix, a user name with a blank): the first field
  // with "[" after the fourth, within three fields, gives the shift. It is found first, so the
  // tests below look at the fields where a line without the extra tokens has them.
  if (!Contains(line.Field(3), "[")) {
    for (int i = 4; i <= 19 && i < line.field_count; ++i) {
      if (Contains(line.Field(i), "[")) {
        if (i - 3 <= 3) m.ColumnShift = i - 3;
        break;
      }
    }
  }
  const int shift = m.ColumnShift;
  auto field = [&](int idx) { return line.Field(idx + shift); };

  if (m.Get(line, kColClient) == "-") --m[kColClient];
  if (Contains(m.Get(line, kColReferer), "Mozilla")) --m[kColReferer];
  bool status_moved = false;
  if (m.Get(line, kColStatus) == "-") {
    --m[kColStatus];
    status_moved = true;
  }
  if (StartsWith(field(5), "GET")) {
    m[kColMethod] = m[kColStem] = 5;
    m[kColStatus] = 6;
    m[kColBytes] = 7;
    if (!status_moved) m[kColReferer] = 4;
  } else if (StartsWith(field(4), "[")) {
    m.LogFormat = kFormatCommonUser;
    m[kColDate] = m[kColTime] = 4;
    m[kColClient] = field(1).size() < 5 ? 0 : 1;
    m[kColUser] = 3;
    m[kColReferer] = 9;
    m[kColMethod] = m[kColStem] = 5;
    m[kColStatus] = 6;
    m[kColBytes] = 7;
  }
  // The agent and referrer among the fields after the request.
  int agent = -1;
  int referer = -1;
  for (int i = 7; i <= 10; ++i) {
    const std::string_view f = field(i);
    if (referer < 0 && StartsWith(f, "http")) {
      referer = i;
    } else if (agent < 0 && Contains(f, "Mozilla")) {
      agent = i;
    }
  }
  if (agent >= 0) m[kColAgent] = agent;
  if (referer >= 0) m[kColReferer] = referer;
  if (m[kColAgent] == m[kColReferer]) ++m[kColReferer];
  const std::string_view ref = m.Get(line, kColReferer);
  if (!ref.empty() && AllDigits(ref)) ++m[kColReferer];

  // The server address stays the first field whatever the shift.
  if (Contains(line.Field(0), "www")) m[kColServerIP] = -shift;
  if (ascii::TrimControls(m.Get(line, kColReferer)).size() == 3 && line.field_count == 16 + shift) {
    m.LogFormat = kFormatCommonCache;
    m[kColReferer] = kColAbsent;
    m[kColCacheStatus] = 7;
  }
  if (m.Get(line, kColDate).size() == 1) {
    m.LogFormat = kFormatAcceleration;
    m.ColumnShift = 0;
    line.separator = ',';
    m.SetMain(kProxyNativeColumns);
    m[kColCacheStatus] = 20;
    m[kColCacheBytes] = 14;
    m.SetOrder(2, 0, 1);
    ApplyProfileDateOrder();
    FieldSplitter::ForSeparator(',').Split(line.text, line);
    return;
  }
  if (Contains(line.text, "|") && StartsWith(field(2), "[")) {
    m[kColDate] = m[kColTime] = 2;
    m[kColUser] = 1;
    m[kColStem] = m[kColMethod] = 3;
    m[kColStatus] = 4;
    m[kColBytes] = 5;
    m[kColServerIP] = 6;
    m[kColAgent] = 8;
  }
}

void LineParser::TestStemNeighbours(const LogLine& line) {
  ColumnMap& m = map_;
  const int stem = m[kColStem];
  if (stem != 7 && stem != 8) return;
  if (IsAddressLike(line.Field(stem + 1 + m.ColumnShift))) {
    m[kColReferer] = stem + 1;
    if (m[kColAgent] == stem + 1) ++m[kColAgent];
  }
}

void LineParser::TestEarlySigns(const LogLine& line) {
  if (map_.LogFormat >= kFormatExtended) return;
  const std::string_view t = line.text;
  if (!Contains(t, "\t") || Contains(t, "!!")) return;
  // The sign decides like a detected format: the line must then read as a tab-separated one.
  early_sign_undecided_ = UndecidedFormat{map_, line.separator};
  map_.LogFormat = kFormatTab;
  for (int& c : map_.col) c = kColAbsent;
  map_.SetMain(kTabColumns);
  map_.ColumnShift = 0;
  map_.SetOrder(2, 0, 1);
  ApplyProfileDateOrder();
}

void LineParser::ReadFieldsHeader(LogLine& split_line) {
  if (split_line.separator == ' ') {
    w3c_fields_ = true;
    split_line.quotes_open_fields_only = true;
  }
  constexpr int kFtpCheckedLines = 8;
  ftp_checks_left_ = kFtpCheckedLines;
  ColumnMap& m = map_;
  // The header names are separated by blanks even in a tab-separated file.
  LogLine blank_split;
  const LogLine* header = &split_line;
  if (split_line.separator != ' ') {
    FieldSplitter::ForSeparator(' ').Split(split_line.text, blank_split);
    header = &blank_split;
  }
  const LogLine& line = *header;
  columns_named_ = true;
  if (m.LogFormat != kFormatNetCache) {
    date_format_text_ = "mm/dd/yy";
    // A header names every column of the lines that follow: what it does not name is absent.
    for (int& c : m.col) c = kColAbsent;
    m.ColumnShift = 0;
  }
  for (int i = 1; i < line.field_count; ++i) {
    std::string_view name = line.Field(i);
    const std::size_t cs = name.find("cs-");
    if (cs != std::string_view::npos) name.remove_prefix(cs);
    name = ascii::TrimControls(name.substr(0, 8));
    if (const HeaderName* n = FindName(kW3cNames, name)) m[n->col] = i - 1;
  }
}

void LineParser::ReadLogFormatHeader(LogLine& line) {
  ColumnMap& m = map_;
  const bool common = line.Field(1) == "COMMON_LOG_FORMAT";
  if (common) {
    // The lines that follow are common log lines: recognise them from the next line on.
    m.LogFormat = kFormatUnknown;
    line.separator = ' ';
    log_format_header_seen_ = true;
    return;
  }
  columns_named_ = true;
  if (!log_format_header_seen_) {
    log_format_header_seen_ = true;
    line.separator = '\t';
    m.SetOrder(2, 0, 1);
    date_format_text_ = "mm/dd/yy";
  }
  for (int i = 1; i < line.field_count; ++i) {
    if (const HeaderName* n = FindName(kLogFormatNames, line.Field(i))) m[n->col] = i - 1;
  }
}

void LineParser::ReadDateHeader(const LogLine& line) {
  header_date_.assign(line.Field(1));
  header_time_.assign(line.Field(2));
  if (IsAutoDetect(settings_.date_format)) map_.SetOrder(0, 1, 2);
  ApplyProfileDateOrder();
}

}  // namespace orv::merge
