#pragma once
// The table step of the page writer on the report tables (writer/tables): the writer is the
// tables' host (page lines, framed table, page colours, language texts), and the step hands them
// the writer's request, the engine's report fields, the report lists and the open result.

#include "reportserver/writer/table_kinds.h"
#include "reportserver/writer/tables/table_context.h"

namespace orv::writer {

class WriterTableHost final : public report::tables::TableHost {
 public:
  explicit WriterTableHost(TfrmReporter& writer) : writer_(writer) {}
  void WritePageLine(std::string_view markup) override;
  void WritePreShadow(std::string_view attributes, std::string_view title) override;
  void WritePostShadow() override;
  bool IsWordFormat() const override;
  std::string LangText(std::string_view key) override;
  std::string HeadingText(std::string_view name) override;
  std::string GlossaryText(std::string_view name) override;
  std::string BandwidthText(double kb) override;
  std::string RowColorAttr(int n) override;
  std::string RowColor(int n) override;

 private:
  TfrmReporter& writer_;
};

// Writes the report's table (the writer of its key) from the writer's open result.
class ReportTableWriter final : public TableWriter {
 public:
  void WriteTable(TfrmReporter& writer, const TableArgs& args) override;

 private:
  report::tables::LabelImages labels_{};
};

// Writes the table of a time-activity report or watch group (writer/charts) and leaves the
// engine's running sums to the writer.
class ActivityTableWriter final : public TableWriter {
 public:
  void WriteTable(TfrmReporter& writer, const TableArgs& args) override;
};

}  // namespace orv::writer
