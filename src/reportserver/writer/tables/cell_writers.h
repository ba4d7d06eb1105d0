#pragma once
// The cell writers shared by the table writers, the text of one column of the current record and
// the column glossary. Cell writers take markup: callers escape data with html::EscapeText (or
// build it with html::HtmlOut) before they hand it over.

#include <string>
#include <string_view>

#include "reportserver/writer/tables/table_context.h"

namespace orv::report::tables {

void WriteNumberCell(const TableContext& ctx, std::string_view markup);
void WriteLeftCell(const TableContext& ctx, std::string_view markup);
void WriteWidthCell(const TableContext& ctx, std::string_view markup, std::string_view width);
// The three below write "&nbsp" for an empty text.
void WritePlainCell(const TableContext& ctx, std::string_view markup);
void WriteRedCell(const TableContext& ctx, std::string_view markup);
void WriteRightCell(const TableContext& ctx, std::string_view markup);
void WriteTableLine(const TableContext& ctx, std::string_view markup);

// The value of column `col` for the current record, as plain text; `blank` marks the writer's own
// blank ("Drop" and "Image" columns), written "&nbsp;".
struct ColumnValue {
  std::string text{};
  bool blank = false;
};
// `row_number` is 1 for the first row of the page. "Rank" gives row_number + StartAt - 1, "Tag"
// "Tag" and that number, "CategoryIn" the current category name; other names the field's text,
// "$" columns with two decimals, "n" columns as whole numbers cut toward zero ("0" when empty).
ColumnValue ColumnCellValue(const TableContext& ctx, int col, std::int64_t row_number);

// Markup: "<B>head</B> - glossary" per column with a glossary text, "<BR><BR>" between them.
std::string BuildColumnGlossary(const TableContext& ctx);

// Plain text of a number in a page: the whole-number text.
inline std::string WholeText(std::int64_t value) { return std::to_string(value); }

}  // namespace orv::report::tables
