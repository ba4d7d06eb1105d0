/*
 * Writes the report tables whose columns are fixed in code: file types, error codes, failed
 * requests, errors by day, file details and parameter pairs. Apart from the parameter table, each
 * sums the whole record set first with SumField, which rewinds the cursor, then writes its rows
 * and ends with a total taken from those sums. Shares are therefore measured against all records,
 * even where a limit stops the rows early. Cells are assembled as markup by Cell, so text has to
 * be escaped before it gets there.
 */
#include "reportserver/writer/tables/fixed_tables.h"

#include <cmath>
#include <string>

#include "base/ascii.h"
#include "platform/datetime/format.h"
#include "platform/datetime/names.h"
#include "reportserver/writer/tables/cell_writers.h"
#include "reportserver/writer/tables/link_markup.h"
#include "reportserver/writer/tables/report_keys.h"
#include "reportserver/writer/tables/text_rules.h"
#include "shared/html/html_out.h"
#include "shared/tmdm.h"

namespace orv::report::tables {

namespace {

using html::EscapeText;

constexpr std::string_view kFrame = "width=\"98%\" align=center";
constexpr std::string_view kSumRight = "<TD align=\"right\" class=\"td1\">";
constexpr std::string_view kRight80 = "<TD width=\"80\" align=\"right\" class=\"td1\">";

// Joins ready markup without escaping it; plain text must first go through EscapeText, Lang or a
// similar helper.
std::string Cell(std::string_view open, std::string_view markup) {
  return std::string(open) + std::string(markup) + "</TD>";
}

// The total comes first: a total of 200 and a value of 50 give 25 percent.
std::string Share(std::int64_t total, std::int64_t value) {
  return Fixed62(Percentage(static_cast<double>(total), static_cast<double>(value)));
}

// Walks the whole cursor and leaves it on the first record, so the caller's position is lost. Call
// it before the row loop, not inside it. An empty record set gives 0.
std::int64_t SumField(RowCursor& rows, std::string_view field) {
  std::int64_t sum = 0;
  for (rows.First(); !rows.Eof(); rows.Next()) sum += rows.Int(field);
  rows.First();
  return sum;
}

void TitleRow(TableContext& ctx, int colspan, std::string_view cell_class, std::string_view title) {
  ctx.Line("<TR " + ctx.host.RowColorAttr(3) + ">");
  ctx.Line("<TD COLSPAN=\"" + std::to_string(colspan) + "\" align=\"CENTER\" class=\"" +
           std::string(cell_class) + "\">" + EscapeText(title) + "</TD>");
  ctx.Line("</TR>");
}

// Returns the text already escaped, ready for Cell; escaping it again would spoil characters such
// as the ampersand.
std::string Lang(TableContext& ctx, std::string_view key) {
  return EscapeText(ctx.host.LangText(key));
}

// Searches by the name after the last slash or backslash. The result is plain text, not markup,
// and is empty when there is no mdm object.
std::string AttackNameOf(const TableContext& ctx, std::string_view file) {
  if (ctx.mdm == nullptr) return {};
  const std::size_t slash = file.find_last_of("/\\");
  return std::string(ctx.mdm->FindAttackDescription(
      slash == std::string_view::npos ? file : file.substr(slash + 1)));
}

}  // namespace

// Lists file types up to the request's record limit. There is no subtotal row; the total row
// covers all records, including those past the limit.
void WriteFileTypeTable(TableContext& ctx, const TableArgs& args) {
  ctx.host.WritePreShadow(kFrame, args.title);
  TitleRow(ctx, 5, "TableHeader", args.title);
  ctx.Line("<TR align=\"right\" " + ctx.host.RowColorAttr(4) + ">");
  ctx.Line("<TD align=\"CENTER\" class=\"td1\">&nbsp;</TD>");
  ctx.Line(Cell("<TD align=\"left\" class=\"td1\">", Lang(ctx, "FinFileTypes")));
  ctx.Line(Cell("<TD width=\"70\" align=\"right\" class=\"td1\">", Lang(ctx, "FinBandwidth")));
  ctx.Line(Cell(kRight80, Lang(ctx, "FinPercOfTotal")));
  ctx.Line(Cell(kRight80, Lang(ctx, "FinNumOfFiles")));
  ctx.Line("</TR>");
  const std::int64_t total_hits = SumField(ctx.rows, "Hits");
  const std::int64_t total_kb = SumField(ctx.rows, "NKB");
  // The limit of this table is the request's record limit, read afresh for every table.
  const std::int64_t limit = ctx.state.record_limit > 0 ? ctx.state.record_limit : 10000;
  std::int64_t number = 0;
  for (ctx.rows.First(); !ctx.rows.Eof() && number < limit; ctx.rows.Next()) {
    ++number;
    ctx.Line("<TR " + ctx.host.RowColorAttr(5) + " align=\"right\">");
    ctx.Line("<TD align=\"CENTER\">" + std::to_string(number) + "</TD>");
    ctx.Line(Cell("<TD align=\"left\">", TextOrNbsp(ctx.rows.Text("FileType"))));
    ctx.Line(Cell("<TD>", EscapeText(ctx.host.BandwidthText(std::round(ctx.rows.Number("NKB"))))));
    ctx.Line(Cell("<TD>", Share(total_hits, ctx.rows.Int("Hits"))));
    ctx.Line(Cell("<TD>", WholeText(ctx.rows.Int("Hits"))));
    ctx.Line("</TR>");
  }
  ctx.Line("<TR " + ctx.host.RowColorAttr(7) + ">");
  ctx.Line("<TD class=\"td1\">&nbsp;</TD>");
  ctx.Line(Cell("<TD class=\"td1\">", EscapeText(ctx.host.HeadingText("Total"))));
  ctx.Line(Cell(kSumRight, EscapeText(ctx.host.BandwidthText(static_cast<double>(total_kb)))));
  // Written as a constant, because the total is the base of the shares.
  ctx.Line(Cell(kSumRight, Fixed62(100)));
  ctx.Line(Cell(kSumRight, WholeText(total_hits)));
  ctx.Line("</TR>");
  ctx.host.WritePostShadow();
}

// Lists status codes up to the table limit, with shares and the total taken over all records.
void WriteErrorCodeTable(TableContext& ctx, const TableArgs& args) {
  ctx.host.WritePreShadow(kFrame, args.title);
  ctx.Line("<TR align=\"right\" " + ctx.host.RowColorAttr(4) + ">");
  ctx.Line(Cell("<TD width=\"70\" align=\"left\" class=\"td1\">", Lang(ctx, "FinErrorCode")));
  ctx.Line(Cell("<TD align=\"left\" class=\"td1\">", Lang(ctx, "FinErrorDescription")));
  ctx.Line(Cell(kRight80, Lang(ctx, "FinCount")));
  ctx.Line(Cell(kRight80, Lang(ctx, "FinPercOfTotal")));
  ctx.Line("</TR>");
  const std::int64_t total_hits = SumField(ctx.rows, "Hits");
  // The server and client error reports bring a description in the record. For other reports it
  // comes from the language texts under a key made from the code, so 404 is looked up as
  // "FinCode404".
  const bool own_descriptions =
      args.report == key::kServerErrors || args.report == key::kClientErrors;
  std::int64_t rows = 0;
  for (ctx.rows.First(); !ctx.rows.Eof() && rows < ctx.settings.table_limit; ctx.rows.Next()) {
    ++rows;
    const std::string code = ctx.rows.Text("StatusCode");
    ctx.Line("<TR " + ctx.host.RowColorAttr(5) + " align=\"right\">");
    ctx.Line(Cell("<TD class=\"tdb\" align=\"LEFT\">", TextOrNbsp(code)));
    ctx.Line(Cell("<TD class=\"tdb\" align=\"left\">", own_descriptions
                                                           ? TextOrNbsp(ctx.rows.Text("Descript"))
                                                           : Lang(ctx, "FinCode" + code)));
    ctx.Line(Cell("<TD class=\"tdb\">", WholeText(ctx.rows.Int("Hits"))));
    ctx.Line(Cell("<TD class=\"tdb\">", Share(total_hits, ctx.rows.Int("Hits"))));
    ctx.Line("</TR>");
  }
  ctx.Line("<TR " + ctx.host.RowColorAttr(7) + ">");
  ctx.Line(Cell("<TD colspan=\"2\" class=\"td1\">", EscapeText(ctx.host.HeadingText("Total"))));
  ctx.Line(Cell(kSumRight, WholeText(total_hits)));
  // The share column has no figure in the total row.
  ctx.Line("<TD class=\"td1\">&nbsp;</TD>");
  ctx.Line("</TR>");
  ctx.host.WritePostShadow();
}

// Lists failed requests with code, description and file. When no record has a status code, a small
// notice table is written in its place.
void WriteErrorRequestTable(TableContext& ctx, const TableArgs& args) {
  // Taken before the skip below, so hits of leading records without a status code are part of the
  // total.
  const std::int64_t total_hits = SumField(ctx.rows, "Hits");
  // SumField has left the cursor at the start; from there only the leading records without a code
  // are passed over. One that comes after a record with a code is still listed.
  ctx.rows.First();
  while (!ctx.rows.Eof() && ctx.rows.Text("StatusCode").empty()) ctx.rows.Next();
  // This branch draws its own table and returns before WritePreShadow, so there is no frame to
  // close.
  if (ctx.rows.Eof()) {
    if (ctx.host.IsWordFormat())
      ctx.Line(
          "<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\" cellpadding=\"1\" "
          "width=\"100%\" bgColor=\"#FFFFFF\">");
    else
      ctx.Line(
          "<TABLE border=\"0\" align=\"CENTER\"  cellspacing=\"1\" cellpadding=\"0\" "
          "width=\"98%\" bgColor=\"#B0B0B0\">");
    ctx.Line("<TR>");
    ctx.Line("<TD class=\"tdb\" width=\"100%\" align=\"CENTER\" color=\"red\"><b>" +
             Lang(ctx, "FinNoDetail") + "</b></TD>");
    ctx.Line("</TR>");
    ctx.Line("</TABLE>");
    return;
  }
  ctx.host.WritePreShadow(kFrame, args.title);
  TitleRow(ctx, 5, "td1", args.title);
  ctx.Line("<TR " + ctx.host.RowColorAttr(4) + ">");
  for (std::string_view k : {"FinErrorCode", "FinErrorDescription", "FinFilename"})
    ctx.Line(Cell("<TD align=\"left\" class=\"td1\">", Lang(ctx, k)));
  ctx.Line(Cell(kRight80, Lang(ctx, "FinCount")));
  ctx.Line(Cell(kRight80, Lang(ctx, "FinPercOfTotal")));
  ctx.Line("</TR>");
  std::int64_t page_sum = 0;
  std::int64_t rows = 0;
  // Continues from where the skip stopped. A call to First here would bring the skipped records
  // back.
  for (; !ctx.rows.Eof() && rows < ctx.settings.table_limit; ctx.rows.Next()) {
    ++rows;
    const std::string code = ctx.rows.Text("StatusCode");
    const std::string file = ctx.rows.Text("Filename");
    std::string file_markup = SoftBreakSlashes(file);
    const std::string attack = AttackNameOf(ctx, file);
    // Added to the file markup in red, in brackets, only when a description was found.
    if (!attack.empty())
      file_markup += "   (<font color=\"#FF0000\">" + SoftBreakSlashes(attack) + "</font>)";
    ctx.Line("<TR " + ctx.host.RowColorAttr(5) + " align=\"right\">");
    ctx.Line(Cell("<TD class=\"tdb\" align=\"CENTER\">", EscapeText(code)));
    // The code is trimmed for the key, since a stray blank would make a different key.
    ctx.Line(Cell("<TD class=\"tdb\" align=\"left\">",
                  Lang(ctx, "FinCode" + std::string(ascii::Trim(code)))));
    ctx.Line(Cell("<TD class=\"tdb\" align=\"left\">", file.empty() ? "&nbsp;" : file_markup));
    ctx.Line(Cell("<TD class=\"tdb\">", WholeText(ctx.rows.Int("Hits"))));
    ctx.Line(Cell("<TD class=\"tdb\">", Share(total_hits, ctx.rows.Int("Hits"))));
    ctx.Line("</TR>");
    // Counts only the rows written, for the comparison with the total below.
    page_sum += ctx.rows.Int("Hits");
  }
  auto summary = [&](std::string_view label_key, std::int64_t value) {
    ctx.Line("<TR " + ctx.host.RowColorAttr(7) + ">");
    ctx.Line("<TD class=\"td1\">&nbsp;</TD>");
    ctx.Line(Cell("<TD class=\"td1\">", Lang(ctx, label_key)));
    ctx.Line("<TD class=\"td1\">&nbsp;</TD>");
    ctx.Line(Cell(kSumRight, WholeText(value)));
    ctx.Line("<TD class=\"td1\">&nbsp;</TD>");
    ctx.Line("</TR>");
  };
  // The subtotal appears when listed and total hits differ, either because the limit cut rows or
  // because skipped records had hits: 90 listed out of 100 give a subtotal of 90 and a total of
  // 100.
  if (page_sum != total_hits) summary("FinSubtotal", page_sum);
  summary("FinTotal", total_hits);
  ctx.host.WritePostShadow();
}

// One row per record and no limit, so the rows always add up to the total and no subtotal is
// needed.
void WriteDailyErrorTable(TableContext& ctx, const TableArgs& args) {
  ctx.host.WritePreShadow(kFrame, args.title);
  ctx.Line("<TR align=\"RIGHT\" " + ctx.host.RowColorAttr(4) + ">");
  ctx.Line(Cell("<TD align=\"LEFT\" class=\"td1\">", Lang(ctx, "FinDate")));
  ctx.Line(Cell("<TD align=\"RIGHT\" class=\"td1\">", Lang(ctx, "FinCount")));
  ctx.Line(Cell("<TD align=\"RIGHT\" class=\"td1\">", Lang(ctx, "FinPercOfTotal")));
  ctx.Line("</TR>");
  const std::int64_t total_hits = SumField(ctx.rows, "Hits");
  for (ctx.rows.First(); !ctx.rows.Eof(); ctx.rows.Next()) {
    // The date column is not fixed; detail_on names it.
    const dt::DateTime day = ctx.rows.Date(ctx.fields.detail_on);
    std::string date;
    // The month name comes from the language texts, so the date is put together in three parts.
    // For the third month the key is "FinMonth" followed by the long month name. A missing date
    // leaves the cell empty.
    if (day != 0)
      date = dt::FormatDateTime("d ", day) +
             ctx.host.LangText("FinMonth" +
                               std::string(dt::LongMonthName(dt::DecodeDate(day).month))) +
             dt::FormatDateTime(" yyyy ", day);
    ctx.Line("<TR " + ctx.host.RowColorAttr(5) + " align=\"RIGHT\">");
    ctx.Line(Cell("<TD class=\"tdb\" align=\"LEFT\">", EscapeText(date)));
    ctx.Line(Cell("<TD class=\"tdb\">", WholeText(ctx.rows.Int("Hits"))));
    ctx.Line(Cell("<TD class=\"tdb\">", Share(total_hits, ctx.rows.Int("Hits"))));
    ctx.Line("</TR>");
  }
  ctx.Line("<TR " + ctx.host.RowColorAttr(7) + ">");
  ctx.Line(Cell("<TD class=\"td1\">", Lang(ctx, "FinTotal")));
  ctx.Line(Cell(kSumRight, WholeText(total_hits)));
  ctx.Line("<TD align=\"right\" class=\"td1\">100.00</TD>");
  ctx.Line("</TR>");
  ctx.host.WritePostShadow();
}

// Adds up consecutive records with the same file name into one row. The records must arrive
// grouped by FileName; a name that returns later would get a second row.
void WriteFileDetailTable(TableContext& ctx, const TableArgs& args) {
  ctx.host.WritePreShadow(kFrame, args.title);
  TitleRow(ctx, 6, "TableHeader", args.title);
  ctx.Line("<TR align=\"right\" " + ctx.host.RowColorAttr(4) + ">");
  ctx.Line("<TD align=\"right\" class=\"td1\">&nbsp;</TD>");
  ctx.Line(Cell("<TD align=\"left\" class=\"td1\">", TextOrNbsp(args.key_heading)));
  ctx.Line(Cell(kSumRight, EscapeText(args.count_name)));
  ctx.Line(Cell(kSumRight, Lang(ctx, "FinPercOfTotal") + " " + EscapeText(args.count_name)));
  ctx.Line(Cell(kSumRight, Lang(ctx, "FinClients")));
  ctx.Line(Cell(kSumRight, Lang(ctx, "FinBandwidth")));
  ctx.Line("</TR>");
  const std::int64_t total_hits = SumField(ctx.rows, "Hits");
  const std::int64_t total_clients = SumField(ctx.rows, "Clients");
  const std::int64_t total_kb = SumField(ctx.rows, "NKB");
  std::int64_t page_hits = 0, page_clients = 0, page_kb = 0;
  std::int64_t number = 0;
  ctx.rows.First();
  // The limit counts files, not records. The inner loop moves the cursor, and since it takes at
  // least the record that supplied the name, the outer loop needs no step of its own.
  while (!ctx.rows.Eof() && number < ctx.settings.table_limit) {
    const std::string file = ctx.rows.Text("FileName");
    std::int64_t hits = 0, clients = 0, kb = 0;
    while (!ctx.rows.Eof() && ctx.rows.Text("FileName") == file) {
      hits += ctx.rows.Int("Hits");
      clients += ctx.rows.Int("Clients");
      kb += ctx.rows.Int("NKB");
      ctx.rows.Next();
    }
    ++number;
    // Odd rows use colour 6 and even rows 5.
    ctx.Line("<TR " + ctx.host.RowColorAttr(number % 2 == 1 ? 6 : 5) + " align=\"right\">");
    ctx.Line(Cell("<TD align=\"CENTER\" class=\"Col\">", std::to_string(number)));
    ctx.Line(Cell("<TD align=\"Left\">", EscapeText(file)));
    WriteNumberCell(ctx, WholeText(hits));
    WriteNumberCell(ctx, Share(total_hits, hits));
    WriteNumberCell(ctx, WholeText(clients));
    WriteNumberCell(ctx, EscapeText(ctx.host.BandwidthText(static_cast<double>(kb))));
    ctx.Line("</TR>");
    // Sums of the files listed, kept apart from the totals so that the two can be compared after
    // the loop.
    page_hits += hits;
    page_clients += clients;
    page_kb += kb;
  }
  auto summary = [&](std::string_view label, std::string_view share, std::int64_t kb,
                     std::int64_t clients, std::int64_t hits) {
    ctx.Line("<TR " + ctx.host.RowColorAttr(7) + ">");
    ctx.Line("<TD class=\"td1\">&nbsp;</TD>");
    ctx.Line(Cell("<TD class=\"td1\">", EscapeText(label)));
    ctx.Line(Cell(kSumRight, WholeText(hits)));
    ctx.Line(Cell(kSumRight, EscapeText(share)));
    if (ctx.state.show_clients_column) ctx.Line(Cell(kSumRight, WholeText(clients)));
    ctx.Line(Cell(kSumRight, EscapeText(ctx.host.BandwidthText(static_cast<double>(kb)))));
    ctx.Line("</TR>");
  };
  // A difference in any one of the three sums is enough for the subtotal row. With all files
  // listed the sums agree and only the total is written.
  if (page_hits != total_hits || page_clients != total_clients || page_kb != total_kb)
    summary(ctx.host.LangText("FinSubtotal"), Share(total_hits, page_hits), page_kb, page_clients,
            page_hits);
  summary(ctx.host.LangText("FinTotal"), "100.00", total_kb, total_clients, total_hits);
  ctx.host.WritePostShadow();
}

// Lists pairs of Param1 and Param2 with their hits, merging equal neighbouring Param1 values into
// one tall cell. It has no limit and no total row.
void WriteParameterTable(TableContext& ctx, const TableArgs& args) {
  auto display = [&](const std::string& value) {
    // A definition matches only if its first part is the value followed by one blank: value "7"
    // needs "7 ". Without a match the value itself is shown, or "Unknown" when it is empty.
    for (const auto& [descript, shown] : ctx.fields.param_definitions)
      if (descript == value + " ") return shown;
    return value.empty() ? std::string("Unknown") : value;
  };
  ctx.host.WritePreShadow(kFrame, args.title);
  TitleRow(ctx, 5, "TableHeader", args.title);
  ctx.rows.First();
  ctx.Line("<TR " + ctx.host.RowColorAttr(5) + " align=\"right\">");
  // The file name is taken from the first record and stands for the whole table.
  WritePlainCell(ctx, EscapeText(ctx.rows.Text("filename")));
  ctx.Line("<td colspan=2></td>&nbsp;</tr>");
  ctx.Line("<TR align=\"right\" " + ctx.host.RowColorAttr(4) + ">");
  ctx.Line("<TD align=\"left\" class=\"td1\"><b>" + EscapeText(ctx.fields.param_captions[0]) +
           "</b></TD>");
  ctx.Line("<TD align=\"left\" class=\"td1\"><b>" + EscapeText(ctx.fields.param_captions[1]) +
           "</b></TD>");
  ctx.Line("<TD align=\"right\" class=\"td1\"><b>" + EscapeText(ctx.host.HeadingText("Hits")) +
           "</b></TD>");
  ctx.Line("</TR>");
  std::string previous;
  // Needed because previous starts out empty: a first record with an empty Param1 would otherwise
  // look like a continuation and get no cell.
  bool first_row = true;
  for (ctx.rows.First(); !ctx.rows.Eof(); ctx.rows.Next()) {
    const std::string param1 = ctx.rows.Text("Param1");
    std::string first_cell;
    if (first_row || param1 != previous) {
      // Looks ahead by position, without moving the cursor, to count the run of equal values. For
      // a, a, b the first row gets a cell spanning 2 rows, the second none and the third a cell
      // spanning 1. The span must equal the number of rows written for the run, or the columns
      // below would shift.
      std::size_t count = 0;
      for (std::size_t pos = ctx.rows.Position();
           pos < ctx.rows.Count() && ctx.rows.TextAt(pos, "Param1") == param1; ++pos)
        ++count;
      first_cell = "<TD align=\"left\" " + ctx.host.RowColorAttr(5) +
                   " ROWSPAN=" + std::to_string(count) + ">" + EscapeText(display(param1)) +
                   "</TD>";
    }
    first_row = false;
    previous = param1;
    ctx.Line("<TR align=\"right\" " + ctx.host.RowColorAttr(5) + ">");
    if (!first_cell.empty()) ctx.Line(first_cell);
    WritePlainCell(ctx, EscapeText(display(ctx.rows.Text("Param2"))));
    // Read as text, so an empty field can be told apart and shown as "0".
    const std::string hits = ctx.rows.Text("Hits");
    WriteNumberCell(ctx, EscapeText(hits.empty() ? "0" : hits));
    ctx.Line("</TR>");
  }
  ctx.host.WritePostShadow();
}

}  // namespace orv::report::tables
