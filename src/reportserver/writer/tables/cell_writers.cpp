/*
 * Turns prepared markup into single table lines and works out the plain text that one column shows
 * for the current record. The cell writers pass markup through unescaped, so escaping has to
 * happen before the call. ColumnCellValue returns unescaped text, which its caller must still
 * escape, while BuildColumnGlossary escapes its own parts and returns finished markup.
 */
#include "reportserver/writer/tables/cell_writers.h"

#include "base/ascii.h"
#include "shared/html/html_out.h"

namespace orv::report::tables {

namespace {
std::string_view OrNbsp(std::string_view markup) { return markup.empty() ? "&nbsp" : markup; }
}  // namespace

void WriteNumberCell(const TableContext& ctx, std::string_view markup) {
  ctx.Line("<TD class=\"tdb\" >" + std::string(markup) + "</TD>");
}

void WriteLeftCell(const TableContext& ctx, std::string_view markup) {
  ctx.Line("<TD class=\"tdb\" align=\"left\">" + std::string(markup) + "</TD>");
}

// The width is plain text and is escaped here, because it lands inside a quoted attribute; the
// markup goes in as it stands.
void WriteWidthCell(const TableContext& ctx, std::string_view markup, std::string_view width) {
  ctx.Line("<TD class=\"tdb\" align=\"left\" width=\"" + html::EscapeText(width) + "\">" +
           std::string(markup) + "</TD>");
}

void WritePlainCell(const TableContext& ctx, std::string_view markup) {
  ctx.Line("<TD align=\"Left\">" + std::string(OrNbsp(markup)) + "</TD>");
}

void WriteRedCell(const TableContext& ctx, std::string_view markup) {
  ctx.Line("<TD class=\"ColRedLeft\">" + std::string(OrNbsp(markup)) + "</TD>");
}

void WriteRightCell(const TableContext& ctx, std::string_view markup) {
  ctx.Line("<TD class=\"ColRight\">" + std::string(OrNbsp(markup)) + "</TD>");
}

void WriteTableLine(const TableContext& ctx, std::string_view markup) {
  ctx.Line("<tr><td>" + std::string(markup) + "</td></tr>");
}

ColumnValue ColumnCellValue(const TableContext& ctx, int col, std::int64_t row_number) {
  // The bound is the names list, not Count(), so a table defined by heads alone gets empty text
  // for its columns.
  if (col < 0 || col >= ctx.columns.NameCount()) return {};
  const std::string name(ascii::Trim(ctx.columns.Name(col)));
  // With StartAt 21, row 1 of the page gives 21 and row 3 gives 23.
  const std::int64_t number = row_number + ctx.settings.start_at - 1;
  if (name == "Rank") return {std::to_string(number)};
  if (name == "Drop" || name == "Image") return {{}, true};
  if (name == "Tag") return {"Tag" + std::to_string(number)};
  if (name == "CategoryIn") return {ctx.state.category_name};
  std::string text = ctx.rows.Text(name);
  const std::string type = ctx.columns.Type(col);
  if (type == "$") return {Amount::FromText(text).TwoDecimals()};
  // An amount such as "7.9" becomes "7" and "-7.9" becomes "-7".
  if (type == "n") return {text.empty() ? "0" : std::to_string(Amount::FromText(text).Whole())};
  return {text};
}

std::string BuildColumnGlossary(const TableContext& ctx) {
  std::string out;
  for (int col = 0; col < ctx.columns.Count(); ++col) {
    const std::string head = ctx.columns.Head(col);
    if (head == "Drop") continue;
    const std::string glossary = ctx.host.GlossaryText(head);
    if (glossary.empty()) continue;
    // The separator waits for earlier text, so skipped columns leave no stray breaks.
    if (!out.empty()) out += "<BR><BR>";
    out += "<B>" + html::EscapeText(ctx.host.HeadingText(head)) + "</B> - " +
           html::EscapeText(glossary);
  }
  return out;
}

}  // namespace orv::report::tables
