#include "reportserver/writer/table_kinds.h"

#include "base/ascii.h"
#include "reportserver/data/result_source.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/html/html_out.h"

namespace orv::writer {

bool IsActivityReport(std::string_view name) {
  static constexpr std::string_view kActivity =
      "Detail Daily ActivityHour of Day ActivityDay of Week ActivityDay of Month ActivityDetail "
      "Monthly ActivityDetail Weekly Activity";
  return !name.empty() && kActivity.find(name) != std::string_view::npos;
}

TableKind ChooseTableKind(std::string_view key, bool grouped_query, bool no_column_names) {
  struct Entry {
    std::string_view key;
    TableKind kind;
  };
  static constexpr Entry kByKey[] = {
      {"Group1", TableKind::kActivity},
      {"Group2", TableKind::kActivity},
      {"Group3", TableKind::kActivity},
      {"FileTypes", TableKind::kFileTypes},
      {"ClientErrors", TableKind::kErrors},
      {"Server Errors", TableKind::kErrors},
      {"Requests causing Errors", TableKind::kErrorRequests},
      {"Detail Daily Errors", TableKind::kDailyErrors},
      {"FilesDetail", TableKind::kFilesDetail},
      {"AuthDetail", TableKind::kAuthDetail},
      {"AuthAccept", TableKind::kAuthAccept},
      {"AuthUnaccept", TableKind::kAuthAccept},
      {"AuthUserDetail", TableKind::kAuthUserDetail},
      {"AuthUserDetailByIP", TableKind::kAuthUserDetail},
      {"PagesAuth", TableKind::kAuthUserDetail},
      {"PagesIP", TableKind::kAuthUserDetail},
      {"URLParameterQuery", TableKind::kUrlParameters},
      {"Error Referers", TableKind::kErrorReferers},
      {"Top Destinations", TableKind::kTopDestinations},
      {"Spider Activity", TableKind::kSpiderActivity},
      {"Views per Visit", TableKind::kPlainList},
      {"Length of Visit", TableKind::kPlainList},
      {"Authenticated Top Users", TableKind::kPlainList},
      {"Most Active Users", TableKind::kPlainList},
  };
  if (IsActivityReport(key)) return TableKind::kActivity;
  for (const Entry& e : kByKey)
    if (e.key == key) return e.kind;
  if (no_column_names) return TableKind::kPlainList;
  if (key == "Conversion Page by Referer") return TableKind::kConversionPage;
  return grouped_query ? TableKind::kGrouped : TableKind::kGeneral;
}

TableWriters::TableWriters() : plain_(std::make_shared<PlainTableWriter>()) {}
TableWriters::~TableWriters() = default;
TableWriters::TableWriters(TableWriters&&) noexcept = default;
TableWriters& TableWriters::operator=(TableWriters&&) noexcept = default;

void TableWriters::Set(TableKind kind, std::shared_ptr<TableWriter> writer) {
  writers_[static_cast<std::size_t>(kind)] = std::move(writer);
}

TableWriter& TableWriters::For(TableKind kind) {
  auto& w = writers_[static_cast<std::size_t>(kind)];
  return w ? *w : *plain_;
}

void PlainTableWriter::WriteTable(TfrmReporter& writer, const TableArgs& args) {
  const report::ResultRows& rows = writer.Results().Rows();
  const ReportLists& lists = writer.lists();
  writer.WritePreShadow("width=\"98%\" align=center", html::EscapeText(args.title));
  html::HtmlOut out;
  out.Raw("<THEAD><TR class=\"tdb\">");
  const std::size_t columns = rows.columns.size();
  for (std::size_t c = 0; c < columns; ++c) {
    const std::string head =
        c < lists.col_heads.size() ? writer.TranslateCaption(lists.col_heads[c]) : rows.columns[c];
    out.Raw("<TD><B>").Text(head).Raw("</B></TD>");
  }
  out.Raw("</TR></THEAD>");
  writer.WritePageLine(out.Take());
  writer.WritePageLine("<TBODY>");
  for (const auto& row : rows.rows) {
    out.Raw("<TR>");
    for (const auto& cell : row) out.Raw("<TD>").Text(report::CellText(cell)).Raw("</TD>");
    out.Raw("</TR>");
    writer.WritePageLine(out.Take());
  }
  writer.WritePageLine("</TBODY>");
  writer.WritePostShadow();
}

}  // namespace orv::writer
