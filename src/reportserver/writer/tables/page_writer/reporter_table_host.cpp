#include "reportserver/writer/tables/page_writer/reporter_table_host.h"

#include "reportserver/writer/tables/text_rules.h"
#include "shared/html/html_out.h"

namespace orv::report::tables {

void ReporterTableHost::WritePreShadow(std::string_view attributes, std::string_view title) {
  writer_.WritePreShadow(attributes, html::EscapeText(title));
}

std::string ReporterTableHost::BandwidthText(double kb) {
  return ThousandsTwoDecimals(kb / 1000.0 / 1024.0) + " " + writer_.Word("FinBandMB");
}

}  // namespace orv::report::tables
