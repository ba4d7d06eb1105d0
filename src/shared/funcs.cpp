#include "shared/funcs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/ascii.h"

namespace orv::shared {
namespace {

constexpr std::size_t kUrlPartMax = 200;

bool ParseInt64(std::string_view text, std::int64_t& out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  std::uint64_t value = 0;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  for (; i < text.size(); ++i) {
    if (!ascii::IsDigit(text[i])) return false;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (value > limit) return false;
  }
  out = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
  return true;
}

}  // namespace

bool IsMergeRunType(int run_type) noexcept {
  return run_type == 22 || run_type == 23 || run_type == 56;
}

std::string RemoveSpaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string RemoveSpacesAndSlashes(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '/') out += c;
  return out;
}

std::string PadLeftSpaces(std::string_view text, int width) {
  if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return std::string(text);
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + std::string(text);
}

int StrToIntSafe(std::string_view text) noexcept {
  std::int64_t v = 0;
  if (!ParseInt64(text, v) || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return 0;
  return static_cast<int>(v);
}

std::int64_t StrToInt64Safe(std::string_view text) noexcept {
  std::int64_t v = 0;
  return ParseInt64(text, v) ? v : 0;
}

double StrToFloatSafe(std::string_view text) noexcept {
  const std::string_view t = ascii::Trim(text);
  if (t.empty() || t == "-") return 0;
  // Only digits, one ".", a sign and an exponent: the C library's parser would also take "inf",
  // hexadecimal and the locale's separator.
  for (char c : t)
    if (!(ascii::IsDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return 0;
  std::string copy(t);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(copy.c_str(), &end);
  if (end == nullptr || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return 0;
  return v;
}

bool IsDigitsAndDots(std::string_view text) noexcept {
  for (char c : text)
    if (!(ascii::IsDigit(c) || c == '.' || c == ' ')) return false;
  return true;
}

int CharPos(char c, std::string_view text) noexcept {
  const std::size_t p = text.find(c);
  return p == std::string_view::npos ? 0 : static_cast<int>(p + 1);
}

std::int64_t IpToNumber(std::string_view address) noexcept {
  std::int64_t parts[4] = {0, 0, 0, 0};
  int part = 0;
  for (char c : address) {
    if (c == '.') {
      if (++part >= 4) break;  // a fifth part ends the scan
      continue;
    }
    if (!ascii::IsDigit(c)) return 0;
    parts[part] = parts[part] * 10 + (c - '0');
    if (parts[part] > 255) return 0;
  }
  return parts[0] * 16777216 + parts[1] * 65536 + parts[2] * 256 + parts[3];
}

std::string TrimOrDefault(std::string_view text, std::string_view fallback) {
  const std::string_view t = ascii::Trim(text);
  return std::string(t.empty() ? fallback : t);
}

std::string StripFileExt(std::string_view name) {
  const std::size_t sep = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
    return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string ExtractKeyValue(std::string_view key, std::string_view text) {
  const std::string needle = std::string(ascii::Trim(key)) + "=";
  const std::size_t p = text.find(needle);
  if (p == std::string_view::npos) return std::string(ascii::Trim(key));
  const std::size_t start = p + needle.size();
  const std::size_t end = text.find_first_of("\r\n", start);
  return std::string(
      text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string ExtractUrlHost(std::string_view url) {
  const std::size_t p = url.find("//");
  if (p == std::string_view::npos) return std::string(url.substr(0, kUrlPartMax));
  const std::string_view rest = url.substr(p + 2);
  return std::string(rest.substr(0, rest.find('/')));
}

std::string ExtractUrlDir(std::string_view path) {
  const std::size_t p = path.find_last_of("/\\");
  if (p == std::string_view::npos || p == 0) return "/";
  return std::string(path.substr(0, p));
}

std::string ExtractUrlName(std::string_view path) {
  const std::size_t p = path.find_last_of("/\\");
  const std::string_view name = p == std::string_view::npos ? path : path.substr(p + 1);
  return std::string(name.substr(0, kUrlPartMax));
}

std::string AddTrailingSlash(std::string_view text) {
  std::string t(ascii::Trim(text));
  if (!t.empty() && t.back() != '/') t += '/';
  return t;
}

std::string AddTrailingBackslash(std::string_view text) {
  std::string t(ascii::Trim(text));
  if (!t.empty() && t.back() != '\\') t += '\\';
  return t;
}

std::uint32_t BlendColor(std::uint32_t from, std::uint32_t to, int steps, int step) noexcept {
  if (steps <= 0) return from;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = static_cast<double>((from >> shift) & 0xFF);
    const double b = static_cast<double>((to >> shift) & 0xFF);
    double v = std::nearbyint(a + (b - a) * step / steps);
    v = std::fmin(255, std::fmax(0, v));
    out |= static_cast<std::uint32_t>(v) << shift;
  }
  return out;
}

std::string XorUnscrambleText(std::string_view text, std::string_view key) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 255));
  const std::size_t run = text.find("\x01\x01\x01");
  if (run != std::string_view::npos && run > 0) text = text.substr(0, run);
  std::string out(text);
  if (key.empty()) return out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char k = key[key.size() - 1 - (i % key.size())];
    if (out[i] != k) out[i] = static_cast<char>(out[i] ^ k);
  }
  return out;
}

}  // namespace orv::shared
