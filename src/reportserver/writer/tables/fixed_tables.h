#pragma once
// Tables of a layout of their own: file types, error codes, requests causing errors, daily
// errors, the per-file detail and the two-parameter table of the URL parameter query. Each opens
// and closes its framed table (the requests table writes only its no-detail message when no row
// has a status code).

#include "reportserver/writer/tables/table_context.h"

namespace orv::report::tables {

void WriteFileTypeTable(TableContext& ctx, const TableArgs& args);
void WriteErrorCodeTable(TableContext& ctx, const TableArgs& args);
void WriteErrorRequestTable(TableContext& ctx, const TableArgs& args);
void WriteDailyErrorTable(TableContext& ctx, const TableArgs& args);
void WriteFileDetailTable(TableContext& ctx, const TableArgs& args);
void WriteParameterTable(TableContext& ctx, const TableArgs& args);

}  // namespace orv::report::tables
