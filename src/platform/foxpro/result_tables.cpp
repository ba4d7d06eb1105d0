// The table-building and totals operations of the command server.
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <random>

#include "base/ascii.h"
#include "platform/foxpro/catalogue.h"
#include "platform/foxpro/command_server.h"
#include "platform/foxpro/functions.h"
#include "platform/foxpro/messages.h"
#include "platform/foxpro/sqlite_util.h"

namespace orv::foxpro {
namespace {

// Accepts 1 to 128 characters of letters, digits and underscores that don't start with a digit.
// The table builders and DropResultTable check names with it before putting them into SQL text.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  if (!(ascii::IsAlpha(name[0]) || name[0] == '_')) return false;
  for (char c : name)
    if (!(ascii::IsAlnum(c) || c == '_')) return false;
  return true;
}

// Turns a caller's double into a row offset by rounding down, so 2.9 becomes 2. Negative, infinite
// and NaN input becomes 0. The cap at 9e18 keeps the cast inside the 64-bit range, since casting a
// larger double is undefined.
std::int64_t ToRow(double d) {
  if (!std::isfinite(d) || d < 0) return 0;
  if (d > 9e18) return static_cast<std::int64_t>(9e18);
  return static_cast<std::int64_t>(std::floor(d));
}

// Gives the value for a LIMIT clause: 10.7 becomes 10 and 0 stays 0, which selects no rows.
// Negative, non-finite and huge values become -1.
std::int64_t ToCount(double d) {
  if (!std::isfinite(d) || d < 0) return -1;  // SQLite: no limit
  if (d > 9e18) return -1;
  return static_cast<std::int64_t>(std::floor(d));
}

std::string Qualified(bool temp, std::string_view table) {
  return std::string(temp ? "temp." : "main.") + QuoteName(table);
}

// The prefix goes in front of each quoted name, so "src." qualifies every column with that alias.
// INSERT and SELECT lists built from the same cols pair up by position.
std::string ColumnList(const std::vector<OutputColumn>& cols, std::string_view prefix = {}) {
  std::string out;
  for (const OutputColumn& c : cols) {
    if (!out.empty()) out += ", ";
    out += std::string(prefix) + QuoteName(c.name);
  }
  return out;
}

// The result points into cols, so it is valid only while that vector lives unchanged; null means
// no column matches.
const OutputColumn* FindColumn(const std::vector<OutputColumn>& cols, std::string_view name) {
  for (const OutputColumn& c : cols)
    if (ascii::EqualsIgnoreCase(c.name, name)) return &c;
  return nullptr;
}

// Adds up the column over all rows; a missing column or an empty result gives 0, not an error.
double SumColumn(const ResultSet& rs, std::string_view name) {
  const int idx = rs.ColumnIndex(name);
  if (idx < 0) return 0;
  double sum = 0;
  for (const auto& row : rs.rows) sum += row[static_cast<std::size_t>(idx)].AsDouble();
  return sum;
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; NaN and infinity give 0.
std::int64_t Whole(double d) {
  if (!std::isfinite(d)) return 0;
  return static_cast<std::int64_t>(std::llround(d));
}

}  // namespace

// Keeps two failures apart: a failed catalogue lookup passes its own status on, while a lookup
// that finds no such table gives NotFound.
Result<std::vector<OutputColumn>> CommandServer::ColumnsOf(const std::string& table, bool temp) {
  Catalogue cat(db_);
  auto info = cat.FindIn(table, temp);
  if (!info.ok()) return info.status();
  if (!info->has_value()) return Status::NotFound(msg::UnknownTable(table));
  std::vector<OutputColumn> cols;
  for (const ColumnInfo& c : (*info)->columns) cols.push_back(OutputColumn{c.name, c.decl_type});
  return cols;
}

// Copies one page of a staged query result into a new table in main, skipping rows marked deleted.
// With first_group of 1 or more it keeps only the rows of groups first_group to last_group; below
// 1 it ignores groups. start and count then page through the rows that remain, not through groups.
// The caller still owns the stage and has to drop it.
Status CommandServer::WritePage(const Outcome& source, std::string_view result_table,
                                std::int64_t start, std::int64_t count, std::int64_t first_group,
                                std::int64_t last_group, std::string_view group_field) {
  if (source.table.empty()) return Status::Invalid(std::string(msg::kNoRows));
  auto cols = ColumnsOf(source.table, source.temp);
  if (!cols.ok()) return cols.status();
  const std::string name(result_table);
  const std::string src = Qualified(source.temp, source.table);
  const std::string del = QuoteName(kDeletedColumn);
  std::string sql;
  std::vector<Value> binds;
  if (first_group >= 1) {
    // Without a group_field the first column does the grouping; g is null when the named column is
    // missing or there are no columns at all.
    const OutputColumn* g = group_field.empty() ? (cols->empty() ? nullptr : &cols->front())
                                                : FindColumn(*cols, group_field);
    if (!g) return Status::NotFound(msg::UnknownColumn(group_field));
    const std::string gq = QuoteName(g->name);
    // Groups are numbered from 1 in order of first appearance, through the smallest rowid of each.
    // For group values B, A, B the numbers are B = 1 and A = 2, so groups 2 to 2 keep just the A
    // row. The join uses IS because = would never match NULL, which would lose the rows of a NULL
    // group. The final ORDER BY keeps the source order and makes LIMIT and OFFSET repeatable.
    sql = "INSERT INTO " + Qualified(false, name) + " (" + ColumnList(*cols) + ") " +
          "WITH src AS (SELECT rowid AS orvfox_rid, * FROM " + src + " WHERE " + del + " = 0), " +
          "grp AS (SELECT " + gq + " AS g, MIN(orvfox_rid) AS first_rid FROM src GROUP BY " + gq +
          "), num AS (SELECT g, ROW_NUMBER() OVER (ORDER BY first_rid) AS n FROM grp) " +
          "SELECT " + ColumnList(*cols, "src.") + " FROM src JOIN num ON src." + gq +
          " IS num.g WHERE num.n BETWEEN ?1 AND ?2 ORDER BY src.orvfox_rid LIMIT ?3 OFFSET ?4";
    binds = {Value::Integer(first_group), Value::Integer(last_group), Value::Integer(count),
             Value::Integer(start)};
  } else {
    sql = "INSERT INTO " + Qualified(false, name) + " (" + ColumnList(*cols) + ") SELECT " +
          ColumnList(*cols) + " FROM " + src + " WHERE " + del +
          " = 0 ORDER BY rowid LIMIT ?1 OFFSET ?2";
    binds = {Value::Integer(count), Value::Integer(start)};
  }
  // The table has to exist before the INSERT can name it, so both steps run in this order inside
  // one Atomically call.
  return Atomically(db_, [&]() -> Status {
    ORV_RETURN_IF_ERROR(CreateTable(name, false, *cols));
    return RunSql(db_, sql, binds);
  });
}

// Runs the query into a stage, copies the wanted page from it and drops the stage. The name is
// checked first, so a bad one is refused before any query runs.
Status CommandServer::BuildResultTable(std::string_view query, std::string_view result_table,
                                       double start_row, double row_count, double first_group,
                                       double last_group, std::string_view group_field,
                                       const Params& params) {
  ORV_RETURN_IF_ERROR(NeedDb());
  if (!IsPlainName(result_table)) return Status::Refused(msg::BadResultName(result_table));
  auto src = RunQueryText(query, params, false, true, result_table);
  if (!src.ok()) return src.status();
  // A first_group below 1, or NaN, becomes -1, which turns group selection off in WritePage; 1.7
  // becomes group 1.
  const std::int64_t first = first_group >= 1 ? ToRow(first_group) : -1;
  Status s = WritePage(*src, result_table, ToRow(start_row), ToCount(row_count), first,
                       ToRow(last_group), group_field);
  // The status is held in s so that the stage is dropped whether or not the page could be written.
  DropStage(*src);
  return s;
}

// Runs three queries in a fixed order: the comparison, then the per-key sums that fill the result
// table, then the totals that set the variables COLS1 to COLS8. A failure at any step returns at
// once, so the variables change only after everything before them has succeeded.
Status CommandServer::BuildComparison(std::string_view comparison_query,
                                      std::string_view per_key_sum_query,
                                      std::string_view total_sum_query,
                                      std::string_view result_table, double start_row,
                                      double row_count, const Params& params) {
  ORV_RETURN_IF_ERROR(NeedDb());
  if (!IsPlainName(result_table)) return Status::Refused(msg::BadResultName(result_table));
  // Only the success of this query is checked here; nothing below reads its outcome.
  auto sel = RunQueryText(comparison_query, params, false, false, "");
  if (!sel.ok()) return sel.status();
  auto per_key = RunQueryText(per_key_sum_query, params, false, true, result_table);
  if (!per_key.ok()) return per_key.status();
  // The -1 for first_group makes WritePage take rows of every group, so the empty group field is
  // never looked up.
  Status s = WritePage(*per_key, result_table, ToRow(start_row), ToCount(row_count), -1, -1, "");
  DropStage(*per_key);
  ORV_RETURN_IF_ERROR(s);
  auto total = RunQueryText(total_sum_query, params, true, false, "");
  if (!total.ok()) return total.status();
  // Reads COL1 to COL8 from the first totals row. All eight variables are set on each run, so no
  // value from an earlier comparison remains: if the row has no COL3, or its cell is not a number,
  // COLS3 becomes integer 0.
  for (int i = 1; i <= 8; ++i) {
    Value v = Value::Integer(0);
    const int idx = total->rows.ColumnIndex("COL" + std::to_string(i));
    if (idx >= 0 && !total->rows.rows.empty()) {
      const Value& cell = total->rows.rows[0][static_cast<std::size_t>(idx)];
      if (cell.is_number()) v = cell;
    }
    variables_["COLS" + std::to_string(i)] = v;
  }
  return Status::Ok();
}

// Merges two staged queries into one table: for each row value, its row from the first query and
// then its rows from the main query. start_row and row_count page through the distinct row values.
// first_group and last_group pick main rows within each value, counted from 0, unlike the groups
// in WritePage, which count from 1.
Status CommandServer::BuildResultTable2(std::string_view first_query, std::string_view main_query,
                                        std::string_view result_table, double start_row,
                                        double row_count, double first_group, double last_group,
                                        std::string_view row_field, std::string_view column_field,
                                        const Params& params) {
  ORV_RETURN_IF_ERROR(NeedDb());
  if (!IsPlainName(result_table)) return Status::Refused(msg::BadResultName(result_table));
  auto first = RunQueryText(first_query, params, false, true, result_table);
  if (!first.ok()) return first.status();
  auto main = RunQueryText(main_query, params, false, true, result_table);
  if (!main.ok()) {
    // The main query has no stage to drop here, but the first one has, and this early return
    // bypasses the common cleanup at the end.
    DropStage(*first);
    return main.status();
  }
  // The work sits in a lambda so that each of its early returns still reaches the two DropStage
  // calls below.
  Status s = [&]() -> Status {
    auto tcols = ColumnsOf(first->table, first->temp);
    if (!tcols.ok()) return tcols.status();
    auto mcols = ColumnsOf(main->table, main->temp);
    if (!mcols.ok()) return mcols.status();
    // The row field joins the two results, so both must have it. Each side keeps its own spelling
    // of the name.
    const OutputColumn* trow = FindColumn(*tcols, row_field);
    const OutputColumn* mrow = FindColumn(*mcols, row_field);
    if (!trow || !mrow) return Status::NotFound(msg::UnknownColumn(row_field));
    if (!column_field.empty() && !FindColumn(*mcols, column_field))
      return Status::NotFound(msg::UnknownColumn(column_field));
    const std::string del = QuoteName(kDeletedColumn);
    const std::string tr = QuoteName(trow->name), mr = QuoteName(mrow->name);
    const std::string name(result_table);
    // A row value's own row of the first query (its totals) comes first, then its main rows; a
    // column the first query lacks stays empty there.
    std::string group_cells;
    // Builds the first half of the UNION ALL in the column order of the main query, because the
    // halves are matched by position. The aliases matter too, as the outer SELECT picks columns by
    // name and a union takes its names from its first half. With main columns Day and Hits and
    // only Day in the first query, this yields the f column AS Day, then NULL AS Hits.
    for (const OutputColumn& c : *mcols) {
      const OutputColumn* in_first = FindColumn(*tcols, c.name);
      if (!group_cells.empty()) group_cells += ", ";
      group_cells +=
          (in_first ? "f." + QuoteName(in_first->name) : "NULL") + " AS " + QuoteName(c.name);
    }
    const std::string first_table = Qualified(first->temp, first->table);
    // Here t holds one page of distinct row values with the rowid where each first appears, and m
    // numbers the main rows of each value from 0. Sorting by orvfox_g, orvfox_part and orvfox_r
    // keeps the values in the first query's order, with part 0 ahead of the main rows in part 1.
    // For values A, B, C with start_row 1 and row_count 1, only B is taken; groups 0 to 1 then
    // give B's row from the first query and at most two main rows. IS lets NULL row values match.
    const std::string sql =
        "INSERT INTO " + Qualified(false, name) + " (" + ColumnList(*mcols) + ") " +
        "WITH t AS (SELECT " + tr + " AS v, MIN(rowid) AS ord FROM " + first_table + " WHERE " +
        del + " = 0 GROUP BY " + tr + " ORDER BY ord LIMIT ?1 OFFSET ?2), " +
        "m AS (SELECT rowid AS orvfox_rid, *, ROW_NUMBER() OVER (PARTITION BY " + mr +
        " ORDER BY rowid) - 1 AS orvfox_k FROM " + Qualified(main->temp, main->table) + " WHERE " +
        del + " = 0) " + "SELECT " + ColumnList(*mcols) + " FROM (SELECT " + group_cells +
        ", t.ord AS orvfox_g, 0 AS orvfox_part, f.rowid AS orvfox_r FROM " + first_table +
        " AS f JOIN t ON f.rowid = t.ord UNION ALL SELECT " + ColumnList(*mcols, "m.") +
        ", t.ord, 1, m.orvfox_rid FROM m JOIN t ON m." + mr +
        " IS t.v WHERE (?3 < 0 OR m.orvfox_k BETWEEN ?3 AND ?4))" +
        " ORDER BY orvfox_g, orvfox_part, orvfox_r";
    // A negative bound has to stay negative, since ?3 < 0 switches the filter off. ToRow alone
    // would turn it into 0 and so filter the main rows.
    const std::int64_t fg = first_group >= 0 ? ToRow(first_group) : -1;
    const std::int64_t lg = last_group >= 0 ? ToRow(last_group) : -1;
    return Atomically(db_, [&]() -> Status {
      ORV_RETURN_IF_ERROR(CreateTable(name, false, *mcols));
      return RunSql(db_, sql,
                    {Value::Integer(ToCount(row_count)), Value::Integer(ToRow(start_row)),
                     Value::Integer(fg), Value::Integer(lg)});
    });
  }();
  DropStage(*first);
  DropStage(*main);
  return s;
}

// Text that isn't all digits comes back trimmed, without touching the database. A text of digits
// is taken as an index into the table FilNames, and the stored Filename is returned. An unknown
// index, or a table that is absent or lacks either column, gives an empty string rather than an
// error.
Result<std::string> CommandServer::LookupText(std::string_view text) {
  const std::string_view t = FoxAllTrim(text);
  // Starting from !t.empty() makes blank input count as plain text, so it returns an empty string
  // and is never looked up.
  bool digits = !t.empty();
  for (char c : t) digits = digits && ascii::IsDigit(c);
  if (!digits) return std::string(t);
  ORV_RETURN_IF_ERROR(NeedDb());
  std::int64_t index = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), index);
  // The text is all digits by now, so this can fail only when the number exceeds 64 bits; it is
  // then treated as an index that isn't found.
  if (res.ec != std::errc()) return std::string();
  Catalogue cat(db_);
  auto info = cat.FindIn("FilNames", false);
  if (!info.ok()) return info.status();
  if (!info->has_value() || (*info)->ColumnIndex("MyIndex") < 0 ||
      (*info)->ColumnIndex("Filename") < 0)
    return std::string();
  // Trimming and casting the stored index compares it as a number, so padding or leading zeros
  // don't matter: "007" matches 7. SQLite ignores case in column names, so the capitals also match
  // MyIndex and Filename.
  std::string sql = "SELECT \"FILENAME\" FROM main." + QuoteName((*info)->name) +
                    " WHERE CAST(fox_alltrim(\"MYINDEX\") AS INTEGER) = ?1";
  // The deleted marker is tested only if the table has that column, as naming a missing one would
  // make the query fail.
  if ((*info)->has_deleted) sql += " AND " + QuoteName(kDeletedColumn) + " = 0";
  auto rs = QuerySql(db_, sql + " LIMIT 1", {Value::Integer(index)});
  if (!rs.ok()) return rs.status();
  if (rs->rows.empty()) return std::string();
  return std::string(FoxRTrim(rs->rows[0][0].ToText()));
}

// Fills general_ from four queries run in turn. It is reset first, so nothing of an earlier call
// survives; if a later query fails, the fields set before it keep their new values.
Status CommandServer::MyGetGeneral(std::string_view main_query, std::string_view week_query,
                                   std::string_view hour_query, std::string_view file_query,
                                   const Params& params) {
  general_ = GeneralTotals{};
  auto main = RunQueryText(main_query, params, true, false, "");
  if (!main.ok()) return main.status();
  const ResultSet& m = main->rows;
  general_.hits = FormatReal(SumColumn(m, "Hits"));
  general_.page_views = FormatReal(SumColumn(m, "PageViews"));
  general_.clients = FormatReal(SumColumn(m, "Clients"));
  general_.kb = FormatReal(SumColumn(m, "NKB"));
  general_.unique_visitors = std::to_string(m.rows.size());
  // Each row is one client; its Clients sum is the number of its visits in the period.
  if (const int visits = m.ColumnIndex("Clients"); visits >= 0) {
    std::size_t once = 0;
    for (const auto& row : m.rows)
      if (row[static_cast<std::size_t>(visits)].AsDouble() <= 1) ++once;
    general_.visitors_once = std::to_string(once);
    general_.visitors_more = std::to_string(m.rows.size() - once);
  }
  // Takes the first row only, so the week and hour queries must sort the busiest entry to the top.
  auto first_descript = [](const ResultSet& rs) -> std::string {
    const int idx = rs.ColumnIndex("Descript");
    if (idx < 0 || rs.rows.empty()) return std::string();
    return std::string(FoxRTrim(rs.rows[0][static_cast<std::size_t>(idx)].ToText()));
  };
  auto week = RunQueryText(week_query, params, true, false, "");
  if (!week.ok()) return week.status();
  general_.busiest_day = first_descript(week->rows);
  auto hour = RunQueryText(hour_query, params, true, false, "");
  if (!hour.ok()) return hour.status();
  general_.busiest_hour = first_descript(hour->rows);
  auto file = RunQueryText(file_query, params, true, false, "");
  if (!file.ok()) return file.status();
  general_.page_hits = FormatReal(SumColumn(file->rows, "Hits"));
  general_.page_page_views = FormatReal(SumColumn(file->rows, "PageViews"));
  return Status::Ok();
}

// Gives one line per row with the cells joined by tabs, and no header line; a result without rows
// gives an empty list.
Result<std::vector<std::string>> CommandServer::QueryToLines(std::string_view query,
                                                             const Params& params) {
  auto out = RunQueryText(query, params, true, false, "");
  if (!out.ok()) return out.status();
  std::vector<std::string> lines;
  lines.reserve(out->rows.rows.size());
  for (const auto& row : out->rows.rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += '\t';
      line += row[i].ToText();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Reads only the first row of the query and sorts its cells into totals_ by column name, ignoring
// case. totals_ is reset first, so a failed query or one without rows leaves the reset values;
// having no rows still counts as success.
Status CommandServer::RunTotals(std::string_view totals_query, const Params& params) {
  totals_ = QueryTotals{};
  auto out = RunQueryText(totals_query, params, true, false, "");
  if (!out.ok()) return out.status();
  const ResultSet& rs = out->rows;
  if (rs.rows.empty()) return Status::Ok();
  const auto& row = rs.rows[0];
  bool seen[6] = {};
  int further = 0;
  for (std::size_t i = 0; i < rs.columns.size(); ++i) {
    const std::string name = ascii::Upper(rs.columns[i]);
    const Value& v = row[i];
    // Claims a slot for the first column of that name. A second column of the same name is turned
    // down by every branch and falls through to the further totals: for numeric columns Hits,
    // Hits, X the first sets hits, and the other two become further 0 and 1.
    auto named = [&](const char* n, int slot) {
      if (name != n || seen[slot]) return false;
      seen[slot] = true;
      return true;
    };
    if (named("HITS", 0))
      totals_.hits = Whole(v.AsDouble());
    else if (named("PAGEVIEWS", 1))
      totals_.page_views = Whole(v.AsDouble());
    else if (named("CLIENTS", 2))
      totals_.clients = Whole(v.AsDouble());
    else if (named("NKB", 3))
      totals_.nkb = Whole(v.AsDouble());
    else if (named("COST", 4))
      totals_.cost = v.AsDouble();
    else if (named("REVENUE", 5))
      totals_.revenue = v.AsDouble();
    else if (v.is_number() && further < 6) {
      totals_.further_names[further] = rs.columns[i];
      totals_.further[further++] = Whole(v.AsDouble());
    }
  }
  return Status::Ok();
}

// Joins the prefix, process id, a counter and a random hex number, and returns the first such name
// found in neither main nor temp. It creates no table. After 100 taken names it gives up with
// Busy.
Result<std::string> CommandServer::NewResultTableName(std::string_view prefix) {
  ORV_RETURN_IF_ERROR(NeedDb());
  // The limit of 64 leaves room for the suffix: 3 underscores, up to 10 digits of process id, up
  // to 20 of counter and 8 of hex make 105 characters at most, within the 128 that IsPlainName
  // allows.
  if (!IsPlainName(prefix) || prefix.size() > 64)
    return Status::Refused(msg::BadResultName(prefix));
  std::random_device rd;
  Catalogue cat(db_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char hex[16];
    // A 32-bit value needs at most 8 hex digits, so the buffer can't be too short. to_chars writes
    // no terminating zero, which is why the string is built up to r.ptr.
    auto r = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(rd()), 16);
    std::string name = std::string(prefix) + "_" + std::to_string(::getpid()) + "_" +
                       std::to_string(++name_counter_) + "_" + std::string(hex, r.ptr);
    auto in_main = cat.Exists(name, false);
    if (!in_main.ok()) return in_main.status();
    auto in_temp = cat.Exists(name, true);
    if (!in_temp.ok()) return in_temp.status();
    if (!*in_main && !*in_temp) return name;
  }
  return Status::Busy("no free result table name");
}

// Drops a table in main only if IsServerTable confirms it; other tables are refused. A table that
// doesn't exist counts as success, so dropping twice does no harm.
Status CommandServer::DropResultTable(std::string_view name) {
  ORV_RETURN_IF_ERROR(NeedDb());
  if (!IsPlainName(name)) return Status::Refused(msg::BadResultName(name));
  Catalogue cat(db_);
  auto exists = cat.Exists(name, false);
  if (!exists.ok()) return exists.status();
  if (!*exists) return Status::Ok();
  auto ours = IsServerTable(name);
  if (!ours.ok()) return ours.status();
  if (!*ours) return Status::Refused(msg::TableNotOurs(name));
  // The work area open on the table is closed before the drop so that it doesn't refer to a
  // missing table; areas on temp tables of the same name stay. Erasing shifts the later indexes,
  // so current_ is cleared and the loop stops.
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    if (!areas_[i].temp && ascii::EqualsIgnoreCase(areas_[i].table, name)) {
      areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(i));
      current_ = -1;
      break;
    }
  }
  // The table and its row in orvfox_result_tables go together, so that the list doesn't keep
  // naming a dropped table.
  return Atomically(db_, [&]() -> Status {
    ORV_RETURN_IF_ERROR(ExecSql(db_, "DROP TABLE " + Qualified(false, name)));
    return RunSql(db_, "DELETE FROM main.orvfox_result_tables WHERE name = ?1",
                  {Value::Text(std::string(name))});
  });
}

}  // namespace orv::foxpro
