#pragma once
// The choice of a report's table writer and the one call the page writer makes to write it.
//
// The page writer hands over the report key, whether the catalogue gives the report column names,
// and the engine's query mode; WriteReportTable resets the per-table state, writes the table and
// says whether the framed table was left open for the page writer to close.

#include <cstdint>
#include <string_view>

#include "reportserver/writer/tables/table_context.h"

namespace orv::report::tables {

enum class TableKind : std::uint8_t {
  kTopList,
  kColumn,
  kGroupedColumn,
  kConversionReferer,
  kSitesByUser,
  kUserDetail,
  kErrorReferer,
  kSpiderActivity,
  kDestination,
  kUserSession,
  kFileType,
  kErrorCode,
  kErrorRequest,
  kDailyError,
  kFileDetail,
  kParameter,
};

// The writer's name: "WriteTopListTable", "WriteColumnTable", ...
std::string_view TableKindName(TableKind kind);

// The writer of a report key: the fixed and grouped detail tables by key, the top list for the
// visits, user and every report without column names, else the conversion, grouped (query mode
// "Query2") or plain column table.
TableKind ChooseTableKind(std::string_view report_key, bool has_column_names,
                          std::string_view query_mode);

// True when the writer leaves the framed table open (the top list and the column tables).
bool LeavesFrameOpen(TableKind kind);

// Resets ctx.state and writes the table of `kind`.
void WriteTable(TableContext& ctx, const TableArgs& args, TableKind kind);
// ChooseTableKind from the context, then WriteTable; returns the kind written.
TableKind WriteReportTable(TableContext& ctx, const TableArgs& args);

}  // namespace orv::report::tables
