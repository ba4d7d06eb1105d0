#pragma once
// QueryServer: the engine's connection to the FoxPro command server (one per query run).
//
// The operations are those of the command server, in its order; queries and commands travel as
// SqlFragment, so their values stay bound parameters. Every operation returns a Status: a failure
// names what failed in the server's own words, and the engine shows it in its error text.
// FoxProQueryServer (foxpro_query_server.h) is the connection to the in-process stand-in.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reportserver/data/sql_fragment.h"

namespace orv::report {

// One row of totals, read after the server's totals operation.
struct ServerTotals {
  std::int64_t hits = 0;
  std::int64_t page_views = 0;
  std::int64_t clients = 0;
  std::int64_t nkb = 0;
  double cost = 0;
  double revenue = 0;
  // Six further totals, each present only when the server gave a number.
  std::array<std::optional<std::int64_t>, 6> further{};
  std::array<std::string, 6> further_names{};  // the column name of each
};

// The nine general totals, as texts: hits, page views, clients, KB, unique visitors, the busiest
// day of the week and hour (their Descript), the visitors who came once and those who came more
// than once.
using GeneralTotals = std::array<std::string, 9>;

class QueryServer {
 public:
  virtual ~QueryServer() = default;

  virtual Status RunCommand(const SqlFragment& command) = 0;
  virtual Result<std::string> Evaluate(std::string_view expression) = 0;
  // Runs `main` and writes its rows from start + 1 on, at most `count`, into `table`.
  virtual Status BuildResultTable(const SqlFragment& main, std::string_view table, double start,
                                  double count, double first_group, double last_group,
                                  std::string_view extra) = 0;
  virtual Status BuildComparison(const SqlFragment& comparison, const SqlFragment& per_key_sum,
                                 const SqlFragment& total_sum, std::string_view table, double start,
                                 double count) = 0;
  virtual Result<std::string> LookupText(std::string_view text) = 0;
  virtual Result<GeneralTotals> MyGetGeneral(const SqlFragment& main, const SqlFragment& week,
                                             const SqlFragment& hour, const SqlFragment& file) = 0;
  virtual Result<std::vector<std::string>> QueryToLines(const SqlFragment& query) = 0;
  virtual Result<ServerTotals> RunTotals(const SqlFragment& totals) = 0;
  virtual Status BuildResultTable2(const SqlFragment& totals, const SqlFragment& main,
                                   std::string_view table, double start, double count,
                                   double first_group, double last_group, std::string_view extra,
                                   std::string_view extra2) = 0;
};

// Creates one connection; a failure means no server could be created.
using QueryServerFactory = std::function<Result<std::unique_ptr<QueryServer>>()>;

}  // namespace orv::report
