#include "reportserver/data/catalogue_rows.h"

namespace orv::report {

std::span<const ReportDef> SiteRows() { return {}; }

}  // namespace orv::report
