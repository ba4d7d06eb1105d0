#pragma once
// The grouped detail tables (each first-level item with the second-level rows under it) and the
// user-session table. Each opens and closes its framed table.

#include "reportserver/writer/tables/table_context.h"

namespace orv::report::tables {

void WriteSitesByUserTable(TableContext& ctx, const TableArgs& args);
void WriteUserDetailTable(TableContext& ctx, const TableArgs& args);
void WriteErrorRefererTable(TableContext& ctx, const TableArgs& args);
void WriteSpiderActivityTable(TableContext& ctx, const TableArgs& args);
void WriteDestinationTable(TableContext& ctx, const TableArgs& args);
void WriteUserSessionTable(TableContext& ctx, const TableArgs& args);
// "Session n Duration : m minutes", m from whole seconds between the two times.
void WriteSessionDuration(TableContext& ctx, std::int64_t session, dt::DateTime start,
                          dt::DateTime end);

}  // namespace orv::report::tables
