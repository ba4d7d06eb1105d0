#pragma once
// FoxProQueryServer: the engine's connection to the in-process FoxPro command server.
//
// It passes every operation on, turning each placeholder "?" of a SqlFragment into a named
// parameter of the server's dialect (?p1, ?p2, ... in placeholder order) with the fragment's
// value, so values never become command text. The server only accepts folders inside the base
// folder it is given.

#include <memory>
#include <string>

#include "platform/foxpro/command_server.h"
#include "reportserver/data/query_server.h"

namespace orv::report {

// The dialect text of a fragment with its values as the server's named parameters.
struct DialectCommand {
  std::string text;
  foxpro::Params params;
};
DialectCommand ToDialect(const SqlFragment& fragment);

class FoxProQueryServer : public QueryServer {
 public:
  explicit FoxProQueryServer(std::string base_folder);

  Status RunCommand(const SqlFragment& command) override;
  Result<std::string> Evaluate(std::string_view expression) override;
  Status BuildResultTable(const SqlFragment& main, std::string_view table, double start,
                          double count, double first_group, double last_group,
                          std::string_view extra) override;
  Status BuildComparison(const SqlFragment& comparison, const SqlFragment& per_key_sum,
                         const SqlFragment& total_sum, std::string_view table, double start,
                         double count) override;
  Result<std::string> LookupText(std::string_view text) override;
  Result<GeneralTotals> MyGetGeneral(const SqlFragment& main, const SqlFragment& week,
                                     const SqlFragment& hour, const SqlFragment& file) override;
  Result<std::vector<std::string>> QueryToLines(const SqlFragment& query) override;
  Result<ServerTotals> RunTotals(const SqlFragment& totals) override;
  Status BuildResultTable2(const SqlFragment& totals, const SqlFragment& main,
                           std::string_view table, double start, double count, double first_group,
                           double last_group, std::string_view extra,
                           std::string_view extra2) override;

  foxpro::CommandServer& server() { return server_; }

 private:
  foxpro::CommandServer server_;
};

// A factory of connections confined to `base_folder`.
QueryServerFactory FoxProFactory(std::string base_folder);

}  // namespace orv::report
