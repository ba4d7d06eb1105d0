/*
 * Turns values into page text by appending to one string, with a separate escaping for element
 * text and attributes, for query values and for script strings. The members of HtmlOut append to
 * their own text through these free functions and return the object, so calls can be chained.
 * Escaping is done per call and keeps no record of earlier passes, so a value has to come in raw.
 */
#include "shared/html/html_out.h"

namespace orv::html {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// An ampersand is replaced wherever it stands: text already escaped as "&lt;" comes out as
// "&amp;lt;".
void AppendEscapedText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\'':
        out.append("&#39;");
        break;
      default:
        out.push_back(c);
    }
  }
}

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedText(out, text);
  return out;
}

void AppendEncodedQueryValue(std::string& out, std::string_view value) {
  for (char ch : value) {
    // Made unsigned before the shift: a negative char would index outside the hex table. Byte 0xE9
    // becomes "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
}

std::string EncodeQueryValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  AppendEncodedQueryValue(out, value);
  return out;
}

std::string EscapeScriptString(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays intact; a single quote becomes \x27.
    if (c == '\\' || c == '\'' || c == '"' || c == '<' || c == '>' || c == '&' || c < 0x20 ||
        c == 0x7f) {
      out.append("\\x");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

bool IsLinkableUrl(std::string_view url) {
  std::size_t start = 0;
  while (start < url.size() && (url[start] == ' ' || url[start] == '\t')) ++start;
  url.remove_prefix(start);
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

HtmlOut& HtmlOut::Attr(std::string_view name, std::string_view value) {
  text_.push_back(' ');
  // The name is written as it is, so it must be a fixed attribute name and never data.
  text_.append(name);
  text_.append("=\"");
  AppendEscapedText(text_, value);
  text_.push_back('"');
  return *this;
}

HtmlOut& HtmlOut::ScriptArg(std::string_view value) {
  // Script escaping has to come first because the browser decodes the attribute before it runs the
  // script. The other way round, a quote would become "&#39;" and then "\x26#39;", and the script
  // would see the entity's characters.
  AppendEscapedText(text_, EscapeScriptString(value));
  return *this;
}

HtmlOut& HtmlOut::LinkOrText(std::string_view url, std::string_view text) {
  if (!IsLinkableUrl(url)) return Text(text);
  text_.append("<a href=\"");
  AppendEscapedText(text_, url);
  text_.append("\">");
  AppendEscapedText(text_, text);
  text_.append("</a>");
  return *this;
}

}  // namespace orv::html
