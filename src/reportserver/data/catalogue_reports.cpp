// The common skeleton of the catalogue reports: table list, where text, the four queries, the
// runner, the passes over the result and the hand-over to the page writer, all read from the
// report's catalogue row.

#include "base/ascii.h"
#include "reportserver/data/tfrmdatetraffic.h"

namespace orv::report {

namespace {

std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) {
    if (p.empty()) continue;
    if (!out.empty() && out.back() != ' ' && p.front() != ' ') out.push_back(' ');
    out.append(p);
  }
  return out;
}

}  // namespace

Result<SqlFragment> TfrmDateTraffic::FromWhere(const ReportDef& row) {
  std::vector<std::string_view> tables;
  for (std::string_view t : row.tables)
    if (!t.empty()) tables.push_back(t);
  auto list = reporter_->BuildTableList(tables);
  if (!list.ok()) return list.status();
  reporter_->Detail().from_list = *list;
  auto where = ExpandTemplate(row.where, reporter_->Request().query_pieces);
  if (!where.ok()) return where.status();
  SqlFragment from_where(reporter_->Detail().from_list);
  if (!from_where.text().empty() && from_where.text().back() != ' ') from_where.Append(" ");
  from_where.Append("where ");
  from_where.Append(*where);
  from_where.Append(" ");
  return from_where;
}

SqlFragment TfrmDateTraffic::MainQuery(const ReportDef& row, const SqlFragment& from_where) const {
  const bool drill = !reporter_->Request().query_pieces[QueryPieces::kDrillDown].empty();
  const std::string select = std::string(kSelectWord) + (row.interactive_spacing ? " " : "");
  std::string group_part;
  if (!row.group_text.empty())
    group_part = std::string(row.group_text);
  else if (!row.group.empty())
    group_part = std::string(kGroupWord) + std::string(row.group);
  const std::string order_part =
      row.order.empty() ? std::string() : std::string(kOrderWord) + std::string(row.order);
  const std::string into = row.into == Into::kSecondTable
                               ? " into table " + reporter_->GetResultTable2() + " "
                               : std::string(" into CURSOR qcur ");
  SqlFragment q;
  if (drill && row.drill == DrillForm::kByDay) {
    q.Append(select + " DDate," + std::string(row.keys) + std::string(row.aggregates) +
             std::string(kFromWord));
    q.Append(from_where);
    q.Append(Joined({std::string(row.having), group_part, ",DDate ", std::string(kOrderWord),
                     "ddate ", "into CURSOR qcur "}));
    return q;
  }
  if (drill && row.drill == DrillForm::kRowsByDay) {
    q.Append(select + std::string(row.drill_keys) + std::string(row.drill_columns) +
             std::string(kFromWord));
    q.Append(from_where);
    q.Append(std::string(kOrderWord) + "DDate into cursor qcur ");
    return q;
  }
  if (drill && row.drill == DrillForm::kDropGroup) {
    q.Append(select + std::string(row.keys) + std::string(row.drill_columns) +
             std::string(kFromWord));
    q.Append(from_where);
    q.Append(Joined({std::string(row.having), order_part, "into CURSOR qcur "}));
    return q;
  }
  q.Append(select + std::string(row.keys) + std::string(row.aggregates) + std::string(kFromWord));
  q.Append(from_where);
  q.Append(Joined({std::string(row.having), group_part, order_part, into}));
  return q;
}

void TfrmDateTraffic::RunCatalogueRow(const ReportDef& row) {
  if (row.detail == DetailSwitch::kOn) reporter_->Detail().show_detail = true;
  if (row.detail == DetailSwitch::kOff) reporter_->Detail().show_detail = false;
  if (!row.detail_field.empty()) reporter_->Detail().detail_field = std::string(row.detail_field);
  if (row.no_paging) no_paging_ = true;

  auto from_where = FromWhere(row);
  if (!from_where.ok()) {
    AddError(from_where.status(), "the report " + std::string(row.name));
    return;
  }
  from_where_ = *from_where;
  select_keys_ = std::string(row.keys);
  select_aggregates_ = std::string(row.aggregates);
  having_ = std::string(row.having);
  group_list_ = std::string(row.group);
  order_list_ = std::string(row.order);

  SqlFragment totals(std::string(kSelectWord) + select_aggregates_ + std::string(kFromWord));
  totals.Append(from_where_);
  totals.Append(Joined({having_, " into cursor qcur2"}));

  SqlFragment daily;
  if (!row.daily_keys.empty()) {
    daily.Append(std::string(kSelectWord) + std::string(row.daily_keys) + select_aggregates_ +
                 std::string(kFromWord));
    daily.Append(from_where_);
    daily.Append(std::string(kGroupWord) + std::string(row.daily_group));
    if (!row.daily_order.empty())
      daily.Append(std::string(kOrderWord) + std::string(row.daily_order));
    daily.Append(" into table " + reporter_->GetResultTable2() + " ");
  }

  const SqlFragment main = MainQuery(row, from_where_);
  if (!RunReportQuery(totals, row.pass_column, row.pass_result, daily, main)) return;

  switch (row.post) {
    case PostPass::kNone:
      break;
    case PostPass::kBounceRate:
      BounceRatePass();
      break;
    case PostPass::kConversionRatio:
      ConversionRatio();
      break;
  }
  HandOver(row);
}

void TfrmDateTraffic::HandOver(const ReportDef& row) {
  switch (row.handover) {
    case Handover::kNone:
      return;
    case Handover::kCatalogue:
      WriteCatalogueReport();
      break;
    case Handover::kActivityPage:
      if (ran_)
        reporter_->BuildReportPage({.value_column = "Hits",
                                    .title = std::string(row.name),
                                    .page_option = page_option_off_,
                                    .bottom_title = std::string(row.bottom_title),
                                    .left_title = std::string(row.left_title),
                                    .chart_name = std::string(row.name)});
      return;
    case Handover::kPage: {
      const PageTexts& p = row.page;
      const bool written = reporter_->BuildReportPage({.value_column = std::string(p.value_column),
                                                       .title = std::string(p.key),
                                                       .page_option = page_option_off_,
                                                       .bottom_title = std::string(p.bottom_title),
                                                       .left_title = std::string(p.left_title),
                                                       .chart_name = std::string(p.key),
                                                       .heading = std::string(p.heading)});
      const bool error_pending = !error_text_.empty();
      if (written && !p.section_value_field.empty() && !reporter_->Detail().single_section &&
          !(p.section_needs_no_error && error_pending)) {
        reporter_->WriteReportSection({.query = std::nullopt,
                                       .left_title = std::string(p.section_title),
                                       .value_field = std::string(p.section_value_field),
                                       .section_name = std::string(p.key) + "Detail",
                                       .chart = Chart::kDetail,
                                       .key_column = "Filename"});
      }
      break;
    }
  }
  reporter_->Detail().section_written = false;
}

}  // namespace orv::report
