#include "reportserver/writer/tables/page_writer/report_table_writers.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "platform/chart/palettes.h"
#include "reportserver/writer/charts/activity_chart.h"
#include "reportserver/writer/tables/page_writer/reporter_table_host.h"
#include "reportserver/writer/tables/report_keys.h"
#include "reportserver/writer/tables/row_cursor.h"

namespace orv::report::tables {

namespace {

struct KindPair {
  writer::TableKind writer_kind;
  TableKind kind;
};

constexpr KindPair kKindPairs[] = {
    {writer::TableKind::kFileTypes, TableKind::kFileType},
    {writer::TableKind::kErrors, TableKind::kErrorCode},
    {writer::TableKind::kErrorRequests, TableKind::kErrorRequest},
    {writer::TableKind::kDailyErrors, TableKind::kDailyError},
    {writer::TableKind::kFilesDetail, TableKind::kFileDetail},
    {writer::TableKind::kAuthDetail, TableKind::kUserDetail},
    {writer::TableKind::kAuthAccept, TableKind::kSitesByUser},
    {writer::TableKind::kAuthUserDetail, TableKind::kUserSession},
    {writer::TableKind::kUrlParameters, TableKind::kParameter},
    {writer::TableKind::kErrorReferers, TableKind::kErrorReferer},
    {writer::TableKind::kTopDestinations, TableKind::kDestination},
    {writer::TableKind::kSpiderActivity, TableKind::kSpiderActivity},
    {writer::TableKind::kPlainList, TableKind::kTopList},
    {writer::TableKind::kConversionPage, TableKind::kConversionReferer},
    {writer::TableKind::kGeneral, TableKind::kColumn},
    {writer::TableKind::kGrouped, TableKind::kGroupedColumn},
};

TableSettings SettingsOf(writer::TfrmReporter& w) {
  const writer::WriterRequest& req = w.request();
  TableSettings s;
  s.asp_mode = req.asp_mode;
  s.start_at = req.start_at;
  s.show_count = req.show_count;
  s.start_at_group = req.start_at_group;
  s.table_limit = w.table_limit();
  s.sub_table_limit = w.sub_table_limit();
  s.record_limit = w.record_limit();
  // The tables test the drill-down only for being set and for a paid-traffic item ("\"PPC"); the
  // writer's filter carries its values as bound parameters, so the item stands in for it.
  if (req.has_drill || !req.drill_filter.empty()) s.drill_filter = "\"" + req.file_index;
  s.web_site_url = w.site().website_url;
  s.site_type = w.site().site_type;
  s.output_to = w.site().output_to;
  s.no_trend_links = req.no_trend_links || w.flags().all_reports_written;
  // The heat colour is the clients series' colour in the charts of the profile's palette.
  const std::span<const chart::Rgb> palette = chart::Palette(w.palette());
  if (!palette.empty()) {
    const chart::Rgb c = palette[writer::charts::kClientsSeries % palette.size()];
    s.heat_colour = std::uint32_t{c.b} << 16 | std::uint32_t{c.g} << 8 | std::uint32_t{c.r};
  }
  return s;
}

bool HasColumn(const ResultRows& rows, std::string_view name) {
  return rows.ColumnIndex(name) >= 0;
}

// What the data engine set while it built the report: its detail and key-column lists, the report
// name of the trend links, its layout loader's zero rule, the parameter texts of the conversion
// row and the heading of unnamed groups.
ReportFields FieldsOf(writer::TfrmReporter& w, const writer::TableArgs& args,
                      const ResultRows& rows) {
  ReportFields f;
  const ReportLayoutRow* layout = w.PageLayout(args.key);
  const DetailFlags& detail = w.Detail();
  // The layout's field where the rows carry it; a row made from the report's other variant (an
  // Interactive report of one name with a summary one) may name a column this result lacks, and
  // then the engine's detail field of the variant that ran names the rows.
  const std::string_view on = layout != nullptr ? std::string_view(layout->detail_on) : "";
  f.detail_on = !on.empty() && HasColumn(rows, on.substr(0, on.find(';'))) ? std::string(on)
                                                                           : detail.detail_field;
  f.detail_keys = detail.key_column_list;
  // Trend and icon links open the drill-down of the report (or its part from "target" on) on the
  // row's key; a page written without the engine links its own key.
  const std::string& target = w.Request().query_pieces[QueryPieces::kReportTarget].text();
  f.link_report_name = ascii::Trim(target).empty() ? args.key : std::string(ascii::Trim(target));
  // A layout the engine gave itself (the search-engine comparison) shows its zeros as "-".
  f.zero_as_dash = detail.explicit_columns;
  // URL-category rows carry their acceptance and category.
  f.category_mode = HasColumn(rows, "Acceptable") && HasColumn(rows, "CategoryIn");
  f.param_value_names = detail.par_trans;
  f.param_captions = detail.par_name;
  f.group_label = detail.extra_heading;
  // The keyword and search-phrase reports show their phrases as they are (blanks and "%" kept).
  f.decode_keys = !IsKeywordOrPhraseReport(args.key);
  if (w.engine() != nullptr) f.query_mode = std::string(w.engine()->QueryMode());
  return f;
}

// The report totals: the engine's totals query where it gave them (hits, page views, clients,
// KB, cost, revenue, and the conversion counts it named), the result rows' exact sums for the
// rest and when the engine gave none.
ReportTotals TotalsOf(writer::TfrmReporter& w, const ResultRows& rows, const ReportFields& fields) {
  // A grouped result leads every group with its total row: those rows are the result's sums.
  const std::string_view detail_on = fields.detail_on;
  ReportTotals totals =
      ResultTotals(rows, fields.query_mode == "Query2" ? detail_on.substr(0, detail_on.find(';'))
                                                       : std::string_view());
  if (w.engine() == nullptr) return totals;
  if (!w.engine()->ComparisonSelect().empty()) {
    totals.has_comparison = true;
    for (std::size_t i = 0; i < totals.comparison.size(); ++i)
      totals.comparison[i] = Amount::FromDouble(w.Totals().comparison_totals[i]);
    totals.comparison_sum = Amount::FromDouble(w.Totals().comparison_sum);
  }
  const EngineTotals& e = w.engine()->Totals();
  // The conversion counts the totals row named; the rows' sums where it named none.
  for (auto [total, named] :
       {std::pair{&totals.converted, &e.converted}, std::pair{&totals.clicks, &e.clicks},
        std::pair{&totals.opt_ins, &e.opt_ins}, std::pair{&totals.trials, &e.trials},
        std::pair{&totals.orders, &e.orders}, std::pair{&totals.quantity, &e.quantity}})
    if (named->has_value()) *total = **named;
  if (e.hits == 0 && e.page_views == 0 && e.clients == 0 && e.nkb == 0) return totals;
  totals.hits = e.hits;
  totals.page_views = e.page_views;
  totals.clients = e.clients;
  totals.kb = e.nkb;
  totals.cost = Amount::FromDouble(e.cost);
  totals.revenue = Amount::FromDouble(e.revenue);
  return totals;
}

}  // namespace

std::optional<TableKind> TableKindOf(writer::TableKind kind) {
  for (const KindPair& p : kKindPairs)
    if (p.writer_kind == kind) return p.kind;
  return std::nullopt;
}

ReportTotals ResultTotals(const ResultRows& rows, std::string_view group_field) {
  if (!group_field.empty()) return ResultTotals(GroupTotalRows(rows, group_field));
  RowCursor cursor(rows);
  ReportTotals t;
  for (cursor.First(); !cursor.Eof(); cursor.Next()) {
    t.hits += cursor.Int("Hits");
    t.page_views += cursor.Int("PageViews");
    t.clients += cursor.Int("Clients");
    t.kb += cursor.Int("NKB");
    t.converted += cursor.Int("Converted");
    t.clicks += cursor.Int("Clicks");
    t.opt_ins += cursor.Int("OptIns");
    t.trials += cursor.Int("Trials");
    t.orders += cursor.Int("Orders");
    t.quantity += cursor.Int("Quantity");
    t.cost += cursor.Exact("Cost");
    t.revenue += cursor.Exact("Revenue");
  }
  return t;
}

void WriteWriterTable(writer::TfrmReporter& w, const ResultRows& rows,
                      const writer::TableArgs& args, TableKind kind, LabelImages& labels) {
  ReporterTableHost host(w);
  const TableSettings settings = SettingsOf(w);
  ReportFields fields = FieldsOf(w, args, rows);
  ReportTotals totals = TotalsOf(w, rows, fields);
  const writer::ReportLists& lists = w.lists();
  const ColumnDefs columns(ColumnDefs::Lines{.heads = lists.col_heads,
                                             .types = lists.col_types,
                                             .aligns = lists.col_aligns,
                                             .widths = lists.col_widths,
                                             .names = lists.col_names},
                           lists.tot_columns, lists.sub_total);
  RowCursor cursor(rows);
  TableState state;
  TableContext ctx{host, settings, fields, totals, columns, cursor, state, labels, w.mdm()};
  WriteTable(ctx,
             TableArgs{.report = args.key,
                       .title = args.title,
                       .link = args.show_as_normal != 0,
                       .key_heading = args.description,
                       .count_name = args.value_caption},
             kind);
}

TableKind ReportTableWriter::KindFor(writer::TfrmReporter& w, std::string_view key) const {
  const std::string_view name = TableKeyOf(key);
  if (name == key) return kind_;
  const bool grouped = w.engine() != nullptr && w.engine()->QueryMode() == "Query2";
  const auto chosen =
      TableKindOf(writer::ChooseTableKind(name, grouped, w.lists().col_names.empty()));
  return chosen ? *chosen : kind_;
}

void ReportTableWriter::WriteTable(writer::TfrmReporter& w, const writer::TableArgs& args) {
  WriteWriterTable(w, w.Results().Rows(), args, KindFor(w, args.key), *labels_);
}

void InstallReportTables(writer::TableWriters& tables) {
  auto labels = std::make_shared<LabelImages>();
  for (const KindPair& p : kKindPairs)
    tables.Set(p.writer_kind, std::make_shared<ReportTableWriter>(p.kind, labels));
}

}  // namespace orv::report::tables
