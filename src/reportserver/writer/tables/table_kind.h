#pragma once
// The table writers by kind and the one call that writes a table of a kind. The page writer
// chooses the kind of a report (writer::ChooseTableKind); WriteTable resets the per-table state
// and writes the table.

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

// True when the writer leaves the framed table open (the top list and the column tables).
bool LeavesFrameOpen(TableKind kind);

// Resets ctx.state and writes the table of `kind`.
void WriteTable(TableContext& ctx, const TableArgs& args, TableKind kind);

}  // namespace orv::report::tables
