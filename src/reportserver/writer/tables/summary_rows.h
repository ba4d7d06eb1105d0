#pragma once
// The summary rows of the column tables and the operations that fill their accumulators: the
// this-page subtotal (written only when its sums differ from the report totals), the all-pages
// total, the subtotal of a row group and the "SubTotal Rows" row of a grouped table.

#include <string_view>

#include "reportserver/writer/tables/table_context.h"

namespace orv::report::tables {

// AllPageSums from the report totals, for the "$" and "n" columns by field name.
void SetAllPagesTotals(TableContext& ctx);
// The this-page sums and the all-pages totals before the summary rows. The average order value,
// the cost per click and the bounce rate are worked out from their two parts' sums and totals.
void PrepareTotals(TableContext& ctx);
// The grouped tables' summary sums: this page's are the sums of its group totals (RunningSums);
// the all-pages totals are then taken as the plain table takes them (PrepareTotals), so every
// count the engine totalled, the shares, the bandwidth and the derived columns are right.
void PrepareGroupedTotals(TableContext& ctx);
// PageSums of the first column from TotColumns on whose field name is `name` (without case).
Amount PageSumOf(const TableContext& ctx, std::string_view name);
// True when some column from TotColumns on whose type is not "%" or "r" has a page sum that
// differs from its all-pages total.
bool PageSumsDiffer(const TableContext& ctx);
// The subtotal row of a row group when the current row starts another group (or none is left).
void WriteGroupSubtotal(TableContext& ctx, std::string_view group_value);
// Closes a group of a grouped table: adds its totals to RunningSums and writes "SubTotal Rows"
// when the detail rows shown do not add up to the group total.
void WriteSubRowsTotal(TableContext& ctx);
void WriteMKSubtotals(TableContext& ctx);
void WriteMKTotals(TableContext& ctx);

// The group value of the current row: the part of DetailOn before ";".
std::string GroupFieldValue(const TableContext& ctx);

}  // namespace orv::report::tables
