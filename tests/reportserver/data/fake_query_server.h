/*
 * Stands in for the command server, so that a test can decide the answers and see what the engine
 * asked. A test fills a ServerScript and gives it to FakeFactory, and the servers made from that
 * factory share it. An operation first adds a ServerCall to the script, then returns the failure
 * filed under its name or, if there is none, the scripted answer. Calls pile up in order until the
 * test clears them.
 */
#pragma once
// A scripted command server for engine tests: records every call with its text and bound values,
// answers from a script, and fails the operations it is told to fail.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reportserver/data/query_server.h"

namespace orv::report::testing {

// Fields that an operation does not have keep their defaults, so a 0 in the paging fields may also
// mean that the call carries no paging.
struct ServerCall {
  std::string op;       // "RunCommand", "BuildResultTable", ...
  SqlFragment query;    // the main text of the call
  std::string table{};  // result table, where the call has one
  double start = 0, count = 0, first = 0, last = 0;
  std::string extra{};
};

// Shared between test and server, so a test can change the answers between two runs and read the
// calls after the server is gone.
struct ServerScript {
  std::vector<ServerCall> calls;
  // The key must be spelled exactly like the op of the call; any other key has no effect.
  std::map<std::string, Status> fail;  // op -> failure to return
  ServerTotals totals;
  std::vector<std::string> lines;               // QueryToLines answer
  std::map<std::string, std::string> evaluate;  // expression -> value
  GeneralTotals general{};
};

class FakeQueryServer : public QueryServer {
 public:
  explicit FakeQueryServer(std::shared_ptr<ServerScript> script) : s_(std::move(script)) {}

  Status RunCommand(const SqlFragment& command) override {
    return Record({.op = "RunCommand", .query = command});
  }
  // An expression that is not in the script gives an empty string, not a failure.
  Result<std::string> Evaluate(std::string_view expression) override {
    Status st = Record({.op = "Evaluate", .query = SqlFragment(expression)});
    if (!st.ok()) return st;
    auto it = s_->evaluate.find(std::string(expression));
    return it == s_->evaluate.end() ? std::string() : it->second;
  }
  // No table is created; the request is recorded and reported as done.
  Status BuildResultTable(const SqlFragment& main, std::string_view table, double start,
                          double count, double first, double last,
                          std::string_view extra) override {
    return Record({.op = "BuildResultTable",
                   .query = main,
                   .table = std::string(table),
                   .start = start,
                   .count = count,
                   .first = first,
                   .last = last,
                   .extra = std::string(extra)});
  }
  // The other two queries are not recorded, so tests can look at the comparison text alone.
  Status BuildComparison(const SqlFragment& comparison, const SqlFragment&, const SqlFragment&,
                         std::string_view table, double start, double count) override {
    return Record({.op = "BuildComparison",
                   .query = comparison,
                   .table = std::string(table),
                   .start = start,
                   .count = count});
  }
  // The added words show in the result that the text really went through the server.
  Result<std::string> LookupText(std::string_view text) override {
    Status st = Record({.op = "LookupText", .query = SqlFragment(text)});
    if (!st.ok()) return st;
    return "looked up " + std::string(text);
  }
  Result<GeneralTotals> MyGetGeneral(const SqlFragment& main, const SqlFragment&,
                                     const SqlFragment&, const SqlFragment&) override {
    Status st = Record({.op = "MyGetGeneral", .query = main});
    if (!st.ok()) return st;
    return s_->general;
  }
  Result<std::vector<std::string>> QueryToLines(const SqlFragment& query) override {
    Status st = Record({.op = "QueryToLines", .query = query});
    if (!st.ok()) return st;
    return s_->lines;
  }
  Result<ServerTotals> RunTotals(const SqlFragment& totals) override {
    Status st = Record({.op = "RunTotals", .query = totals});
    if (!st.ok()) return st;
    return s_->totals;
  }
  // The query kept is the second argument; the first one and the last text are dropped.
  Status BuildResultTable2(const SqlFragment&, const SqlFragment& main, std::string_view table,
                           double start, double count, double first, double last,
                           std::string_view extra, std::string_view) override {
    return Record({.op = "BuildResultTable2",
                   .query = main,
                   .table = std::string(table),
                   .start = start,
                   .count = count,
                   .first = first,
                   .last = last,
                   .extra = std::string(extra)});
  }

 private:
  // The call is recorded before the failure is looked up, so failed calls appear in the list as
  // well.
  Status Record(ServerCall call) {
    // Copied first, because the call is moved into the list before the name is needed again.
    const std::string op = call.op;
    s_->calls.push_back(std::move(call));
    auto it = s_->fail.find(op);
    return it == s_->fail.end() ? Status::Ok() : it->second;
  }
  std::shared_ptr<ServerScript> s_;
};

// The script is captured by value as a shared pointer, so the factory can be called repeatedly and
// keeps the script alive.
inline QueryServerFactory FakeFactory(std::shared_ptr<ServerScript> script) {
  return [script]() -> Result<std::unique_ptr<QueryServer>> {
    return std::unique_ptr<QueryServer>(std::make_unique<FakeQueryServer>(script));
  };
}

}  // namespace orv::report::testing
