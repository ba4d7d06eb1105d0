/*
 * Forwards report queries to an embedded FoxPro command server after rewriting their fragments. A
 * call with one fragment goes through ToDialect; a call with several feeds them one after another
 * into a single Batch, whose parameter list then accompanies all the texts. Failures come back as
 * the server's own status. Totals are the exception to plain forwarding: the server keeps them
 * after a successful run, and they are read out of it afterwards, within the same method.
 */
#include "reportserver/data/foxpro_query_server.h"

namespace orv::report {

namespace {

// Picks the server's value type from the alternative the variant holds, so a number stays a number
// instead of becoming text. The last line assumes a double is all that remains; std::get would
// throw for any other alternative.
foxpro::Value ToValue(const SqlParam& p) {
  if (const auto* s = std::get_if<std::string>(&p)) return foxpro::Value::Text(*s);
  if (const auto* i = std::get_if<std::int64_t>(&p)) return foxpro::Value::Integer(*i);
  return foxpro::Value::Real(std::get<double>(p));
}

// Joins the parameters of several fragments that one server call receives: each fragment's
// placeholders get names of their own, so the lists never collide.
struct Batch {
  // Runs on across Add calls: if the first fragment uses ?p1 and ?p2, the next one starts at ?p3.
  // Resetting it between fragments would give two values the same name.
  int next = 1;
  foxpro::Params params;
  std::string Add(const SqlFragment& f) {
    std::string out;
    const std::string& text = f.text();
    std::size_t value_idx = 0;
    // Holds the quote character that opened the current literal, or 0 outside one. Only the same
    // character closes it, so a question mark inside a quoted text is copied as it stands and uses
    // up no value.
    char quote = 0;
    for (char c : text) {
      if (quote != 0) {
        if (c == quote) quote = 0;
        out.push_back(c);
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        out.push_back(c);
        continue;
      }
      // Values are taken strictly in placeholder order. Once they are used up, a further question
      // mark is copied unchanged and gets no name.
      if (c == '?' && value_idx < f.params().size()) {
        std::string name(1, 'p');
        name += std::to_string(next++);
        out.push_back('?');
        out += name;
        params.push_back({name, ToValue(f.params()[value_idx++])});
        continue;
      }
      out.push_back(c);
    }
    return out;
  }
};

}  // namespace

DialectCommand ToDialect(const SqlFragment& fragment) {
  Batch b;
  std::string text = b.Add(fragment);
  return {std::move(text), std::move(b.params)};
}

FoxProQueryServer::FoxProQueryServer(std::string base_folder)
    : server_(foxpro::ServerOptions{.base_folder = std::move(base_folder)}) {}

Status FoxProQueryServer::RunCommand(const SqlFragment& command) {
  const DialectCommand d = ToDialect(command);
  auto r = server_.RunCommand(d.text, d.params);
  return r.ok() ? Status::Ok() : r.status();
}

Result<std::string> FoxProQueryServer::Evaluate(std::string_view expression) {
  auto r = server_.Evaluate(expression);
  if (!r.ok()) return r.status();
  return r->ToText();
}

Status FoxProQueryServer::BuildResultTable(const SqlFragment& main, std::string_view table,
                                           double start, double count, double first_group,
                                           double last_group, std::string_view extra) {
  const DialectCommand d = ToDialect(main);
  return server_.BuildResultTable(d.text, table, start, count, first_group, last_group, extra,
                                  d.params);
}

Status FoxProQueryServer::BuildComparison(const SqlFragment& comparison,
                                          const SqlFragment& per_key_sum,
                                          const SqlFragment& total_sum, std::string_view table,
                                          double start, double count) {
  // One Batch serves all three texts because the server takes a single parameter list for them.
  // The Add calls are separate statements since C++ leaves the evaluation order of arguments open,
  // and the list must be complete before it is passed.
  Batch b;
  const std::string c = b.Add(comparison);
  const std::string k = b.Add(per_key_sum);
  const std::string t = b.Add(total_sum);
  return server_.BuildComparison(c, k, t, table, start, count, b.params);
}

Result<std::string> FoxProQueryServer::LookupText(std::string_view text) {
  return server_.LookupText(text);
}

Result<GeneralTotals> FoxProQueryServer::MyGetGeneral(const SqlFragment& main,
                                                      const SqlFragment& week,
                                                      const SqlFragment& hour,
                                                      const SqlFragment& file) {
  Batch b;
  const std::string m = b.Add(main);
  const std::string w = b.Add(week);
  const std::string h = b.Add(hour);
  const std::string f = b.Add(file);
  // Returns early on failure, so the getters below are read only after a successful run.
  ORV_RETURN_IF_ERROR(server_.MyGetGeneral(m, w, h, f, b.params));
  // The values are matched to the fields of GeneralTotals by position, so this order has to follow
  // that type.
  return GeneralTotals{server_.GetGeneralHits(),           server_.GetGeneralPageViews(),
                       server_.GetGeneralClients(),        server_.GetGeneralKB(),
                       server_.GetGeneralUniqueVisitors(), server_.GetGeneralBusiestDay(),
                       server_.GetGeneralBusiestHour(),    server_.GetGeneralVisitorsOnce(),
                       server_.GetGeneralVisitorsMore()};
}

Result<std::vector<std::string>> FoxProQueryServer::QueryToLines(const SqlFragment& query) {
  const DialectCommand d = ToDialect(query);
  return server_.QueryToLines(d.text, d.params);
}

Result<ServerTotals> FoxProQueryServer::RunTotals(const SqlFragment& totals) {
  const DialectCommand d = ToDialect(totals);
  ORV_RETURN_IF_ERROR(server_.RunTotals(d.text, d.params));
  // A reference into the server's own state, which is why the figures are copied into a separate
  // result before returning.
  const foxpro::QueryTotals& t = server_.totals();
  ServerTotals out;
  out.hits = t.hits;
  out.page_views = t.page_views;
  out.clients = t.clients;
  out.nkb = t.nkb;
  out.cost = t.cost;
  out.revenue = t.revenue;
  // The bound comes from the result's array; the server's two arrays are read at the same indexes
  // and must be at least as long.
  for (std::size_t i = 0; i < out.further.size(); ++i) {
    out.further[i] = t.further[i];
    out.further_names[i] = t.further_names[i];
  }
  return out;
}

Status FoxProQueryServer::BuildResultTable2(const SqlFragment& totals, const SqlFragment& main,
                                            std::string_view table, double start, double count,
                                            double first_group, double last_group,
                                            std::string_view extra, std::string_view extra2) {
  Batch b;
  const std::string t = b.Add(totals);
  const std::string m = b.Add(main);
  return server_.BuildResultTable2(t, m, table, start, count, first_group, last_group, extra,
                                   extra2, b.params);
}

QueryServerFactory FoxProFactory(std::string base_folder) {
  // The lambda owns its copy of the folder and copies it again for each connection, so the factory
  // can be called repeatedly and outlive its caller's string. Each call makes a separate server
  // object.
  return [base = std::move(base_folder)]() -> Result<std::unique_ptr<QueryServer>> {
    return std::unique_ptr<QueryServer>(std::make_unique<FoxProQueryServer>(base));
  };
}

}  // namespace orv::report
