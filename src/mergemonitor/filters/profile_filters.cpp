/*
 * Decides whether a log line passes a profile's include and exclude patterns. Load parses the
 * values into lists and sets one switch per stage; PassesFilters folds the line's seven values
 * into scratch buffers and runs the stages that are on. The patterns are already lower-cased by
 * ReadFilterValue, so folding the line's side is what makes the comparison ignore case.
 */
#include "mergemonitor/filters/profile_filters.h"

#include "base/ascii.h"

namespace orv::merge {

namespace {
// Uses the same trim as ReadFilterValue, so a blank value, which yields no patterns, does not
// switch its stage on. An include stage switched on with only empty lists would refuse every line.
bool Set(const std::string& value) { return !ascii::Trim(value).empty(); }
}  // namespace

void ProfileFilters::Clear() {
  for (FilterList* l : {&incl_file_, &incl_ip_, &incl_domain_, &incl_sip_, &incl_sport_, &incl_ref_,
                        &incl_auth_, &incl_keyw_, &excl_file_, &excl_ip_, &excl_domain_, &excl_sip_,
                        &excl_sport_, &excl_ref_, &excl_auth_, &excl_keyw_})
    l->clear();
  include_on_ = exclude_on_ = false;
}

void ProfileFilters::Load(const ProfileFilterValues& v) {
  Clear();
  incl_file_ = ReadFilterValue(v.InclFile);
  incl_ip_ = ReadFilterValue(v.InclIP);
  incl_domain_ = ReadFilterValue(v.InclDomain);
  incl_sip_ = ReadFilterValue(v.InclSIP);
  incl_sport_ = ReadFilterValue(v.InclSPort);
  incl_ref_ = ReadFilterValue(v.InclRef);
  incl_auth_ = ReadFilterValue(v.InclAuthUs);
  incl_keyw_ = ReadFilterValue(v.InclKeyw);
  excl_file_ = ReadFilterValue(v.ExclFile);
  excl_ip_ = ReadFilterValue(v.ExclIP);
  excl_domain_ = ReadFilterValue(v.ExclDomain);
  excl_sip_ = ReadFilterValue(v.ExclSIP);
  excl_sport_ = ReadFilterValue(v.ExclSPort);
  excl_ref_ = ReadFilterValue(v.ExclRef);
  excl_auth_ = ReadFilterValue(v.ExclAuthUs);
  excl_keyw_ = ReadFilterValue(v.ExclKeyw);
  // One value is enough to switch on the whole stage. With only InclIP set, the other include
  // lists are empty and match nothing, so the client alone decides.
  include_on_ = Set(v.InclFile) || Set(v.InclIP) || Set(v.InclDomain) || Set(v.InclSIP) ||
                Set(v.InclSPort) || Set(v.InclRef) || Set(v.InclAuthUs);
  exclude_on_ = Set(v.ExclFile) || Set(v.ExclIP) || Set(v.ExclDomain) || Set(v.ExclSIP) ||
                Set(v.ExclSPort) || Set(v.ExclRef) || Set(v.ExclAuthUs);
}

// The returned view points into `buf` and is good only until `buf` changes again, so values that
// are compared side by side need a buffer each. Only one blank is dropped: a value ending in two
// keeps one.
std::string_view FoldFilterValue(std::string_view value, bool drop_trailing_blank,
                                 std::string& buf) {
  if (drop_trailing_blank && !value.empty() && value.back() == ' ') value.remove_suffix(1);
  buf.resize(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) buf[i] = ascii::ToLower(value[i]);
  return buf;
}

bool ProfileFilters::PassesFilters(const FilterLine& line) const {
  // The scratch buffers keep their capacity, so a run of lines allocates nothing here.
  std::string* b = scratch_.data();
  // All seven views stay in use until the end of the method, hence a separate buffer for each.
  const std::string_view url = FoldFilterValue(line.url, false, b[0]);
  const std::string_view ip = FoldFilterValue(line.client, true, b[1]);
  const std::string_view host = FoldFilterValue(line.host, false, b[2]);
  const std::string_view sip = FoldFilterValue(line.server_ip, true, b[3]);
  const std::string_view sport = FoldFilterValue(line.server_port, false, b[4]);
  const std::string_view ref = FoldFilterValue(line.referer, false, b[5]);
  const std::string_view auth = FoldFilterValue(line.auth_user, true, b[6]);

  if (include_on_) {
    const bool any = MatchesAny(url, incl_file_) || MatchesAny(ip, incl_ip_) ||
                     MatchesAny(host, incl_domain_) || MatchesAny(sip, incl_sip_) ||
                     MatchesAny(sport, incl_sport_) || MatchesAny(ref, incl_ref_) ||
                     MatchesAny(auth, incl_auth_);
    if (!any) return false;
  }
  // This runs even after an include match, so a line that matches both stages is refused.
  if (exclude_on_) {
    if (MatchesAny(url, excl_file_) || MatchesAny(ip, excl_ip_) || MatchesAny(host, excl_domain_) ||
        MatchesAny(sip, excl_sip_) || MatchesAny(sport, excl_sport_) ||
        MatchesAny(ref, excl_ref_) || MatchesAny(auth, excl_auth_))
      return false;
  }
  return true;
}

}  // namespace orv::merge
