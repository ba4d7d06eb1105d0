/*
 * Writes the plain, grouped and conversion column tables as HTML, reading records through the
 * cursor in the table context. StartColumnTable sets up the context and writes the heading row; a
 * loop then hands records to WriteColumnRow, with group headings in between; last come the totals
 * and the closing rows of WriteSummary. The grouped table keeps its place in ctx.state (current
 * group value, colspan, the accumulate_rows flag) and not in locals, so its helpers depend on that
 * state being reset before the loop and changed in the right order.
 */
#include "reportserver/writer/tables/column_tables.h"

#include <string>

#include "base/ascii.h"
#include "reportserver/writer/tables/column_row.h"
#include "reportserver/writer/tables/report_keys.h"
#include "reportserver/writer/tables/summary_rows.h"
#include "reportserver/writer/tables/text_rules.h"
#include "shared/funcs.h"
#include "shared/html/html_out.h"
#include "shared/tmdm.h"

namespace orv::report::tables {

namespace {

using html::EscapeText;

constexpr std::string_view kFrame = "width=\"98%\" align=center";
constexpr std::string_view kHeadClass = " class=\"td1\" ";

std::string ColCountText(const TableContext& ctx) { return std::to_string(ctx.columns.Count()); }

// The common start: the site prefix, the framed table, the cell class and the heading row.
std::string StartColumnTable(TableContext& ctx, const TableArgs& args, ColumnTableKind kind) {
  std::string site = shared::AddTrailingSlash(ctx.settings.web_site_url);
  if (site.empty()) site = "/";
  if (kind == ColumnTableKind::kPlain && !ctx.fields.use_site_url) site = "http://";
  ctx.state.site_url = site;
  // Only the plain table starts with row summing on. The grouped table switches it on just around
  // each group total row.
  ctx.state.accumulate_rows = kind == ColumnTableKind::kPlain;
  ctx.host.WritePreShadow(kFrame, args.title);
  std::string cell_class = "tdb";
  // The later test wins: a conversion table gets td1 whatever the report, while search phrase
  // reports get tdb2 in the plain table and td1 in the grouped one.
  if (IsOneOf(args.report, SearchPhraseClassReports()))
    cell_class = kind == ColumnTableKind::kPlain ? "tdb2" : "td1";
  if (kind == ColumnTableKind::kConversion) cell_class = "td1";
  WriteColumnHeadRow(ctx, args.report, kHeadClass);
  return cell_class;
}

// Category mode: the row's class and category name.
std::string CategoryClass(TableContext& ctx, const std::string& base_class) {
  // Outside category mode the stored category name is left as it was. In category mode it is
  // cleared first, so a failed lookup leaves it empty instead of keeping the name from the row
  // before.
  if (!ctx.fields.category_mode) return base_class;
  ctx.state.category_name.clear();
  if (ctx.mdm != nullptr) {
    auto cat = ctx.mdm->GetCategory(ctx.rows.Int("categoryin"));
    if (cat.ok()) ctx.state.category_name = cat->name;
  }
  return ctx.rows.Text("Acceptable") != "T" ? "tdRed" : base_class;
}

std::string ShownGroupValue(const TableContext& ctx, std::string_view report,
                            const std::string& value) {
  // The first six characters carry the parameter number: a detail_on that begins with "Param3"
  // gives 3, and the value is looked up among the names of parameter 3.
  if (IsOneOf(report, UrlParameterReports()) && ctx.fields.detail_on.starts_with("Param"))
    return ParamDisplayName(ctx, ParamNumber(ctx.fields.detail_on.substr(0, 6)), value);
  return value;
}

// Rows with numbered group rows (when SubTotal is set); `conversion` forms the conversion table.
void WriteRows(TableContext& ctx, const TableArgs& args, const std::string& base_class,
               ColumnTableKind kind) {
  const bool conversion = kind == ColumnTableKind::kConversion;
  std::int64_t group_number = ctx.settings.start_at_group;
  std::int64_t rows_in_group = 0;
  // Stands for "no group yet". An empty string would not do, because a first group with an empty
  // value would then get no heading.
  std::string current = "aaabbb";
  std::int64_t i = 0;
  for (ctx.rows.First(); !ctx.rows.Eof(); ++i) {
    ctx.state.row_color = i % 2 == 1 ? 5 : 6;
    std::string cell_class = CategoryClass(ctx, base_class);
    if (ctx.columns.SubTotal()) {
      const std::string value = GroupFieldValue(ctx);
      if (value != current) {
        // A blank spacer row parts a group from the one before it. The count is still 0 at the
        // first heading, so the table does not begin with a spacer.
        if (!conversion && rows_in_group > 0) {
          ctx.Line("<TR>");
          ctx.Line("<TD mclass=\"td1\" bgcolor=\"#FFFFFF\" colspan=\"" + ColCountText(ctx) +
                   "\">&nbsp;</TD>");
          ctx.Line("</TR>");
        }
        // The raw value is kept for comparing; the display name is only for output, so two values
        // that share a name still form two groups.
        current = value;
        const std::string shown = EscapeText(ShownGroupValue(ctx, args.report, value));
        ctx.Line("<TR>");
        if (conversion)
          ctx.Line("<TD class=\"td12\" bgcolor=\"#FEFEFE\" colspan=\"" + ColCountText(ctx) +
                   "\"><cB>(" + std::to_string(group_number) + ") " + shown + "</cB></TD>");
        else
          ctx.Line("<TD class=\"td1\" bgcolor=\"#FEFEFE\" colspan=\"" + ColCountText(ctx) +
                   "\"><B>(" + std::to_string(group_number) + ") " + shown + "</B></TD>");
        ctx.Line("</TR>");
        // Numbering runs on from start_at_group: with 11, the first two groups are labelled (11)
        // and (12).
        ++group_number;
        rows_in_group = 0;
      }
    }
    WriteColumnRow(ctx, args.report, cell_class, false, rows_in_group, kind);
    // The cursor moves before the subtotal call, so WriteGroupSubtotal finds it on the next record
    // or at the end, and receives the value of the group just written as an argument.
    ctx.rows.Next();
    if (!conversion) WriteGroupSubtotal(ctx, current);
  }
}

// Builds the markup that follows the expand icon, including the end of the link that
// WriteGroupHeading opened, so it must be written inside that link. It reads country and host from
// the current record, which therefore has to be the one that opens the group. Text parts are
// escaped here one by one because the icon between them is markup.
std::string GroupLabel(TableContext& ctx, std::string_view report, const std::string& value,
                       std::int64_t n) {
  std::string label;
  if (value == "NotSpec") label += EscapeText(ctx.fields.group_label);
  label += "(" + std::to_string(n) + ") ";
  if (IsPaidTraffic(value, ctx.settings.drill_filter))
    label += "<img border=\"0\" src=dollar.gif> ";
  std::string shown = value;
  if (value == "NotSpec")
    shown = ctx.host.LangText("FinNotSpec");
  else if (report == key::kReferersByCountry)
    shown = CountryName(ctx.host, "." + ctx.rows.Text("CountryCod"));
  else
    shown = ShownGroupValue(ctx, report, value);
  label += EscapeText(shown) + "</A>";
  if (report == key::kWhoClickedMyAds || report == key::kSuspiciousAdClicks) {
    std::string country = CountryName(ctx.host, "." + ctx.rows.Text("CountryCod"));
    // "(-)" counts as no country, so only the host remains in the brackets.
    if (country == "(-)") country.clear();
    label += EscapeText("(" + country + " " + ctx.rows.Text("IPResolved") + ")");
  }
  return label;
}

// Acts only when the current record starts a new group. Each group gets two table bodies with the
// same number: DetailsClose holds the heading and the group total, DetailsOpen the heading and
// then the detail rows. The link in each body names the other body first and its own second, and
// the initial styles show just one of the two.
void WriteGroupHeading(TableContext& ctx, std::string_view report, std::int64_t& counter,
                       std::int64_t& group_number) {
  TableState& st = ctx.state;
  if (!ctx.columns.SubTotal()) return;
  const std::string value = ctx.rows.Text(ctx.fields.detail_on);
  if (value == st.group_value) return;
  // Has to run before group_value changes, while the state still describes the group that is
  // ending.
  WriteSubRowsTotal(ctx);
  st.group_value = value;
  std::string colspan;
  if (ctx.settings.show_count != 0) {
    st.group_colspan = ctx.fields.query_mode == "Query2" ? 3 : 2;
    colspan = " colspan=" + std::to_string(st.group_colspan) + " ";
  }
  const std::string n = std::to_string(group_number);
  // The first group starts expanded, later ones collapsed.
  const bool first = !st.group_opened;
  const std::string folder = ctx.settings.asp_mode ? "./images/" : "";
  const std::string label = GroupLabel(ctx, report, value, group_number);
  ctx.Line("</TBODY>");
  ctx.Line("<TBODY " + std::string(first ? "style=\"display:none;\"" : "style=\"\"") +
           " id=DetailsClose" + n + ">");
  ctx.Line("<TR bgColor=#FFFFFF>");
  ctx.Line("<TD class=td2a bgcolor=\"#FEFEFE\" " + colspan + ">");
  ctx.Line("<A HREF=\"JavaScript:expandTable('DetailsOpen" + n + "','DetailsClose" + n + "')\">");
  ctx.Line("<IMG NAME=\"ShowDetails\" SRC=\"" + folder +
           "plusbottom.gif\" ALT=\"Show Details\" BORDER=0>");
  ctx.Line(label);
  // Summing is on for the group total row alone. Left on for the detail rows as well, it would let
  // the same amounts enter the page sums twice.
  st.accumulate_rows = true;
  ctx.Line("</TD>");
  std::string total_class = "tdbOrangeTotal";
  std::int64_t total_counter = 0;
  WriteColumnRow(ctx, report, total_class, true, total_counter, ColumnTableKind::kGrouped);
  ctx.Line("</TBODY>");
  st.accumulate_rows = false;
  ctx.Line("<TBODY " + std::string(first ? "style=\"\"" : "style=\"display:none;\"") +
           " id=DetailsOpen" + n + ">");
  ctx.Line("<TR bgColor=#FFFFFF>");
  ctx.Line("<TD class=td2a bgcolor=\"#FEFEFE\" " + colspan +
           "><A HREF=\"JavaScript:expandTable('DetailsClose" + n + "','DetailsOpen" + n +
           "')\"><IMG NAME=\"ShowDetails\" SRC=\"" + folder +
           "minusbottom.gif\" ALT=\"Hide Details\" BORDER=0>");
  ctx.Line(label);
  ctx.Line("</TD>");
  st.group_opened = true;
  ++group_number;
  counter = 0;
}

// The subtotal row appears when the caller insists or when the page sums differ from the totals.
// The script variable is written only when that row was left out, and only for callers that ask
// for it.
void WriteSummary(TableContext& ctx, bool always_subtotal, bool row_deduct_script) {
  const bool differs = always_subtotal || PageSumsDiffer(ctx);
  if (differs) WriteMKSubtotals(ctx);
  WriteMKTotals(ctx);
  if (row_deduct_script && !differs) {
    ctx.Line("<SCRIPT Language=JavaScript>");
    ctx.Line("var nRowDeduct=1");
    ctx.Line("</SCRIPT>");
  }
}

}  // namespace

void WriteColumnTable(TableContext& ctx, const TableArgs& args) {
  const std::string base_class = StartColumnTable(ctx, args, ColumnTableKind::kPlain);
  WriteRows(ctx, args, base_class, ColumnTableKind::kPlain);
  // These two path reports skip the preparation of totals but still go through WriteSummary.
  if (args.report != key::kLastVisitorsClickPathDetail &&
      args.report != key::kLastSpiderPathsDetail)
    PrepareTotals(ctx);
  WriteSummary(ctx, false, true);
}

void WriteConversionRefererTable(TableContext& ctx, const TableArgs& args) {
  const std::string base_class = StartColumnTable(ctx, args, ColumnTableKind::kConversion);
  WriteRows(ctx, args, base_class, ColumnTableKind::kConversion);
  PrepareTotals(ctx);
  WriteSummary(ctx, true, false);
}

void WriteGroupedColumnTable(TableContext& ctx, const TableArgs& args) {
  const std::string base_class = StartColumnTable(ctx, args, ColumnTableKind::kGrouped);
  TableState& st = ctx.state;
  SetAllPagesTotals(ctx);
  st.sums.running.Clear();
  // This state outlives a single table. If group_opened were still true from an earlier one, the
  // first group would start collapsed.
  st.group_value = "aaabbb";
  st.group_opened = false;
  std::int64_t group_number = ctx.settings.start_at_group;
  std::int64_t counter = 0;
  std::int64_t i = 0;
  for (ctx.rows.First(); !ctx.rows.Eof(); ++i) {
    st.row_color = i % 2 == 1 ? 5 : 6;
    // Called for the category name it stores; the returned class is not used here.
    CategoryClass(ctx, "tdb");
    // Stays 0 except on a record that opens a group, where WriteGroupHeading may set 2 or 3.
    st.group_colspan = 0;
    WriteGroupHeading(ctx, args.report, counter, group_number);
    std::string cell_class = "tdbOrange";
    WriteColumnRow(ctx, args.report, cell_class, false, counter, ColumnTableKind::kGrouped);
    if (ctx.settings.show_count != 0) {
      ctx.rows.Next();
    } else {
      // With show_count at 0 only the first record of each group is written and the rest of the
      // run is skipped: values A, A, A, B give one row for A and one for B.
      const std::string value = ctx.rows.Text(ctx.fields.detail_on);
      while (!ctx.rows.Eof() && ctx.rows.Text(ctx.fields.detail_on) == value) ctx.rows.Next();
    }
  }
  // A group is normally closed by the heading of the next one; the last group has none, so it is
  // closed here.
  if (ctx.columns.SubTotal()) WriteSubRowsTotal(ctx);
  ctx.Line("</TBODY>");
  PrepareGroupedTotals(ctx);
  WriteSummary(ctx, false, false);
}

}  // namespace orv::report::tables
