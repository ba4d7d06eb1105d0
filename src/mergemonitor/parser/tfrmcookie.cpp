/*
 * Keeps one record per cookie in an ordered map and carries it from run to run through a text
 * file. LoadFromFile replays the saved lines through TrackCookieVisit, the same path live requests
 * take, so the visit rule and the latest time come out alike for both. SaveToFile measures age
 * against that latest time, not the clock, and empties the map, so it belongs after the last
 * tracked request.
 */
#include "mergemonitor/parser/tfrmcookie.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/ascii.h"

namespace orv::merge {

namespace {

// Both limits are in minutes; times are day counts, so differences are multiplied by 1440 before
// comparing.
constexpr double kVisitGapMinutes = 30;
constexpr double kKeepMinutes = 60;

std::string_view Cut25(std::string_view s) noexcept { return s.substr(0, 25); }

}  // namespace

// Cookies differing only in ASCII case share one record. Where one text is the start of the other,
// the shorter sorts first.
bool TfrmCookie::CaseBlindLess::operator()(std::string_view a, std::string_view b) const noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(ascii::ToLower(a[i]));
    const unsigned char y = static_cast<unsigned char>(ascii::ToLower(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

Status TfrmCookie::LoadFromFile(const std::string& file_name) {
  std::error_code ec;
  if (!std::filesystem::exists(file_name, ec)) return Status::Ok();
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return Status::Io("Could not read " + file_name);
  std::string line;
  std::int64_t lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (ascii::Trim(line).empty()) continue;
    const std::string_view text(line);
    const std::size_t c1 = text.find(':');
    // Cut before trimming, so leading blanks use up part of the 25 characters. Without a ":" the
    // whole line is the cookie, and the empty time then drops it.
    const std::string_view cookie = ascii::Trim(Cut25(text.substr(0, c1)));
    std::string_view address;
    std::string_view time_text;
    if (c1 != std::string_view::npos) {
      const std::size_t c2 = text.find(':', c1 + 1);
      address = ascii::Trim(Cut25(text.substr(
          c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1)));
      if (c2 != std::string_view::npos) time_text = ascii::Trim(Cut25(text.substr(c2 + 1)));
    }
    if (time_text.empty()) continue;
    double time = 0;
    const auto [end, err] =
        std::from_chars(time_text.data(), time_text.data() + time_text.size(), time);
    // The number must fill the whole text: "45000.5x" is dropped.
    if (err != std::errc() || end != time_text.data() + time_text.size()) continue;  // not a time
    TrackCookieVisit(cookie, address, time);
  }
  if (in.bad()) return Status::Io("Could not read " + file_name);
  // Counts blank and dropped lines too, and is set only after a complete read; SaveToFile compares
  // the map's size with it.
  file_line_count_ = lines;
  loaded_ = true;
  return Status::Ok();
}

std::string_view TfrmCookie::TrackCookieVisit(std::string_view cookie, std::string_view address,
                                              double time) {
  auto it = tree_.find(cookie);
  if (it == tree_.end()) {
    MyRecord rec;
    rec.address = address;
    rec.last_seen = time;
    it = tree_.emplace(std::string(Cut25(cookie)), rec).first;
  }
  MyRecord& rec = it->second;
  // The distance counts in both directions, so a line far back in time also opens a visit. A step
  // of 0.03 days is 43.2 minutes and takes the new address; 0.02 days is 28.8 and keeps the old
  // one.
  if (std::fabs(time - rec.last_seen) * 1440 > kVisitGapMinutes) rec.address = address;
  rec.last_seen = time;
  if (time >= latest_time_) latest_time_ = time;
  return rec.address.view();
}

Status TfrmCookie::SaveToFile(const std::string& file_name) {
  Status result;
  // With 10 lines read, 9 cookies are written but 10 are not.
  if (!tree_.empty() && static_cast<std::int64_t>(tree_.size()) < file_line_count_) {
    writing_ = true;
    const std::filesystem::path path(file_name);
    const std::filesystem::path target =
        path.parent_path() / ascii::Lower(path.filename().string());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
      result = Status::Io("Could not write " + target.string());
    } else {
      char num[64];
      for (const auto& [cookie, rec] : tree_) {
        // 0.04 days (57.6 minutes) is kept, 0.05 (72 minutes) is left out.
        if ((latest_time_ - rec.last_seen) * 1440 >= kKeepMinutes) continue;
        const auto conv =
            std::to_chars(num, num + sizeof num, rec.last_seen, std::chars_format::general, 15);
        out << ascii::Trim(cookie) << ':' << ascii::Trim(rec.address.view()) << ':'
            << std::string_view(num, static_cast<std::size_t>(conv.ptr - num)) << "\r\n";
      }
      // Closing flushes the buffer, so a late write error shows in the test that follows.
      out.close();
      if (!out) result = Status::Io("Could not write " + target.string());
    }
    writing_ = false;
  }
  tree_.clear();
  loaded_ = false;
  return result;
}

}  // namespace orv::merge
