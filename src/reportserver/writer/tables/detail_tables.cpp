/*
 * Writes two-level detail tables, in which each item row is followed by its numbered detail rows,
 * and a table of visits split into sessions by time. The two-level tables share
 * WriteGroupedDetail: each public function passes it a DetailTableDef with the grouping field, the
 * column spans and two callbacks, one for the heading cells and one for the cells of a row. The
 * records are read twice, first to sum them all and then to write them up to the limits in the
 * settings, so totals can cover rows that are not shown. Grouping and session splitting both
 * compare neighbouring records and so depend on the order in which the cursor delivers them.
 */
#include "reportserver/writer/tables/detail_tables.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "platform/datetime/format.h"
#include "reportserver/writer/tables/cell_writers.h"
#include "reportserver/writer/tables/link_markup.h"
#include "reportserver/writer/tables/report_keys.h"
#include "reportserver/writer/tables/text_rules.h"
#include "reportserver/writer/tables/top_list.h"
#include "shared/html/html_out.h"
#include "shared/tmdm.h"

namespace orv::report::tables {

namespace {

using html::EscapeText;

constexpr std::string_view kFrame = "width=\"98%\" align=center";
// In seconds. A new session needs a longer gap than this, not an equal one.
constexpr std::int64_t kSessionGap = 30 * 60;

// One grouped detail table, as data.
struct DetailTableDef {
  // Name of the field whose value forms the items; consecutive records with the same trimmed value
  // belong to one item.
  std::string_view first_field;
  int colspan;            // of the title row
  int item_colspan;       // of the item rows
  // Either 5 or 6 in the tables below; the row writer alternates by taking 11 minus this number.
  int first_palette;      // of the first row of an item
  bool summary_rows;      // the error referer table has none
  bool number_cell_left;  // the heading's empty number cell is left-aligned
  // Writes the heading cells after the number cell, which the shared writer has already written.
  // Its cells must match those of the cells callback in number and order.
  std::function<void(TableContext&, const TableArgs&)> heading;
  // Writes the cells of the current record after its number cell and must not move the cursor.
  // pre_pass_hits is the hit sum over all records, shown or not, and serves as the base for
  // shares.
  std::function<void(TableContext&, std::int64_t pre_pass_hits)> cells;
};

std::string HeadLeft(std::string_view text) {
  return "<TD align=\"left\" class=\"td1\">" + EscapeText(text) + "</TD>";
}
std::string HeadRight(std::string_view open, std::string_view text) {
  return std::string(open) + EscapeText(text) + "</TD>";
}

// A client count of zero is shown as the word "Shared", not as a number.
std::string SharedOr(std::int64_t clients) {
  return clients == 0 ? std::string("Shared") : WholeText(clients);
}

std::string Bandwidth(TableContext& ctx) {
  return EscapeText(ctx.host.BandwidthText(ctx.rows.Number("NKB")));
}

// A date of 0 means no date and gives an empty text.
std::string DateTimeText(TableContext& ctx, std::string_view field) {
  const dt::DateTime when = ctx.rows.Date(field);
  return when == 0 ? std::string() : dt::FormatDateTime("ddddd hh:nn:ss", when);
}

// Looks up only the part after the last slash or backslash, so "/scripts/a.exe" is searched as
// "a.exe". The result is ready markup with the description already escaped, and must not be
// escaped again. It is empty when there is no mdm object or no description.
std::string AttackSuffix(const TableContext& ctx, std::string_view file) {
  if (ctx.mdm == nullptr) return {};
  const std::size_t slash = file.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  const std::string_view attack = ctx.mdm->FindAttackDescription(name);
  if (attack.empty()) return {};
  return "   (<font color=\"#FF0000\">" + EscapeText(attack) + "</font>)";
}

// Draws the frame, title, headings, items and summary rows of one table. Nothing here sorts: an
// item ends where the trimmed field value changes, so a value that turns up again later starts a
// second item with its own numbering.
void WriteGroupedDetail(TableContext& ctx, const TableArgs& args, const DetailTableDef& def) {
  ctx.host.WritePreShadow(kFrame, args.title);
  ctx.Line("<TR " + ctx.host.RowColorAttr(3) + ">");
  ctx.Line("<TD COLSPAN=\"" + std::to_string(def.colspan) +
           "\" align=\"CENTER\" class=\"TableHeader\">" + EscapeText(args.title) + "</TD>");
  ctx.Line("</TR>");
  ctx.Line("<TR align=\"right\" " + ctx.host.RowColorAttr(4) + ">");
  ctx.Line(def.number_cell_left ? "<TD align=\"left\" class=\"td1\">&nbsp;</TD>"
                                : "<TD align=\"right\" class=\"td1\">&nbsp;</TD>");
  def.heading(ctx, args);
  ctx.Line("</TR>");

  // This first pass covers all records, because share cells need their base before the first row
  // is written and the limits below may cut rows off.
  std::int64_t pre_kb = 0, pre_hits = 0;
  for (ctx.rows.First(); !ctx.rows.Eof(); ctx.rows.Next()) {
    pre_kb += ctx.rows.Int("NKB");
    pre_hits += ctx.rows.Int("Hits");
  }
  std::int64_t sum_hits = 0, sum_clients = 0, sum_views = 0, sum_kb = 0;
  std::int64_t items = 0;
  ctx.rows.First();
  while (!ctx.rows.Eof() && items < ctx.settings.table_limit) {
    ++items;
    // A copy of its own, since the cursor moves on while later records are compared with it.
    const std::string item(ascii::Trim(ctx.rows.Text(def.first_field)));
    std::string item_markup = EscapeText(item);
    // Added after the escaping, because the suffix is markup.
    if (args.report == key::kErrorReferers) item_markup += AttackSuffix(ctx, item);
    ctx.Line("<TR " + ctx.host.RowColorAttr(5) + ">");
    ctx.Line("<TD colspan=\"" + std::to_string(def.item_colspan) + "\"><b>" + item_markup +
             "</b></TD>");
    ctx.Line("</TR>");
    std::int64_t row_in_item = 0;
    // The end test must come first: the cursor can run out in the middle of an item.
    while (!ctx.rows.Eof() && std::string(ascii::Trim(ctx.rows.Text(def.first_field))) == item) {
      // Records over the limit are neither written nor summed, but the cursor still has to pass
      // them to reach the next item.
      if (row_in_item < ctx.settings.sub_table_limit) {
        // Starting at 6, the rows run 6, 5, 6; starting at 5, they run 5, 6, 5. Each item starts
        // afresh.
        const int palette = row_in_item % 2 == 0 ? def.first_palette : 11 - def.first_palette;
        ++row_in_item;
        ctx.Line("<TR " + ctx.host.RowColorAttr(palette) + " align=\"right\">");
        ctx.Line("<TD align=\"CENTER\" class=\"Col\">" + std::to_string(row_in_item) + "</TD>");
        def.cells(ctx, pre_hits);
        ctx.Line("</TR>");
        sum_hits += ctx.rows.Int("Hits");
        sum_clients += ctx.rows.Int("Clients");
        sum_views += ctx.rows.Int("PageViews");
        sum_kb += ctx.rows.Int("NKB");
      }
      ctx.rows.Next();
    }
  }
  if (def.summary_rows) {
    // The share sets the hits shown against the report's hits: 50 shown out of 200 give 25
    // percent. The subtotal row is written as soon as one of the four sums departs from the report
    // totals, as happens when a limit has cut off rows with hits.
    const ReportTotals& t = ctx.totals;
    const std::string share =
        Fixed62(Percentage(static_cast<double>(t.hits), static_cast<double>(sum_hits)));
    if (sum_hits != t.hits || sum_views != t.page_views || sum_clients != t.clients ||
        sum_kb != t.kb)
      WriteTopListSummaryRow(ctx, ctx.host.LangText("FinSubtotal"), args.report, share, sum_kb,
                             sum_clients, sum_views, sum_hits);
    // The total row mixes two sources. Bandwidth comes from the first pass except for the top
    // destinations report, and hits come from the report totals except for spider activity, whose
    // total then matches the base of its share cells. Clients and page views are taken from the
    // report totals in both cases.
    const std::int64_t total_kb = args.report == key::kTopDestinations ? t.kb : pre_kb;
    const std::int64_t total_hits = args.report == key::kSpiderActivity ? pre_hits : t.hits;
    WriteTopListSummaryRow(ctx, ctx.host.LangText("FinTotal"), args.report, "100.00", total_kb,
                           t.clients, t.page_views, total_hits);
  }
  ctx.host.WritePostShadow();
}

// The base comes first and the part second; swapping them would turn the share upside down.
std::string ShareOf(std::int64_t base, std::int64_t hits) {
  return Fixed62(Percentage(static_cast<double>(base), static_cast<double>(hits)));
}

}  // namespace

// Items are the values of filename, with one row for each domain record under them. The span of 6
// is the number cell plus the five cells written by each callback.
void WriteSitesByUserTable(TableContext& ctx, const TableArgs& args) {
  constexpr std::string_view kRight = "<TD width=\"12%\" align=\"right\" class=\"td1\">";
  WriteGroupedDetail(
      ctx, args,
      {.first_field = "filename",
       .colspan = 6,
       .item_colspan = 6,
       .first_palette = 6,
       .summary_rows = true,
       .number_cell_left = false,
       .heading =
           [&](TableContext& c, const TableArgs&) {
             // The callback borrows kRight by reference, which works because it is run before this
             // function returns.
             c.Line(HeadLeft(c.host.HeadingText("Site")));
             for (std::string_view h : {"Hits", "Page Views", "Clients", "Bandwidth"})
               c.Line(HeadRight(kRight, c.host.HeadingText(h)));
           },
       .cells =
           [](TableContext& c, std::int64_t) {
             WritePlainCell(c, EscapeText(c.rows.Text("domainname")));
             WriteRightCell(c, WholeText(c.rows.Int("Hits")));
             WriteRightCell(c, WholeText(c.rows.Int("PageViews")));
             // Zero clients appear as "Shared" in this column.
             WriteRightCell(c, SharedOr(c.rows.Int("Clients")));
             WriteNumberCell(c, Bandwidth(c));
           }});
}

// One row per record under each file name. The second column is headed "Clients" but holds the
// user name, and the third shows the resolved address.
void WriteUserDetailTable(TableContext& ctx, const TableArgs& args) {
  WriteGroupedDetail(ctx, args,
                     {.first_field = "FileName",
                      .colspan = 5,
                      .item_colspan = 5,
                      .first_palette = 6,
                      .summary_rows = true,
                      .number_cell_left = false,
                      .heading =
                          [](TableContext& c, const TableArgs&) {
                            for (std::string_view h : {"Date", "Clients", "IP", "Bandwidth"})
                              c.Line(HeadLeft(c.host.HeadingText(h)));
                          },
                      .cells =
                          [](TableContext& c, std::int64_t) {
                            WritePlainCell(c, EscapeText(DateTimeText(c, "DDateTime")));
                            WritePlainCell(c, EscapeText(c.rows.Text("UserName")));
                            c.Line("<TD align=\"left\" class=\"td1\">" +
                                   EscapeText(c.rows.Text("IPResolved")) + "</TD>");
                            WriteNumberCell(c, Bandwidth(c));
                          }});
}

// The one table here without summary rows. Its items may carry a red attack description, which
// WriteGroupedDetail adds when the report is the error referer report.
void WriteErrorRefererTable(TableContext& ctx, const TableArgs& args) {
  WriteGroupedDetail(ctx, args,
                     {.first_field = "FileName",
                      .colspan = 5,
                      .item_colspan = 5,
                      .first_palette = 5,
                      .summary_rows = false,
                      .number_cell_left = false,
                      .heading =
                          [](TableContext& c, const TableArgs&) {
                            for (std::string_view h :
                                 {"Date", "Referer", "Domain Name/IP Address", "Error Descript"})
                              c.Line(HeadLeft(c.host.HeadingText(h)));
                          },
                      .cells =
                          [](TableContext& c, std::int64_t) {
                            WritePlainCell(c, EscapeText(DateTimeText(c, "DDateTime")));
                            WritePlainCell(c, EscapeText(c.rows.Text("Referer")));
                            WritePlainCell(c, EscapeText(c.rows.Text("IP")));
                            WritePlainCell(c, EscapeText(c.rows.Text("Descript")));
                          }});
}

// Items are browsers, and the rows under them are files with their hits.
void WriteSpiderActivityTable(TableContext& ctx, const TableArgs& args) {
  constexpr std::string_view kRight = "<TD width=\"80\" align=\"right\" class=\"td1\">";
  WriteGroupedDetail(ctx, args,
                     {.first_field = "Browser",
                      .colspan = 4,
                      .item_colspan = 4,
                      .first_palette = 6,
                      .summary_rows = true,
                      .number_cell_left = false,
                      .heading =
                          [&](TableContext& c, const TableArgs& a) {
                            // The file name column has a blank heading.
                            c.Line("<TD align=\"left\" class=\"td1\">&nbsp;</TD>");
                            c.Line(HeadRight(kRight, c.host.HeadingText(a.count_name)));
                            c.Line(HeadRight(kRight, c.host.HeadingText("PercOfTotal") + " " +
                                                         c.host.HeadingText(a.count_name)));
                          },
                      .cells =
                          [](TableContext& c, std::int64_t pre_hits) {
                            WritePlainCell(c, EscapeText(c.rows.Text("Filename")));
                            WriteNumberCell(c, WholeText(c.rows.Int("Hits")));
                            // The base is the hit sum of all records, so a limit on shown rows
                            // does not inflate the shares: 40 hits out of 160 read give 25
                            // percent, even if only part of the 160 is listed.
                            WriteNumberCell(c, ShareOf(pre_hits, c.rows.Int("Hits")));
                          }});
}

// Items are referers, and the rows under them are destination files. As in the spider table,
// shares are based on the hits of all records read.
void WriteDestinationTable(TableContext& ctx, const TableArgs& args) {
  constexpr std::string_view kRight = "<TD width=\"80\" align=\"right\" class=\"td1\">";
  WriteGroupedDetail(ctx, args,
                     {.first_field = "referer",
                      .colspan = 6,
                      .item_colspan = 7,
                      .first_palette = 6,
                      .summary_rows = true,
                      .number_cell_left = true,
                      .heading =
                          [&](TableContext& c, const TableArgs& a) {
                            c.Line("<TD align=\"left\" class=\"td1\">&nbsp;</TD>");
                            c.Line(HeadRight(kRight, c.host.HeadingText(a.count_name)));
                            c.Line(HeadRight(kRight, c.host.HeadingText("PercOfTotal") + " " +
                                                         c.host.HeadingText(a.count_name)));
                            c.Line(HeadRight(kRight, c.host.HeadingText("Visits")));
                            c.Line(HeadRight(kRight, c.host.HeadingText("Bandwidth")));
                          },
                      .cells =
                          [](TableContext& c, std::int64_t pre_hits) {
                            WritePlainCell(c, EscapeText(c.rows.Text("filename")));
                            WriteNumberCell(c, WholeText(c.rows.Int("Hits")));
                            WriteNumberCell(c, ShareOf(pre_hits, c.rows.Int("Hits")));
                            // The column headed "Visits" is filled from the Clients field, with
                            // "Shared" for zero.
                            WriteNumberCell(c, SharedOr(c.rows.Int("Clients")));
                            WriteNumberCell(c, Bandwidth(c));
                          }});
}

// Times are counted in days, so the difference is scaled to seconds first and then to minutes:
// 10:00:00 to 10:12:30 is 750 seconds, or 12.5 minutes. A session of a single row has a duration
// of zero.
void WriteSessionDuration(TableContext& ctx, std::int64_t session, dt::DateTime start,
                          dt::DateTime end) {
  // Whole seconds, so that the minutes carry no rounding noise of the day fractions.
  const std::int64_t seconds =
      std::llround((end - start) * static_cast<double>(dt::kSecondsPerDay));
  const std::string minutes = ThousandsTwoDecimals(static_cast<double>(seconds) / 60.0);
  ctx.Line("<TR " + ctx.host.RowColorAttr(5) + ">");
  ctx.Line("<TD class=\"Col\" COLSPAN=\"6\"><B>Session " + std::to_string(session) +
           " Duration : " + minutes + " minutes</B></TD>");
  ctx.Line("</TR>");
}

// Writes one flat list of visits with a line before and after each session. Sessions are split
// purely by the time between neighbouring rows, which must come in ascending time order; a change
// of user or address does not start a new one.
void WriteUserSessionTable(TableContext& ctx, const TableArgs& args) {
  const std::string_view r = args.report;
  ctx.host.WritePreShadow(kFrame, args.title);
  ctx.Line("<TR " + ctx.host.RowColorAttr(3) + ">");
  ctx.Line("<TD COLSPAN=\"6\" align=\"CENTER\" class=\"TableHeader\">" + EscapeText(args.title) +
           "</TD>");
  ctx.Line("</TR>");
  ctx.Line("<TR align=\"right\" " + ctx.host.RowColorAttr(4) + ">");
  ctx.Line("<TD align=\"right\" class=\"td1\">&nbsp;</TD>");
  for (std::string_view h : {"User", "Date", "URL", "Category"})
    ctx.Line(HeadLeft(ctx.host.HeadingText(h)));
  ctx.Line("<TD align=\"right\" class=\"td1\">" + EscapeText(ctx.host.HeadingText("Bandwidth")) +
           "</TD>");
  ctx.Line("</TR>");
  // Sums all records, so the bandwidth in the total row includes those beyond the table limit.
  std::int64_t pre_kb = 0;
  for (ctx.rows.First(); !ctx.rows.Eof(); ctx.rows.Next()) pre_kb += ctx.rows.Int("NKB");

  // These two reports identify a visit by user name; others show the address.
  const bool by_user = IsOneOf(r, {key::kAuthUserDetail, key::kPagesAuth});
  const std::string palette0 = ctx.host.RowColorAttr(0);
  std::int64_t session = 0;
  std::int64_t row_number = 0;
  dt::DateTime previous = 0;
  dt::DateTime session_start = 0;
  for (ctx.rows.First(); !ctx.rows.Eof() && row_number < ctx.settings.table_limit;
       ctx.rows.Next()) {
    const dt::DateTime t = ctx.rows.Date("DDateTime");
    // Whole seconds: exactly 30 minutes apart stays in one session.
    const std::int64_t gap_seconds =
        std::llround((t - previous) * static_cast<double>(dt::kSecondsPerDay));
    // The row number test opens the first session even when its record has no date: the gap from 0
    // to 0 would not. Later on, 1800 seconds continue a session and 1801 start a new one.
    if (row_number == 0 || gap_seconds > kSessionGap) {
      if (session > 0) {
        // The ending session is closed before session_start is overwritten; previous still holds
        // the time of its last row.
        WriteSessionDuration(ctx, session, session_start, previous);
        ctx.Line("<TR" + palette0 + ">");
        ctx.Line("<TD COLSPAN=\"6\">&nbsp;</TD>");
        ctx.Line("</TR>");
      }
      ++session;
      session_start = t;
      ctx.Line("<TR" + palette0 + " align=\"left\">");
      ctx.Line("<TD COLSPAN=\"6\"><B>Session: " + std::to_string(session) + "</B></TD>");
      ctx.Line("</TR>");
    }
    ++row_number;
    ctx.Line("<TR" + palette0 + " align=\"right\">");
    ctx.Line("<TD align=\"CENTER\" class=\"Col\">" + std::to_string(row_number) + "</TD>");
    WritePlainCell(ctx, EscapeText(ctx.rows.Text(by_user ? "Username" : "IP")));
    WritePlainCell(
        ctx, EscapeText(t == 0 ? std::string() : dt::FormatDateTime("mmm d, yyyy, hh:nn:ss ", t)));
    const std::string file = EscapeText(ctx.rows.Text("Filename"));
    // Any value other than "T" puts the file name in a red cell.
    if (ctx.rows.Text("Acceptable") != "T")
      WriteRedCell(ctx, file);
    else
      WritePlainCell(ctx, file);
    // Stays empty when there is no mdm object or the lookup fails.
    std::string category;
    if (ctx.mdm != nullptr) {
      auto cat = ctx.mdm->GetCategory(ctx.rows.Int("CategoryIn"));
      if (cat.ok()) category = cat->name;
    }
    WritePlainCell(ctx, EscapeText(category));
    const std::int64_t kb = ctx.rows.Int("NKB");
    // Zero is written as a bare "0" and does not go through the bandwidth formatter.
    WriteNumberCell(ctx, kb == 0 ? std::string("0")
                                 : EscapeText(ctx.host.BandwidthText(ctx.rows.Number("NKB"))));
    ctx.Line("</TR>");
    // Updated on each row, so the gap is measured from the last visit and not from the session
    // start. Visits at 10:00, 10:25 and 10:50 form one session of 50 minutes.
    previous = t;
  }
  // The last session has no successor to close it. Without any rows there is no session and no
  // duration line.
  if (session > 0) WriteSessionDuration(ctx, session, session_start, previous);
  WriteTopListSummaryRow(ctx, ctx.host.LangText("FinTotal"), r, "100.00", pre_kb,
                         ctx.totals.clients, ctx.totals.page_views, ctx.totals.hits);
  ctx.host.WritePostShadow();
}

}  // namespace orv::report::tables
