// The checks of a report query whose pieces come from the page writer's pending list: column
// lists of the report's tables and simple conditions with every literal bound.

#include <cctype>

#include "base/ascii.h"
#include "reportserver/data/tfrmdatetraffic.h"
#include "shared/statistics/statistics_catalogue.h"

namespace orv::report {

namespace {

bool IsNameStart(char c) { return ascii::IsAlpha(c) || c == '_'; }
// The dot is left out on purpose: the column scan in CheckedCondition adds it itself, while
// operator and joiner words must end at one.
bool IsNameChar(char c) { return ascii::IsAlnum(c) || c == '_'; }

// True when `name` ("column" or "table.column") is a column of one of the tables.
bool IsTableColumn(std::string_view name, const std::vector<std::string_view>& tables) {
  if (!IsPlainColumnReference(name)) return false;
  std::string_view table;
  std::string_view column = name;
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    table = name.substr(0, dot);
    column = name.substr(dot + 1);
  }
  for (std::string_view t : tables) {
    // A bare column name may match in any of the tables, but a qualified one is looked up only in
    // the table it names, ignoring case. A table name outside the given list therefore matches
    // nothing, even if the catalogue knows it.
    if (!table.empty() && !ascii::EqualsIgnoreCase(t, table)) continue;
    const xbase::TableDef* def = shared::StatisticsCatalogue().Find(t);
    if (def != nullptr && def->FieldIndex(column) >= 0) return true;
  }
  return false;
}

Status Refuse(std::string_view what, std::string_view text) {
  return Status::Refused(std::string(what) + ": \"" + std::string(text) + "\"");
}

}  // namespace

// Splits at commas, checks each trimmed item and joins the accepted ones again without blanks, so
// "a , b" becomes "a,b" when both are columns. One bad item refuses the whole list.
Result<std::string> CheckedColumnList(std::string_view list,
                                      const std::vector<std::string_view>& tables) {
  std::string out;
  std::size_t start = 0;
  // The comparison includes the end position so that an empty list, or the nothing after a
  // trailing comma, is still checked as an empty item instead of being passed over.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view item = ascii::Trim(list.substr(start, comma - start));
    if (!IsTableColumn(item, tables))
      return Refuse("not a column of the report's tables", item.empty() ? list : item);
    if (!out.empty()) out += ",";
    out += item;
    start = comma + 1;
  }
  return out;
}

// Scans left to right with two states, expecting either a term or a joiner, and rebuilds the
// condition from recognised pieces. With columns a and b, the text a >= 10 and b = "x" keeps its
// names and operators, while 10 and x are bound as values. Anything unrecognised refuses the whole
// condition.
Result<SqlFragment> CheckedCondition(std::string_view text,
                                     const std::vector<std::string_view>& tables) {
  SqlFragment out;
  std::size_t i = 0;
  // Expected next: an operand start (column, "not", "("), or a joiner (and, or, ")").
  bool want_term = true;
  // Counts the open brackets; it may not drop below zero on the way and must be zero at the end.
  int depth = 0;
  // Only the space character counts as a blank; a tab between the pieces leads to a refusal.
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skip_blanks();
  // An empty or blank condition is valid and gives an empty fragment; without this exit it would
  // be refused as incomplete at the end.
  if (i == text.size()) return out;
  while (true) {
    skip_blanks();
    if (i >= text.size()) break;
    if (want_term) {
      // After an opening bracket a term is still expected, so "()" is refused. The same holds
      // after "not".
      if (text[i] == '(') {
        out.Append("(");
        ++depth;
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < text.size() && (IsNameChar(text[j]) || text[j] == '.')) ++j;
      const std::string_view word = text.substr(i, j - i);
      if (ascii::EqualsIgnoreCase(word, "not")) {
        out.Append(" not ");
        i = j;
        continue;
      }
      if (word.empty() || !IsNameStart(word.front()) || !IsTableColumn(word, tables))
        return Refuse("not a column of the report's tables", word.empty() ? text.substr(i) : word);
      out.Append(word);
      i = j;
      skip_blanks();
      // The operator.
      static constexpr std::string_view kOperators[] = {
          "==", "<>", "!=", "<=", ">=", "=", "#", "<", ">", "$"};
      std::string_view op;
      // The first match wins, so longer operators must stand before their own beginnings. Were "<"
      // tried before "<=", the text "<= 5" would leave "= 5" and be refused for a missing value.
      for (std::string_view o : kOperators)
        if (text.substr(i).starts_with(o)) {
          op = o;
          break;
        }
      if (op.empty()) {
        std::size_t k = i;
        while (k < text.size() && IsNameChar(text[k])) ++k;
        // The whole word is compared, so a longer word that merely begins with "like" is not taken
        // for the operator.
        if (ascii::EqualsIgnoreCase(text.substr(i, k - i), "like")) op = text.substr(i, k - i);
      }
      if (op.empty()) return Refuse("an operator is missing in the condition", text.substr(i));
      out.Append(" ");
      out.Append(op);
      out.Append(" ");
      i += op.size();
      skip_blanks();
      // The literal: a quoted text or a number, bound.
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i];
        // The text ends at the next quote of the same kind; there is no escape by doubling. In
        // "a""b" the second pair stands where a joiner is expected and is refused. The other kind
        // of quote may appear inside.
        const std::size_t close = text.find(quote, i + 1);
        if (close == std::string_view::npos)
          return Refuse("an unclosed text in the condition", text.substr(i));
        out.AppendParam(std::string(text.substr(i + 1, close - i - 1)));
        i = close + 1;
      } else {
        std::size_t k = i;
        if (k < text.size() && text[k] == '-') ++k;
        const std::size_t digits_from = k;
        while (k < text.size() && (ascii::IsDigit(text[k]) || text[k] == '.')) ++k;
        if (k == digits_from) return Refuse("a value is missing in the condition", text.substr(i));
        const std::string number(text.substr(i, k - i));
        // A number without a point is bound as an integer and one with a point as a double, so 5
        // and 5.0 reach the query as different types.
        if (number.find('.') == std::string::npos)
          out.AppendParam(static_cast<std::int64_t>(std::stoll(number)));
        else
          out.AppendParam(std::stod(number));
        i = k;
      }
      want_term = false;
      continue;
    }
    if (text[i] == ')') {
      // Checked at once, because a closing bracket before its opening one could otherwise still
      // balance out by the end.
      if (--depth < 0) return Refuse("unbalanced brackets in the condition", text);
      out.Append(")");
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && IsNameChar(text[j])) ++j;
    const std::string_view word = text.substr(i, j - i);
    if (ascii::EqualsIgnoreCase(word, "and") || ascii::EqualsIgnoreCase(word, "or")) {
      out.Append(ascii::EqualsIgnoreCase(word, "and") ? " and " : " or ");
      i = j;
      want_term = true;
      continue;
    }
    return Refuse("only and, or and not join the conditions", text.substr(i));
  }
  // Catches a text that stops too early: "a = 1 and" still expects a term, and "(a = 1" leaves the
  // depth at 1.
  if (want_term || depth != 0) return Refuse("the condition is incomplete", text);
  return out;
}

}  // namespace orv::report
