#pragma once
// ReporterTableHost: the host of the report tables over the page writer. Lines go into the
// writer's page, the framed table is the writer's, texts come from the writer's language tables
// and colours from its palette.

#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/database.h"
#include "platform/xbase/table.h"
#include "reportserver/writer/tables/table_host.h"
#include "reportserver/writer/tfrmreporter.h"

namespace orv::report::tables {

class ReporterTableHost final : public TableHost {
 public:
  // The writer must outlive the host.
  explicit ReporterTableHost(writer::TfrmReporter& writer) : writer_(writer) {}

  void WritePageLine(std::string_view markup) override { writer_.WritePageLine(markup); }
  // The title is plain text; the frame takes it escaped.
  void WritePreShadow(std::string_view attributes, std::string_view title) override;
  void WritePostShadow() override { writer_.WritePostShadow(); }
  bool IsWordFormat() const override { return writer_.IsWordFormat(); }
  std::string LangText(std::string_view key) override { return writer_.Word(key); }
  std::string HeadingText(std::string_view name) override { return writer_.TranslateCaption(name); }
  std::string GlossaryText(std::string_view name) override { return writer_.GlossaryText(name); }
  // kb / 1000 / 1024 with two decimals and thousands separators, a blank and the "FinBandMB"
  // text.
  std::string BandwidthText(double kb) override;
  // From the profile's srcphrases table (read-only, opened on the first look-up).
  std::string SearchPhrase(std::string_view keys_index) override;
  std::string RowColorAttr(int n) override { return writer_.RowColorAttr(n); }
  std::string RowColor(int n) override { return writer_.RowColor(n); }

 private:
  writer::TfrmReporter& writer_;
  bool phrases_tried_ = false;
  std::unique_ptr<xbase::Database> statistics_;
  std::unique_ptr<xbase::Table> phrases_;
};

}  // namespace orv::report::tables
