#pragma once
// The include and exclude filters of a profile (the Incl*/Excl* fields of its ssite row).
//
// A line passes when, with any include value set, one of the include lists matches its value of
// that kind, and, with any exclude value set, no exclude list matches. The values tested are the
// line's URL, client, host, server address, server port, referrer and user, lower-cased, with the
// one blank that the parser appends to client, server address and user removed (an exact pattern
// such as "10.0.0.1" must match the client "10.0.0.1 ").
//
// The keyword values (InclKeyw, ExclKeyw) are read but select nothing at line level: no value of a
// line is tested against them, so they do not switch a stage on either (a profile with only a
// keyword include would otherwise refuse every line).

#include <array>
#include <string>
#include <string_view>

#include "mergemonitor/filters/tfilter.h"

namespace orv::merge {

// The sixteen filter values of a profile row, as stored.
struct ProfileFilterValues {
  std::string InclFile, InclIP, InclDomain, InclSIP, InclSPort, InclRef, InclAuthUs, InclKeyw;
  std::string ExclFile, ExclIP, ExclDomain, ExclSIP, ExclSPort, ExclRef, ExclAuthUs, ExclKeyw;
};

// The values of one line that the filters test, as the line holds them (any case).
struct FilterLine {
  std::string_view url;
  std::string_view client;
  std::string_view host;
  std::string_view server_ip;
  std::string_view server_port;
  std::string_view referer;
  std::string_view auth_user;
};

class ProfileFilters {
 public:
  // Clears every list and reads the sixteen values.
  void Load(const ProfileFilterValues& values);
  void Clear();

  // True when some include or exclude value that tests a line value is set: only then does the
  // engine call PassesFilters.
  bool active() const noexcept { return include_on_ || exclude_on_; }

  // True when the line passes the include and exclude stages. Not for concurrent use.
  bool PassesFilters(const FilterLine& line) const;

  const FilterList& InclFile() const noexcept { return incl_file_; }
  const FilterList& ExclIP() const noexcept { return excl_ip_; }
  const FilterList& InclKeyw() const noexcept { return incl_keyw_; }
  const FilterList& ExclKeyw() const noexcept { return excl_keyw_; }

 private:
  FilterList incl_file_, incl_ip_, incl_domain_, incl_sip_, incl_sport_, incl_ref_, incl_auth_,
      incl_keyw_;
  FilterList excl_file_, excl_ip_, excl_domain_, excl_sip_, excl_sport_, excl_ref_, excl_auth_,
      excl_keyw_;
  mutable std::array<std::string, 7> scratch_;  // folded line values, reused line after line
  bool include_on_ = false;
  bool exclude_on_ = false;
};

// The lower-cased form a filter compares: ASCII letters folded, one trailing blank dropped when
// `drop_trailing_blank`. Written into `buf`, which must hold value.size() characters.
std::string_view FoldFilterValue(std::string_view value, bool drop_trailing_blank,
                                 std::string& buf);

}  // namespace orv::merge
