#include "reportserver/writer/table_step.h"

#include "reportserver/writer/charts/activity_table.h"
#include "reportserver/writer/kit_chart_step.h"
#include "reportserver/writer/tables/table_kind.h"
#include "reportserver/writer/tfrmreporter.h"

namespace orv::writer {

namespace tables = report::tables;

void WriterTableHost::WritePageLine(std::string_view markup) { writer_.WritePageLine(markup); }
void WriterTableHost::WritePreShadow(std::string_view attributes, std::string_view title) {
  writer_.WritePreShadow(attributes, title);
}
void WriterTableHost::WritePostShadow() { writer_.WritePostShadow(); }
bool WriterTableHost::IsWordFormat() const { return writer_.IsWordFormat(); }
std::string WriterTableHost::LangText(std::string_view key) { return writer_.Word(key); }
std::string WriterTableHost::HeadingText(std::string_view name) {
  return writer_.TranslateCaption(name);
}
std::string WriterTableHost::GlossaryText(std::string_view name) {
  std::string text = writer_.GlossaryText(name);
  return !text.empty() && text.front() == '(' ? std::string() : text;
}
std::string WriterTableHost::BandwidthText(double kb) { return writer_.BandwidthText(kb); }
std::string WriterTableHost::RowColorAttr(int n) { return writer_.RowColorAttr(n); }
std::string WriterTableHost::RowColor(int n) { return writer_.RowColor(n); }

void ReportTableWriter::WriteTable(TfrmReporter& writer, const TableArgs& args) {
  const WriterRequest& rq = writer.request();
  const SiteRecord& site = writer.site();
  tables::TableSettings settings{
      .asp_mode = rq.asp_mode,
      .start_at = rq.start_at,
      .show_count = rq.show_count,
      .start_at_group = rq.start_at_group,
      .table_limit = writer.table_limit(),
      .sub_table_limit = writer.sub_table_limit(),
      .record_limit = writer.record_limit(),
      .drill_filter = rq.drill_filter.text(),
      .web_site_url = site.website_url,
      .site_type = site.site_type,
      .output_to = site.output_to.empty() ? "Show Report on Screen" : site.output_to,
      .no_trend_links = rq.no_trend_links,
  };
  tables::ReportFields fields;
  fields.detail_on = writer.Detail().detail_field;
  if (writer.engine() != nullptr) fields.query_mode = writer.engine()->QueryMode();
  const report::EngineTotals engine_totals =
      writer.engine() != nullptr ? writer.engine()->Totals() : report::EngineTotals{};
  tables::ReportTotals totals{.hits = engine_totals.hits,
                              .page_views = engine_totals.page_views,
                              .clients = engine_totals.clients,
                              .kb = engine_totals.nkb};
  const report::ColumnLayout& layout = writer.column_layout();
  const tables::ColumnDefs columns(tables::ReportLists{
      .heads = layout.heads,
      .types = layout.types,
      .alignments = layout.alignments,
      .widths = layout.widths,
      .names = layout.names,
      .total_columns = writer.lists().tot_columns,
      .subtotal = layout.subtotal != 0,
  });
  static const report::ResultRows kNoRows{};
  const report::ResultRows& rows_data =
      writer.Results().IsOpen() ? writer.Results().Rows() : kNoRows;
  tables::RowCursor rows(rows_data);
  tables::TableState state;
  WriterTableHost host(writer);
  tables::TableContext ctx{.host = host,
                           .settings = settings,
                           .fields = fields,
                           .totals = totals,
                           .columns = columns,
                           .rows = rows,
                           .state = state,
                           .labels = labels_,
                           .mdm = writer.mdm()};
  tables::WriteReportTable(ctx, tables::TableArgs{.report = args.key,
                                                  .title = args.title,
                                                  .link = args.show_as_normal != 0,
                                                  .key_heading = args.description,
                                                  .count_name = args.value_caption});
}

void ActivityTableWriter::WriteTable(TfrmReporter& writer, const TableArgs& args) {
  static const report::ResultRows kNoRows{};
  const charts::RowReader rows(writer.Results().IsOpen() ? writer.Results().Rows() : kNoRows);
  WriterTableHost host(writer);
  const WriterChartTexts texts(&writer);
  charts::ActivitySums sums;
  charts::WriteActivityTable(host, texts, rows, args.key, args.title, sums);
}

}  // namespace orv::writer
