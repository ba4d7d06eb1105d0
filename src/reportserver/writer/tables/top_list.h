#pragma once
// The top-list table: one numbered row per result row with its count, share, client sessions and
// bandwidth, then the subtotal row of this page (when its sums differ from the report totals) and
// the total row. Its summary row is shared with the grouped detail tables.

#include <cstdint>
#include <string_view>

#include "reportserver/writer/tables/table_context.h"

namespace orv::report::tables {

// Opens the framed table and writes the whole list; the page writer closes the frame (the
// "NoHitsSearch" list closes its own).
void WriteTopListTable(TableContext& ctx, const TableArgs& args);

// One summary row; `label` and `share` are plain text.
void WriteTopListSummaryRow(TableContext& ctx, std::string_view label, std::string_view report,
                            std::string_view share, std::int64_t kb, std::int64_t clients,
                            std::int64_t page_views, std::int64_t hits);

}  // namespace orv::report::tables
