#pragma once
// The column tables: the plain table (with numbered group rows when the catalogue's SubTotal flag
// is set), the grouped table whose groups open and close in the browser, and the conversion
// table. Each opens the framed table and leaves it open for the page writer to close.

#include "reportserver/writer/tables/table_context.h"

namespace orv::report::tables {

void WriteColumnTable(TableContext& ctx, const TableArgs& args);
void WriteGroupedColumnTable(TableContext& ctx, const TableArgs& args);
void WriteConversionRefererTable(TableContext& ctx, const TableArgs& args);

}  // namespace orv::report::tables
