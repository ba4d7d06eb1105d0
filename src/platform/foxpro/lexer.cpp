/*
 * Turns a command text into a flat list of tokens in one left-to-right pass. Tokenize looks at the
 * character at i, picks the branch for that kind of token and moves i past what it took. The order
 * of the branches matters: a number such as .5 is tried before the dotted words, and those before
 * the plain dot. The first character that fits nowhere ends the pass with an error instead of a
 * partial list. PositionText and DescribeToken supply the wording for messages, here and in the
 * parser.
 */
#include "platform/foxpro/lexer.h"

#include "base/ascii.h"

namespace orv::foxpro {
namespace {

// A digit cannot start a word, so 2x splits into the number 2 and the word x.
bool IsWordStart(char c) { return ascii::IsAlpha(c) || c == '_'; }
bool IsWordChar(char c) { return ascii::IsAlnum(c) || c == '_'; }

// The dotted words: ".and." and friends. Returns the token kind and sets `len` to the length
// matched, or kEnd when the text at `i` is no dotted word.
TokenKind MatchDotted(std::string_view text, std::size_t i, std::size_t& len,
                      std::string& tok_text) {
  struct Dotted {
    std::string_view word;
    TokenKind kind;
    std::string_view tok;
  };
  static constexpr Dotted kWords[] = {
      {".and.", TokenKind::kAnd, ".and."}, {".or.", TokenKind::kOr, ".or."},
      {".not.", TokenKind::kNot, ".not."}, {".null.", TokenKind::kNullConst, ".NULL."},
      {".t.", TokenKind::kLogical, "T"},   {".f.", TokenKind::kLogical, "F"},
      {".y.", TokenKind::kLogical, "T"},   {".n.", TokenKind::kLogical, "F"},
  };
  // Each word includes its closing dot, so .n. cannot match the start of .not. and the order of
  // the table does not matter. len and tok_text are written only on a match.
  for (const Dotted& d : kWords) {
    if (ascii::StartsWithIgnoreCase(text.substr(i), d.word)) {
      len = d.word.size();
      tok_text = std::string(d.tok);
      return d.kind;
    }
  }
  return TokenKind::kEnd;
}

}  // namespace

std::string PositionText(std::size_t pos) { return "character " + std::to_string(pos + 1); }

std::string DescribeToken(const Token& token) {
  // Strings, parameters and logicals are stored without their quotes, question mark or dots, which
  // are put back here. The end token has no text to show and gets a phrase.
  switch (token.kind) {
    case TokenKind::kEnd:
      return "the end of the command";
    case TokenKind::kString:
      return "\"" + token.text + "\"";
    case TokenKind::kParam:
      return "?" + token.text;
    case TokenKind::kLogical:
      return "." + token.text + ".";
    default:
      return token.text;
  }
}

Result<std::vector<Token>> Tokenize(std::string_view text) {
  std::vector<Token> out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto push = [&](TokenKind kind, std::size_t pos, std::size_t len) {
    out.push_back(Token{kind, std::string(text.substr(pos, len)), pos});
  };
  while (i < n) {
    const char c = text[i];
    if (ascii::IsSpace(c)) {
      ++i;
      continue;
    }
    if (c == ';') {  // line continuation of the command window: the next line goes on
      ++i;
      continue;
    }
    if (IsWordStart(c)) {
      std::size_t j = i + 1;
      while (j < n && IsWordChar(text[j])) ++j;
      push(TokenKind::kIdent, i, j - i);
      i = j;
      continue;
    }
    if (ascii::IsDigit(c) || (c == '.' && i + 1 < n && ascii::IsDigit(text[i + 1]))) {
      std::size_t j = i;
      while (j < n && ascii::IsDigit(text[j])) ++j;
      // A point followed by a letter is left alone, so 1.and.2 gives 1, .and. and 2. Otherwise it
      // joins the number, as in 1.5 or a final 1.
      if (j < n && text[j] == '.' && !(j + 1 < n && ascii::IsAlpha(text[j + 1]))) {
        ++j;
        while (j < n && ascii::IsDigit(text[j])) ++j;
      }
      if (j < n && (text[j] == 'e' || text[j] == 'E')) {
        // k looks ahead and j moves only once a digit is found: 2e+5 is one number, while 2e+
        // gives the number 2, the word e and a plus.
        std::size_t k = j + 1;
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < n && ascii::IsDigit(text[k])) {
          while (k < n && ascii::IsDigit(text[k])) ++k;
          j = k;
        }
      }
      push(TokenKind::kNumber, i, j - i);
      i = j;
      continue;
    }
    if (c == '"' || c == '\'') {
      // The next quote of the same kind closes the string. There is no escape for it, so 'a''b'
      // becomes two string tokens.
      const std::size_t close = text.find(c, i + 1);
      if (close == std::string_view::npos)
        return Status::Invalid("Syntax error at " + PositionText(i) +
                               ": the string that starts here has no closing " + std::string(1, c));
      out.push_back(Token{TokenKind::kString, std::string(text.substr(i + 1, close - i - 1)), i});
      i = close + 1;
      continue;
    }
    if (c == '?') {
      // Digits may come first here, unlike in a word, so ?1 is a parameter named 1.
      std::size_t j = i + 1;
      while (j < n && IsWordChar(text[j])) ++j;
      if (j == i + 1)
        return Status::Invalid("Syntax error at " + PositionText(i) +
                               ": a parameter is written ?name");
      out.push_back(Token{TokenKind::kParam, std::string(text.substr(i + 1, j - i - 1)), i});
      i = j;
      continue;
    }
    if (c == '.') {
      std::size_t len = 0;
      std::string tok_text;
      const TokenKind kind = MatchDotted(text, i, len, tok_text);
      if (kind != TokenKind::kEnd) {
        out.push_back(Token{kind, tok_text, i});
        i += len;
        continue;
      }
      push(TokenKind::kDot, i, 1);
      ++i;
      continue;
    }
    // At the last character next is a null character, so the tests for two-character operators
    // fail without reading past the text.
    const char next = i + 1 < n ? text[i + 1] : '\0';
    auto two = [&](TokenKind kind) {
      push(kind, i, 2);
      i += 2;
    };
    auto one = [&](TokenKind kind) {
      push(kind, i, 1);
      i += 1;
    };
    switch (c) {
      case '(':
        one(TokenKind::kLParen);
        continue;
      case ')':
        one(TokenKind::kRParen);
        continue;
      case '[':
        one(TokenKind::kLBracket);
        continue;
      case ']':
        one(TokenKind::kRBracket);
        continue;
      case ',':
        one(TokenKind::kComma);
        continue;
      case '+':
        one(TokenKind::kPlus);
        continue;
      case '-':
        one(TokenKind::kMinus);
        continue;
      case '/':
        one(TokenKind::kSlash);
        continue;
      case '%':
        one(TokenKind::kPercent);
        continue;
      case '^':
        one(TokenKind::kPower);
        continue;
      case '$':
        one(TokenKind::kDollar);
        continue;
      case '#':
        // #, != and <> share one kind; the token text keeps the spelling used.
        one(TokenKind::kNe);
        continue;
      case '*':
        if (next == '*')
          two(TokenKind::kPower);
        else
          one(TokenKind::kStar);
        continue;
      case '=':
        if (next == '=')
          two(TokenKind::kEqEq);
        else
          one(TokenKind::kEq);
        continue;
      case '!':
        if (next == '=')
          two(TokenKind::kNe);
        else
          one(TokenKind::kNot);
        continue;
      case '<':
        if (next == '>')
          two(TokenKind::kNe);
        else if (next == '=')
          two(TokenKind::kLe);
        else
          one(TokenKind::kLt);
        continue;
      case '>':
        if (next == '=')
          two(TokenKind::kGe);
        else
          one(TokenKind::kGt);
        continue;
      default:
        break;
    }
    return Status::Invalid("Syntax error at " + PositionText(i) + ": unexpected character '" +
                           std::string(1, c) + "'");
  }
  // Added even when the text is blank. The parser needs it as a stopper, because it reads the
  // current token without checking its index.
  out.push_back(Token{TokenKind::kEnd, "", n});
  return out;
}

}  // namespace orv::foxpro
