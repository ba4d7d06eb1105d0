#pragma once
// A small in-memory table with a delimited-text loader: the form in which the lookup lists live
// in memory (see tmdm.h). Fields are declared in code; a text file's first line names its columns
// (matched to fields without regard to case), every further line is one record.
//
// Loading rules: values are split at the delimiter and assigned, in order, to the fields named by
// the first line; a column that names no field is skipped; a missing or empty value leaves the
// field empty; a text value longer than its field is cut at the field width; a trailing CR is
// dropped from every line, a UTF-8 byte-order mark from the first; empty lines are no records.
// A load replaces the whole contents and makes the table active; a failed load leaves it empty and
// inactive.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orv::shared {

enum class FieldKind : std::uint8_t { kText, kInteger, kLogical, kFloat };

struct FieldDef {
  std::string_view name;
  FieldKind kind = FieldKind::kText;
  int width = 0;  // text: the field width in bytes (0 = unlimited); other kinds: ignored
};

class MemTable {
 public:
  MemTable(std::string name, std::vector<FieldDef> fields);

  const std::string& name() const { return name_; }
  const std::vector<FieldDef>& fields() const { return fields_; }
  // True after a successful load, until Close.
  bool active() const { return active_; }

  // Loads a list file. Fails with NotFound when the file does not exist, Io when it cannot be
  // read; the message names the file.
  Status LoadFromFile(const std::filesystem::path& file, char delimiter = '\t');
  // Loads from text held in memory (never fails).
  void LoadFromText(std::string_view text, char delimiter = '\t');
  // Empties the table and makes it inactive.
  void Close();

  std::size_t RecordCount() const { return rows_; }
  // Index of the field named so (without case), or -1.
  int FieldIndex(std::string_view name) const;

  // Values of row (0-based) and field index; an out-of-range field gives the empty value.
  std::string_view Text(std::size_t row, int field) const;
  std::string_view Trimmed(std::size_t row, int field) const;
  // "T", "True", "Y", "Yes", "1" (any case, blanks ignored) are true; anything else is false.
  bool Logical(std::size_t row, int field) const;
  // The leading integer of the value (blanks ignored), 0 when there is none.
  std::int64_t Integer(std::size_t row, int field) const;
  double Float(std::size_t row, int field) const;

  // Stable sort of the records on one field: text without ASCII case, numbers by value, logical
  // false before true; descending reverses the order of unequal keys only.
  void SortBy(int field, bool descending);

 private:
  std::string name_;
  std::vector<FieldDef> fields_;
  std::vector<std::string> cells_;  // rows_ * fields_.size(), row-major
  std::size_t rows_ = 0;
  bool active_ = false;
};

}  // namespace orv::shared
