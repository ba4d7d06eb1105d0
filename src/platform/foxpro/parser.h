#pragma once
// Parser of the dialect: one command or one SELECT statement per text.
//
// SELECT statements take their clauses after FROM in any order, each at most once, as FoxPro
// does (INTO before GROUP BY, HAVING before GROUP BY, HAVING without GROUP BY). A syntax error
// names the farthest character the parser reached and every token it would have accepted there,
// e.g. `Syntax error at character 17 near "WHER": expected ",", FROM or an operator`.

#include <string_view>

#include "base/status.h"
#include "platform/foxpro/ast.h"

namespace orv::foxpro {

// Parses a whole command. Fails (kInvalid) with the syntax message above.
Result<Command> ParseCommand(std::string_view text);

// Parses a lone expression (for Evaluate). Fails (kInvalid) with the syntax message above.
Result<ExprPtr> ParseExpression(std::string_view text);

}  // namespace orv::foxpro
