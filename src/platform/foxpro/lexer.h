#pragma once
// Tokenizer of the FoxPro dialect that the report engine sends: commands and SELECT statements.
//
// Words are case-blind; strings are written in double or single quotes and hold every character
// but their own quote (keywords, "$", the other quote and blanks are plain text there); a bound
// parameter is written ?name. The dotted operators .and. .or. .not. and the logical constants
// .T. .F. .NULL. are single tokens.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::foxpro {

enum class TokenKind {
  kEnd,
  kIdent,      // a name or keyword; text as written
  kNumber,     // text as written: digits with at most one "." and an optional exponent
  kString,     // text without its quotes
  kParam,      // ?name; text is the name
  kLogical,    // .T. / .F.; text "T" or "F"
  kNullConst,  // .NULL.
  kAnd,
  kOr,
  kNot,
  kLParen,
  kRParen,
  kLBracket,
  kRBracket,
  kComma,
  kDot,
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kPercent,
  kPower,
  kEq,
  kEqEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kDollar,
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;
  std::size_t pos = 0;  // byte offset of the token's first character in the command text
};

// Splits a command into tokens, ending with one kEnd token at the end of the text.
// Fails (kInvalid) on an unterminated string, a "?" without a name or a character that no token
// begins with; the message names the character position (1-based).
Result<std::vector<Token>> Tokenize(std::string_view text);

// Printable form of a token for messages: the text of a word, a quoted string, the operator.
std::string DescribeToken(const Token& token);

// "character N" of a byte offset (1-based), used in every syntax message.
std::string PositionText(std::size_t pos);

}  // namespace orv::foxpro
