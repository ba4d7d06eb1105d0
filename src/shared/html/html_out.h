#pragma once
// The one HTML output module of the report and administration pages.
//
// Every value that comes from a log, a table, a lookup list, a language table, a profile or a
// request is data: it goes through Text, Attr, QueryValue or ScriptString, which escape it for
// the place it lands in. Markup the writer builds itself goes through Raw, the only way to put
// unescaped text into a page. Linking follows IsLinkableUrl: only http and https targets become
// links; anything else is written as text.

#include <string>
#include <string_view>

namespace orv::html {

// & < > " ' as entities: safe as element text and inside a quoted attribute value.
std::string EscapeText(std::string_view text);
void AppendEscapedText(std::string& out, std::string_view text);

// Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~ (a value inside a link's query).
std::string EncodeQueryValue(std::string_view value);
void AppendEncodedQueryValue(std::string& out, std::string_view value);

// Escapes a value for a JavaScript string literal quoted with ' or ": backslash, both quotes,
// < > & (so "</script>" cannot close the element) and every control character become \xHH or
// \uHHHH escapes. The result still has to be attribute-escaped when it sits in an attribute;
// ScriptArg in HtmlOut does both.
std::string EscapeScriptString(std::string_view value);

// True when the text is an absolute http or https URL (scheme compared without case, after
// leading blanks). Only such values are written as links.
bool IsLinkableUrl(std::string_view url);

// An append-only page text with the escaping calls above as its only inputs besides Raw.
class HtmlOut {
 public:
  HtmlOut& Raw(std::string_view markup) {
    text_.append(markup);
    return *this;
  }
  HtmlOut& Text(std::string_view value) {
    AppendEscapedText(text_, value);
    return *this;
  }
  // ` name="value"` with the value escaped.
  HtmlOut& Attr(std::string_view name, std::string_view value);
  // The value percent-encoded, for a query of a link the writer builds.
  HtmlOut& QueryValue(std::string_view value) {
    AppendEncodedQueryValue(text_, value);
    return *this;
  }
  // The value script-escaped and then attribute-escaped: for 'value' inside onclick="f('...')".
  HtmlOut& ScriptArg(std::string_view value);
  // <a href="url">text</a> when the url is linkable, the escaped text alone otherwise.
  HtmlOut& LinkOrText(std::string_view url, std::string_view text);

  const std::string& str() const { return text_; }
  std::string Take() { return std::move(text_); }
  void Clear() { text_.clear(); }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};

}  // namespace orv::html
