#pragma once
// Syntax tree of the dialect: expressions, the SELECT statement and the FoxPro commands.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orv::foxpro {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
  kNumber,   // text: the number as written
  kString,   // text: the string
  kLogical,  // text: "T" or "F"
  kNull,
  kParam,   // text: parameter name
  kColumn,  // qualifier (may be empty) and text: name; also a memory variable in Evaluate
  kCall,    // text: function name (lower case); args; distinct; star (count(*))
  kUnary,   // op: kNot or kNeg; args[0]
  kBinary,  // op; args[0], args[1]
  kIn,      // args[0] IN (args[1..]); negated
  kLike,    // args[0] LIKE args[1] [ESCAPE args[2]]; negated
};

enum class Op {
  kNone,
  kOr,
  kAnd,
  kNot,
  kNeg,
  kEq,
  kEqEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kContains,
  kAdd,
  kSub,
  kMul,
  kDiv,
  kMod,
  kPow,
};

struct Expr {
  ExprKind kind = ExprKind::kNull;
  Op op = Op::kNone;
  std::string text;
  std::string qualifier;
  std::vector<ExprPtr> args;
  bool distinct = false;
  bool star = false;
  bool negated = false;
  std::size_t pos = 0;  // where the expression starts in the command text
  int height = 1;       // levels of the tree below and including this node
};

struct SelectItem {
  ExprPtr expr;                // null for "*" or "alias.*"
  std::string star_qualifier;  // "alias" of "alias.*"; empty with expr == null means "*"
  std::string alias;           // as written, may be empty
  std::size_t pos = 0;
};

struct TableRef {
  std::string name;
  std::string alias;  // as written; empty when none
  std::size_t pos = 0;
};

struct OrderItem {
  ExprPtr expr;
  bool descending = false;
};

enum class IntoKind { kNone, kCursor, kTable, kArray };

struct IntoClause {
  IntoKind kind = IntoKind::kNone;
  std::string name;  // may be empty for INTO TABLE (the caller supplies the table)
  std::size_t pos = 0;
};

struct SelectStmt {
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<TableRef> from;
  ExprPtr where;
  std::vector<ExprPtr> group_by;
  ExprPtr having;
  std::vector<OrderItem> order_by;
  IntoClause into;
};

// FoxPro commands.
struct SetCommand {    // set default to "x" | set deleted on | set point to "." ...
  std::string option;  // lower case: default, deleted, sysformats, point, exact, safety, talk
  std::string value;   // "on"/"off" for switches, the text for "to"
};
struct SelectAreaCommand {
  std::string alias;
};  // SELECT qcur
struct GoCommand {
  bool top = true;
};  // go top | go bottom
struct UseCommand {
  std::string table;
  bool exclusive = false;
};  // empty table: close the area
struct DeleteForCommand {
  ExprPtr condition;
};
struct PackCommand {};
struct CloseCommand {
  std::string what;
};  // data, databases, all, tables
struct ClearMemoryCommand {};

using Command = std::variant<SelectStmt, SetCommand, SelectAreaCommand, GoCommand, UseCommand,
                             DeleteForCommand, PackCommand, CloseCommand, ClearMemoryCommand>;

}  // namespace orv::foxpro
