/*
 * Works out the sums of a report table and writes them as HTML summary rows: a group's subtotal,
 * the total of its sub-rows, this page and all pages. The functions share the accumulators in
 * ctx.state.sums, so the order of calls matters. PrepareTotals takes the sums it finds in
 * all_pages as this page's and puts the report totals in their place; WriteMKSubtotals and
 * WriteMKTotals then format the two sets. For grouped tables WriteSubRowsTotal adds each group's
 * page sums to running, from which PrepareGroupedTotals starts.
 */
#include "reportserver/writer/tables/summary_rows.h"

#include <string>

#include "base/ascii.h"
#include "reportserver/writer/tables/text_rules.h"
#include "shared/html/html_out.h"

namespace orv::report::tables {

namespace {

using html::EscapeText;

// The empty type is ruled out before the search, so a column without a type is not taken for a
// rate.
bool IsRateType(std::string_view type) { return !type.empty() && TypeOccursIn(type, "%r"); }

// A rate no sum of rows gives (the commission rate, the ROI or conversion ratio): a summary row
// leaves its cell empty.
bool IsUnsummedRate(const TableContext& ctx, int col) {
  // Compared in lower case, so the spelling of the heading's capitals does not matter.
  const std::string name = ctx.columns.LowerName(col);
  return name == "affperc" || name == "ratio";
}

bool FourthColumnIsMatrix(const TableContext& ctx) {
  // Index 3 is the fourth column. Only the prefix is tested, and its case counts: "Col1" makes the
  // table a matrix, "col1" does not.
  return ascii::Trim(ctx.columns.Name(3)).starts_with("Col");
}

// The last argument is the answer for a column that has no report total. PrepareTotals passes the
// column's present sum, which is thereby kept, while TotalByName passes zero.
Amount TotalOf(const ReportTotals& t, std::string_view lower_name, Amount otherwise) {
  if (lower_name == "hits") return Amount::FromWhole(t.hits);
  if (lower_name == "pageviews") return Amount::FromWhole(t.page_views);
  if (lower_name == "clients") return Amount::FromWhole(t.clients);
  if (lower_name == "converted") return Amount::FromWhole(t.converted);
  if (lower_name == "clicks") return Amount::FromWhole(t.clicks);
  if (lower_name == "optins") return Amount::FromWhole(t.opt_ins);
  if (lower_name == "trials") return Amount::FromWhole(t.trials);
  if (lower_name == "orders") return Amount::FromWhole(t.orders);
  return otherwise;
}

// A zero or negative divisor gives zero, so an empty report does not divide by zero. With 30
// clients, 40 page views and a factor of 100 the result is 75.
Amount Ratio(Amount a, Amount b, double factor) {
  return b > Amount() ? Amount::FromDouble(a.ToDouble() / b.ToDouble() * factor) : Amount();
}

// The report total of a column the derived columns are worked out from.
Amount TotalByName(const ReportTotals& t, std::string_view lower_name) {
  // Cost and revenue are already Amounts in the totals and TotalOf does not know them, so they are
  // answered here first. An unknown name gives zero.
  if (lower_name == "cost") return t.cost;
  if (lower_name == "revenue") return t.revenue;
  return TotalOf(t, lower_name, Amount());
}

// Columns the engine works out per row from two others. A summary row shows the ratio of the
// two columns' sums (as the average order value is worked out), never the sum of the rows'
// ratios.
struct DerivedColumn {
  // The three names are in lower case because they are compared with LowerName.
  std::string_view name;
  std::string_view numerator;
  std::string_view denominator;
  // 1.0 for an amount per unit, 100.0 for a percentage.
  double factor;
};
// A revenue of 500 over 20 orders gives an average order value of 25. No numerator or denominator
// here is itself a derived column, so the columns can be worked out in any order.
constexpr DerivedColumn kDerivedColumns[] = {
    {"avgordval", "revenue", "orders", 1.0},
    {"costclick", "cost", "clicks", 1.0},
    {"bouncerate", "clients", "pageviews", 100.0},
};

// Returns a pointer into the constant table, or null for an ordinary column; nobody has to free
// it.
const DerivedColumn* DerivedOf(const TableContext& ctx, int col) {
  const std::string name = ctx.columns.LowerName(col);
  for (const DerivedColumn& d : kDerivedColumns)
    if (d.name == name) return &d;
  return nullptr;
}

// The value of derived column `d` from `sums` (the first columns from TotColumns on named as its
// two parts).
Amount DerivedFrom(const TableContext& ctx, const ColumnSums& sums, const DerivedColumn& d) {
  // A part that is not among the columns from TotColumns on counts as zero. If that is the
  // denominator, Ratio makes the whole value zero.
  auto sum_of = [&](std::string_view name) {
    for (int col = std::max(0, ctx.columns.TotColumns()); col < ctx.columns.Count(); ++col)
      if (ctx.columns.LowerName(col) == name) return sums.Get(col);
    return Amount();
  };
  return Ratio(sum_of(d.numerator), sum_of(d.denominator), d.factor);
}

// Every derived column of `sums` worked out again from its two parts.
void SetDerivedColumns(const TableContext& ctx, ColumnSums& sums) {
  for (int col = std::max(0, ctx.columns.TotColumns()); col < ctx.columns.Count(); ++col)
    if (const DerivedColumn* d = DerivedOf(ctx, col); d != nullptr)
      sums.Set(col, DerivedFrom(ctx, sums, *d));
}

// The value text of a summary cell of column `col`.
std::string SummaryValue(TableContext& ctx, int col, Amount sum) {
  // The column type picks the format. Text from the host is escaped, while "&nbsp;" is markup and
  // must stay as it is; it also fills the cell of a type that has no summary.
  const std::string type = ctx.columns.Type(col);
  if (type == "n") return sum.ShortestText();
  if (type == "$") return "$" + sum.TwoDecimals();
  if (IsRateType(type)) {
    if (IsUnsummedRate(ctx, col)) return "&nbsp;";
    return Fixed62(sum.ToDouble()) + "%";
  }
  if (type == "k") return EscapeText(ctx.host.BandwidthText(static_cast<double>(sum.Whole())));
  return "&nbsp;";
}

// The all-pages totals of a matrix from the engine's comparison: each Col column its own, the
// third column (the compared sum) their sum.
void SetComparisonTotals(TableContext& ctx) {
  ColumnSums& all = ctx.state.sums.all_pages;
  const ReportTotals& t = ctx.totals;
  for (int col = std::max(0, ctx.columns.TotColumns()); col < ctx.columns.Count(); ++col) {
    const std::string type = ctx.columns.Type(col);
    // The comparison carries counts and money, so columns of other types keep what PrepareTotals
    // gave them.
    if (type != "n" && type != "$") continue;
    const std::string name = ctx.columns.LowerName(col);
    if (col == 2) all.Set(col, t.comparison_sum);
    // The digit check keeps the index within 0 to 7: "col3" reads comparison[2], and "col9" is
    // left alone.
    if (name.size() == 4 && name.starts_with("col") && name[3] >= '1' && name[3] <= '8')
      all.Set(col, t.comparison[static_cast<std::size_t>(name[3] - '1')]);
  }
}

}  // namespace

std::string GroupFieldValue(const TableContext& ctx) {
  const std::string& detail_on = ctx.fields.detail_on;
  // The setting may name several fields parted by semicolons, and the first one decides the group:
  // "a;b" reads field "a". Without a semicolon find gives npos and substr keeps the whole name.
  return ctx.rows.Text(std::string_view(detail_on).substr(0, detail_on.find(';')));
}

void SetAllPagesTotals(TableContext& ctx) {
  ColumnSums& all = ctx.state.sums.all_pages;
  // Cleared first, so a column without a report total does not keep a sum from before.
  all.Clear();
  const ReportTotals& t = ctx.totals;
  for (int col = 0; col < ctx.columns.Count(); ++col) {
    const std::string type = ctx.columns.Type(col);
    if (type.empty() || !TypeOccursIn(type, "$n")) continue;
    const std::string name = ctx.columns.LowerName(col);
    if (name == "hits" || name == "clicks")
      all.Set(col, Amount::FromWhole(t.hits));
    else if (name == "pageviews")
      all.Set(col, Amount::FromWhole(t.page_views));
    else if (name == "clients")
      all.Set(col, Amount::FromWhole(t.clients));
    else if (name == "converted")
      all.Set(col, Amount::FromWhole(t.converted));
    else if (name == "cost")
      all.Set(col, t.cost);
    else if (name == "revenue")
      all.Set(col, t.revenue);
  }
}

// Finds the first summed column with this name, in any case, and gives its sum on the page; zero
// when there is none.
Amount PageSumOf(const TableContext& ctx, std::string_view name) {
  const std::string lower = ascii::Lower(name);
  for (int col = ctx.columns.TotColumns(); col < ctx.columns.Count(); ++col)
    if (ctx.columns.LowerName(col) == lower) return ctx.state.sums.page.Get(col);
  return Amount();
}

// Expects this page's sums in all_pages on entry. A second call would take the report totals for
// page sums, so it has to run once per set of sums. In a matrix the count and money columns of
// page are left as they are.
void PrepareTotals(TableContext& ctx) {
  ColumnSums& page = ctx.state.sums.page;
  ColumnSums& all = ctx.state.sums.all_pages;
  const ReportTotals& t = ctx.totals;
  const bool matrix = FourthColumnIsMatrix(ctx);
  const int count = ctx.columns.Count();
  for (int col = std::max(0, ctx.columns.TotColumns()); col < count; ++col) {
    const std::string type = ctx.columns.Type(col);
    const std::string name = ctx.columns.LowerName(col);
    if (type == "n") {
      if (!matrix) {
        // The copy has to come before the next line overwrites its source. With 40 in all_pages
        // and a report total of 900 hits, page gets 40 and all_pages 900; a column without a
        // report total keeps 40 in both.
        page.Set(col, all.Get(col));
        all.Set(col, TotalOf(t, name, all.Get(col)));
      }
    } else if (type == "$") {
      if (!matrix) page.Set(col, all.Get(col));
      if (name == "cost")
        all.Set(col, t.cost);
      else if (name == "quantity")
        all.Set(col, Amount::FromWhole(t.quantity));
      else if (name == "revenue")
        all.Set(col, t.revenue);
    } else if (IsRateType(type)) {
      if (name == "conv. %")
        page.Set(col, Ratio(PageSumOf(ctx, "orders"), PageSumOf(ctx, "click"), 100.0));
      else
        page.Set(col, all.Get(col));
      // All pages together are the whole, hence 100 percent. For a derived column this is replaced
      // in the loop below.
      all.Set(col, Amount::FromWhole(100));
    } else if (type == "k") {
      page.Set(col, all.Get(col));
      all.Set(col, Amount::FromWhole(t.kb));
    }
  }
  // The average order value, the cost per click and the bounce rate: this page's from its sums,
  // all pages' from the report totals.
  for (int col = std::max(0, ctx.columns.TotColumns()); col < count; ++col) {
    const DerivedColumn* d = DerivedOf(ctx, col);
    if (d == nullptr) continue;
    // Needs a loop of its own after the first, because the two parts are read from page and may
    // stand in columns to the right of this one.
    page.Set(col, DerivedFrom(ctx, page, *d));
    all.Set(col, Ratio(TotalByName(t, d->numerator), TotalByName(t, d->denominator), d->factor));
  }
  // Comes before the remainder below, which subtracts from the third column's total set here.
  if (matrix && t.has_comparison) SetComparisonTotals(ctx);
  // A matrix of Col columns: the last column is the remainder of the third column's total.
  const int last = count - 1;
  // Five columns leave at least one column between the third and the last to subtract. The check
  // of last keeps it inside the accumulators.
  if (matrix && count >= 5 && last < kSummedColumns && ctx.columns.Type(2) == "n") {
    // With 100 in the third column and 60 and 25 in the columns between, the last column gets 15.
    Amount rest = all.Get(2);
    for (int col = 3; col < last; ++col) rest = rest - all.Get(col);
    all.Set(last, rest);
  }
}

void PrepareGroupedTotals(TableContext& ctx) {
  ColumnAccumulators& sums = ctx.state.sums;
  for (int col = std::max(0, ctx.columns.TotColumns()); col < ctx.columns.Count(); ++col) {
    sums.page.Set(col, sums.running.Get(col));
    // PrepareTotals copies all_pages into page, so the running sums have to be here as well. The
    // direct copy into page above serves the matrix columns, which PrepareTotals does not copy.
    sums.all_pages.Set(col, sums.running.Get(col));
  }
  PrepareTotals(ctx);
}

bool PageSumsDiffer(const TableContext& ctx) {
  for (int col = std::max(0, ctx.columns.TotColumns()); col < ctx.columns.Count(); ++col) {
    // Rates are passed over because their all-pages value is set to 100 and would differ on nearly
    // every page. Columns beyond the accumulators have no sums to compare.
    if (!ColumnSums::InRange(col) || IsRateType(ctx.columns.Type(col))) continue;
    // Compared as text, so two amounts that would be shown alike count as equal.
    if (ctx.state.sums.all_pages.Get(col).ShortestText() !=
        ctx.state.sums.page.Get(col).ShortestText())
      return true;
  }
  return false;
}

// Call it with the cursor already on the row after the one just summed: the group is closed when
// that row has another group value or when there are no more rows.
void WriteGroupSubtotal(TableContext& ctx, std::string_view group_value) {
  if (!ctx.columns.SubTotal() || ctx.settings.show_count == 0) return;
  const std::string next = ctx.rows.Eof() ? std::string() : GroupFieldValue(ctx);
  if (!ctx.rows.Eof() && next == group_value) return;
  ColumnSums& page = ctx.state.sums.page;
  // Has to run before the cells are written, since adding up the rows' ratios does not give the
  // ratio of the group.
  SetDerivedColumns(ctx, page);
  ctx.Line("<TR>");
  ctx.Line("<TD align=\"right\" bgcolor=\"#FEFEFE\" colspan=\"" +
           std::to_string(ctx.columns.TotColumns()) + "\"><cB>" +
           EscapeText(ctx.host.LangText("FinSubtotal")) + "</cB></TD>");
  for (int col = std::max(0, ctx.columns.TotColumns()); col < ctx.columns.Count(); ++col) {
    const std::string type = ctx.columns.Type(col);
    const Amount sum = page.Get(col);
    std::string value;
    if (type == "n")
      value = sum.ShortestText();
    else if (type == "$")
      value = "$" + sum.TwoDecimals();
    else if (type == "k")
      value = EscapeText(ctx.host.BandwidthText(sum.ToDouble()));
    else if (type == "%" || IsUnsummedRate(ctx, col))
      value = "&nbsp;";
    else
      value = sum.ShortestText() + "%";
    ctx.Line("<TD bgColor=\"#FFFFFF\" " + ctx.columns.AlignAttr(col) + ctx.columns.WidthAttr(col) +
             " >" + value + "</TD>");
  }
  ctx.Line("</TR>");
  // The next group starts from zero. This runs from column 0, and only after a subtotal was
  // written; the early returns above leave the sums growing.
  for (int col = 0; col < ctx.columns.Count(); ++col) {
    const std::string type = ctx.columns.Type(col);
    if (!type.empty() && TypeOccursIn(type, "n$%kr")) page.Set(col, Amount());
  }
}

void WriteSubRowsTotal(TableContext& ctx) {
  ColumnAccumulators& sums = ctx.state.sums;
  // Has to come before page is cleared at the end, or the group would be lost from the grand
  // total.
  for (int col = 0; col < kSummedColumns; ++col) sums.running.Add(col, sums.page.Get(col));
  // A derived column's rows do not add up to the group's value; its parts are compared instead.
  bool differs = false;
  for (int col = 0; col < ctx.columns.Count() && !differs; ++col) {
    const std::string type = ctx.columns.Type(col);
    if (!type.empty() && TypeOccursIn(type, "n$") && DerivedOf(ctx, col) == nullptr &&
        sums.page.Get(col) != sums.sub_rows.Get(col))
      differs = true;
  }
  // Done after the comparison and only when the row is shown. If the group has 50 hits and its
  // sub-rows add up to 48, the row is written with 48.
  if (differs) SetDerivedColumns(ctx, sums.sub_rows);
  if (differs) {
    ctx.Line("<tr>");
    ctx.Line("<td align=right class=tdbOrangeTotal>&nbsp;</td>");
    ctx.Line("<td align=right class=tdbOrangeTotal colspan=2>SubTotal Rows</td>");
    // The two cells above span columns 0 to 2, so the values start at column 3.
    for (int col = 3; col < ctx.columns.Count(); ++col) {
      const std::string type = ctx.columns.Type(col);
      if (type == "n" || type == "$")
        ctx.Line("<td align=right class=tdbOrangeTotal>" + sums.sub_rows.Get(col).ShortestText() +
                 "</td>");
      else
        ctx.Line("<td align=right class=tdbOrangeTotal>&nbsp;</td>");
    }
    ctx.Line("</tr>");
  }
  // Both are cleared whether or not a row was written, so the next group starts empty.
  sums.sub_rows.Clear();
  sums.page.Clear();
}

void WriteMKSubtotals(TableContext& ctx) {
  const int tot = std::max(0, ctx.columns.TotColumns());
  ctx.Line("<TR height=18px " + ctx.host.RowColorAttr(4) + ">");
  for (int col = 0; col < tot; ++col) {
    // The last label column carries the caption and those before it stay blank; with no label
    // columns there is no caption.
    if (col == tot - 1)
      ctx.Line("<TD class=td1 align=left >" + EscapeText(ctx.host.LangText("FinSubtotalThisPage")) +
               " </TD>");
    else
      ctx.Line("<TD class=td9 align=right >&nbsp;</TD>");
  }
  for (int col = tot; col < ctx.columns.Count(); ++col)
    ctx.Line("<TD class=td1" + ctx.columns.AlignAttr(col) + ctx.columns.WidthAttr(col) + " >" +
             SummaryValue(ctx, col, ctx.state.sums.page.Get(col)) + "</TD>");
  ctx.Line("</TR>");
}

// Lays out the row as WriteMKSubtotals does but reads all_pages, so the report totals have to be
// in place before the call.
void WriteMKTotals(TableContext& ctx) {
  const int tot = std::max(0, ctx.columns.TotColumns());
  ctx.Line("<TR height=\"18px\" " + ctx.host.RowColorAttr(4) + ">");
  for (int col = 0; col < tot; ++col) {
    if (col == tot - 1)
      ctx.Line("<TD class=\"td1\" align=\"left\" ><cB>" +
               EscapeText(ctx.host.LangText("FinTotalAllPages")) + " </cB></TD>");
    else
      ctx.Line("<TD class=\"td9\" align=\"right\" >&nbsp;</TD>");
  }
  for (int col = tot; col < ctx.columns.Count(); ++col)
    ctx.Line("<TD class=\"td1\" " + ctx.columns.AlignAttr(col) + ctx.columns.WidthAttr(col) + " >" +
             SummaryValue(ctx, col, ctx.state.sums.all_pages.Get(col)) + "</TD>");
  ctx.Line("</TR>");
}

}  // namespace orv::report::tables
