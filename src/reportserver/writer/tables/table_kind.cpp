/*
 * Maps a table kind to the function that writes it, its name and whether its frame is left open,
 * and starts a table from clean state. The three public functions read one constant table through
 * RowOf, so name, writer and frame flag of a kind stay together. WriteTable resets the state,
 * copies the arguments, settles the report key and then calls the writer through its pointer.
 */
#include "reportserver/writer/tables/table_kind.h"

#include "reportserver/writer/tables/column_tables.h"
#include "reportserver/writer/tables/detail_tables.h"
#include "reportserver/writer/tables/fixed_tables.h"
#include "reportserver/writer/tables/report_keys.h"
#include "reportserver/writer/tables/top_list.h"

namespace orv::report::tables {

namespace {

struct KindRow {
  TableKind kind;
  std::string_view name;
  void (*write)(TableContext&, const TableArgs&);
  bool frame_left_open;
};

// The first row doubles as the fallback of RowOf, so its place matters; the other rows may stand
// in any order.
constexpr KindRow kKinds[] = {
    {TableKind::kTopList, "WriteTopListTable", WriteTopListTable, true},
    {TableKind::kColumn, "WriteColumnTable", WriteColumnTable, true},
    {TableKind::kGroupedColumn, "WriteGroupedColumnTable", WriteGroupedColumnTable, true},
    {TableKind::kConversionReferer, "WriteConversionRefererTable", WriteConversionRefererTable,
     true},
    {TableKind::kSitesByUser, "WriteSitesByUserTable", WriteSitesByUserTable, false},
    {TableKind::kUserDetail, "WriteUserDetailTable", WriteUserDetailTable, false},
    {TableKind::kErrorReferer, "WriteErrorRefererTable", WriteErrorRefererTable, false},
    {TableKind::kSpiderActivity, "WriteSpiderActivityTable", WriteSpiderActivityTable, false},
    {TableKind::kDestination, "WriteDestinationTable", WriteDestinationTable, false},
    {TableKind::kUserSession, "WriteUserSessionTable", WriteUserSessionTable, false},
    {TableKind::kFileType, "WriteFileTypeTable", WriteFileTypeTable, false},
    {TableKind::kErrorCode, "WriteErrorCodeTable", WriteErrorCodeTable, false},
    {TableKind::kErrorRequest, "WriteErrorRequestTable", WriteErrorRequestTable, false},
    {TableKind::kDailyError, "WriteDailyErrorTable", WriteDailyErrorTable, false},
    {TableKind::kFileDetail, "WriteFileDetailTable", WriteFileDetailTable, false},
    {TableKind::kParameter, "WriteParameterTable", WriteParameterTable, false},
};

const KindRow& RowOf(TableKind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row;
  // A kind without a row is handled as the top list, with no error, so a new enumerator needs its
  // own row above.
  return kKinds[0];
}

}  // namespace

std::string_view TableKindName(TableKind kind) { return RowOf(kind).name; }

bool LeavesFrameOpen(TableKind kind) { return RowOf(kind).frame_left_open; }

void WriteTable(TableContext& ctx, const TableArgs& args, TableKind kind) {
  ctx.state = TableState{};
  // Must follow the reset, which would set the limit back to 0.
  ctx.state.record_limit = ctx.settings.record_limit;
  TableArgs table_args = args;
  table_args.report = std::string(TableKeyOf(args.report));
  // The second mapping works on the result of the first, so the order counts; the writer then
  // compares against the final key.
  if (kind == TableKind::kTopList) table_args.report = std::string(TopListKeyOf(table_args.report));
  RowOf(kind).write(ctx, table_args);
}

}  // namespace orv::report::tables
