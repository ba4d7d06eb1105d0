#include "mergemonitor/parser/column_map.h"

#include <cstdio>

#include "base/ascii.h"

namespace orv::merge {

namespace {

// Column order of the column map text after LogFormat.
constexpr std::array<Col, 18> kTextOrder = {
    kColTime,    kColDate,        kColClient,     kColUser,     kColMethod,     kColStem,
    kColQuery,   kColStatus,      kColBytes,      kColAgent,    kColCookie,     kColReferer,
    kColPackets, kColCacheStatus, kColCacheBytes, kColServerIP, kColServerPort, kColHost};

void AppendTwoDigits(std::string& out, int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2.2d", value);
  out += buf;
}

// A pair of the text read as a number: digits with an optional leading "-"; anything else 30.
int PairValue(std::string_view pair) noexcept {
  std::string_view s = ascii::Trim(pair);
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.empty()) return kColAbsent;
  int value = 0;
  for (char c : s) {
    if (!ascii::IsDigit(c)) return kColAbsent;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace

void ColumnMap::SetMain(const MainColumns& c) noexcept {
  (*this)[kColTime] = c.time;
  (*this)[kColDate] = c.date;
  (*this)[kColClient] = c.client;
  (*this)[kColUser] = c.user;
  (*this)[kColMethod] = c.method;
  (*this)[kColStem] = c.stem;
  (*this)[kColQuery] = c.query;
  (*this)[kColStatus] = c.status;
  (*this)[kColBytes] = c.bytes;
  (*this)[kColAgent] = c.agent;
  (*this)[kColCookie] = c.cookie;
  (*this)[kColReferer] = c.referer;
}

void ResetColumnMap(ColumnMap& map) noexcept {
  for (int c = 0; c < kColCount; ++c) {
    if (c != kColPackets) map.col[static_cast<std::size_t>(c)] = kColAbsent;
  }
  map.LogFormat = -1;
  map.ColumnShift = 0;
  map.SetOrder(0, 1, 2);
}

bool IsAutoDetect(std::string_view date_format) noexcept {
  return ascii::EqualsIgnoreCase(ascii::Trim(date_format), "Auto-detect");
}

void SetDateOrder(ColumnMap& map, std::string_view date_format) noexcept {
  const std::string_view f = ascii::Trim(date_format);
  if (f == "YMD") {
    map.SetOrder(0, 1, 2);
  } else if (f == "YDM") {
    map.SetOrder(0, 2, 1);
  } else if (f == "DMY") {
    map.SetOrder(2, 1, 0);
  } else if (f == "MDY") {
    map.SetOrder(2, 0, 1);
  }
}

std::string ColumnMapText(const ColumnMap& map) {
  std::string out;
  out.reserve(40);
  AppendTwoDigits(out, map.LogFormat);
  for (Col c : kTextOrder) {
    int value = map[c];
    // The shift is not part of the stored text: it is folded into the columns, so a resumed file
    // reads the same fields.
    if (ColumnMap::IsColumn(value)) value += map.ColumnShift;
    // A column left of the first field reads as empty, as an absent one does; written as a
    // negative number it would take three characters and move every later pair.
    if (value < 0) value = kColAbsent;
    AppendTwoDigits(out, value);
  }
  return out;
}

void SetColumnMap(ColumnMap& map, std::string_view text) noexcept {
  if (ascii::Trim(text).empty()) return;
  auto pair_at = [&](std::size_t idx) {
    const std::size_t at = idx * 2;
    return at < text.size() ? PairValue(text.substr(at, 2)) : kColAbsent;
  };
  map.LogFormat = pair_at(0);
  for (std::size_t i = 0; i < kTextOrder.size(); ++i) map[kTextOrder[i]] = pair_at(i + 1);
  map.ColumnShift = 0;
}

}  // namespace orv::merge
