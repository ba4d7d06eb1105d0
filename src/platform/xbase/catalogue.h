#pragma once
// Schema catalogue of the table layer: what the template tables of the xBase engine held.
//
// A TableDef lists a table's fields in order (name, kind, width, decimals, the value a new record
// gets) and its index tags (name and key expression). Owners build their table lists in code (the
// system tables of Datamain, the statistics tables of a profile) and hand a Catalogue to
// Database::Open; the layer creates missing tables from it and checks every table and column name
// against it, so no name from outside ever reaches SQL text.
//
// Field kinds as the xBase engine knew them:
//   C n  text of width n (cut at n; stored without trailing blanks; read back without them)
//   L    logical, stored 0/1, shown "T"/"F"
//   N    numeric (double), width and decimals used for display only
//   I    numeric holding an integer (64-bit)
//   D    date, stored as "yyyymmdd" text ("" = blank date)
//   M    memo, free-length text
//   B n  raw bytes of width n (cut at n)
//
// Catalogues are immutable once built; share them by const reference. Not thread-safe to mutate.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::xbase {

enum class FieldKind : char {
  kChar = 'C',
  kLogical = 'L',
  kNumeric = 'N',
  kInteger = 'I',
  kDate = 'D',
  kMemo = 'M',
  kBytes = 'B',
};

// Width a C field has when its definition gives none.
inline constexpr int kDefaultCharWidth = 20;

struct FieldDef {
  std::string name;  // upper case, as the column is named
  FieldKind kind = FieldKind::kChar;
  int width = 0;             // C/B: characters (bytes); N: total digits; others: display width
  int decimals = 0;          // N only
  std::string default_text;  // new-record value as the field API writes it: "Group1", "T", "500",
                             // "19991231"
};

// One index tag. The key expression uses the xBase forms the tables need: field names joined by
// "+", each optionally inside UPPER(...), STR(...) or DTOS(...); UPPER(...) around the whole key or
// a part makes that part compare without case.
struct TagDef {
  std::string name;        // upper case; the SQLite index is named "<table>_<name>"
  std::string expression;  // e.g. "UPPER(DESCRIPT)", "DDATE+FILENAME", "PROFINDEX"
  bool descending = false;

  // Filled by TableDef::Add from the expression.
  struct Part {
    int field_idx = -1;    // index into TableDef::fields
    bool no_case = false;  // compared without regard to case (COLLATE NOCASE)
  };
  std::vector<Part> parts;
};

// Builders for readable catalogue lists.
FieldDef CharField(std::string name, int width = kDefaultCharWidth, std::string default_text = "");
FieldDef LogicalField(std::string name, bool default_value = false);
FieldDef NumericField(std::string name, int width = 18, int decimals = 4, double default_value = 0);
FieldDef IntegerField(std::string name, std::int64_t default_value = 0);
FieldDef DateField(std::string name);
FieldDef MemoField(std::string name);
FieldDef BytesField(std::string name, int width);
TagDef Tag(std::string name, std::string expression, bool descending = false);

class TableDef {
 public:
  // name: as the system spells it ("sSite"); SQLite table names are case-blind.
  TableDef(std::string name, std::vector<FieldDef> fields, std::vector<TagDef> tags = {});

  const std::string& name() const noexcept { return name_; }
  const std::vector<FieldDef>& fields() const noexcept { return fields_; }
  const std::vector<TagDef>& tags() const noexcept { return tags_; }

  // Index of the field named `name` (any case), or -1.
  int FieldIndex(std::string_view name) const noexcept;
  // The tag named `name` (any case), or nullptr.
  const TagDef* FindTag(std::string_view name) const noexcept;

  // Invalid when a name is not a plain identifier, a field repeats, a width is out of range, a
  // default does not fit its kind, or a tag names an unknown field. Fills TagDef::parts.
  Status Validate();

 private:
  std::string name_;
  std::vector<FieldDef> fields_;
  std::vector<TagDef> tags_;
};

class Catalogue {
 public:
  Catalogue() = default;
  // Adds the tables of `defs`; Invalid when one fails TableDef::Validate or a name repeats (any
  // case).
  Status Add(std::vector<TableDef> defs);
  // The table named `name` (any case), or nullptr.
  const TableDef* Find(std::string_view name) const noexcept;
  // Entries keep their address when more are added.
  const std::deque<TableDef>& tables() const noexcept { return tables_; }

 private:
  std::deque<TableDef> tables_;
};

// Parses and checks a key expression against `def`; used by Validate, exposed for the command
// server which builds tags with "index on". Invalid with a message naming the expression.
Result<std::vector<TagDef::Part>> ParseKeyExpression(const TableDef& def,
                                                     std::string_view expression);

}  // namespace orv::xbase
