/*
 * Builds a command object or an expression tree from command text by recursive descent without
 * backtracking. ParseCommand and ParseExpression tokenize first and hand the tokens to a Parser,
 * whose index i_ only moves forward. The expression methods call one another from the loosest
 * operator to the tightest, Or down to Primary, and return null on failure; the clause methods
 * return false. Neither result carries a message: Expect notes what would have fitted at the
 * current token, and SyntaxError words the error from those notes. A failing branch must therefore
 * call Expect, or set too_deep_, before it returns.
 */
#include "platform/foxpro/parser.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "platform/foxpro/lexer.h"

namespace orv::foxpro {
namespace {

// Words that end an expression or a select item and so can never be an alias without AS.
constexpr std::string_view kReserved[] = {
    "from", "where", "group", "order", "having", "into",     "as",    "and",    "or",    "not",
    "like", "in",    "by",    "desc",  "asc",    "distinct", "force", "escape", "union",
};

// Keeps a clause word from being read as a name: without this test, "select name from t" would
// take from as the alias of name. Case is ignored.
bool IsReserved(std::string_view word) {
  for (std::string_view r : kReserved)
    if (ascii::EqualsIgnoreCase(word, r)) return true;
  return false;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  Result<Command> ParseTop();
  Result<ExprPtr> LoneExpression();

 private:
  // No bounds check is needed as long as i_ never passes the final kEnd token. To keep that true,
  // advance only after matching a token of another kind. For the same reason t_[i_ + 1] may be
  // read once the current token is known to be a word.
  const Token& Cur() const { return t_[i_]; }
  bool AtEnd() const { return Cur().kind == TokenKind::kEnd; }

  // Records that `what` would have been accepted at the current token.
  void Expect(std::string what) {
    // Notes made at an earlier token are dropped once the parser has moved on, so the message
    // speaks only of the furthest point reached. Several rules can fail at the same token; their
    // notes add up in the order tried, without duplicates.
    if (i_ > far_) {
      far_ = i_;
      expected_.clear();
    }
    if (i_ == far_ && std::find(expected_.begin(), expected_.end(), what) == expected_.end())
      expected_.push_back(std::move(what));
  }
  bool Accept(TokenKind kind, const char* shown) {
    if (Cur().kind == kind) {
      ++i_;
      return true;
    }
    Expect(shown);
    return false;
  }
  bool IsWord(std::string_view word) const {
    return Cur().kind == TokenKind::kIdent && ascii::EqualsIgnoreCase(Cur().text, word);
  }
  bool AcceptWord(std::string_view word) {
    if (IsWord(word)) {
      ++i_;
      return true;
    }
    std::string shown = ascii::Upper(word);
    // These two words are of use only with BY, so the message shows the pair.
    if (shown == "GROUP" || shown == "ORDER") shown += " BY";
    Expect(std::move(shown));
    return false;
  }
  bool AcceptEnd() {
    if (AtEnd()) return true;
    Expect("the end of the command");
    return false;
  }
  Status SyntaxError() const;

  bool ParseSelect(SelectStmt& s);
  bool ParseSelectItem(SelectItem& item);
  bool ParseFrom(SelectStmt& s);
  bool ParseInto(IntoClause& into);
  bool ParseName(std::string& out, const char* shown);

  ExprPtr Or();
  ExprPtr And();
  ExprPtr Not();
  ExprPtr Comparison();
  ExprPtr Additive();
  ExprPtr Multiplicative();
  ExprPtr Power();
  ExprPtr Unary();
  ExprPtr Primary();

  static ExprPtr Make(ExprKind kind, std::size_t pos) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->pos = pos;
    return e;
  }
  ExprPtr Binary(Op op, ExprPtr l, ExprPtr r) {
    // l->pos has to be read before l is moved into the node. A binary node thus carries the
    // position of its left operand, not of its operator.
    auto e = Make(ExprKind::kBinary, l->pos);
    e->op = op;
    e->args.push_back(std::move(l));
    e->args.push_back(std::move(r));
    return Finish(std::move(e));
  }
  // Sets the node's height; a tree taller than kMaxHeight (a chain of thousands of operators)
  // is refused, so that translating and freeing it stay far from the stack's end.
  ExprPtr Finish(ExprPtr e) {
    // Operator loops nest to the left, so each further term of a + b + c makes the tree one level
    // taller without deepening the recursion. That is why height is limited apart from depth_.
    // Callers must test the result for null.
    int h = 0;
    for (const ExprPtr& a : e->args) h = std::max(h, a->height);
    e->height = h + 1;
    if (e->height > kMaxHeight) {
      too_deep_ = true;
      return nullptr;
    }
    return e;
  }

  std::vector<Token> t_;
  std::size_t i_ = 0;
  std::size_t far_ = 0;
  std::vector<std::string> expected_;
  static constexpr int kMaxDepth = 200;
  static constexpr int kMaxHeight = 2000;
  // Counts the calls of Or, and of Not and Unary on an operator, that are now open. Brackets raise
  // it although they add no node to the tree.
  int depth_ = 0;
  bool too_deep_ = false;
};

Status Parser::SyntaxError() const {
  if (too_deep_) return Status::Invalid("Syntax error: the expression is nested too deeply");
  // For "use 5" the furthest token is the 5 at offset 4, which gives: Syntax error at character 5
  // near "5": expected a table name.
  const Token& at = t_[std::min(far_, t_.size() - 1)];
  std::string msg = "Syntax error at " + PositionText(at.pos);
  if (at.kind == TokenKind::kEnd)
    msg += " (the end of the command)";
  else
    msg += " near " +
           (at.kind == TokenKind::kString ? DescribeToken(at) : "\"" + DescribeToken(at) + "\"");
  if (!expected_.empty()) {
    msg += ": expected ";
    for (std::size_t k = 0; k < expected_.size(); ++k) {
      // Three entries are joined as "A, B or C".
      if (k > 0) msg += (k + 1 == expected_.size()) ? " or " : ", ";
      msg += expected_[k];
    }
  }
  return Status::Invalid(msg);
}

bool Parser::ParseName(std::string& out, const char* shown) {
  // Reserved words are accepted too, so "select a as order from t" gives the alias order. Callers
  // for which a name is optional test IsReserved themselves.
  if (Cur().kind == TokenKind::kIdent) {
    out = Cur().text;
    ++i_;
    return true;
  }
  Expect(shown);
  return false;
}

Result<Command> Parser::ParseTop() {
  if (IsWord("select")) {
    // "SELECT alias" alone selects a work area; anything longer is a query.
    if (t_.size() == 3 && t_[1].kind == TokenKind::kIdent) {
      return orv::foxpro::Command(SelectAreaCommand{t_[1].text});
    }
    SelectStmt s;
    if (!ParseSelect(s)) return SyntaxError();
    return orv::foxpro::Command(std::move(s));
  }
  // IsWord above records nothing, so SELECT is noted by hand to appear among the commands expected
  // when the first word is unknown.
  Expect("SELECT");
  if (AcceptWord("set")) {
    SetCommand cmd;
    if (AcceptWord("default") || AcceptWord("point")) {
      // The word just accepted is at i_ - 1. It is stored in lower case, which the comparison with
      // "point" below depends on.
      cmd.option = ascii::Lower(t_[i_ - 1].text);
      if (!AcceptWord("to")) return SyntaxError();
      if (Cur().kind == TokenKind::kString) {
        cmd.value = Cur().text;
        ++i_;
      } else if (cmd.option == "point" && AtEnd()) {
        // SET POINT TO with nothing after it means the point as separator; SET DEFAULT TO has no
        // such short form and needs its text.
        cmd.value = ".";
      } else {
        Expect("a quoted text");
        return SyntaxError();
      }
    } else if (AcceptWord("deleted") || AcceptWord("sysformats")) {
      cmd.option = ascii::Lower(t_[i_ - 1].text);
      if (AcceptWord("on"))
        cmd.value = "on";
      else if (AcceptWord("off"))
        cmd.value = "off";
      else
        return SyntaxError();
    } else {
      return SyntaxError();
    }
    if (!AcceptEnd()) return SyntaxError();
    return orv::foxpro::Command(std::move(cmd));
  }
  if (AcceptWord("go") || AcceptWord("goto")) {
    GoCommand cmd;
    if (AcceptWord("top"))
      cmd.top = true;
    else if (AcceptWord("bottom"))
      cmd.top = false;
    else
      return SyntaxError();
    if (!AcceptEnd()) return SyntaxError();
    return orv::foxpro::Command(cmd);
  }
  if (AcceptWord("use")) {
    UseCommand cmd;
    if (!AtEnd()) {
      if (!ParseName(cmd.table, "a table name")) return SyntaxError();
      if (AcceptWord("exclusive"))
        cmd.exclusive = true;
      else if (AcceptWord("shared"))
        cmd.exclusive = false;
    } else {
      Expect("a table name");
    }
    if (!AcceptEnd()) return SyntaxError();
    return orv::foxpro::Command(std::move(cmd));
  }
  if (AcceptWord("delete")) {
    if (!AcceptWord("for")) return SyntaxError();
    DeleteForCommand cmd;
    cmd.condition = Or();
    if (!cmd.condition || !AcceptEnd()) return SyntaxError();
    return orv::foxpro::Command(std::move(cmd));
  }
  if (AcceptWord("pack")) {
    if (!AcceptEnd()) return SyntaxError();
    return orv::foxpro::Command(PackCommand{});
  }
  if (AcceptWord("close")) {
    CloseCommand cmd;
    if (AcceptWord("data") || AcceptWord("databases") || AcceptWord("all") || AcceptWord("tables"))
      cmd.what = ascii::Lower(t_[i_ - 1].text);
    else
      return SyntaxError();
    // An ALL after DATA, DATABASES or TABLES is read and dropped, so "close tables all" gives what
    // = "tables". CLOSE ALL takes no second ALL.
    if (cmd.what != "all") {
      if (AcceptWord("all")) {
      }
    }
    if (!AcceptEnd()) return SyntaxError();
    return orv::foxpro::Command(std::move(cmd));
  }
  if (AcceptWord("clear")) {
    if (!AcceptWord("memory")) return SyntaxError();
    if (!AcceptEnd()) return SyntaxError();
    return orv::foxpro::Command(ClearMemoryCommand{});
  }
  return SyntaxError();
}

Result<ExprPtr> Parser::LoneExpression() {
  // The expression has to use up the whole text; a token left over is a syntax error.
  ExprPtr e = Or();
  if (!e || !AcceptEnd()) return SyntaxError();
  return e;
}

bool Parser::ParseSelect(SelectStmt& s) {
  if (!AcceptWord("select")) return false;
  if (AcceptWord("distinct"))
    s.distinct = true;
  else if (AcceptWord("all")) {
  }
  for (;;) {
    SelectItem item;
    if (!ParseSelectItem(item)) return false;
    s.items.push_back(std::move(item));
    if (!Accept(TokenKind::kComma, "\",\"")) break;
  }
  // FoxPro accepts INTO before FROM as well.
  if (IsWord("into")) {
    if (!ParseInto(s.into)) return false;
  }
  if (!AcceptWord("from")) return false;
  if (!ParseFrom(s)) return false;
  // The clauses after FROM may come in any order, but each only once. A flag already set skips its
  // AcceptWord call, so a second WHERE is neither taken nor offered in the message: the loop ends
  // and AcceptEnd refuses it. INTO uses into.kind as its flag, which also rules out one before
  // FROM and another after it.
  bool have_where = false, have_group = false, have_having = false, have_order = false;
  for (;;) {
    if (!have_where && AcceptWord("where")) {
      have_where = true;
      s.where = Or();
      if (!s.where) return false;
      continue;
    }
    if (!have_group && AcceptWord("group")) {
      have_group = true;
      if (!AcceptWord("by")) return false;
      for (;;) {
        ExprPtr e = Or();
        if (!e) return false;
        s.group_by.push_back(std::move(e));
        if (!Accept(TokenKind::kComma, "\",\"")) break;
      }
      continue;
    }
    if (!have_having && AcceptWord("having")) {
      have_having = true;
      s.having = Or();
      if (!s.having) return false;
      continue;
    }
    if (!have_order && AcceptWord("order")) {
      have_order = true;
      if (!AcceptWord("by")) return false;
      for (;;) {
        OrderItem item;
        item.expr = Or();
        if (!item.expr) return false;
        if (AcceptWord("desc"))
          item.descending = true;
        else if (AcceptWord("asc"))
          item.descending = false;
        s.order_by.push_back(std::move(item));
        if (!Accept(TokenKind::kComma, "\",\"")) break;
      }
      continue;
    }
    if (s.into.kind == IntoKind::kNone && IsWord("into")) {
      if (!ParseInto(s.into)) return false;
      continue;
    }
    if (s.into.kind == IntoKind::kNone) Expect("INTO");
    break;
  }
  return AcceptEnd();
}

bool Parser::ParseSelectItem(SelectItem& item) {
  item.pos = Cur().pos;
  if (Cur().kind == TokenKind::kStar) {
    ++i_;
    return true;
  }
  // t.* has to be caught before Or is called, because Primary would read "t." as the start of a
  // column and fail on the star. The third token is looked at only when the second is a dot, so
  // the lookahead stays within the list.
  if (Cur().kind == TokenKind::kIdent && t_[i_ + 1].kind == TokenKind::kDot &&
      t_[i_ + 2].kind == TokenKind::kStar) {
    item.star_qualifier = Cur().text;
    i_ += 3;
    return true;
  }
  item.expr = Or();
  if (!item.expr) return false;
  if (AcceptWord("as")) {
    return ParseName(item.alias, "a column name");
  }
  if (Cur().kind == TokenKind::kIdent && !IsReserved(Cur().text)) {
    item.alias = Cur().text;
    ++i_;
  } else {
    Expect("AS");
  }
  return true;
}

bool Parser::ParseFrom(SelectStmt& s) {
  // FORCE is skipped only when another word follows; in "from force" alone it is the table name.
  if (IsWord("force") && t_[i_ + 1].kind == TokenKind::kIdent) ++i_;
  for (;;) {
    TableRef ref;
    ref.pos = Cur().pos;
    if (!ParseName(ref.name, "a table name")) return false;
    if (AcceptWord("as")) {
      if (!ParseName(ref.alias, "an alias")) return false;
    } else if (Cur().kind == TokenKind::kIdent && !IsReserved(Cur().text)) {
      ref.alias = Cur().text;
      ++i_;
    }
    s.from.push_back(std::move(ref));
    if (!Accept(TokenKind::kComma, "\",\"")) break;
  }
  return true;
}

bool Parser::ParseInto(IntoClause& into) {
  into.pos = Cur().pos;
  if (!AcceptWord("into")) return false;
  if (AcceptWord("cursor"))
    into.kind = IntoKind::kCursor;
  else if (AcceptWord("table") || AcceptWord("dbf"))
    into.kind = IntoKind::kTable;
  else if (AcceptWord("array"))
    into.kind = IntoKind::kArray;
  else
    return false;
  // The reserved test lets "into table from t" leave from for the caller, so that the table stays
  // unnamed instead of being called from.
  if (Cur().kind == TokenKind::kIdent && !IsReserved(Cur().text)) {
    into.name = Cur().text;
    ++i_;
    return true;
  }
  if (into.kind == IntoKind::kTable) {
    Expect("a table name");
    return true;  // INTO TABLE without a name: the caller supplies the table
  }
  Expect(into.kind == IntoKind::kCursor ? "a cursor name" : "an array name");
  return false;
}

ExprPtr Parser::Or() {
  // Every nested expression passes here; a bound keeps hostile nesting off the stack's end.
  if (++depth_ > kMaxDepth) {
    too_deep_ = true;
    return nullptr;
  }
  // The destructor lowers the count on each way out below, so expressions side by side do not add
  // up, only nested ones.
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{depth_};
  ExprPtr l = And();
  if (!l) return nullptr;
  for (;;) {
    if (Cur().kind == TokenKind::kOr || IsWord("or")) {
      ++i_;
      ExprPtr r = And();
      if (!r) return nullptr;
      // The tree so far becomes the left operand, so a or b or c groups as (a or b) or c. And,
      // Additive and Multiplicative build their chains in the same way.
      l = Binary(Op::kOr, std::move(l), std::move(r));
      if (!l) return nullptr;
      continue;
    }
    Expect("OR");
    return l;
  }
}

ExprPtr Parser::And() {
  ExprPtr l = Not();
  if (!l) return nullptr;
  for (;;) {
    if (Cur().kind == TokenKind::kAnd || IsWord("and")) {
      ++i_;
      ExprPtr r = Not();
      if (!r) return nullptr;
      l = Binary(Op::kAnd, std::move(l), std::move(r));
      if (!l) return nullptr;
      continue;
    }
    Expect("AND");
    return l;
  }
}

ExprPtr Parser::Not() {
  if (Cur().kind == TokenKind::kNot || IsWord("not")) {
    if (++depth_ > kMaxDepth) {
      too_deep_ = true;
      return nullptr;
    }
    struct Leave {
      int& d;
      ~Leave() { --d; }
    } leave{depth_};
    const std::size_t pos = Cur().pos;
    ++i_;
    // NOT calls itself, so it can be repeated, and reaches Comparison only afterwards. It
    // therefore covers a whole comparison: not a = b means not (a = b).
    ExprPtr inner = Not();
    if (!inner) return nullptr;
    auto e = Make(ExprKind::kUnary, pos);
    e->op = Op::kNot;
    e->args.push_back(std::move(inner));
    return Finish(std::move(e));
  }
  return Comparison();
}

ExprPtr Parser::Comparison() {
  ExprPtr l = Additive();
  if (!l) return nullptr;
  Op op = Op::kNone;
  switch (Cur().kind) {
    case TokenKind::kEq:
      op = Op::kEq;
      break;
    case TokenKind::kEqEq:
      op = Op::kEqEq;
      break;
    case TokenKind::kNe:
      op = Op::kNe;
      break;
    case TokenKind::kLt:
      op = Op::kLt;
      break;
    case TokenKind::kLe:
      op = Op::kLe;
      break;
    case TokenKind::kGt:
      op = Op::kGt;
      break;
    case TokenKind::kGe:
      op = Op::kGe;
      break;
    case TokenKind::kDollar:
      op = Op::kContains;
      break;
    default:
      break;
  }
  // One comparison at most is taken here. In a < b < c the second < is left over and becomes a
  // syntax error, unless brackets make the first comparison an operand.
  if (op != Op::kNone) {
    ++i_;
    ExprPtr r = Additive();
    if (!r) return nullptr;
    return Binary(op, std::move(l), std::move(r));
  }
  bool negated = false;
  // The word after NOT is checked before NOT is consumed, so one of the two branches below is
  // certain to match. Only the written word counts here, not ! or .not.
  if (IsWord("not") && t_[i_ + 1].kind == TokenKind::kIdent &&
      (ascii::EqualsIgnoreCase(t_[i_ + 1].text, "like") ||
       ascii::EqualsIgnoreCase(t_[i_ + 1].text, "in"))) {
    negated = true;
    ++i_;
  }
  if (AcceptWord("like")) {
    auto e = Make(ExprKind::kLike, l->pos);
    e->negated = negated;
    // The operands are stored in a fixed order: value, pattern, then the escape if given. A
    // consumer tells by the number of args whether there is one.
    e->args.push_back(std::move(l));
    ExprPtr pattern = Additive();
    if (!pattern) return nullptr;
    e->args.push_back(std::move(pattern));
    if (AcceptWord("escape")) {
      ExprPtr esc = Additive();
      if (!esc) return nullptr;
      e->args.push_back(std::move(esc));
    }
    return Finish(std::move(e));
  }
  if (AcceptWord("in")) {
    auto e = Make(ExprKind::kIn, l->pos);
    e->negated = negated;
    e->args.push_back(std::move(l));
    if (!Accept(TokenKind::kLParen, "\"(\"")) return nullptr;
    for (;;) {
      // args[0] is the tested value and the list follows it. At least one item is needed, since Or
      // fails on the closing bracket of an empty list.
      ExprPtr item = Or();
      if (!item) return nullptr;
      e->args.push_back(std::move(item));
      if (!Accept(TokenKind::kComma, "\",\"")) break;
    }
    if (!Accept(TokenKind::kRParen, "\")\"")) return nullptr;
    return Finish(std::move(e));
  }
  // Stands for all the symbol operators at once. Additive, Multiplicative and Power return without
  // a note of their own when no operator follows, which keeps the message short.
  Expect("an operator");
  return l;
}

ExprPtr Parser::Additive() {
  ExprPtr l = Multiplicative();
  if (!l) return nullptr;
  for (;;) {
    Op op = Op::kNone;
    if (Cur().kind == TokenKind::kPlus)
      op = Op::kAdd;
    else if (Cur().kind == TokenKind::kMinus)
      op = Op::kSub;
    if (op == Op::kNone) return l;
    ++i_;
    ExprPtr r = Multiplicative();
    if (!r) return nullptr;
    // Grouping to the left matters for minus: 10 - 4 - 3 is (10 - 4) - 3, which is 3, and not 10 -
    // (4 - 3), which is 9.
    l = Binary(op, std::move(l), std::move(r));
    if (!l) return nullptr;
  }
}

ExprPtr Parser::Multiplicative() {
  ExprPtr l = Power();
  if (!l) return nullptr;
  for (;;) {
    Op op = Op::kNone;
    if (Cur().kind == TokenKind::kStar)
      op = Op::kMul;
    else if (Cur().kind == TokenKind::kSlash)
      op = Op::kDiv;
    else if (Cur().kind == TokenKind::kPercent)
      op = Op::kMod;
    if (op == Op::kNone) return l;
    ++i_;
    ExprPtr r = Power();
    if (!r) return nullptr;
    l = Binary(op, std::move(l), std::move(r));
    if (!l) return nullptr;
  }
}

ExprPtr Parser::Power() {
  ExprPtr l = Unary();
  if (!l) return nullptr;
  if (Cur().kind == TokenKind::kPower) {
    ++i_;
    // Recursion instead of a loop groups to the right: 2 ^ 3 ^ 2 is 2 ^ (3 ^ 2), or 2 ^ 9. The
    // left operand comes from Unary, so a sign binds tighter than the power and -2 ^ 2 is (-2) ^
    // 2.
    ExprPtr r = Power();
    if (!r) return nullptr;
    return Binary(Op::kPow, std::move(l), std::move(r));
  }
  return l;
}

ExprPtr Parser::Unary() {
  if (Cur().kind == TokenKind::kMinus || Cur().kind == TokenKind::kPlus) {
    if (++depth_ > kMaxDepth) {
      too_deep_ = true;
      return nullptr;
    }
    struct Leave {
      int& d;
      ~Leave() { --d; }
    } leave{depth_};
    const bool neg = Cur().kind == TokenKind::kMinus;
    const std::size_t pos = Cur().pos;
    ++i_;
    ExprPtr inner = Unary();
    if (!inner) return nullptr;
    // A plus sign leaves no node behind; only a minus does, placed at the sign itself.
    if (!neg) return inner;
    auto e = Make(ExprKind::kUnary, pos);
    e->op = Op::kNeg;
    e->args.push_back(std::move(inner));
    return Finish(std::move(e));
  }
  return Primary();
}

ExprPtr Parser::Primary() {
  // tok refers to an element of t_, which does not change while parsing, so it still names the
  // first token after i_ has moved on.
  const Token& tok = Cur();
  switch (tok.kind) {
    case TokenKind::kNumber: {
      auto e = Make(ExprKind::kNumber, tok.pos);
      e->text = tok.text;
      ++i_;
      return e;
    }
    case TokenKind::kString: {
      auto e = Make(ExprKind::kString, tok.pos);
      e->text = tok.text;
      ++i_;
      return e;
    }
    case TokenKind::kLogical: {
      auto e = Make(ExprKind::kLogical, tok.pos);
      e->text = tok.text;
      ++i_;
      return e;
    }
    case TokenKind::kNullConst: {
      ++i_;
      return Make(ExprKind::kNull, tok.pos);
    }
    case TokenKind::kParam: {
      auto e = Make(ExprKind::kParam, tok.pos);
      e->text = tok.text;
      ++i_;
      return e;
    }
    case TokenKind::kLParen: {
      ++i_;
      ExprPtr inner = Or();
      if (!inner) return nullptr;
      if (!Accept(TokenKind::kRParen, "\")\"")) return nullptr;
      // Brackets get no node of their own; the shape of the tree holds the grouping.
      return inner;
    }
    case TokenKind::kIdent: {
      // A clause word cannot begin an operand, so "select from t" stops here with "expected an
      // expression" and does not read from as a column.
      if (IsReserved(tok.text)) break;
      const std::size_t pos = tok.pos;
      std::string name = tok.text;
      ++i_;
      if (Cur().kind == TokenKind::kLParen) {
        ++i_;
        auto e = Make(ExprKind::kCall, pos);
        // The bracket alone makes a name a call; whether such a function exists is not checked
        // here. Function names are stored in lower case, column names as written.
        e->text = ascii::Lower(name);
        // A star must be the only argument, as in count(*), and leaves args empty. Empty brackets
        // are accepted as well, with star unset.
        if (Cur().kind == TokenKind::kStar) {
          e->star = true;
          ++i_;
        } else if (Cur().kind != TokenKind::kRParen) {
          if (AcceptWord("distinct")) e->distinct = true;
          for (;;) {
            ExprPtr arg = Or();
            if (!arg) return nullptr;
            e->args.push_back(std::move(arg));
            if (!Accept(TokenKind::kComma, "\",\"")) break;
          }
        }
        if (!Accept(TokenKind::kRParen, "\")\"")) return nullptr;
        return Finish(std::move(e));
      }
      auto e = Make(ExprKind::kColumn, pos);
      if (Cur().kind == TokenKind::kDot) {
        ++i_;
        if (Cur().kind != TokenKind::kIdent) {
          Expect("a column name");
          return nullptr;
        }
        e->qualifier = std::move(name);
        // After the dot any word will do, even a reserved one, so t.order is a valid column.
        e->text = Cur().text;
        ++i_;
      } else {
        e->text = std::move(name);
      }
      return e;
    }
    default:
      break;
  }
  Expect("an expression");
  return nullptr;
}

}  // namespace

Result<Command> ParseCommand(std::string_view text) {
  auto tokens = Tokenize(text);
  // A tokenizer error is passed on as it is, and the Parser is built only from a complete token
  // list.
  if (!tokens.ok()) return tokens.status();
  Parser p(std::move(tokens).value());
  return p.ParseTop();
}

Result<ExprPtr> ParseExpression(std::string_view text) {
  auto tokens = Tokenize(text);
  if (!tokens.ok()) return tokens.status();
  Parser p(std::move(tokens).value());
  return p.LoneExpression();
}

}  // namespace orv::foxpro
