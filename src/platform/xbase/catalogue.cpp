/*
 * Builds table definitions from field and tag builders, then checks them before the rest of the
 * layer may turn them into SQL. Catalogue::Add runs Validate on each definition, and Validate
 * hands each tag's key expression to ParseKeyExpression, which resolves it to field positions.
 * Those positions are stored in TagDef::parts, so a table must pass through Validate before its
 * tags can be used to build an index. Lookups are linear and ignore case, and the first match
 * wins; the checks for repeated names rely on that.
 */
#include "platform/xbase/catalogue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/ascii.h"

namespace orv::xbase {
namespace {

// Accepts 1 to 64 characters, the first a letter or underscore and the rest letters, digits or
// underscores.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  if (!(ascii::IsAlpha(s[0]) || s[0] == '_')) return false;
  for (char c : s)
    if (!(ascii::IsAlnum(c) || c == '_')) return false;
  return true;
}

// Whole numbers print without a point or exponent: 500 gives "500", 0.5 gives "0.5". The magnitude
// test also keeps the cast to long long in range; larger values take the %.15g form.
std::string NumberText(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return buf;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

bool IsNumberText(std::string_view s) {
  // An empty default passes, because DefaultLiteral writes it as 0.
  if (s.empty()) return true;
  // strtod needs a terminated string, which a view does not promise. The whole text must be
  // consumed, so "12x" is refused.
  std::string copy(s);
  char* end = nullptr;
  std::strtod(copy.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// Strips one "FN(" ... ")" wrapper, case-blind; returns false when `s` is not wrapped in `fn`.
bool Unwrap(std::string_view& s, std::string_view fn) {
  if (!ascii::StartsWithIgnoreCase(s, fn)) return false;
  std::string_view rest = ascii::TrimLeft(s.substr(fn.size()));
  // The bracket test keeps a field whose name merely begins with the function name, such as
  // UPPERNAME, from counting as wrapped. The view s is changed only on success, so callers can try
  // one wrapper after another.
  if (rest.empty() || rest.front() != '(' || ascii::TrimRight(rest).back() != ')') return false;
  rest = ascii::TrimRight(rest);
  s = ascii::Trim(rest.substr(1, rest.size() - 2));
  return true;
}

}  // namespace

FieldDef CharField(std::string name, int width, std::string default_text) {
  return FieldDef{std::move(name), FieldKind::kChar, width, 0, std::move(default_text)};
}
// The default is kept as "T" or "F", the two texts Validate accepts and DefaultLiteral compares
// against.
FieldDef LogicalField(std::string name, bool default_value) {
  return FieldDef{std::move(name), FieldKind::kLogical, 1, 0, default_value ? "T" : "F"};
}
FieldDef NumericField(std::string name, int width, int decimals, double default_value) {
  return FieldDef{std::move(name), FieldKind::kNumeric, width, decimals, NumberText(default_value)};
}
FieldDef IntegerField(std::string name, std::int64_t default_value) {
  return FieldDef{std::move(name), FieldKind::kInteger, 11, 0, std::to_string(default_value)};
}
FieldDef DateField(std::string name) {
  return FieldDef{std::move(name), FieldKind::kDate, 8, 0, ""};
}
FieldDef MemoField(std::string name) {
  return FieldDef{std::move(name), FieldKind::kMemo, 10, 0, ""};
}
FieldDef BytesField(std::string name, int width) {
  return FieldDef{std::move(name), FieldKind::kBytes, width, 0, ""};
}

// Leaves parts empty; they stay so until Validate parses the expression.
TagDef Tag(std::string name, std::string expression, bool descending) {
  TagDef t;
  t.name = std::move(name);
  t.expression = std::move(expression);
  t.descending = descending;
  return t;
}

TableDef::TableDef(std::string name, std::vector<FieldDef> fields, std::vector<TagDef> tags)
    : name_(std::move(name)), fields_(std::move(fields)), tags_(std::move(tags)) {
  // Field and tag names are folded to upper case here, while the table name keeps its spelling.
  // EnsureTable compares field names with upper-cased column names and depends on this.
  for (FieldDef& f : fields_) f.name = ascii::Upper(f.name);
  for (TagDef& t : tags_) t.name = ascii::Upper(t.name);
}

int TableDef::FieldIndex(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (ascii::EqualsIgnoreCase(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

const TagDef* TableDef::FindTag(std::string_view name) const noexcept {
  for (const TagDef& t : tags_)
    if (ascii::EqualsIgnoreCase(t.name, name)) return &t;
  return nullptr;
}

// Splits the key at each "+" outside brackets and resolves each piece to a field index. In
// "DDATE+FILENAME" the plus at 5 ends the piece 0..5, and the end of the text at 14 closes the
// piece 6..14.
Result<std::vector<TagDef::Part>> ParseKeyExpression(const TableDef& def,
                                                     std::string_view expression) {
  std::vector<TagDef::Part> parts;
  std::string_view whole = ascii::Trim(expression);
  bool all_no_case = false;
  if (Unwrap(whole, "UPPER")) all_no_case = true;
  const auto bad = [&](std::string_view why) {
    return Status::Invalid("index key \"" + std::string(expression) + "\" of table " + def.name() +
                           ": " + std::string(why));
  };
  if (whole.empty()) return bad("empty key");
  std::size_t start = 0;
  int depth = 0;
  // Runs one step past the last character so that the final piece, which no "+" follows, is
  // handled by the same code.
  for (std::size_t i = 0; i <= whole.size(); ++i) {
    if (i < whole.size() && whole[i] == '(') ++depth;
    if (i < whole.size() && whole[i] == ')') --depth;
    if (i < whole.size() && (whole[i] != '+' || depth != 0)) continue;
    std::string_view piece = ascii::Trim(whole.substr(start, i - start));
    start = i + 1;
    bool no_case = all_no_case;
    if (Unwrap(piece, "UPPER")) no_case = true;
    // STR and DTOS are dropped and any length arguments cut off, so "STR(PROFINDEX,5)" becomes
    // PROFINDEX. The index holds the column itself: numbers order as numbers, and yyyymmdd text
    // already orders by date.
    if (Unwrap(piece, "STR") || Unwrap(piece, "DTOS")) {
      const std::size_t comma = piece.find(',');
      if (comma != std::string_view::npos) piece = ascii::Trim(piece.substr(0, comma));
    }
    const int idx = def.FieldIndex(piece);
    if (idx < 0) return bad("no field \"" + std::string(piece) + "\"");
    const FieldKind kind = def.fields()[static_cast<std::size_t>(idx)].kind;
    if (kind == FieldKind::kMemo || kind == FieldKind::kBytes)
      return bad("memo or byte field in a key");
    // Case matters to text fields alone, so UPPER around a date or number leaves no_case false.
    parts.push_back(TagDef::Part{idx, no_case && kind == FieldKind::kChar});
  }
  if (depth != 0) return bad("unbalanced brackets");
  return parts;
}

// Fields are checked before tags because parsing a key looks its fields up. The first failure ends
// the check, and tags parsed up to then keep their parts.
Status TableDef::Validate() {
  if (!IsIdentifier(name_))
    return Status::Invalid("table name \"" + name_ + "\" is not a plain name");
  if (fields_.empty()) return Status::Invalid("table " + name_ + " has no field");
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const FieldDef& f = fields_[i];
    const std::string where = "field " + f.name + " of table " + name_;
    // A leading underscore is refused for fields, which keeps them apart from the _DELETED column
    // that EnsureTable adds itself.
    if (!IsIdentifier(f.name) || f.name[0] == '_')
      return Status::Invalid(where + ": not a plain name");
    // FieldIndex returns the first match, so a second field of the same name gets the earlier
    // index and is caught here.
    if (FieldIndex(f.name) != static_cast<int>(i)) return Status::Invalid(where + ": repeated");
    switch (f.kind) {
      case FieldKind::kChar:
      case FieldKind::kBytes:
        if (f.width < 1 || f.width > 254) return Status::Invalid(where + ": width out of 1..254");
        if (static_cast<int>(f.default_text.size()) > f.width)
          return Status::Invalid(where + ": default wider than the field");
        break;
      case FieldKind::kLogical:
        if (f.default_text != "T" && f.default_text != "F")
          return Status::Invalid(where + ": logical default must be T or F");
        break;
      case FieldKind::kNumeric:
      case FieldKind::kInteger:
        if (!IsNumberText(f.default_text)) return Status::Invalid(where + ": default is no number");
        // Decimals must stay below the width: width 18 with 4 decimals passes, width 4 with 4 does
        // not.
        if (f.width < 1 || f.decimals < 0 || f.decimals >= f.width)
          return Status::Invalid(where + ": width or decimals out of range");
        break;
      case FieldKind::kDate:
        if (!f.default_text.empty() && f.default_text.size() != 8)
          return Status::Invalid(where + ": date default must be yyyymmdd");
        break;
      case FieldKind::kMemo:
        break;
      default:
        return Status::Invalid(where + ": unknown kind");
    }
  }
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    TagDef& t = tags_[i];
    if (!IsIdentifier(t.name))
      return Status::Invalid("tag \"" + t.name + "\" of table " + name_ + ": not a plain name");
    // Compares addresses: a repeated tag finds the earlier entry instead of itself.
    if (FindTag(t.name) != &t)
      return Status::Invalid("tag " + t.name + " of table " + name_ + ": repeated");
    auto parts = ParseKeyExpression(*this, t.expression);
    if (!parts.ok()) return parts.status();
    t.parts = std::move(parts).value();
  }
  return Status::Ok();
}

// Works through the list in order, so tables ahead of a failing one stay in the catalogue. Looking
// up the name before each append also catches a repeat within the same list.
Status Catalogue::Add(std::vector<TableDef> defs) {
  for (TableDef& d : defs) {
    ORV_RETURN_IF_ERROR(d.Validate());
    if (Find(d.name()) != nullptr) return Status::Invalid("table " + d.name() + " is listed twice");
    // Appending to a deque leaves existing elements in place, so pointers handed out by Find stay
    // valid.
    tables_.push_back(std::move(d));
  }
  return Status::Ok();
}

const TableDef* Catalogue::Find(std::string_view name) const noexcept {
  for (const TableDef& d : tables_)
    if (ascii::EqualsIgnoreCase(d.name(), name)) return &d;
  return nullptr;
}

}  // namespace orv::xbase
