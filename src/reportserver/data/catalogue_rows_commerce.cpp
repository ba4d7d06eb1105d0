#include "reportserver/data/catalogue_rows.h"

namespace orv::report {

std::span<const ReportDef> CommerceRows() { return {}; }

}  // namespace orv::report
