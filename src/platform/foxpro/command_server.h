#pragma once
// CommandServer: the FoxPro command server of the report engine, in process, on the SQLite
// databases of the table layer (one database per folder of tables).
//
// A caller creates one server per query run, sends "set default to" with the folder of the
// tables, then commands, queries and the table-building operations below, and destroys it.
// Values that come from a request, a table or a log are never written into command text: the
// dialect takes them as parameters written ?name, whose values each call receives in `params`.
// Every call returns a Status (or a Result); a failure carries the server's message and leaves
// the tables as they were before the call.
//
// What the server guarantees:
// - names of tables and columns are checked against the database's own schema;
// - rows marked deleted (_DELETED = 1) are never read by a query, whatever `set deleted` says;
// - INTO CURSOR makes a cursor of the connection (gone at close data); INTO TABLE makes a real
//   table of the folder with the table layer's conventions (upper-case columns, a _DELETED
//   column); an existing table is overwritten only when the server itself made it;
// - sums over no rows are 0, division is real division;
// - `use <table> [exclusive]` takes the table layer's open lock of the table (shared or
//   exclusive), so `use ... exclusive` + `pack` never runs while another program has the table
//   open, and a merge that holds the table exclusively makes `use` fail with kBusy.
// Not thread-safe: one server serves one caller at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/foxpro/ast.h"
#include "platform/foxpro/translate.h"
#include "platform/foxpro/value.h"

struct sqlite3;

namespace orv::xbase::detail {
class LockFile;
}

namespace orv::foxpro {

struct ServerOptions {
  // When not empty, "set default to" accepts only folders inside this one.
  std::string base_folder;
  // How long a statement waits for a database that another connection is writing.
  int busy_timeout_ms = 10000;
  // When false, "set default to" takes only a folder that holds a database already: none is made.
  bool create_databases = true;
};

// The general totals that MyGetGeneral prepares, as texts.
struct GeneralTotals {
  std::string hits = "0", page_views = "0", clients = "0", kb = "0", unique_visitors = "0";
  std::string busiest_day, busiest_hour;  // Descript of the first row of the week and hour arrays
  std::string page_hits = "0", page_page_views = "0";  // from the file query
  // The rows of the main query (one per client) with at most one visit, and with more.
  std::string visitors_once = "0", visitors_more = "0";
};

// The totals that RunTotals reads from its one row.
struct QueryTotals {
  std::int64_t hits = 0, page_views = 0, clients = 0, nkb = 0;
  double cost = 0, revenue = 0;
  // The further numeric columns of the row, in order (at most six); empty when the server has
  // no number for one.
  std::optional<std::int64_t> further[6];
  // The column name of each further total, as the result names it (upper case).
  std::string further_names[6];
};

class CommandServer {
 public:
  explicit CommandServer(ServerOptions options = {});
  ~CommandServer();
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

  // ---- operations of the server ----

  // Runs one command or SQL statement. The value is empty (null); callers ignore it.
  Result<Value> RunCommand(std::string_view command, const Params& params = {});

  // Evaluates an expression on the current record of the current work area, or on memory
  // variables: "eof()" gives a logical (shown "True"/"False"), "str(ddatetime,20,10)" a text,
  // "Cols1".."Cols8" the totals of the last BuildComparison.
  Result<Value> Evaluate(std::string_view expression, const Params& params = {});

  // Runs `query` (its own INTO target, if any, receives every row) and writes its rows from
  // start_row + 1 on, at most row_count (all when negative), into the table `result_table` of the
  // folder. With first_group >= 1 only the rows of the groups first_group..last_group are
  // written: groups are the runs of equal values of `group_field` (the first column when empty),
  // numbered in order of appearance.
  Status BuildResultTable(std::string_view query, std::string_view result_table, double start_row,
                          double row_count, double first_group, double last_group,
                          std::string_view group_field, const Params& params = {});

  // Runs the comparison query, then the per-key sum query, writes the per-key rows from
  // start_row + 1 on (at most row_count) into `result_table`, and runs the total sum query,
  // whose columns Col1..Col8 become the values of Evaluate("Cols1".."Cols8") (0 when missing).
  Status BuildComparison(std::string_view comparison_query, std::string_view per_key_sum_query,
                         std::string_view total_sum_query, std::string_view result_table,
                         double start_row, double row_count, const Params& params = {});

  // A text for the page: for an all-digits text the file name whose FilNames index it is (empty
  // when there is none), for any other text the text without its blanks.
  Result<std::string> LookupText(std::string_view text);

  // Runs the main, week, hour and file queries of the general summary and prepares the totals:
  // hits, page views, clients and KB summed over the main query's rows, unique visitors = its
  // row count, of which those with at most one visit (Clients) came once and the others more than
  // once, the busiest day and hour = Descript of the first week and hour rows, and the hits and
  // page views of the file query.
  Status MyGetGeneral(std::string_view main_query, std::string_view week_query,
                      std::string_view hour_query, std::string_view file_query,
                      const Params& params = {});
  std::string GetGeneralHits() const { return general_.hits; }
  std::string GetGeneralPageViews() const { return general_.page_views; }
  std::string GetGeneralClients() const { return general_.clients; }
  std::string GetGeneralKB() const { return general_.kb; }
  std::string GetGeneralUniqueVisitors() const { return general_.unique_visitors; }
  std::string GetGeneralBusiestDay() const { return general_.busiest_day; }
  std::string GetGeneralBusiestHour() const { return general_.busiest_hour; }
  std::string GetGeneralPageHits() const { return general_.page_hits; }
  std::string GetGeneralPagePageViews() const { return general_.page_page_views; }
  std::string GetGeneralVisitorsOnce() const { return general_.visitors_once; }
  std::string GetGeneralVisitorsMore() const { return general_.visitors_more; }
  const GeneralTotals& general() const { return general_; }

  // The rows of a query as text lines, the values of a row joined by a tab.
  Result<std::vector<std::string>> QueryToLines(std::string_view query, const Params& params = {});

  // Runs a totals query and reads its first row (all 0 when it gives none): Hits, PageViews,
  // Clients, NKB, Cost and Revenue by name, then the further numeric columns.
  Status RunTotals(std::string_view totals_query, const Params& params = {});
  std::int64_t GetHits() const { return totals_.hits; }
  std::int64_t GetPageViews() const { return totals_.page_views; }
  std::int64_t GetClients() const { return totals_.clients; }
  std::int64_t GetNKB() const { return totals_.nkb; }
  double GetCost() const { return totals_.cost; }
  double GetRevenue() const { return totals_.revenue; }
  std::optional<std::int64_t> GetTotal1() const { return totals_.further[0]; }
  std::optional<std::int64_t> GetTotal2() const { return totals_.further[1]; }
  std::optional<std::int64_t> GetTotal3() const { return totals_.further[2]; }
  std::optional<std::int64_t> GetTotal4() const { return totals_.further[3]; }
  std::optional<std::int64_t> GetTotal5() const { return totals_.further[4]; }
  std::optional<std::int64_t> GetTotal6() const { return totals_.further[5]; }
  const QueryTotals& totals() const { return totals_; }

  // The cross-tab form: runs the first query (one row per value of `row_field`, in the order to
  // show, its totals) and the main query (one row per row and column value), and writes into
  // `result_table` the row values from start_row + 1 on (at most row_count), in the first
  // query's order: each value's row of the first query (the group's total row; the main query's
  // columns it lacks are empty), then its main rows; with first_group >= 0 only the main rows
  // first_group..last_group (from 0) of each row value. `column_field` must be a column of the
  // main query; the page pivots on it.
  Status BuildResultTable2(std::string_view first_query, std::string_view main_query,
                           std::string_view result_table, double start_row, double row_count,
                           double first_group, double last_group, std::string_view row_field,
                           std::string_view column_field, const Params& params = {});

  // ---- beyond the interface ----

  // "set default to" without quoting: opens the database of `folder`.
  Status SetDefault(std::string_view folder);
  // Runs one command or statement and returns the rows of a SELECT (empty for other commands).
  Result<ResultSet> Execute(std::string_view command, const Params& params = {});
  // A table name that no other request can be using: `prefix`, the process id, a counter and a
  // random part; not present in the folder when returned.
  Result<std::string> NewResultTableName(std::string_view prefix = "RES");
  // Drops a table that the server made (INTO TABLE, a result table); other tables are refused.
  Status DropResultTable(std::string_view name);
  // The rows of a memory array (INTO ARRAY), or nullptr.
  const ResultSet* Array(std::string_view name) const;

  const std::string& folder() const { return folder_; }
  const std::string& database_path() const { return db_path_; }

 private:
  struct Area {
    std::string alias;
    std::string table;
    bool temp = false;
    bool exclusive = false;
    std::optional<std::int64_t> recno;  // empty: end of file
    // The table layer's open lock of a folder table (shared, or exclusive for `use ... exclusive`),
    // held while the table is open in the work area; none for cursors.
    std::shared_ptr<xbase::detail::LockFile> lock;
  };
  struct Outcome {
    ResultSet rows;     // filled when asked for
    std::string table;  // where the rows were written (empty: nowhere)
    bool temp = false;
    bool staged = false;  // a staging cursor that the caller drops
  };
  Status NeedDb() const;
  Status RunParsed(Command& cmd, const Params& params, bool want_rows, ResultSet* rows);
  // Runs a SELECT and honours its INTO. `supplied_table` names the table of an INTO TABLE
  // without a name; with `stage` a query whose rows would go nowhere (no INTO, INTO ARRAY, an
  // INTO TABLE naming `avoid_table`, an unnamed INTO TABLE with nothing supplied) is written into
  // a staging cursor instead, which the caller drops.
  Result<Outcome> RunSelect(const SelectStmt& stmt, const Params& params, bool want_rows,
                            std::string_view supplied_table, bool stage,
                            std::string_view avoid_table);
  Result<Outcome> RunQueryText(std::string_view query, const Params& params, bool want_rows,
                               bool stage, std::string_view avoid_table);
  Status Materialise(const SqlQuery& q, const std::string& name, bool temp);
  // Creates a table (a cursor when `temp`) for `columns`, replacing a cursor of that name or a
  // table that the server made; any other existing table is refused.
  Status CreateTable(const std::string& name, bool temp, const std::vector<OutputColumn>& columns);
  Status WritePage(const Outcome& source, std::string_view result_table, std::int64_t start,
                   std::int64_t count, std::int64_t first_group, std::int64_t last_group,
                   std::string_view group_field);
  Result<std::vector<OutputColumn>> ColumnsOf(const std::string& table, bool temp);
  Result<bool> IsServerTable(std::string_view name);
  Status DropTemp(const std::string& name);
  void DropStage(const Outcome& o);
  void CloseAllAreas();
  Status OpenArea(const std::string& alias, const std::string& table, bool temp, bool exclusive,
                  std::shared_ptr<xbase::detail::LockFile> lock = nullptr);
  // Takes the table layer's open lock of a folder table, as its tables do (five tries, 100 ms
  // apart). Busy when another program holds a conflicting lock.
  Result<std::shared_ptr<xbase::detail::LockFile>> LockTable(const std::string& table,
                                                             bool exclusive);
  Status Position(Area& area, bool top);
  Area* CurrentArea();

  ServerOptions options_;
  sqlite3* db_ = nullptr;
  std::string folder_;
  std::string db_path_;
  std::vector<Area> areas_;
  int current_ = -1;
  std::map<std::string, ResultSet> arrays_;  // by upper-case name
  std::map<std::string, Value> variables_;   // by upper-case name
  bool set_deleted_ = false;
  bool sysformats_ = false;
  char point_ = '.';
  std::uint64_t name_counter_ = 0;
  std::uint64_t stage_counter_ = 0;
  GeneralTotals general_;
  QueryTotals totals_;
};

// The system's name for the server class.
using CoOrvClazuVuzi3000 = CommandServer;

}  // namespace orv::foxpro
