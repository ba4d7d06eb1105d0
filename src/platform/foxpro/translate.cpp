// Translation of the dialect into SQLite SQL. This is the only file that assembles SQL text from
// pieces of a statement; every piece is either a name checked against the catalogue (and quoted),
// an operator or function of our own, or a ?N placeholder for a bound value.
#include "platform/foxpro/translate.h"

#include <charconv>
#include <utility>

#include "base/ascii.h"
#include "platform/foxpro/functions.h"
#include "platform/foxpro/messages.h"
#include "platform/foxpro/sqlite_util.h"

namespace orv::foxpro {
namespace {

// What is known of an expression's type before it runs. kUnknown covers NULL, undeclared columns
// and declarations TypeOfDecl does not recognise; type checks let it pass and leave the decision
// to run time.
enum class SqlType { kUnknown, kNumber, kText, kLogical };

// A translated expression with what its parent needs to know about it. The sql text must stay a
// single unit (a name, a placeholder, a call or something in parentheses), because parents splice
// it between operators without adding parentheses around it.
struct Typed {
  std::string sql;
  SqlType type = SqlType::kUnknown;
  // Set for columns of every type, but it only matters when Compare turns it into a fox_cmp flag.
  bool padded = false;      // a stored field (blank-padded in the xBase engine)
  bool aggregate = false;   // holds an aggregate function
  bool real = false;        // a number with a fraction part (REAL column type when stored)
  bool is_column = false;   // a plain column reference
  std::string column_name;  // its name as stored
  // Also carried over by MIN and MAX from their argument, so that DeclOf can give the result the
  // field's own declaration.
  std::string decl_type;    // its declared type
};

// The clause being translated decides two things: whether aggregates are allowed (not in kWhere,
// kGroup or kEval) and whether a bare name may mean a result column (kGroup, kHaving and kOrder
// only).
enum class Clause { kSelect, kWhere, kGroup, kHaving, kOrder, kEval };

// Holds its own copy of the table description, so it does not depend on how long the catalogue's
// lookup result lives.
struct Source {
  std::string alias;
  TableInfo info;
};

struct Item {
  std::string name;  // output name, upper case
  Typed typed;
};

// Sorts a declared type by substring, and the order of the tests counts: text words win over INT,
// and INT wins over REAL. VARCHAR(20) gives text, DOUBLE a number with real set, NUMERIC(10,2) a
// number with real unset, and DATE gives kUnknown. It never returns kLogical. `real` is reset
// first, so the caller's old value cannot leak through.
SqlType TypeOfDecl(std::string_view decl, bool& real) {
  real = false;
  const std::string d = ascii::Upper(decl);
  if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos ||
      d.find("CLOB") != std::string::npos)
    return SqlType::kText;
  if (d.find("INT") != std::string::npos) return SqlType::kNumber;
  if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
      d.find("DOUB") != std::string::npos) {
    real = true;
    return SqlType::kNumber;
  }
  if (d.find("NUM") != std::string::npos || d.find("DEC") != std::string::npos)
    return SqlType::kNumber;
  return SqlType::kUnknown;
}

// Logicals count as numbers because they are 1 and 0 in the SQL. An unknown type is not numeric
// here, and it is not text either, so callers must test for both.
bool IsNumeric(SqlType t) { return t == SqlType::kNumber || t == SqlType::kLogical; }

// = and == share one SQL operator; what sets them apart is the kExactCompare flag that Compare
// passes to fox_cmp.
const char* SqlOp(Op op) {
  switch (op) {
    case Op::kEq:
    case Op::kEqEq:
      return "=";
    case Op::kNe:
      return "<>";
    case Op::kLt:
      return "<";
    case Op::kLe:
      return "<=";
    case Op::kGt:
      return ">";
    case Op::kGe:
      return ">=";
    default:
      return "=";
  }
}

// Translates one statement and is then spent: sources, binds and result columns pile up in the
// members, and the binds are moved out into the finished query. The public methods register the
// tables first, since Column can only resolve names against sources already added.
class Translator {
 public:
  explicit Translator(const TranslateOptions& opt) : opt_(opt) {}

  Result<SqlQuery> Select(const SelectStmt& s, const Catalogue& cat);
  Result<SqlQuery> Condition(const Expr& e, const TableInfo& table);
  Result<SqlQuery> Evaluate(const Expr& e, const TableInfo* table, std::string_view alias,
                            std::optional<std::int64_t> rowid);

 private:
  Status Error(std::string what, std::size_t pos) const {
    return Status::Invalid(msg::At(what, pos));
  }
  // Stores the value and returns its numbered placeholder: the third value bound gives ?3. Because
  // the number is part of the text, a fragment can be repeated or moved to another clause and
  // still refer to the same value.
  std::string Bind(Value v) {
    binds_.push_back(std::move(v));
    return "?" + std::to_string(binds_.size());
  }
  const Source* FindSource(std::string_view alias) const {
    for (const Source& s : sources_)
      if (ascii::EqualsIgnoreCase(s.alias, alias)) return &s;
    return nullptr;
  }
  const Item* FindItem(std::string_view name) const {
    for (const Item& it : items_)
      if (ascii::EqualsIgnoreCase(it.name, name)) return &it;
    return nullptr;
  }

  Result<Typed> Translate(const Expr& e, Clause c);
  Result<Typed> Column(const Expr& e, Clause c);
  Result<Typed> Call(const Expr& e, Clause c);
  Result<Typed> Compare(Op op, Typed l, Typed r, std::size_t pos);
  Result<std::string> AsCondition(const Expr& e, Clause c);
  // Only known text is refused as a condition. Numbers and unknown types pass, as SQLite itself
  // tests them for being non-zero.
  Result<std::string> CondOf(const Typed& t, std::size_t pos) {
    if (t.type == SqlType::kText) return Error(std::string(msg::kTypeMismatch), pos);
    return t.sql;
  }
  // An alias must be unique regardless of case, or a qualified name would be ambiguous; a table
  // joined to itself therefore needs a second alias.
  Status AddSource(const TableInfo& info, std::string alias, std::size_t pos) {
    if (FindSource(alias)) return Error(msg::AliasTwice(alias), pos);
    sources_.push_back(Source{std::move(alias), info});
    return Status::Ok();
  }
  // Qualifies with the alias, not the table name, since the alias is what the FROM clause exposes.
  // The text has the form "alias"."column".
  Typed ColumnTyped(const Source& src, const ColumnInfo& col) const {
    Typed t;
    t.sql = QuoteName(src.alias) + "." + QuoteName(col.name);
    t.type = TypeOfDecl(col.decl_type, t.real);
    t.padded = true;
    t.is_column = true;
    t.column_name = col.name;
    t.decl_type = col.decl_type;
    return t;
  }
  // One "not deleted" test per table that has the deletion column, joined with AND. Empty when no
  // table has one, so callers must check before adding their own AND.
  std::string DeletedFilter() const {
    std::string out;
    for (const Source& s : sources_) {
      if (!s.info.has_deleted) continue;
      if (!out.empty()) out += " AND ";
      out += QuoteName(s.alias) + "." + QuoteName(kDeletedColumn) + " = 0";
    }
    return out;
  }

  // A reference: the options must outlive the translator, which holds for the entry points below,
  // as they use it within a single call.
  const TranslateOptions& opt_;
  std::vector<Source> sources_;
  std::vector<Value> binds_;
  std::vector<Item> items_;
  bool items_ready_ = false;  // GROUP BY, HAVING and ORDER BY may name result columns
};

// Walks the expression tree from the leaves up. Operands are translated before the operator is
// chosen, because their types decide between a plain SQL operator, a fox_ function and a type
// error. Each branch has to pass the aggregate flag upwards, since Select relies on it to tell a
// grouped query from a plain one.
Result<Typed> Translator::Translate(const Expr& e, Clause c) {
  Typed t;
  switch (e.kind) {
    case ExprKind::kNumber: {
      // A literal without a point or exponent is tried as a 64-bit integer first. If it does not
      // fit, as with 99999999999999999999, it falls through and is bound as a double, but real
      // stays false because it was written without a fraction.
      const bool is_int = e.text.find_first_of(".eE") == std::string::npos;
      if (is_int) {
        std::int64_t i = 0;
        auto res = std::from_chars(e.text.data(), e.text.data() + e.text.size(), i);
        if (res.ec == std::errc() && res.ptr == e.text.data() + e.text.size()) {
          t.sql = Bind(Value::Integer(i));
          t.type = SqlType::kNumber;
          return t;
        }
      }
      double d = 0;
      std::string_view num = e.text;
      auto res = std::from_chars(num.data(), num.data() + num.size(), d);
      if (res.ec != std::errc())
        return Error("Number " + msg::Quoted(e.text) + " is out of range", e.pos);
      t.sql = Bind(Value::Real(d));
      t.type = SqlType::kNumber;
      t.real = !is_int;
      return t;
    }
    case ExprKind::kString:
      t.sql = Bind(Value::Text(e.text));
      t.type = SqlType::kText;
      return t;
    case ExprKind::kLogical:
      // Written out directly instead of bound: the text is one of two constants of our own.
      t.sql = e.text == "T" ? "1" : "0";
      t.type = SqlType::kLogical;
      return t;
    case ExprKind::kNull:
      // The type stays kUnknown, so NULL can stand next to text or numbers without a mismatch.
      t.sql = "NULL";
      return t;
    case ExprKind::kParam: {
      if (opt_.params) {
        for (const Param& p : *opt_.params) {
          if (!ascii::EqualsIgnoreCase(p.name, e.text)) continue;
          // Each mention of a parameter binds its value again, so a name used twice takes two
          // placeholders.
          t.sql = Bind(p.value);
          switch (p.value.kind()) {
            case Value::Kind::kText:
              t.type = SqlType::kText;
              break;
            case Value::Kind::kInteger:
              t.type = SqlType::kNumber;
              break;
            case Value::Kind::kReal:
              t.type = SqlType::kNumber;
              t.real = true;
              break;
            case Value::Kind::kLogical:
              t.type = SqlType::kLogical;
              break;
            // A null parameter keeps kUnknown and so behaves like a NULL literal in the type
            // checks.
            case Value::Kind::kNull:
              break;
          }
          return t;
        }
      }
      return Error(msg::UnboundParam(e.text), e.pos);
    }
    case ExprKind::kColumn:
      return Column(e, c);
    case ExprKind::kCall:
      return Call(e, c);
    case ExprKind::kUnary: {
      if (e.op == Op::kNot) {
        auto inner = Translate(*e.args[0], c);
        if (!inner.ok()) return inner.status();
        auto cond = CondOf(*inner, e.args[0]->pos);
        if (!cond.ok()) return cond.status();
        t.sql = "(NOT " + *cond + ")";
        t.type = SqlType::kLogical;
        t.aggregate = inner->aggregate;
        return t;
      }
      auto inner = Translate(*e.args[0], c);
      if (!inner.ok()) return inner.status();
      if (inner->type == SqlType::kText) return Error(std::string(msg::kTypeMismatch), e.pos);
      // Literals are bound and nested expressions are in parentheses, so two minus signs never
      // meet: minus minus 5 gives (-(-?1)), not the "--" that starts an SQL comment.
      t.sql = "(-" + inner->sql + ")";
      t.type = SqlType::kNumber;
      t.real = inner->real;
      t.aggregate = inner->aggregate;
      return t;
    }
    case ExprKind::kBinary: {
      if (e.op == Op::kAnd || e.op == Op::kOr) {
        auto l = Translate(*e.args[0], c);
        if (!l.ok()) return l.status();
        auto r = Translate(*e.args[1], c);
        if (!r.ok()) return r.status();
        auto lc = CondOf(*l, e.args[0]->pos);
        if (!lc.ok()) return lc.status();
        auto rc = CondOf(*r, e.args[1]->pos);
        if (!rc.ok()) return rc.status();
        t.sql = "(" + *lc + (e.op == Op::kAnd ? " AND " : " OR ") + *rc + ")";
        t.type = SqlType::kLogical;
        t.aggregate = l->aggregate || r->aggregate;
        return t;
      }
      auto l = Translate(*e.args[0], c);
      if (!l.ok()) return l.status();
      auto r = Translate(*e.args[1], c);
      if (!r.ok()) return r.status();
      switch (e.op) {
        case Op::kEq:
        case Op::kEqEq:
        case Op::kNe:
        case Op::kLt:
        case Op::kLe:
        case Op::kGt:
        case Op::kGe:
          return Compare(e.op, std::move(*l), std::move(*r), e.pos);
        case Op::kContains:
          // Only operands known to be numeric are refused; unknown types are left to fox_contains.
          if (IsNumeric(l->type) || IsNumeric(r->type))
            return Error(std::string(msg::kTypeMismatch), e.pos);
          t.sql = "fox_contains(" + l->sql + ", " + r->sql + ")";
          t.type = SqlType::kLogical;
          t.aggregate = l->aggregate || r->aggregate;
          return t;
        case Op::kAdd:
          t.aggregate = l->aggregate || r->aggregate;
          // With text on one side, a known number on the other is an error. Two texts use SQL's
          // own concatenation; text beside an unknown type goes to fox_add, which sees the actual
          // values at run time.
          if (l->type == SqlType::kText || r->type == SqlType::kText) {
            if (IsNumeric(l->type) || IsNumeric(r->type))
              return Error(std::string(msg::kTypeMismatch), e.pos);
            if (l->type == SqlType::kText && r->type == SqlType::kText) {
              t.sql = "(" + l->sql + " || " + r->sql + ")";
            } else {
              t.sql = "fox_add(" + l->sql + ", " + r->sql + ")";
            }
            t.type = SqlType::kText;
            return t;
          }
          if (IsNumeric(l->type) && IsNumeric(r->type)) {
            t.sql = "(" + l->sql + " + " + r->sql + ")";
            t.type = SqlType::kNumber;
            t.real = l->real || r->real;
            return t;
          }
          // Neither side is text and at least one is unknown, so the result type stays kUnknown as
          // well: it may turn out to be a sum or a concatenation.
          t.sql = "fox_add(" + l->sql + ", " + r->sql + ")";
          return t;
        case Op::kSub:
        case Op::kMul:
        case Op::kDiv:
        case Op::kMod: {
          if (l->type == SqlType::kText || r->type == SqlType::kText)
            return Error(std::string(msg::kTypeMismatch), e.pos);
          t.aggregate = l->aggregate || r->aggregate;
          t.type = SqlType::kNumber;
          t.real = l->real || r->real;
          if (e.op == Op::kDiv) {
            // SQLite divides two integers as integers, so 1 / 2 would give 0. The cast of the left
            // side makes it 0.5, and the result always counts as real.
            t.sql = "(CAST(" + l->sql + " AS REAL) / " + r->sql + ")";
            t.real = true;
          } else {
            const char* op = e.op == Op::kSub ? " - " : (e.op == Op::kMul ? " * " : " % ");
            t.sql = "(" + l->sql + op + r->sql + ")";
          }
          return t;
        }
        case Op::kPow:
          return Error("The power operator is not supported", e.pos);
        default:
          return Error("Unknown operator", e.pos);
      }
    }
    // IN becomes a chain of = comparisons, so each list entry follows the same blank and type
    // rules as a written =. For a numeric field N, N IN (3, 5) gives (("T"."N" = ?1) OR ("T"."N" =
    // ?2)).
    case ExprKind::kIn: {
      auto l = Translate(*e.args[0], c);
      if (!l.ok()) return l.status();
      std::string sql = "(";
      t.aggregate = l->aggregate;
      for (std::size_t k = 1; k < e.args.size(); ++k) {
        auto r = Translate(*e.args[k], c);
        if (!r.ok()) return r.status();
        // The left side is copied, not moved, because every list entry needs it again. Its
        // placeholders are repeated in the text but its values are bound only once.
        auto cmp = Compare(Op::kEq, *l, std::move(*r), e.args[k]->pos);
        if (!cmp.ok()) return cmp.status();
        if (k > 1) sql += " OR ";
        sql += cmp->sql;
        t.aggregate = t.aggregate || cmp->aggregate;
      }
      sql += ")";
      t.sql = e.negated ? "(NOT " + sql + ")" : sql;
      t.type = SqlType::kLogical;
      return t;
    }
    case ExprKind::kLike: {
      auto l = Translate(*e.args[0], c);
      if (!l.ok()) return l.status();
      auto p = Translate(*e.args[1], c);
      if (!p.ok()) return p.status();
      if (IsNumeric(l->type) || IsNumeric(p->type))
        return Error(std::string(msg::kTypeMismatch), e.pos);
      std::string sql = "fox_like(" + l->sql + ", " + p->sql;
      if (e.args.size() > 2) {
        auto esc = Translate(*e.args[2], c);
        if (!esc.ok()) return esc.status();
        sql += ", " + esc->sql;
      }
      sql += ")";
      t.sql = e.negated ? "(NOT " + sql + ")" : sql;
      t.type = SqlType::kLogical;
      t.aggregate = l->aggregate || p->aggregate;
      return t;
    }
  }
  return Error("Unknown expression", e.pos);
}

Result<std::string> Translator::AsCondition(const Expr& e, Clause c) {
  auto t = Translate(e, c);
  if (!t.ok()) return t.status();
  return CondOf(*t, e.pos);
}

// Picks the cheapest form that still compares the way the dialect does: plain SQL for two numbers
// or two stored text fields, fox_cmp for the rest. The order of the tests matters, since the
// mismatch check must come after the numeric case and before the fallback.
Result<Typed> Translator::Compare(Op op, Typed l, Typed r, std::size_t pos) {
  Typed t;
  t.type = SqlType::kLogical;
  t.aggregate = l.aggregate || r.aggregate;
  if (IsNumeric(l.type) && IsNumeric(r.type)) {
    t.sql = "(" + l.sql + " " + SqlOp(op) + " " + r.sql + ")";
    return t;
  }
  // A column on either side lifts the error, because SQLite does not hold a column to its declared
  // type; such pairs go on to fox_cmp. So 5 = 'a' fails here, while a text field compared with 5
  // is translated.
  if (((IsNumeric(l.type) && r.type == SqlType::kText) ||
       (l.type == SqlType::kText && IsNumeric(r.type))) &&
      !l.is_column && !r.is_column) {
    // A number against a text that is no stored field can never compare.
    return Error(std::string(msg::kTypeMismatch), pos);
  }
  if (l.type == SqlType::kText && r.type == SqlType::kText && l.padded && r.padded) {
    // Two stored fields: stored without trailing blanks, so plain comparison is FoxPro's.
    t.sql = "(" + l.sql + " " + SqlOp(op) + " " + r.sql + ")";
    return t;
  }
  // The flags tell fox_cmp which side is a stored field and whether == was written. Its result is
  // then compared with 0, so the operator works on the sign: A >= 'x' becomes (fox_cmp(A, ?1,
  // flags) >= 0).
  int flags = 0;
  if (l.padded) flags |= kLeftPadded;
  if (r.padded) flags |= kRightPadded;
  if (op == Op::kEqEq) flags |= kExactCompare;
  t.sql =
      "(fox_cmp(" + l.sql + ", " + r.sql + ", " + std::to_string(flags) + ") " + SqlOp(op) + " 0)";
  return t;
}

// Resolves a name in a fixed order: result columns (in GROUP BY, HAVING and ORDER BY), then table
// columns, then variables. A field therefore hides a variable of the same name. A qualified name
// is looked up in its own table only, with no fallback.
Result<Typed> Translator::Column(const Expr& e, Clause c) {
  if (e.qualifier.empty() && items_ready_ &&
      (c == Clause::kGroup || c == Clause::kHaving || c == Clause::kOrder)) {
    if (const Item* it = FindItem(e.text)) {
      // Grouping by an aggregate is impossible, so the name falls through to the table column: in
      // SELECT SUM(qty) AS qty ... GROUP BY qty, the grouping is by the field.
      if (!(c == Clause::kGroup && it->typed.aggregate)) return it->typed;
    }
  }
  if (!e.qualifier.empty()) {
    const Source* src = FindSource(e.qualifier);
    if (!src)
      return Error(
          msg::UnknownColumn(e.qualifier + "." + e.text) + ": " + msg::UnknownAlias(e.qualifier),
          e.pos);
    const int idx = src->info.ColumnIndex(e.text);
    if (idx < 0) return Error(msg::UnknownColumn(e.qualifier + "." + e.text), e.pos);
    return ColumnTyped(*src, src->info.columns[static_cast<std::size_t>(idx)]);
  }
  // An unqualified name belongs to the first table of the FROM list that has it.
  for (const Source& src : sources_) {
    const int idx = src.info.ColumnIndex(e.text);
    if (idx >= 0) return ColumnTyped(src, src.info.columns[static_cast<std::size_t>(idx)]);
  }
  if (opt_.variables) {
    // A variable's current value is bound at translation time, so the query keeps that value even
    // if the variable changes before it runs.
    if (auto v = opt_.variables(e.text)) {
      Typed t;
      t.sql = Bind(*v);
      if (v->is_text())
        t.type = SqlType::kText;
      else if (v->kind() == Value::Kind::kLogical)
        t.type = SqlType::kLogical;
      else if (v->is_number()) {
        t.type = SqlType::kNumber;
        t.real = v->kind() == Value::Kind::kReal;
      }
      return t;
    }
    // Without tables the name can only have been a variable, so the message says so; with tables
    // it is reported as an unknown column.
    if (sources_.empty()) return Error(msg::UnknownVariable(e.text), e.pos);
  }
  return Error(msg::UnknownColumn(e.text), e.pos);
}

// Function names are compared exactly with lower-case literals, so e.text must arrive in lower
// case. Aggregates and EOF return early; for the other functions the arguments are translated
// first and the count is checked per function, always before args is indexed.
Result<Typed> Translator::Call(const Expr& e, Clause c) {
  const std::string& fn = e.text;
  const std::size_t argc = e.args.size();
  auto arity = [&](std::size_t lo, std::size_t hi) -> Status {
    if (argc < lo || argc > hi) return Error(msg::WrongArguments(fn), e.pos);
    return Status::Ok();
  };
  std::vector<Typed> args;
  auto translate_args = [&](Clause clause) -> Status {
    for (const ExprPtr& a : e.args) {
      auto t = Translate(*a, clause);
      if (!t.ok()) return t.status();
      args.push_back(std::move(*t));
    }
    return Status::Ok();
  };
  Typed t;
  const bool is_aggregate =
      fn == "sum" || fn == "count" || fn == "cnt" || fn == "min" || fn == "max" || fn == "avg";
  if (is_aggregate) {
    if (c == Clause::kWhere || c == Clause::kGroup || c == Clause::kEval)
      return Error(std::string(msg::kAggregateNotAllowed), e.pos);
    // COUNT(*) has no argument to translate, so it returns before the check for exactly one
    // argument. No other aggregate accepts the star.
    if (e.star) {
      if (fn != "count" && fn != "cnt") return Error(msg::WrongArguments(fn), e.pos);
      t.sql = "COUNT(*)";
      t.type = SqlType::kNumber;
      t.aggregate = true;
      return t;
    }
    ORV_RETURN_IF_ERROR(arity(1, 1));
    // The argument of an aggregate is read per row: result names are not visible inside it.
    ORV_RETURN_IF_ERROR(translate_args(Clause::kSelect));
    // The flag travels up through nested expressions, so MAX(1 + SUM(x)) is caught as well as
    // MAX(SUM(x)).
    if (args[0].aggregate) return Error("Aggregate functions cannot be nested", e.pos);
    const std::string distinct = e.distinct ? "DISTINCT " : "";
    t.aggregate = true;
    if (fn == "sum") {
      if (args[0].type == SqlType::kText) return Error(std::string(msg::kTypeMismatch), e.pos);
      // SQL's SUM over no rows is NULL; COALESCE turns it into 0.
      t.sql = "COALESCE(SUM(" + distinct + args[0].sql + "), 0)";
      t.type = SqlType::kNumber;
      t.real = args[0].real;
    } else if (fn == "count" || fn == "cnt") {
      t.sql = "COUNT(" + distinct + args[0].sql + ")";
      t.type = SqlType::kNumber;
    } else if (fn == "avg") {
      t.sql = "AVG(" + distinct + args[0].sql + ")";
      t.type = SqlType::kNumber;
      t.real = true;
    } else {
      // DISTINCT is left out because repeated values cannot change a minimum or maximum. The
      // argument's type and declaration carry over, so MAX of a CHAR(20) field is still declared
      // CHAR(20).
      t.sql = (fn == "min" ? "MIN(" : "MAX(") + args[0].sql + ")";
      t.type = args[0].type;
      t.real = args[0].real;
      t.decl_type = args[0].decl_type;
    }
    return t;
  }
  if (e.star || e.distinct) return Error(msg::WrongArguments(fn), e.pos);
  // Answered from the state passed in the options, not by the SQL. It returns before the arguments
  // are translated, so an argument is never looked up as a column.
  if (fn == "eof") {
    ORV_RETURN_IF_ERROR(arity(0, 1));
    if (!opt_.eof.has_value()) return Error(std::string(msg::kNoTableInArea), e.pos);
    t.sql = *opt_.eof ? "1" : "0";
    t.type = SqlType::kLogical;
    return t;
  }
  ORV_RETURN_IF_ERROR(translate_args(c));
  for (const Typed& a : args) t.aggregate = t.aggregate || a.aggregate;
  // Refuses known numbers, even when they come from a column, and lets unknown types through.
  auto need_text = [&](std::size_t i) -> Status {
    if (IsNumeric(args[i].type)) return Error(std::string(msg::kTypeMismatch), e.args[i]->pos);
    return Status::Ok();
  };
  // Less strict than need_text: a text column passes, since its stored value may still be a
  // number, while a text expression is refused. INT('5') is an error, INT(name) is not.
  auto need_number = [&](std::size_t i) -> Status {
    if (args[i].type == SqlType::kText && !args[i].is_column)
      return Error(std::string(msg::kTypeMismatch), e.args[i]->pos);
    return Status::Ok();
  };
  if (fn == "trim" || fn == "rtrim" || fn == "ltrim" || fn == "alltrim") {
    ORV_RETURN_IF_ERROR(arity(1, 1));
    ORV_RETURN_IF_ERROR(need_text(0));
    const char* impl =
        fn == "ltrim" ? "fox_ltrim(" : (fn == "alltrim" ? "fox_alltrim(" : "fox_rtrim(");
    // padded stays false: the result no longer has the field's width, so Compare must not treat it
    // as a blank-padded field.
    t.sql = impl + args[0].sql + ")";
    t.type = SqlType::kText;
    return t;
  }
  if (fn == "lower" || fn == "upper") {
    ORV_RETURN_IF_ERROR(arity(1, 1));
    ORV_RETURN_IF_ERROR(need_text(0));
    // fn is one of two fixed names at this point, so it can go into the SQL as it is.
    t.sql = fn + "(" + args[0].sql + ")";
    t.type = SqlType::kText;
    t.padded = args[0].padded;  // lower() of a field keeps its width
    return t;
  }
  if (fn == "val") {
    ORV_RETURN_IF_ERROR(arity(1, 1));
    t.sql = "fox_val(" + args[0].sql + ")";
    t.type = SqlType::kNumber;
    t.real = true;
    return t;
  }
  if (fn == "int") {
    ORV_RETURN_IF_ERROR(arity(1, 1));
    ORV_RETURN_IF_ERROR(need_number(0));
    // INT(): the whole part, cut towards zero.
    t.sql = "CAST(" + args[0].sql + " AS INTEGER)";
    t.type = SqlType::kNumber;
    return t;
  }
  if (fn == "str") {
    ORV_RETURN_IF_ERROR(arity(1, 3));
    ORV_RETURN_IF_ERROR(need_number(0));
    for (std::size_t i = 1; i < argc; ++i) ORV_RETURN_IF_ERROR(need_number(i));
    // STR(x) means STR(x, 10, 0). The defaults are bound like written arguments, so fox_str always
    // gets the same four arguments, the last being the decimal point from the options.
    const std::string width = argc > 1 ? args[1].sql : Bind(Value::Integer(10));
    const std::string decimals = argc > 2 ? args[2].sql : Bind(Value::Integer(0));
    t.sql = "fox_str(" + args[0].sql + ", " + width + ", " + decimals + ", " +
            Bind(Value::Text(std::string(1, opt_.point))) + ")";
    t.type = SqlType::kText;
    return t;
  }
  if (fn == "at") {
    ORV_RETURN_IF_ERROR(arity(2, 3));
    ORV_RETURN_IF_ERROR(need_text(0));
    ORV_RETURN_IF_ERROR(need_text(1));
    t.sql = "fox_at(" + args[0].sql + ", " + args[1].sql;
    if (argc > 2) t.sql += ", " + args[2].sql;
    t.sql += ")";
    t.type = SqlType::kNumber;
    return t;
  }
  if (fn == "iif") {
    ORV_RETURN_IF_ERROR(arity(3, 3));
    auto cond = CondOf(args[0], e.args[0]->pos);
    if (!cond.ok()) return cond.status();
    t.sql = "(CASE WHEN " + *cond + " THEN " + args[1].sql + " ELSE " + args[2].sql + " END)";
    // The type comes from the first branch unless that is unknown: IIF(c, NULL, 5) is a number.
    // real is set if either branch has a fraction, so the declared type can hold both.
    t.type = args[1].type != SqlType::kUnknown ? args[1].type : args[2].type;
    t.real = args[1].real || args[2].real;
    return t;
  }
  return Error(msg::UnknownFunction(fn), e.pos);
}

// Declared type for an output column. A column's own declaration wins even when it is empty.
// Otherwise the type decides: COUNT gives NUMERIC, AVG gives REAL, LOWER(name) gives TEXT, and a
// logical is INTEGER because it is held as 1 or 0.
std::string DeclOf(const Typed& t) {
  if (t.is_column || !t.decl_type.empty()) return t.decl_type;
  switch (t.type) {
    case SqlType::kText:
      return "TEXT";
    case SqlType::kLogical:
      return "INTEGER";
    case SqlType::kNumber:
      return t.real ? "REAL" : "NUMERIC";
    case SqlType::kUnknown:
      return "";
  }
  return "";
}

// Names an item that has no alias. A column keeps its name, SUM(t.qty) becomes SUM_QTY, and both
// COUNT and CNT become CNT. The counter only advances for the rest, so SELECT a + 1, b, c * 2
// yields EXP_1, B, EXP_2.
std::string DerivedName(const Expr& e, const Typed& t, int& exp_counter) {
  if (t.is_column) return ascii::Upper(t.column_name);
  if (e.kind == ExprKind::kCall) {
    if (e.text == "count" || e.text == "cnt") return "CNT";
    if ((e.text == "sum" || e.text == "min" || e.text == "max" || e.text == "avg") &&
        e.args.size() == 1 && e.args[0]->kind == ExprKind::kColumn)
      return ascii::Upper(e.text) + "_" + ascii::Upper(e.args[0]->text);
  }
  return "EXP_" + std::to_string(++exp_counter);
}

// Later columns of a name already taken get _B, _C, ... (the first keeps the plain name).
void MakeNamesUnique(std::vector<Item>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    int dup = 0;
    // Only earlier items count as duplicates, which is why the first one keeps its plain name.
    for (std::size_t j = 0; j < i; ++j)
      if (ascii::EqualsIgnoreCase(items[j].name, items[i].name)) ++dup;
    if (dup == 0) continue;
    std::string base = items[i].name;
    for (char letter = 'B';; ++letter) {
      std::string candidate = base + "_" + std::string(1, letter);
      bool taken = false;
      // The candidate is checked against the whole list, later items included, so a suffix cannot
      // collide with a name still to come. Three columns called NAME become NAME, NAME_B and
      // NAME_C: the third finds _B already given to the second.
      for (const Item& it : items) taken = taken || ascii::EqualsIgnoreCase(it.name, candidate);
      if (!taken || letter == 'Z') {
        items[i].name = candidate;
        break;
      }
    }
  }
}

// Applied only to the result columns. WHERE, GROUP BY and HAVING use the raw expression, so
// fox_store has no influence on filtering or grouping.
std::string StoredExpr(const Typed& t) {
  if (t.is_column || IsNumeric(t.type)) return t.sql;
  return "fox_store(" + t.sql + ")";
}

// Tells whether a GROUP BY or ORDER BY term is a column position, counted from 1. Only plain
// digits qualify: with three columns 2 is a position, while 0, 4 and 2.0 are not. pos is written
// only on success.
bool PositionOf(const Expr& e, std::size_t count, std::size_t& pos) {
  if (e.kind != ExprKind::kNumber || e.text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  std::size_t n = 0;
  auto res = std::from_chars(e.text.data(), e.text.data() + e.text.size(), n);
  if (res.ec != std::errc() || n < 1 || n > count) return false;
  pos = n;
  return true;
}

// The steps depend on each other: tables first, so that names resolve; then the items, since later
// clauses may refer to them by name or position; then the clauses; and the text last. Placeholders
// are numbered in order of translation, which need not be their order in the final SQL.
Result<SqlQuery> Translator::Select(const SelectStmt& s, const Catalogue& cat) {
  for (const TableRef& ref : s.from) {
    auto found = cat.Find(ref.name);
    if (!found.ok()) return found.status();
    // A failed lookup and a missing table are kept apart: the first passes its own status on, the
    // second is NotFound with the position in the statement.
    if (!found->has_value()) return Status::NotFound(msg::At(msg::UnknownTable(ref.name), ref.pos));
    ORV_RETURN_IF_ERROR(AddSource(**found, ref.alias.empty() ? ref.name : ref.alias, ref.pos));
  }
  int exp_counter = 0;
  for (const SelectItem& item : s.items) {
    // An item without an expression is a star. It expands to the columns of every table, or of the
    // one named before the star, in FROM order. If nothing matched, the qualifier is unknown or
    // there is no FROM list.
    if (!item.expr) {
      bool any = false;
      for (const Source& src : sources_) {
        if (!item.star_qualifier.empty() &&
            !ascii::EqualsIgnoreCase(src.alias, item.star_qualifier))
          continue;
        any = true;
        for (const ColumnInfo& col : src.info.columns)
          items_.push_back(Item{ascii::Upper(col.name), ColumnTyped(src, col)});
      }
      if (!any) return Error(msg::UnknownAlias(item.star_qualifier), item.pos);
      continue;
    }
    auto t = Translate(*item.expr, Clause::kSelect);
    if (!t.ok()) return t.status();
    std::string name =
        item.alias.empty() ? DerivedName(*item.expr, *t, exp_counter) : ascii::Upper(item.alias);
    items_.push_back(Item{std::move(name), std::move(*t)});
  }
  // Must run before items_ready_ is set: from then on the clauses look columns up by their final
  // names.
  MakeNamesUnique(items_);
  items_ready_ = true;

  std::string where = DeletedFilter();
  if (s.where) {
    auto cond = AsCondition(*s.where, Clause::kWhere);
    if (!cond.ok()) return cond.status();
    where = where.empty() ? *cond : where + " AND " + *cond;
  }
  std::vector<std::string> group;
  for (const ExprPtr& g : s.group_by) {
    std::size_t pos = 0;
    if (PositionOf(*g, items_.size(), pos)) {
      // The item's expression is repeated instead of its position. Its placeholders carry their
      // numbers, so no value is bound twice.
      group.push_back(items_[pos - 1].typed.sql);
      continue;
    }
    auto t = Translate(*g, Clause::kGroup);
    if (!t.ok()) return t.status();
    if (t->aggregate) return Error(std::string(msg::kAggregateNotAllowed), g->pos);
    group.push_back(t->sql);
  }
  // Needed before HAVING is handled, as it decides whether that condition stays a HAVING or joins
  // the WHERE.
  bool aggregate = !group.empty();
  for (const Item& it : items_) aggregate = aggregate || it.typed.aggregate;
  std::string having;
  if (s.having) {
    auto t = Translate(*s.having, Clause::kHaving);
    if (!t.ok()) return t.status();
    auto cond = CondOf(*t, s.having->pos);
    if (!cond.ok()) return cond.status();
    if (aggregate || t->aggregate) {
      having = *cond;
    } else {
      // HAVING of a query without grouping filters rows, like WHERE.
      where = where.empty() ? *cond : where + " AND " + *cond;
    }
  }
  std::vector<std::string> order;
  for (const OrderItem& o : s.order_by) {
    std::size_t pos = 0;
    std::string term;
    if (PositionOf(*o.expr, items_.size(), pos)) {
      // Names and positions both become the column number, so the sort uses the output column
      // itself, including what StoredExpr wraps around it. Only other expressions are written out
      // in full.
      term = std::to_string(pos);
    } else if (o.expr->kind == ExprKind::kColumn && o.expr->qualifier.empty() &&
               FindItem(o.expr->text)) {
      for (std::size_t k = 0; k < items_.size(); ++k)
        if (ascii::EqualsIgnoreCase(items_[k].name, o.expr->text)) {
          term = std::to_string(k + 1);
          break;
        }
    } else {
      auto t = Translate(*o.expr, Clause::kOrder);
      if (!t.ok()) return t.status();
      term = t->sql;
    }
    order.push_back(term + (o.descending ? " DESC" : ""));
  }

  SqlQuery q;
  std::string sql = s.distinct ? "SELECT DISTINCT " : "SELECT ";
  for (std::size_t k = 0; k < items_.size(); ++k) {
    if (k > 0) sql += ", ";
    sql += StoredExpr(items_[k].typed) + " AS " + QuoteName(items_[k].name);
    // The list of output columns runs parallel to the SELECT list: entry k describes result column
    // k.
    q.columns.push_back(OutputColumn{items_[k].name, DeclOf(items_[k].typed)});
  }
  if (!sources_.empty()) {
    sql += " FROM ";
    for (std::size_t k = 0; k < sources_.size(); ++k) {
      if (k > 0) sql += ", ";
      sql += std::string(sources_[k].info.schema()) + "." + QuoteName(sources_[k].info.name) +
             " AS " + QuoteName(sources_[k].alias);
    }
  }
  if (!where.empty()) sql += " WHERE " + where;
  if (!group.empty()) {
    sql += " GROUP BY ";
    for (std::size_t k = 0; k < group.size(); ++k) sql += (k ? ", " : "") + group[k];
  }
  if (!having.empty()) sql += " HAVING " + having;
  if (!order.empty()) {
    sql += " ORDER BY ";
    for (std::size_t k = 0; k < order.size(); ++k) sql += (k ? ", " : "") + order[k];
  }
  q.sql = std::move(sql);
  q.binds = std::move(binds_);
  return q;
}

// Returns a bare condition, not a statement. Its columns are qualified with the table's own name,
// so the statement around it must expose the table under that name. Placeholders start at ?1, so
// further values have to be numbered after q.binds. The deleted-row filter is not added.
Result<SqlQuery> Translator::Condition(const Expr& e, const TableInfo& table) {
  ORV_RETURN_IF_ERROR(AddSource(table, table.name, 0));
  auto cond = AsCondition(e, Clause::kWhere);
  if (!cond.ok()) return cond.status();
  SqlQuery q;
  q.sql = *cond;
  q.binds = std::move(binds_);
  return q;
}

// Builds a SELECT of one expression for three cases: no table (constants and variables only), a
// table with a current row picked by rowid, and a table without a row. The expression is
// translated the same way in all three, because each FROM clause offers the same alias.
Result<SqlQuery> Translator::Evaluate(const Expr& e, const TableInfo* table, std::string_view alias,
                                      std::optional<std::int64_t> rowid) {
  if (table) ORV_RETURN_IF_ERROR(AddSource(*table, std::string(alias), 0));
  auto t = Translate(e, Clause::kEval);
  if (!t.ok()) return t.status();
  SqlQuery q;
  q.sql = "SELECT " + t->sql;
  if (table) {
    if (rowid) {
      q.sql += " FROM " + std::string(table->schema()) + "." + QuoteName(table->name) + " AS " +
               QuoteName(alias) + " WHERE " + QuoteName(alias) +
               ".rowid = " + Bind(Value::Integer(*rowid));
    } else {
      // At the end of the table the fields read as a blank record.
      std::string blank = "(SELECT ";
      // Builds a one-row subquery with the table's column names: NAME CHAR(20) and QTY INT give
      // (SELECT '' AS "NAME", 0 AS "QTY"). Columns of unknown type read as empty text.
      for (std::size_t k = 0; k < table->columns.size(); ++k) {
        bool real = false;
        const SqlType type = TypeOfDecl(table->columns[k].decl_type, real);
        if (k > 0) blank += ", ";
        blank += (type == SqlType::kNumber ? "0" : "''");
        blank += " AS " + QuoteName(table->columns[k].name);
      }
      // Keeps the subquery valid SQL when the table has no columns.
      if (table->columns.empty()) blank += "NULL";
      blank += ")";
      q.sql += " FROM " + blank + " AS " + QuoteName(alias);
    }
  }
  // A logical comes back from SQLite as a plain 1 or 0, so its type is named LOGICAL here; DeclOf
  // would call it INTEGER, and the reader could not tell it from a number.
  q.columns.push_back(OutputColumn{"EXP_1", t->type == SqlType::kLogical ? "LOGICAL" : DeclOf(*t)});
  q.binds = std::move(binds_);
  return q;
}

}  // namespace

// Each entry point uses a fresh Translator, so placeholders start at ?1 and nothing carries over
// between statements.
Result<SqlQuery> TranslateSelect(const SelectStmt& stmt, const Catalogue& catalogue,
                                 const TranslateOptions& options) {
  Translator t(options);
  return t.Select(stmt, catalogue);
}

Result<SqlQuery> TranslateCondition(const Expr& condition, const TableInfo& table,
                                    const TranslateOptions& options) {
  Translator t(options);
  return t.Condition(condition, table);
}

Result<SqlQuery> TranslateEvaluate(const Expr& expr, const TableInfo* table, std::string_view alias,
                                   std::optional<std::int64_t> rowid,
                                   const TranslateOptions& options) {
  Translator t(options);
  return t.Evaluate(expr, table, alias, rowid);
}

}  // namespace orv::foxpro
