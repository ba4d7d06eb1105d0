#pragma once
// Translation of the dialect's syntax tree into SQLite SQL.
//
// Every name is checked against the catalogue (cursors first, then the folder's tables); every
// literal and parameter becomes a bound value (?1, ?2, ...), so no text from a command or a
// caller ever becomes SQL. FoxPro semantics kept here: string comparison through fox_cmp (see
// functions.h), "$", LIKE case-sensitive, trim() right trim only, sums over no rows 0, division
// always real, logical fields as conditions, result-column names usable in GROUP BY, HAVING and
// ORDER BY, HAVING without GROUP BY, and rows marked deleted never read.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/foxpro/ast.h"
#include "platform/foxpro/catalogue.h"
#include "platform/foxpro/value.h"

namespace orv::foxpro {

struct OutputColumn {
  std::string name;       // upper case; unique within the result
  std::string decl_type;  // SQLite column type for a table holding the result ("" = none)
};

struct SqlQuery {
  std::string sql;
  std::vector<Value> binds;  // for ?1, ?2, ...
  std::vector<OutputColumn> columns;
};

// Value of a name that is no column of the current record (memory variables of Evaluate).
using VariableLookup = std::function<std::optional<Value>(std::string_view name)>;

struct TranslateOptions {
  const Params* params = nullptr;  // values of ?name
  char point = '.';                // decimal separator of str()
  VariableLookup variables;        // may be empty
  std::optional<bool> eof;         // value of eof(), Evaluate only
};

// A SELECT statement (its INTO clause is the caller's) as one SQLite statement with the layout
// of its result. Fails (kInvalid, kNotFound for unknown tables and columns) with a message that
// names the offending name and its position.
Result<SqlQuery> TranslateSelect(const SelectStmt& stmt, const Catalogue& catalogue,
                                 const TranslateOptions& options);

// A condition over one table, as the WHERE text of an UPDATE of that table (columns qualified by
// the table's name). No aggregates.
Result<SqlQuery> TranslateCondition(const Expr& condition, const TableInfo& table,
                                    const TranslateOptions& options);

// One expression evaluated on the current record of `table` under `alias` (row `rowid`, or a
// blank record when rowid is empty), or with no table at all: a SELECT giving one row, one column.
Result<SqlQuery> TranslateEvaluate(const Expr& expr, const TableInfo* table, std::string_view alias,
                                   std::optional<std::int64_t> rowid,
                                   const TranslateOptions& options);

}  // namespace orv::foxpro
