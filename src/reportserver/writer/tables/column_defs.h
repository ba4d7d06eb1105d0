#pragma once
// ColumnDefs: the report lists of a column table (heads, types, alignments, widths, field names),
// one line per column, and the column definition read from them.
//
// A list text holds its lines separated by ";" (a last ";" ends the last line, it does not start
// an empty one). Column i reads line i of each list; a missing line counts as empty, except the
// type, which counts as "c". Types are compared lower-cased and trimmed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv::report::tables {

// The lines of a ";"-separated list text.
std::vector<std::string> SplitListLines(std::string_view text);

// True when the type text is part of the letters ("n", "$" and "n$" occur in "n$"); an empty type
// occurs in every text, as the system's substring test had it.
bool TypeOccursIn(std::string_view type, std::string_view letters);

struct ReportLists {
  std::string heads{};
  std::string types{};
  std::string alignments{};
  std::string widths{};
  std::string names{};
  int total_columns = 0;  // TotColumns
  bool subtotal = false;  // SubTotal
};

class ColumnDefs {
 public:
  ColumnDefs() = default;
  explicit ColumnDefs(const ReportLists& lists);
  // From lists already split into their lines (the page writer's report lists).
  struct Lines {
    std::vector<std::string> heads{}, types{}, aligns{}, widths{}, names{};
  };
  ColumnDefs(Lines lines, int total_columns, bool subtotal);

  // Lines of the names list, or of the heads list when there are no names.
  int Count() const { return count_; }
  int TotColumns() const { return total_columns_; }
  bool SubTotal() const { return subtotal_; }
  bool HasNames() const { return !names_.empty(); }
  int NameCount() const { return static_cast<int>(names_.size()); }

  // Head line, empty when out of range.
  std::string Head(int col) const { return Line(heads_, col); }
  // Field name, empty when out of range.
  std::string Name(int col) const { return Line(names_, col); }
  // Lower-cased, trimmed field name.
  std::string LowerName(int col) const;
  // Type line lower-cased and trimmed, "c" when out of range.
  std::string Type(int col) const;
  // Type line, empty when out of range.
  std::string TypeOrEmpty(int col) const;
  // " width=\"W\" " when the width line is not blank, else empty.
  std::string WidthAttr(int col) const;
  // " align=\"A\" " when the alignment line is not blank; " align=\"right\" " for a blank line of
  // a type occurring in "$%nr"; otherwise empty.
  std::string AlignAttr(int col) const;

 private:
  static std::string Line(const std::vector<std::string>& lines, int col);
  std::vector<std::string> heads_, types_, aligns_, widths_, names_;
  int count_ = 0;
  int total_columns_ = 0;
  bool subtotal_ = false;
};

}  // namespace orv::report::tables
