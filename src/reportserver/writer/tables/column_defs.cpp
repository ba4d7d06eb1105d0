/*
 * Splits the report's list texts into lines and answers questions about one column by its index.
 * Both constructors end in the same state, with the column count taken from the names, or from the
 * heads when there are no names. The lists may differ in length, so the readers check the index
 * against their own list instead of the count.
 */
#include "reportserver/writer/tables/column_defs.h"

#include <utility>

#include "base/ascii.h"
#include "shared/html/html_out.h"

namespace orv::report::tables {

std::vector<std::string> SplitListLines(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t semi = text.find(';', start);
    if (semi == std::string_view::npos) {
      // Text after the last semicolon counts only when there is some: "a;b;" gives a and b, while
      // "a;;b" gives a, an empty line and b, which keeps later columns in step.
      if (start < text.size()) lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, semi - start));
    start = semi + 1;
  }
  return lines;
}

bool TypeOccursIn(std::string_view type, std::string_view letters) {
  return letters.find(type) != std::string_view::npos;
}

ColumnDefs::ColumnDefs(const ReportLists& lists)
    : heads_(SplitListLines(lists.heads)),
      types_(SplitListLines(lists.types)),
      aligns_(SplitListLines(lists.alignments)),
      widths_(SplitListLines(lists.widths)),
      names_(SplitListLines(lists.names)),
      total_columns_(lists.total_columns),
      subtotal_(lists.subtotal) {
  count_ = static_cast<int>(names_.empty() ? heads_.size() : names_.size());
}

ColumnDefs::ColumnDefs(Lines lines, int total_columns, bool subtotal)
    : heads_(std::move(lines.heads)),
      types_(std::move(lines.types)),
      aligns_(std::move(lines.aligns)),
      widths_(std::move(lines.widths)),
      names_(std::move(lines.names)),
      total_columns_(total_columns),
      subtotal_(subtotal) {
  count_ = static_cast<int>(names_.empty() ? heads_.size() : names_.size());
}

std::string ColumnDefs::Line(const std::vector<std::string>& lines, int col) {
  if (col < 0 || static_cast<std::size_t>(col) >= lines.size()) return {};
  return lines[static_cast<std::size_t>(col)];
}

std::string ColumnDefs::LowerName(int col) const { return ascii::Lower(ascii::Trim(Name(col))); }

std::string ColumnDefs::Type(int col) const {
  // Only a missing line becomes "c"; a line that is present but blank comes back as an empty type.
  if (col < 0 || static_cast<std::size_t>(col) >= types_.size()) return "c";
  return ascii::Lower(ascii::Trim(types_[static_cast<std::size_t>(col)]));
}

std::string ColumnDefs::TypeOrEmpty(int col) const { return Line(types_, col); }

std::string ColumnDefs::WidthAttr(int col) const {
  const std::string width = Line(widths_, col);
  if (ascii::Trim(width).empty()) return {};
  return " width=\"" + html::EscapeText(width) + "\" ";
}

std::string ColumnDefs::AlignAttr(int col) const {
  const std::string align = Line(aligns_, col);
  if (!ascii::Trim(align).empty()) return " align=\"" + html::EscapeText(align) + "\" ";
  const std::string type = Type(col);
  // The empty check is needed because TypeOccursIn finds an empty type in any letters, which would
  // right-align untyped columns.
  if (!type.empty() && TypeOccursIn(type, "$%nr")) return " align=\"right\" ";
  return {};
}

}  // namespace orv::report::tables
