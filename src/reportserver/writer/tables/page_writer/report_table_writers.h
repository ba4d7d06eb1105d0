#pragma once
// The report tables as table writers of the page writer: for each table kind the report tables
// write, a writer that reads the page writer's request, profile, report lists and result rows
// into a table context and writes the table through ReporterTableHost.
//
// The page writer chooses the kind (writer::ChooseTableKind); the activity table and the summary
// page are other pieces' writers.

#include <optional>
#include <string_view>

#include "reportserver/data/result_source.h"
#include "reportserver/writer/table_kinds.h"
#include "reportserver/writer/tables/table_context.h"
#include "reportserver/writer/tables/table_kind.h"
#include "reportserver/writer/tfrmreporter.h"

namespace orv::report::tables {

// The report tables' kind of a page writer's table kind; empty for the activity and summary
// kinds, which the report tables do not write.
std::optional<TableKind> TableKindOf(writer::TableKind kind);

// The totals of the report result summed exactly over `rows` (hits, page views, clients, KB and
// the conversion counts as whole numbers, cost and revenue as money). The tables compare their
// page sums with the engine's totals where its totals query gave them, else with these. With a
// `group_field` (a grouped result, every group led by its total row) only the first row of each
// run of one value of that field counts.
ReportTotals ResultTotals(const ResultRows& rows, std::string_view group_field = {});

// Writes the table of `kind` for the writer's current report from `rows`. `labels` keeps the
// label images of the writer's life.
void WriteWriterTable(writer::TfrmReporter& writer, const ResultRows& rows,
                      const writer::TableArgs& args, TableKind kind, LabelImages& labels);

// One writer of the report tables for one kind, writing from the writer's open result.
class ReportTableWriter final : public writer::TableWriter {
 public:
  ReportTableWriter(TableKind kind, std::shared_ptr<LabelImages> labels)
      : kind_(kind), labels_(std::move(labels)) {}
  void WriteTable(writer::TfrmReporter& writer, const writer::TableArgs& args) override;
  TableKind kind() const { return kind_; }
  // The kind written for a report key: this writer's kind, or for a key that stands for a
  // report name (TableKeyOf) the kind the page writer chooses for that name.
  TableKind KindFor(writer::TfrmReporter& writer, std::string_view key) const;

 private:
  TableKind kind_;
  std::shared_ptr<LabelImages> labels_;
};

// Sets a ReportTableWriter for every page-writer kind the report tables write; the writers of
// one set share their label images.
void InstallReportTables(writer::TableWriters& tables);

}  // namespace orv::report::tables
