#pragma once
// TfrmCookie: the cookie visitor tracker. A visitor who carries a session cookie is counted under
// one client address for the whole visit, even when the address changes between requests: for
// each cookie the tracker keeps the address of the line that opened the cookie's current visit.
// The cookies of the last hour are kept between runs in the profile's Data/Cookie.txt.
//
// Cookie.txt: one cookie a line, "cookie:address:last seen", the values trimmed, the last seen
// date-time as a decimal number (day count, "." as decimal point). Empty lines are skipped.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/status.h"
#include "mergemonitor/parser/fixed_string.h"

namespace orv::merge {

class TfrmCookie {
 public:
  TfrmCookie() = default;

  // Reads the cookies of a previous run. A missing file is not an error (nothing is read). Each
  // line that is not blank gives cookie (the text before the first ":"), address (between the
  // first and the second ":") and time (after the second ":"), each cut at 25 characters; a line
  // with a time is tracked as a request of that cookie. Sets the loaded flag. Returns Io when the
  // file exists but cannot be read.
  Status LoadFromFile(const std::string& file_name);

  // The address under which the cookie's current visit is counted: a new cookie takes address and
  // time; a request more than 30 minutes from the cookie's last one opens a new visit under its
  // own address. Last seen becomes time; the latest time of the tracker follows.
  std::string_view TrackCookieVisit(std::string_view cookie, std::string_view address, double time);

  // Writes the cookies seen less than 60 minutes before the latest time, when the tracker holds at
  // least one cookie and fewer cookies than the file had lines when it was read (so without a
  // Cookie.txt of an earlier run nothing is written). The tracker is then emptied and the loaded
  // flag cleared, whatever happened. A failed write is returned.
  Status SaveToFile(const std::string& file_name);

  bool loaded() const noexcept { return loaded_; }
  std::size_t size() const noexcept { return tree_.size(); }
  std::int64_t file_line_count() const noexcept { return file_line_count_; }
  double latest_time() const noexcept { return latest_time_; }

 private:
  struct MyRecord {
    FixedString<25> address;
    double last_seen = 0;
  };
  // CompareText: ASCII case-blind order of the cookie texts.
  struct CaseBlindLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
  };

  std::map<std::string, MyRecord, CaseBlindLess> tree_;
  bool loaded_ = false;
  bool writing_ = false;
  std::int64_t file_line_count_ = 0;
  double latest_time_ = 0;
};

}  // namespace orv::merge
