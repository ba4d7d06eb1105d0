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
  return kKinds[0];
}

struct KeyRow {
  std::string_view key;
  TableKind kind;
};

// The reports whose writer is chosen by key, in the order the keys are compared.
constexpr KeyRow kByKey[] = {
    {key::kFileTypes, TableKind::kFileType},
    {key::kClientErrors, TableKind::kErrorCode},
    {key::kServerErrors, TableKind::kErrorCode},
    {key::kRequestsCausingErrors, TableKind::kErrorRequest},
    {key::kDetailDailyErrors, TableKind::kDailyError},
    {key::kFilesDetail, TableKind::kFileDetail},
    {key::kAuthDetail, TableKind::kUserDetail},
    {key::kAuthAccept, TableKind::kSitesByUser},
    {key::kAuthUnaccept, TableKind::kSitesByUser},
    {key::kAuthUserDetail, TableKind::kUserSession},
    {key::kAuthUserDetailByIP, TableKind::kUserSession},
    {key::kPagesAuth, TableKind::kUserSession},
    {key::kPagesIP, TableKind::kUserSession},
    {key::kURLParameterQuery, TableKind::kParameter},
    {key::kErrorReferers, TableKind::kErrorReferer},
    {key::kTopDestinations, TableKind::kDestination},
    {key::kSpiderActivity, TableKind::kSpiderActivity},
    {key::kViewsPerVisit, TableKind::kTopList},
    {key::kViewsPerVisitPage, TableKind::kTopList},
    {key::kLengthOfVisit, TableKind::kTopList},
    {key::kAuthTopUsers, TableKind::kTopList},
    {key::kMostActiveUsers, TableKind::kTopList},
};

}  // namespace

std::string_view TableKindName(TableKind kind) { return RowOf(kind).name; }

bool LeavesFrameOpen(TableKind kind) { return RowOf(kind).frame_left_open; }

TableKind ChooseTableKind(std::string_view report_key, bool has_column_names,
                          std::string_view query_mode) {
  for (const KeyRow& row : kByKey)
    if (row.key == report_key) return row.kind;
  if (!has_column_names) return TableKind::kTopList;
  if (report_key == key::kConversionPageByReferer) return TableKind::kConversionReferer;
  if (query_mode == "Query2") return TableKind::kGroupedColumn;
  return TableKind::kColumn;
}

void WriteTable(TableContext& ctx, const TableArgs& args, TableKind kind) {
  ctx.state = TableState{};
  ctx.state.record_limit = ctx.settings.record_limit;
  RowOf(kind).write(ctx, args);
}

TableKind WriteReportTable(TableContext& ctx, const TableArgs& args) {
  const TableKind kind =
      ChooseTableKind(args.report, ctx.columns.HasNames(), ctx.fields.query_mode);
  WriteTable(ctx, args, kind);
  return kind;
}

}  // namespace orv::report::tables
