// The query analysis of the file catalogue (members of TfrmFiles): the query string and the
// referrer of a line taken apart into campaign, e-commerce and search-phrase values.
//
// Query names are matched only at the start of a parameter (after "?" or "&"), so "aq=" never
// passes for "q=". Absolute referrers may be "http://" or "https://".

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/ascii.h"
#include "mergemonitor/aggregators/agg_text.h"
#include "mergemonitor/aggregators/aggregator_set.h"
#include "mergemonitor/aggregators/tfrmfiles.h"
#include "mergemonitor/aggregators/tfrmreferer.h"
#include "mergemonitor/aggregators/tfrmsearchen.h"
#include "mergemonitor/filters/conversion_pages.h"
#include "mergemonitor/parser/tmyinfo.h"

namespace orv::agg {

namespace {

// Stands for a value the line does not give. Fields padded by SetPadded hold it with blanks behind
// it, so they are trimmed before they are compared with it.
constexpr std::string_view kNotSpec = "NotSpec";

// An empty query value (stored as "-" by SplitQuery).
bool IsEmptyValue(std::string_view v) { return v.empty() || v == "-"; }

// Pads with blanks up to `width`, but never past the field's capacity N. `width` is a minimum and
// cuts nothing; 0 means no padding. "shoe" at width 30 gets 26 blanks.
template <std::size_t N>
void SetPadded(merge::FixedString<N>& field, std::string_view value, std::size_t width) {
  field.assign(value);
  while (field.size() < width && field.size() < N) field.push_back(' ');
}

// Writes only into an empty field, so a value the line already carries survives the defaults.
template <std::size_t N>
void DefaultIfEmpty(merge::FixedString<N>& field, std::string_view value, std::size_t width) {
  if (field.empty()) SetPadded(field, value, width);
}

// A number of a log field: 0 when the text is not one.
double LogFieldToFloat(std::string_view text) {
  text = ascii::Trim(text);
  if (text.empty()) return 0;
  // std::from_chars takes no leading '+', so it is dropped first.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "12.5x" gives 0, not 12.5. from_chars also reads "inf" and
  // "nan", which the isfinite test turns into 0.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) return 0;
  return value;
}

// An amount as a whole number of ten-thousandths: "12.34" becomes 123400, and text that is no
// number becomes 0. It rounds because a decimal fraction times 10000 can land just below the whole
// number, where a plain cast would lose one unit.
std::int64_t ToFixed4(std::string_view text) {
  return static_cast<std::int64_t>(std::llround(LogFieldToFloat(text) * 10000.0));
}

std::int32_t ToInt(std::string_view text) {
  text = ascii::Trim(text);
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters or a value outside 32 bits give 0, never a partial or clipped number.
  if (ec != std::errc() || ptr != text.data() + text.size()) return 0;
  return value;
}

// The position of `key` ("q=") at the start of a parameter of `query`, or npos.
std::size_t FindParameter(std::string_view query, std::string_view key) {
  // A hit inside a longer name does not end the search. For "q=" in "?aq=1&q=2" the hit at 2
  // follows an 'a' and is passed over; the one at 6 follows '&' and is returned. Position 0 counts
  // too, so a query without its "?" works.
  for (std::size_t pos = query.find(key); pos != std::string_view::npos;
       pos = query.find(key, pos + 1)) {
    if (pos == 0 || query[pos - 1] == '?' || query[pos - 1] == '&') return pos;
  }
  return std::string_view::npos;
}

// The value after `key` up to the next "&"; false when the key is not a parameter of the query.
bool TakeQueryValue(std::string_view query, std::string_view key, std::string_view* value) {
  // `*value` is a view into `query`, valid only as long as that text stays unchanged, and it is
  // left untouched when the result is false. The last parameter has no "&" after it and runs to
  // the end.
  const std::size_t pos = FindParameter(query, key);
  if (pos == std::string_view::npos) return false;
  std::string_view v = query.substr(pos + key.size());
  *value = v.substr(0, v.find('&'));
  return true;
}

// Also true for an empty host, so a referrer with nothing after its scheme is treated like a bare
// address.
bool IsNumericHost(std::string_view host) {
  for (char c : host)
    if (!ascii::IsDigit(c) && c != '.') return false;
  return true;
}

// The comparison is exact; it relies on the caller passing names already in lower case.
bool IsKeywordName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"detail", "q",  "query",  "qry",     "kw",
                                                "p",      "qt", "search", "keyword", "keywords"};
  for (std::string_view n : kNames)
    if (name == n) return true;
  return false;
}

void ReplaceChar(std::string& s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
}

}  // namespace

// Fills the first n_parts_ entries of parts_. Entries are reused from line to line, so those from
// n_parts_ on are left over from earlier queries and must not be read. "a=1&b&c=" gives ("a",
// "1"), ("", "b") and ("c", "-"). There is one part more than there are "&", even for an empty
// query or a trailing "&"; ParseQueryParameters counts on that when it works out which parts came
// from where.
void TfrmFiles::SplitQuery(std::string_view query) {
  query = CutAt(query, 255);
  n_parts_ = 0;
  std::size_t pos = 0;
  while (pos <= query.size()) {
    std::size_t amp = query.find('&', pos);
    if (amp == std::string_view::npos) amp = query.size();
    const std::string_view part = query.substr(pos, amp - pos);
    if (n_parts_ == parts_.size()) parts_.emplace_back();
    QueryPart& q = parts_[n_parts_++];
    // Only the first "=" separates, so "a=b=c" has the value "b=c". Names are lowered for
    // matching, while values keep their case.
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      q.name.clear();
      q.value = part;
    } else {
      q.name.assign(part.substr(0, eq));
      for (char& c : q.name) c = ascii::ToLower(c);
      q.value = part.substr(eq + 1);
    }
    if (q.value.empty()) q.value = "-";
    if (amp >= query.size()) break;
    pos = amp + 1;
  }
}

// Without a "?" the line stays as it is. Otherwise the lowered referrer is split into RefQuery and
// a base that replaces both Referer and RefDomain. `base` is a view into ref_lower_, so that
// buffer must not change before the last assignment.
void TfrmFiles::SplitReferrerQuery(TMyInfo& line) {
  const std::string_view trimmed = ascii::Trim(line.Referer);
  if (trimmed.empty()) return;
  std::string& lower = ref_lower_;
  lower.assign(trimmed);
  for (char& c : lower) c = ascii::ToLower(c);
  const std::size_t q = lower.find('?');
  if (q == std::string::npos) return;
  line.RefQuery.assign(std::string_view(lower).substr(q + 1));
  const std::string_view base = std::string_view(lower).substr(0, q);
  ref_query_.resize(1 + line.RefQuery.size());
  ref_query_[0] = '?';
  if (!line.RefQuery.empty())
    std::memcpy(ref_query_.data() + 1, line.RefQuery.data(), line.RefQuery.size());
  // Runs before Referer is replaced, because for an unknown engine FindSearchPhrase reads the host
  // from line.Referer. In that case it writes the phrase straight into state_ and leaves
  // found_phrase_ empty; for a known engine the phrase comes back here and fills only an empty
  // state phrase.
  FindSearchPhrase(base, ref_query_, line, &found_phrase_);
  if (!found_phrase_.empty() && state_->search_phrase.empty())
    state_->search_phrase = found_phrase_;
  line.Referer.assign(base);
  line.RefDomain.assign(base);
}

std::string TfrmFiles::FindSearchPhrase(std::string_view base, std::string_view query,
                                        TMyInfo& line) {
  std::string result;
  FindSearchPhrase(base, query, line, &result);
  return result;
}

// state_->search_engine_name is both input and output: a name already there skips the look-up, and
// an empty one is filled if an engine or a usable host is found. `*result_text` receives a phrase
// only for a known engine.
void TfrmFiles::FindSearchPhrase(std::string_view base, std::string_view query, TMyInfo& line,
                                 std::string* result_text) {
  std::string& result = *result_text;
  result.clear();
  std::string& engine_name = state_->search_engine_name;
  // 1. The engine of the referrer base (cached for the last base).
  if (engine_name.empty()) {
    std::string& lower_base = lower_base_;
    lower_base.assign(ascii::Trim(base));
    for (char& c : lower_base) c = ascii::ToLower(c);
    if (lower_base != cached_base_) {
      // The base cut before its "/search" path (not the "//" of its scheme: "//search.host").
      std::string_view lookup = lower_base;
      const std::size_t scheme = lookup.find("://");
      const std::size_t from = scheme == std::string_view::npos ? 0 : scheme + 3;
      if (const std::size_t s = lookup.find("/search", from); s != std::string_view::npos)
        lookup = lookup.substr(0, s);
      SearchEngineInfo info;
      const bool hit = engines_.FindEngine(lookup, &info);
      // An empty indicator becomes a bare "=", which the loop over the slots skips.
      for (int i = 0; i < 3; ++i) indicator_slots_[i] = ascii::Lower(info.indicator[i]) + "=";
      if (hit) {
        engine_name.assign(CutAt(info.engine, 30));
        // Only a hit is remembered; a base that no engine matches is looked up again each time.
        cached_base_ = lower_base;
        cached_engine_ = info.engine;
      }
    } else if (!cached_engine_.empty()) {
      engine_name.assign(CutAt(cached_engine_, 30));
    }
  }
  std::string& lower_query = lower_query_;
  // Lowered so that the names match in any case; the phrases taken from it are therefore in lower
  // case as well.
  lower_query.assign(query);
  for (char& c : lower_query) c = ascii::ToLower(c);
  if (!engine_name.empty()) {
    // 2. The phrase under the engine's query names.
    line.ClientLabel.assign(engine_name);
    for (const std::string& slot : indicator_slots_) {
      if (slot.empty() || slot == "=") continue;
      std::string_view value;
      // The first slot present in the query decides, even when its value is empty, since the loop
      // ends after it.
      if (!TakeQueryValue(lower_query, slot, &value)) continue;
      for (std::size_t i = 0; i < value.size(); ++i) {
        // Escapes are blanked, not decoded: "a%20b" becomes "a", three blanks and "b". An escape
        // cut off at the end of the value still yields three blanks.
        if (value[i] == '%') {
          result.append(3, ' ');
          i += 2;
        } else {
          result.push_back(value[i] == '+' ? ' ' : value[i]);
        }
      }
      if (lower_query.find("encquery") != std::string::npos) result.clear();
      const std::string_view t = ascii::Trim(result);
      if (t.size() != result.size()) {
        // `t` points into `result`, so the lead is taken before erase moves the bytes; afterwards
        // only the size of `t` is used.
        const std::size_t lead = static_cast<std::size_t>(t.data() - result.data());
        result.erase(0, lead);
        result.resize(t.size());
      }
      break;
    }
    return;
  }
  // 3. An unknown engine: its host names it; the phrase comes from the common query names.
  std::string_view raw = line.Referer;
  std::string_view host;
  if (ascii::StartsWithIgnoreCase(raw, "http://"))
    host = raw.substr(7);
  else if (ascii::StartsWithIgnoreCase(raw, "https://"))
    host = raw.substr(8);
  else
    return;
  host = CutAt(host, 30);
  host = host.substr(0, host.find('/'));
  if (ascii::StartsWithIgnoreCase(host, "www.")) host.remove_prefix(4);
  if (IsNumericHost(host)) {
    engine_name.clear();
    return;
  }
  engine_name.assign(host);
  const bool enc = lower_query.find("encquery") != std::string::npos;
  // The order of this list decides, not the order in the query: "?q=a&qt=b" gives "b".
  for (std::string_view key :
       {"qt=", "search=", "q=", "query=", "keyword=", "kw=", "keywords=", "qry="}) {
    if (key == "query=" && enc) continue;
    std::string_view value;
    if (TakeQueryValue(lower_query, key, &value)) {
      state_->search_phrase.assign(value);
      break;
    }
  }
}

// Works on shared state: SplitQuery fills parts_, and `phrase` is a reference to
// state_->search_phrase, so what SplitReferrerQuery stores there is the starting value for the
// keyword parts. Later steps read what earlier ones set, above all TransType, so their order
// matters.
void TfrmFiles::ParseQueryParameters(FixedText<kParamWidth> (&params)[5],
                                     std::string_view file_name, TMyInfo& line) {
  std::string& phrase = state_->search_phrase;
  SplitQuery(line.QueryParams);
  // 1. Defaults of the values the analysis sets.
  DefaultIfEmpty(line.CampaignSource, kNotSpec, 0);
  DefaultIfEmpty(line.Campaign, kNotSpec, 0);
  DefaultIfEmpty(line.Product, kNotSpec, 30);
  DefaultIfEmpty(line.Action, kNotSpec, 20);
  DefaultIfEmpty(line.TransID, kNotSpec, 0);
  DefaultIfEmpty(line.ProdCat, kNotSpec, 30);
  DefaultIfEmpty(line.AffID, kNotSpec, 0);
  // 2. The referrer's query.
  if (!ascii::Trim(line.Referer).empty()) SplitReferrerQuery(line);

  const merge::ConversionPages* pages = set_ != nullptr ? set_->conversions() : nullptr;
  // The parts of the referrer's query (the parser appends it to the line's query) gave their
  // phrase through the referrer already: a keyword parameter of the request itself decides over
  // it, and theirs do not override it again.
  std::size_t first_referrer_part = n_parts_;
  if (!line.RefQuery.empty()) {
    const std::string_view rq = line.RefQuery.view();
    // Cut like the text SplitQuery took apart, so that the counts refer to the same parts. For
    // "a=1&q=x&r=2" with the referrer query "q=x&r=2", n is 2 of 3 parts and first_referrer_part
    // becomes 1. If the tail does not match, every part may supply a phrase.
    const std::string_view all = CutAt(line.QueryParams, 255);
    if (all.size() > rq.size() && all[all.size() - rq.size() - 1] == '&' &&
        ascii::EqualsIgnoreCase(all.substr(all.size() - rq.size()), rq)) {
      std::size_t n = 1;
      for (char c : rq) n += c == '&' ? 1 : 0;
      first_referrer_part = n < n_parts_ ? n_parts_ - n : 0;
    }
  }
  // The parts of the request's own query (the landing page's): only their campaign parameters
  // make a visit paid, never the referrer's (a search engine's own "source=web").
  std::size_t own_parts = 0;
  if (const std::string_view own = line.OwnQuery(); !own.empty())
    own_parts = 1 + static_cast<std::size_t>(std::count(own.begin(), own.end(), '&'));
  // 3. Each part by its name.
  for (std::size_t i = 0; i < n_parts_; ++i) {
    QueryPart& part = parts_[i];
    if (part.name == "encquery") continue;
    std::string_view value = part.value;
    if (part.name.empty()) {
      // A part without "=" is matched by its whole text, as "ppc overture" is below. The name
      // stays in parts_, so step 9 sees it too.
      part.name.assign(value);
      for (char& c : part.name) c = ascii::ToLower(c);
      value = {};
    }
    const std::string_view name = ascii::Trim(part.name);
    if (pages != nullptr) {
      for (const merge::ConversionPage& page : pages->pages()) {
        // The revenue name of any conversion page counts, whichever page was requested. The part
        // still goes through the chain of names below.
        if (!page.revenue_param.empty() && ascii::EqualsIgnoreCase(page.revenue_param, name)) {
          line.Revenue = ToFixed4(value);
          break;
        }
      }
    }
    if (phrase == kNotSpec && !line.PhraseText.empty()) phrase = line.PhraseText;
    const bool own_part = i < own_parts;
    if (name == "source" && own_part) {
      std::string source(value);
      // A source without a value falls back to the referrer's domain.
      if (IsEmptyValue(source) || source.rfind("  ", 0) == 0) source.assign(line.RefDomain.view());
      std::string text = "PPC " + source;
      SetPadded(line.CampaignSource, text, 25);
      if (ascii::EqualsIgnoreCase(source, "overture")) {
        // Fills the campaign only where none is known yet; a "campaign" part further on still
        // replaces it.
        if (IsEmptyValue(ascii::Trim(line.Campaign.view())) ||
            ascii::Trim(line.Campaign.view()) == kNotSpec)
          line.Campaign.assign("Non-Campaign");
        if (ascii::Trim(line.TransType.view()).empty()) line.TransType.assign("ppc");
      }
      // Each source part of the request adds an entry here, while CampaignSource keeps only the
      // last one.
      line.Files.paid_sources.emplace_back();
      line.Files.paid_sources.back().assign(line.CampaignSource.view());
    } else if (name == "ppc overture" && own_part) {
      line.TransType.assign("ppc");
      line.CampaignSource.assign("PPC overture");
    } else if (name == "campaign") {
      std::string text = IsEmptyValue(value) ? std::string("Non-Campaign") : std::string(value);
      ReplaceChar(text, '+', ' ');
      SetPadded(line.Campaign, text, 25);
    } else if (name == "zztype") {
      // A type that is not blank makes step 7 keep the e-commerce values. "-" is not blank, so a
      // "zztype" without a value has that effect too.
      SetPadded(line.TransType, value.empty() ? std::string_view("-") : value, 10);
    } else if (name == "product") {
      std::string text = IsEmptyValue(value) ? std::string(kNotSpec) : std::string(value);
      ReplaceChar(text, '+', ' ');
      text = text.substr(0, text.find(';'));
      SetPadded(line.Product, text, 30);
    } else if (name == "action") {
      SetPadded(line.Action, value, 20);
    } else if (name == "id") {
      SetPadded(line.TransID, value, 15);
    } else if (name == "prodcat") {
      SetPadded(line.ProdCat, IsEmptyValue(value) ? kNotSpec : value, 30);
    } else if (name == "affid") {
      SetPadded(line.AffID, IsEmptyValue(value) ? kNotSpec : value, 10);
    } else if (name == "quantity") {
      line.Quantity = ToInt(value);
    } else if (name == "affperc") {
      line.AffPercent = static_cast<float>(LogFieldToFloat(value));
    } else if (name == "cost") {
      line.Cost = ToFixed4(value);
    } else if (name == "revenue") {
      line.Revenue = ToFixed4(value);
    } else if (name == "gad" && own_part) {
      if (line.Referer.find("gad") == std::string::npos) {
        line.TransType.assign("ppc");
        line.CampaignSource.assign("PPC Google adwords");
      }
    } else if (IsKeywordName(name) && i < first_referrer_part) {
      // "q" replaces any phrase; the other names only fill an empty or unspecified one. Both
      // "kw=a&q=b" and "q=b&kw=a" therefore give "b".
      if (phrase.empty() || name == "q" || phrase == kNotSpec)
        phrase.assign(IsEmptyValue(value) ? std::string_view() : ascii::Trim(value));
      if (phrase.rfind("cache:", 0) == 0) {
        // "cache:x red shoes" leaves " red shoes" with its leading blank; without a blank nothing
        // is left.
        const std::size_t blank = phrase.find(' ');
        phrase = blank == std::string::npos ? std::string() : phrase.substr(blank);
        line.ClientLabel.assign("Google");
      }
      if (!phrase.empty() && phrase.front() == '&') phrase = std::string(kNotSpec);
      ReplaceChar(phrase, '"', ' ');
      line.PhraseText = phrase;
    }
  }
  // 4., 5., 6.
  phrase = phrase.substr(0, phrase.find('?'));
  if (line.ClientLabel == "Unknown" &&
      line.Referer.find("googlesyndication") != std::string::npos) {
    line.TransType.assign("ppc");
    line.CampaignSource.assign("PPC Google adwords");
  }
  // Has to precede step 7, which would otherwise clear the product, campaign and quantity of a
  // line that has revenue but no type.
  if (ascii::Trim(line.TransType.view()).empty() && line.Revenue != 0)
    line.TransType.assign("order");
  // 7. A conversion names the traffic source; a plain request keeps no e-commerce values.
  if (!ascii::Trim(line.TransType.view()).empty()) {
    line.ClientLabel.assign(ascii::Trim(line.CampaignSource.view()));
    if (line.ClientLabel == "overture") {
      if (ascii::Trim(line.TransType.view()) == "ppc") line.ClientLabel.assign("PPC overture");
      if (line.Referer.find("msn") != std::string::npos)
        line.ClientLabel.append(" via MSN");
      else if (line.Referer.find("yahoo") != std::string::npos)
        line.ClientLabel.append(" via Yahoo");
      else if (line.Referer.find("cnn") != std::string::npos)
        line.ClientLabel.append(" via CNN");
    }
  } else {
    // Also removes the defaults of step 1. The phrase itself lives on in state_->search_phrase;
    // only the line's copy goes.
    line.Campaign.clear();
    line.TransType.clear();
    line.Product.clear();
    line.Action.clear();
    line.ProdCat.clear();
    line.PhraseText.clear();
    line.TransID.clear();
    line.Quantity = 0;
    line.AffID.clear();
    line.AffPercent = 0;
    if (line.ClientLabel == "Unknown" &&
        ascii::FindIgnoreCase(line.Agent.view(), "Jeeves") != std::string_view::npos)
      line.ClientLabel.assign("Ask Jeeves/Teoma");
  }
  // 8. The breakdown's traffic source.
  std::string& engine_name = state_->search_engine_name;
  // An engine found through the referrer keeps its name; only a missing or "Unknown" one takes the
  // label settled above.
  if (engine_name.empty() || engine_name == "Unknown")
    engine_name.assign(CutAt(line.ClientLabel.view(), 30));
  // 9. Page parameters of a parameter page (a conversion page that names parameters).
  if (pages != nullptr && !pages->empty()) {
    // Raised to upper case because page_name is searched for byte by byte, which needs it to be
    // held in upper case. It may match anywhere in the file name, and the first page that fits and
    // names a parameter is taken.
    std::string page(file_name.substr(0, file_name.find('?')));
    for (char& c : page) c = ascii::ToUpper(c);
    const merge::ConversionPage* match = nullptr;
    for (const merge::ConversionPage& p : pages->pages()) {
      bool names = false;
      for (const std::string& pn : p.params) names = names || !pn.empty();
      if (names && !p.page_name.empty() && page.find(p.page_name) != std::string::npos) {
        match = &p;
        break;
      }
    }
    if (match != nullptr) {
      for (std::size_t i = 0; i < n_parts_; ++i) {
        const std::string upper = ascii::Upper(ascii::Trim(parts_[i].name));
        for (int slot = 0; slot < 5; ++slot) {
          if (match->params[slot].empty() || match->params[slot] != upper) continue;
          // A slot already filled is kept, so of a repeated parameter the first value stands.
          // Values are padded to 15 here, and the copies in ConvParams are trimmed again.
          if (params[slot].empty()) {
            std::string v(parts_[i].value);
            if (v.size() < 15) v.append(15 - v.size(), ' ');
            params[slot].Set(v);
          }
          break;
        }
      }
      for (int slot = 0; slot < 5; ++slot)
        line.ConvParams[slot].assign(ascii::TrimRight(params[slot].view()));
    }
  }
  // 10.
  ReplaceChar(phrase, '"', ' ');
}

}  // namespace orv::agg
