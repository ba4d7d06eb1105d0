/*
 * Escapes frame titles, formats bandwidth and looks up search phrases, keeping the phrase table
 * open between look-ups.
 */
#include "reportserver/writer/tables/page_writer/reporter_table_host.h"

#include <utility>

#include "base/ascii.h"
#include "reportserver/writer/tables/text_rules.h"
#include "shared/html/html_out.h"

namespace orv::report::tables {

void ReporterTableHost::WritePreShadow(std::string_view attributes, std::string_view title) {
  writer_.WritePreShadow(attributes, html::EscapeText(title));
}

std::string ReporterTableHost::SearchPhrase(std::string_view keys_index) {
  if (!phrases_tried_) {
    // Set before the attempt, so a failed open or tag selection is not repeated on later calls;
    // they find phrases_ null and return empty.
    phrases_tried_ = true;
    auto db = writer_.OpenStatisticsToRead();
    if (!db.ok()) return {};
    statistics_ = std::move(*db);
    auto table = xbase::Table::Open(*statistics_, "srcphrases");
    if (!table.ok() || !(*table)->SelectTag("KEYSINDEX").ok()) return {};
    phrases_ = std::move(*table);
  }
  const std::string_view key = ascii::Trim(keys_index);
  if (phrases_ == nullptr || key.empty()) return {};
  // A seek error and an absent key both give an empty string, so callers cannot tell them apart.
  const auto found = phrases_->Seek(key);
  if (!found.ok() || !*found) return {};
  return std::string(ascii::Trim(phrases_->GetString("KEYWORD")));
}

std::string ReporterTableHost::BandwidthText(double kb) {
  return ThousandsTwoDecimals(kb / 1000.0 / 1024.0) + " " + writer_.Word("FinBandMB");
}

}  // namespace orv::report::tables
