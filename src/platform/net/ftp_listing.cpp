#include "platform/net/ftp_listing.h"

#include <array>
#include <charconv>
#include <vector>

#include "base/ascii.h"

namespace orv::net {
namespace {

bool ParseUint(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseInt(std::string_view text, int& out) {
  std::uint64_t value = 0;
  if (!ParseUint(text, value) || value > 100000) return false;
  out = static_cast<int>(value);
  return true;
}

// A run of blanks separated fields; keeps where each field starts so the name (the rest of the
// line) can be taken with its inner blanks.
struct Field {
  std::string_view text;
  std::size_t pos = 0;
};

std::vector<Field> SplitBlanks(std::string_view line, std::size_t max_fields) {
  std::vector<Field> fields;
  std::size_t i = 0;
  while (i < line.size() && fields.size() < max_fields) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    fields.push_back({line.substr(start, i - start), start});
  }
  return fields;
}

int MonthOf(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  if (text.size() != 3) return 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (ascii::EqualsIgnoreCase(text, kMonths[i])) return static_cast<int>(i) + 1;
  }
  return 0;
}

// "10:30" -> hour and minute.
bool ParseClock(std::string_view text, int& hour, int& minute) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  return ParseInt(text.substr(0, colon), hour) && ParseInt(text.substr(colon + 1), minute) &&
         hour < 24 && minute < 60;
}

std::optional<FtpEntry> ParseUnixLine(std::string_view line, std::int64_t now_unix_s) {
  // perms links owner [group] size month day time-or-year name...
  std::vector<Field> f = SplitBlanks(line, 9);
  if (f.size() < 8) return std::nullopt;
  std::size_t month_idx = 0;
  for (std::size_t i = 3; i + 2 < f.size(); ++i) {
    if (MonthOf(f[i].text) != 0) {
      std::uint64_t unused = 0;
      if (ParseUint(f[i - 1].text, unused)) {
        month_idx = i;
        break;
      }
    }
  }
  if (month_idx == 0 || month_idx + 2 >= f.size()) return std::nullopt;
  const std::size_t time_idx = month_idx + 2;
  // The name is what follows the time-or-year field, with its inner blanks kept.
  std::size_t name_pos = f[time_idx].pos + f[time_idx].text.size();
  while (name_pos < line.size() && (line[name_pos] == ' ' || line[name_pos] == '\t')) ++name_pos;
  if (name_pos >= line.size()) return std::nullopt;

  FtpEntry entry;
  const char type = f[0].text[0];
  entry.kind = type == 'd'   ? FtpEntryKind::kFolder
               : type == '-' ? FtpEntryKind::kFile
               : type == 'l' ? FtpEntryKind::kLink
                             : FtpEntryKind::kOther;
  entry.permissions = std::string(f[0].text.substr(1));
  entry.owner = std::string(f[2].text);
  if (month_idx == 5) entry.group = std::string(f[3].text);
  std::uint64_t size = 0;
  if (ParseUint(f[month_idx - 1].text, size)) entry.size_bytes = size;

  std::string_view name = line.substr(name_pos);
  if (entry.kind == FtpEntryKind::kLink) {
    std::size_t arrow = name.find(" -> ");
    if (arrow != std::string_view::npos) name = name.substr(0, arrow);
  }
  entry.name = std::string(ascii::TrimRight(name));

  int month = MonthOf(f[month_idx].text);
  int day = 0;
  if (ParseInt(f[month_idx + 1].text, day) && day >= 1 && day <= 31) {
    int hour = 0;
    int minute = 0;
    int year = 0;
    if (ParseClock(f[time_idx].text, hour, minute)) {
      // No year: the most recent such date that is not more than a day ahead of now.
      std::int64_t days = now_unix_s / 86400;
      // Civil year of now (days since 1970 to year), enough precision for this purpose.
      int now_year = 1970;
      while (UnixSecondsOf(now_year + 1, 1, 1, 0, 0, 0) / 86400 <= days) ++now_year;
      year = now_year;
      if (UnixSecondsOf(year, month, day, hour, minute, 0) > now_unix_s + 86400) --year;
      entry.modified_unix_s = UnixSecondsOf(year, month, day, hour, minute, 0);
    } else if (ParseInt(f[time_idx].text, year) && year >= 1970 && year < 10000) {
      entry.modified_unix_s = UnixSecondsOf(year, month, day, 0, 0, 0);
    }
  }
  return entry;
}

std::optional<FtpEntry> ParseDosLine(std::string_view line) {
  // mm-dd-yy[yy]  hh:mm[AM|PM]  <DIR>|size  name...
  std::vector<Field> f = SplitBlanks(line, 4);
  if (f.size() < 4) return std::nullopt;
  std::string_view date = f[0].text;
  if (date.size() < 8 || (date[2] != '-' && date[2] != '/') || date[5] != date[2]) {
    return std::nullopt;
  }
  int month = 0;
  int day = 0;
  int year = 0;
  if (!ParseInt(date.substr(0, 2), month) || !ParseInt(date.substr(3, 2), day) ||
      !ParseInt(date.substr(6), year)) {
    return std::nullopt;
  }
  if (date.size() == 8) year += year < 70 ? 2000 : 1900;
  std::string_view clock = f[1].text;
  bool pm = false;
  bool am = false;
  if (clock.size() > 2 && ascii::EndsWithIgnoreCase(clock, "PM")) pm = true;
  if (clock.size() > 2 && ascii::EndsWithIgnoreCase(clock, "AM")) am = true;
  if (pm || am) clock.remove_suffix(2);
  int hour = 0;
  int minute = 0;
  if (!ParseClock(clock, hour, minute)) return std::nullopt;
  if (pm && hour < 12) hour += 12;
  if (am && hour == 12) hour = 0;

  FtpEntry entry;
  if (ascii::EqualsIgnoreCase(f[2].text, "<DIR>")) {
    entry.kind = FtpEntryKind::kFolder;
  } else {
    std::uint64_t size = 0;
    if (!ParseUint(f[2].text, size)) return std::nullopt;
    entry.size_bytes = size;
  }
  entry.name = std::string(ascii::TrimRight(line.substr(f[3].pos)));
  if (month >= 1 && month <= 12 && day >= 1 && day <= 31) {
    entry.modified_unix_s = UnixSecondsOf(year, month, day, hour, minute, 0);
  }
  return entry;
}

}  // namespace

std::int64_t UnixSecondsOf(int year, int month, int day, int hour, int minute, int second) {
  // Days from civil (proleptic Gregorian), after H. Hinnant's well-known formula.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::optional<FtpEntry> ParseMlsdLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos || space + 1 >= line.size()) return std::nullopt;
  std::string_view facts = line.substr(0, space);
  FtpEntry entry;
  entry.name = std::string(line.substr(space + 1));
  entry.kind = FtpEntryKind::kOther;
  bool typed = false;
  while (!facts.empty()) {
    std::size_t semi = facts.find(';');
    std::string_view fact = facts.substr(0, semi);
    facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
    std::size_t eq = fact.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = fact.substr(0, eq);
    std::string_view value = fact.substr(eq + 1);
    if (ascii::EqualsIgnoreCase(key, "type")) {
      typed = true;
      if (ascii::EqualsIgnoreCase(value, "cdir") || ascii::EqualsIgnoreCase(value, "pdir")) {
        return std::nullopt;
      }
      if (ascii::EqualsIgnoreCase(value, "file")) {
        entry.kind = FtpEntryKind::kFile;
      } else if (ascii::EqualsIgnoreCase(value, "dir")) {
        entry.kind = FtpEntryKind::kFolder;
      } else if (ascii::FindIgnoreCase(value, "symlink") != std::string_view::npos ||
                 ascii::FindIgnoreCase(value, "slink") != std::string_view::npos) {
        entry.kind = FtpEntryKind::kLink;
      }
    } else if (ascii::EqualsIgnoreCase(key, "size")) {
      std::uint64_t size = 0;
      if (ParseUint(value, size)) entry.size_bytes = size;
    } else if (ascii::EqualsIgnoreCase(key, "modify")) {
      // YYYYMMDDHHMMSS[.sss], UTC.
      int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
      if (value.size() >= 14 && ParseInt(value.substr(0, 4), year) &&
          ParseInt(value.substr(4, 2), month) && ParseInt(value.substr(6, 2), day) &&
          ParseInt(value.substr(8, 2), hour) && ParseInt(value.substr(10, 2), minute) &&
          ParseInt(value.substr(12, 2), second) && month >= 1 && month <= 12 && day >= 1 &&
          day <= 31) {
        entry.modified_unix_s = UnixSecondsOf(year, month, day, hour, minute, second);
      }
    } else if (ascii::EqualsIgnoreCase(key, "perm")) {
      entry.permissions = std::string(value);
    } else if (ascii::EqualsIgnoreCase(key, "unix.owner") ||
               ascii::EqualsIgnoreCase(key, "unix.uid")) {
      if (entry.owner.empty()) entry.owner = std::string(value);
    } else if (ascii::EqualsIgnoreCase(key, "unix.group") ||
               ascii::EqualsIgnoreCase(key, "unix.gid")) {
      if (entry.group.empty()) entry.group = std::string(value);
    }
  }
  if (!typed) return std::nullopt;
  return entry;
}

std::optional<FtpEntry> ParseListLine(std::string_view line, std::int64_t now_unix_s) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.empty()) return std::nullopt;
  if (ascii::StartsWithIgnoreCase(line, "total ")) return std::nullopt;
  std::optional<FtpEntry> entry;
  if (ascii::IsDigit(line[0])) {
    entry = ParseDosLine(line);
  } else {
    entry = ParseUnixLine(line, now_unix_s);
  }
  if (entry && (entry->name == "." || entry->name == ".." || entry->name.empty())) {
    return std::nullopt;
  }
  return entry;
}

bool MatchesDosMask(std::string_view name, std::string_view mask) {
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  return ascii::MatchesWildcardIgnoreCase(name, mask);
}

}  // namespace orv::net
