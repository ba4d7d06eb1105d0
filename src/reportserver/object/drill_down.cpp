/*
 * Builds the extra query condition and the writer settings for a report narrowed to one selected
 * item. MakeDrillDown first splits the request's item into a key and an optional second part, then
 * tries the table of simple comparisons, the reports keyed by dates, and the referer, search and
 * country statistics in turn; any other report is taken to be keyed by a file index. Each branch
 * checks the key's form before it builds the filter and returns at once, so the order of the
 * branches decides which rule a report name gets. No state is kept between calls.
 */
#include "reportserver/object/drill_down.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "reportserver/writer/report_texts.h"
#include "shared/query_texts.h"

namespace orv::object {

namespace {

using report::SqlFragment;

// What a key of a statistic may hold.
enum class KeyKind : std::uint8_t { kText, kAddress, kNumber, kCode };

// A row fills the fields by position, so their order matters. Unused slots of `reports` stay empty
// views, which the lookup must skip or an empty report name would match the first row.
struct SimpleDrill {
  std::array<std::string_view, 8> reports;
  std::string_view column;
  KeyKind kind;
  bool trend_on;
  std::int64_t show_count;
};

// One comparison of a column with the key; the rows of the simple drill-downs.
constexpr SimpleDrill kSimple[] = {
    {{"Top Refering Sites", "Top Refering URLs"}, "Referer.RefMain", KeyKind::kText, true, 0},
    {{"Top Refering Domains"}, "Referer.RefBase", KeyKind::kText, true, 0},
    {{"Top Visitors", "New Visitors", "Returning Visitors", "Top Spiders",
      "Top Visitor Organizations", "Top Visitors by Bandwidth", "Top Spiders by Bandwidth",
      "Authenticated Top Visitors"},
     "ip.IP",
     KeyKind::kAddress,
     false,
     0},
    {{"Last Visitors Click Path", "Last Spider Paths"},
     "vislastpg.visitindex",
     KeyKind::kNumber,
     false,
     0},
    {{"Top Spider Organizations"}, "ipmain.BrowShort", KeyKind::kText, false, 0},
    {{"Top Visitor Countries", "Top Spider Countries"}, "ip.CountryCod", KeyKind::kCode, false, 0},
    {{"Top Visitor Regions", "Top Spider Regions"}, "ipmain.RegionCode", KeyKind::kText, false, 0},
    {{"Most Accessed Directories"}, "Filnames.MainDir", KeyKind::kText, false, 0},
    {{"Sites Visited by IP"}, "visitip.ip", KeyKind::kAddress, false, 3000},
    {{"Sites Visited by Auth Users"}, "AuthUser.AuthIndex", KeyKind::kNumber, false, 3000},
    {{"Acceptable Visits by Auth Users", "Unacceptable Visits by Auth Users"},
     "AuthUser.Username",
     KeyKind::kText,
     false,
     3000},
    {{"Top Search Phrases", "Top Search Keywords"}, "Keyword", KeyKind::kText, false, 3000},
};

constexpr std::array<std::string_view, 3> kByDates = {"Transactions", "Acceptable Visits by IP",
                                                      "Unacceptable Visits by IP"};

// An empty key fits every kind; callers decide what it means. kText accepts any characters because
// the value is bound, not written into the query. kNumber takes digits only, without a sign, and
// kCode takes one to three letters: "US" fits, "U1" and "ABCD" do not.
bool Fits(KeyKind kind, std::string_view key) {
  if (key.empty()) return true;
  for (char c : key) {
    switch (kind) {
      case KeyKind::kText:
        break;
      case KeyKind::kAddress:
        if (!ascii::IsAlnum(c) && c != '.' && c != ':' && c != '-') return false;
        break;
      case KeyKind::kNumber:
        if (!ascii::IsDigit(c)) return false;
        break;
      case KeyKind::kCode:
        if (!ascii::IsAlpha(c) || key.size() > 3) return false;
        break;
    }
  }
  return true;
}

Status NotFitting(std::string_view report, std::string_view key) {
  return Status::Refused("the selected item \"" + std::string(key) + "\" is not an item of the " +
                         std::string(report) + " report");
}

std::string Without(std::string_view text, char c) {
  std::string out;
  for (char ch : text)
    if (ch != c) out.push_back(ch);
  return out;
}

// "(<column> = ?)" with the value bound.
SqlFragment Equals(std::string_view column, std::string_view op, std::string value) {
  // `column` and `op` become query text and only `value` is bound, so the first two must come from
  // constants in this code, never from the request.
  SqlFragment f("(" + std::string(column) + " " + std::string(op) + " ");
  f.AppendParam(std::move(value));
  f.Append(")");
  return f;
}

// The conversion-index condition of the country, referer page and search statistics: the
// selected index or the rows of index "0", then the second part's condition.
SqlFragment IndexCondition(std::string_view column, std::string_view key, std::string_view op,
                           SqlFragment second) {
  // With the key "12", the operator "==" and the column xReferer.MyConIndex this gives ` and
  // ((xReferer.MyConIndex == ?) or (alltrim(xReferer.MyConIndex) = "0" )) ` with "12" bound. An
  // empty key leaves only the rows of index "0". `second` is appended as it is, so it must bring
  // its own leading " and ".
  SqlFragment f;
  if (key.empty()) {
    f.Append(" and (alltrim(" + std::string(column) + ") = \"0\") ");
  } else {
    f.Append(" and (");
    f.Append(Equals(column, op, std::string(key)));
    f.Append(" or (alltrim(" + std::string(column) + ") = \"0\" )) ");
  }
  f.Append(second);
  return f;
}

}  // namespace

std::string PadTo10(std::string_view key) {
  std::string out(key);
  // "42" gets eight blanks in front. The size test also keeps the unsigned subtraction from
  // wrapping for longer keys.
  if (out.size() < 10) out.insert(0, 10 - out.size(), ' ');
  return out;
}

bool ShowsChosenItem(std::string_view report) {
  static constexpr std::string_view kChosen[] = {
      "Authenticated User Detail", "Authenticated User Detail by IP",
      "Pages by Auth User",        "Pages by IP User",
      "Individual Users",          "Category Detail",
      "Category Detail by IP"};
  return std::find(std::begin(kChosen), std::end(kChosen), report) != std::end(kChosen);
}

std::string ChosenItem(std::string_view file_index) {
  // Quotes go before the trim so that blanks inside them are trimmed too; the second trim drops
  // the blank left before the bracket. "'host7 (lab)'" becomes "host7".
  std::string k(ascii::Trim(Without(file_index, '\'')));
  if (const std::size_t paren = k.find('('); paren != std::string::npos)
    k = std::string(ascii::Trim(k.substr(0, paren)));
  return k;
}

Result<DrillDown> MakeDrillDown(std::string_view report, std::string_view file_index) {
  DrillDown d;
  const bool stat = writer::IsCountryRefererStat(report);
  std::string k;
  std::string s;
  if (stat) {
    k = Without(file_index, '\'');
    // Only these statistics have a two-part item: "12;US" gives k = "12" and s = "US". The cut is
    // at the first ";", so later ones stay in s. Without a ";" the trend stays wanted.
    if (const std::size_t semi = k.find(';'); semi != std::string::npos) {
      s = k.substr(semi + 1);
      k.resize(semi);
      d.trend_wanted = false;
    }
  } else {
    d.trend_wanted = false;
    k = ChosenItem(file_index);
  }
  k = Without(k, '\'');
  d.key = k;

  // The table is searched before the branches below, so a report named in it never reaches them.
  // Names are compared exactly, including case.
  for (const SimpleDrill& row : kSimple)
    for (std::string_view name : row.reports)
      if (!name.empty() && name == report) {
        const std::string key(ascii::Trim(k));
        if (!Fits(row.kind, key)) return NotFitting(report, key);
        d.filter.Append(" and ");
        d.filter.Append(Equals(row.column, "==", key));
        d.filter.Append(" ");
        // The trend was switched off above for reports outside the two-part statistics; the
        // referrer rows switch it on again.
        if (row.trend_on) d.trend_wanted = true;
        d.show_count = row.show_count;
        // Only the writer's key gets the trailing blank; the filter has already bound the trimmed
        // key.
        if (report == "Sites Visited by Auth Users") d.key = k + " ";
        return d;
      }

  for (std::string_view name : kByDates)
    if (name == report) {
      // The condition is made of the whole days the dates were read as: no text of the key
      // reaches the query.
      auto days = shared::BuildDateFilter(ascii::Trim(k));
      if (!days.ok()) return days.status();
      d.filter = SqlFragment(" and " + *days + " ");
      d.show_count = 3000;
      return d;
    }

  if (report == "Referer Page" || report == "Referer Page Converted") {
    const std::string key(ascii::Trim(k));
    const std::string second(ascii::Trim(s));
    // Both parts are indexes here, so each must be all digits or empty.
    if (!Fits(KeyKind::kNumber, key) || !Fits(KeyKind::kNumber, second))
      return NotFitting(report, key + ";" + second);
    SqlFragment sf;
    if (!second.empty()) {
      sf.Append(" and (");
      sf.Append(Equals("xReferer.RefIndex", "==", second));
      sf.Append(") ");
    }
    d.filter = IndexCondition("xReferer.MyConIndex", key, "==", sf);
    return d;
  }
  if (report == "Search Phrase" || report == "Search Engine" ||
      report == "Search Engine Converted" || report == "Search Engine and Phrase" ||
      report == "Search Engine and Phrase Converted") {
    const std::string key(ascii::Trim(k));
    if (!Fits(KeyKind::kNumber, key)) return NotFitting(report, key);
    // This stands as the final condition only when s is empty. For a non-empty s the branch below
    // must replace the whole filter, because s is placed here as query text and there as a bound
    // value.
    d.filter = IndexCondition("keywords.MyIndex", key, "==", SqlFragment(std::string(s)));
    if (!s.empty()) {
      // The second part is a value too: the phrase or engine of the selected row.
      SqlFragment second(" and ");
      second.Append(Equals("keywords.Keyword", "==", std::string(ascii::Trim(s))));
      second.Append(" ");
      d.filter = IndexCondition("keywords.MyIndex", key, "==", second);
    }
    if (report == "Search Phrase" || report.starts_with("Search Engine and Phrase")) {
      d.show_trend_off = true;
      d.trend_wanted = false;
    }
    return d;
  }
  if (report == "Country" || report == "Country Converted" || report == "CountrySum") {
    const std::string key(ascii::Trim(k));
    const std::string code(ascii::Trim(s));
    // The index must be digits and the country a short letter code, so "12;US" passes and "US;12"
    // is refused.
    if (!Fits(KeyKind::kNumber, key) || !(code.empty() || Fits(KeyKind::kCode, code)))
      return NotFitting(report, key + ";" + code);
    SqlFragment sf;
    if (!code.empty()) {
      sf.Append(" and (");
      sf.Append(Equals("xIPCountry.CountryCod", "==", code));
      sf.Append(") ");
    }
    const std::string column =
        report == "CountrySum" ? "xIPCountry.MyIndex" : "xIPCountry.MyConIndex";
    // Country compares the trimmed column with the plain key by "==". The other two compare the
    // raw column by "=" with the key padded to ten characters, so "12" is bound with eight blanks
    // in front, and the writer gets the same padded key.
    if (report == "Country") {
      d.key = key;
      d.filter = IndexCondition("alltrim(" + column + ")", key, "==", sf);
    } else {
      d.key = PadTo10(key);
      d.filter = IndexCondition(column, d.key, "=", sf);
    }
    return d;
  }
  // Every other report: the key is a file's MyIndex.
  const std::string key(ascii::Trim(k));
  // A new report whose key is not a file index needs its own branch above this point, otherwise
  // its key is compared with filestat.MyIndex.
  if (!Fits(KeyKind::kNumber, key)) return NotFitting(report, key);
  d.key = PadTo10(key);
  d.drill_is_file = true;
  // A report whose name starts with "URL" and that has no selected file gets no filter and so
  // covers all files. Other reports are filtered even when the key is empty, then with ten blanks
  // as the value.
  if (!(report.starts_with("URL") && key.empty())) {
    d.filter.Append(" and ");
    d.filter.Append(Equals("filestat.MyIndex", "=", d.key));
    d.filter.Append(" ");
  }
  return d;
}

}  // namespace orv::object
