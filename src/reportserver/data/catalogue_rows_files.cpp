#include "reportserver/data/catalogue_rows.h"

namespace orv::report {

std::span<const ReportDef> FileRows() { return {}; }

}  // namespace orv::report
