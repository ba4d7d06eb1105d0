// Log format detection and the header lines: how the first line of a file (or a header line met
// later) is compiled into the column map. Table-shaped on purpose: one rule per recognised sign,
// first match wins.

#include <array>
#include <string_view>

#include "base/ascii.h"
#include "mergemonitor/parser/column_map.h"
#include "mergemonitor/parser/field_splitter.h"
#include "mergemonitor/parser/line_parser.h"
#include "mergemonitor/parser/text_util.h"

namespace orv::merge {

namespace {

using text::Contains;
using text::ContainsNoCase;
using text::StartsWith;
using text::TrimCtl;

constexpr std::array<int, 12> kIisNative = {3, 30, 6, 1, 30, 13, 30, 10, 9, 30, 30, 30};
constexpr std::array<int, 12> kIsaNative = {5, 4, 0, 1, 30, 18, 30, 21, 13, 30, 30, 9};
constexpr std::array<int, 12> kQuotedCsv = {2, 2, 0, 1, 3, 4, 30, 5, 7, 6, 30, 8};
constexpr std::array<int, 12> kNcsa = {3, 3, 0, 2, 4, 4, 30, 5, 6, 8, 30, 7};
constexpr std::array<int, 12> kNcsaColonBracket = {1, 1, 3, 5, 6, 6, 30, 7, 8, 10, 30, 9};
constexpr std::array<int, 12> kProxyCache = {0, 0, 2, 2, 5, 6, 30, 3, 4, 30, 30, 30};
constexpr std::array<int, 12> kAngle = {3, 0, 5, 30, 30, 8, 30, 7, 30, 30, 30, 30};
constexpr std::array<int, 12> kDateTimeFirst = {1, 0, 8, 30, 3, 4, 5, 10, 11, 9, 30, 30};
constexpr std::array<int, 12> kNetCache = {1, 0, 3, 9, 7, 8, 30, 4, 5, 30, 30, 30};
constexpr std::array<int, 12> kOtherNoBracket = {3, 30, 6, 1, 30, 13, 30, 10, 9, 18, 30, 30};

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
    m.LogFormat = 1;
    m.SetMain(kIisNative);
    m.SetOrder(2, 1, 0);
    const bool acceleration = Contains(t, "Acceleration Server");
    const std::string_view f3 = TrimCtl(line.Field(3));
    if (!w3svc && !acceleration && !f3.empty() &&
        (f3[0] == 'y' || f3[0] == 'Y' || f3[0] == 'n' || f3[0] == 'N')) {
      m.LogFormat = 19;  // proxy native comma log
      m.SetMain(kIsaNative);
      m[kColCacheStatus] = 20;
      m[kColCacheBytes] = 14;
      m.SetOrder(2, 0, 1);
      if (line.separator != ',') {
        line.separator = ',';
        FieldSplitter::ForSeparator(',').Split(line.text, line);
      }
    } else if (!w3svc && acceleration) {
      m.LogFormat = 23;
      m[kColCacheStatus] = 20;
      m[kColCacheBytes] = 14;
      m.SetOrder(0, 1, 2);
      line.separator = '\t';
    } else if (w3svc) {
      m.LogFormat = 4;  // IIS native comma log
      m[kColDate] = 2;
      m[kColServerIP] = 6;
      m[kColAgent] = 14;
      m[kColReferer] = 15;
      m[kColClient] = 0;
      // The native log writes month/day/year (the year first in some set-ups, see SplitDate).
      m.SetOrder(2, 0, 1);
    }
    if (Contains(t, "\",\"")) {
      m.LogFormat = 10;  // quoted CSV
      m.SetMain(kQuotedCsv);
      m.SetOrder(0, 1, 2);
    }
    ApplyProfileDateOrder();
  } else if (hash && ContainsNoCase(t, "microsoft")) {
    m.LogFormat = 2;
    m[kColReferer] = 10;
  } else if (hash && ContainsNoCase(t, "windows media services")) {
    m.LogFormat = 40;
    m[kColReferer] = 10;
  } else if ((hash && ContainsNoCase(t, "oracle")) || ascii::StartsWithIgnoreCase(t, "#orvix")) {
    m.LogFormat = 0;
    m.SetMain(kNcsa);
    m.SetOrder(2, 1, 0);
    ApplyProfileDateOrder();
  } else if (Contains(t, "tcp_") || Contains(t, "none/") || Contains(t, "TCP_")) {
    m.LogFormat = 24;  // proxy cache native log
    m.SetMain(kProxyCache);
    m[kColCacheStatus] = 3;
    m.SetOrder(2, 1, 0);
    if (!Contains(m.Get(line, kColDate), ".")) {
      m.LogFormat = 25;
      m[kColUser] = 7;
    }
    ApplyProfileDateOrder();
  } else if (TrimCtl(settings_.log_fil_flds).size() == 24) {
    const std::string_view flds = TrimCtl(settings_.log_fil_flds);
    std::array<int, 12> cols{};
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const std::string_view pair = flds.substr(i * 2, 2);
      const bool digits = ascii::IsDigit(pair[0]) && ascii::IsDigit(pair[1]);
      cols[i] = digits ? (pair[0] - '0') * 10 + (pair[1] - '0') : kColAbsent;
    }
    m.LogFormat = 1;
    m.SetMain(cols);
    m.SetOrder(2, 1, 0);
    ApplyProfileDateOrder();
  } else if (!t.empty() && t.front() == '<') {
    m.LogFormat = 26;
    m.SetMain(kAngle);
    m.SetOrder(0, 1, 2);
    ApplyProfileDateOrder();
  } else if (f0.size() == 10 && f1.size() == 8) {
    m.LogFormat = 11;
    m.SetMain(kDateTimeFirst);
    m.SetOrder(0, 1, 2);
    ApplyProfileDateOrder();
  } else if (StartsWith(t, "!!")) {
    m.LogFormat = 21;
    for (Col c : kMainColumns) m[c] = kColAbsent;
  } else if (Contains(t, "NetCache")) {
    m.LogFormat = 27;
    m.SetMain(kNetCache);
    date_format_text_ = "yyyy-mm-dd";
    m[kColCacheStatus] = 4;
    m[kColCacheBytes] = 5;
    m.SetOrder(0, 1, 2);
    ApplyProfileDateOrder();
  } else if (!bracket) {
    m.LogFormat = 1;
    m.SetMain(kOtherNoBracket);
  } else {
    m.LogFormat = 0;  // common or combined log
    m.SetMain(Contains(t, ": [") ? kNcsaColonBracket : kNcsa);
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
    m.LogFormat = 22;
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
  if (TrimCtl(m.Get(line, kColReferer)).size() == 3 && line.field_count == 16 + shift) {
    m.LogFormat = 20;
    m[kColReferer] = kColAbsent;
    m[kColCacheStatus] = 7;
  }
  if (m.Get(line, kColDate).size() == 1) {
    m.LogFormat = 23;
    m.ColumnShift = 0;
    line.separator = ',';
    m.SetMain(kIsaNative);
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
  if (map_.LogFormat >= 1) return;
  const std::string_view t = line.text;
  if (!Contains(t, "\t") || Contains(t, "!!")) return;
  map_.LogFormat = 6;
  for (int& c : map_.col) c = kColAbsent;
  map_.SetMain({0, 0, 1, 30, 30, 6, 30, 10, 12, 9, 30, 2});
  map_.ColumnShift = 0;
  map_.SetOrder(2, 0, 1);
  ApplyProfileDateOrder();
}

void LineParser::ReadFieldsHeader(const LogLine& split_line) {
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
  if (m.LogFormat != 27) {
    date_format_text_ = "mm/dd/yy";
    // A header names every column of the lines that follow: what it does not name is absent.
    for (int& c : m.col) c = kColAbsent;
    m.ColumnShift = 0;
  }
  for (int i = 1; i < line.field_count; ++i) {
    std::string_view name = line.Field(i);
    const std::size_t cs = name.find("cs-");
    if (cs != std::string_view::npos) name.remove_prefix(cs);
    name = TrimCtl(name.substr(0, 8));
    if (const HeaderName* n = FindName(kW3cNames, name)) m[n->col] = i - 1;
  }
}

void LineParser::ReadLogFormatHeader(LogLine& line) {
  ColumnMap& m = map_;
  const bool common = line.Field(1) == "COMMON_LOG_FORMAT";
  if (common) {
    // The lines that follow are common log lines: recognise them from the next line on.
    m.LogFormat = -1;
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
