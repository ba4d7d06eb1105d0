#pragma once
// The heading row and the row writer shared by the column tables, and their icon, visitor and
// link cells.

#include <cstdint>
#include <string>
#include <string_view>

#include "reportserver/writer/tables/table_context.h"

namespace orv::report::tables {

// Which column table a row belongs to: the conversion table forms some cells its own way.
enum class ColumnTableKind : std::uint8_t { kPlain, kGrouped, kConversion };

// The heading row; sets PercentBases of the "%" columns.
void WriteColumnHeadRow(TableContext& ctx, std::string_view report, std::string_view class_attr);
// One table row of the current record. `cell_class` may change ("td2a" under a group heading);
// `counter` counts the rows opened.
void WriteColumnRow(TableContext& ctx, std::string_view report, std::string& cell_class,
                    bool group_total, std::int64_t& counter,
                    ColumnTableKind kind = ColumnTableKind::kPlain);
void WriteIconLinkCell(TableContext& ctx, std::string_view report, std::string_view type,
                       std::string_view head);
void WriteVisitorInfoCell(TableContext& ctx);
// `prefix_markup` is written in front of the link; `title` and the rest are plain text.
void WriteLinkCell(TableContext& ctx, std::string_view value, int col,
                   std::string_view prefix_markup, std::string_view title, std::string_view style,
                   std::string_view file_name);

// The display name of a URL parameter value (`param` 1 to 5): the name after "=" on the line
// "value=name" of the parameter's value names; the value itself when none is given.
std::string ParamDisplayName(const TableContext& ctx, int param, std::string_view value);
// 1 to 5 when the name is "param1" to "param5" (without case), else 0.
int ParamNumber(std::string_view name);

}  // namespace orv::report::tables
