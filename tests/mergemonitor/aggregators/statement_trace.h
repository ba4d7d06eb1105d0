#pragma once
// The aggregator tests' look at a connection's statements: every statement it starts while a
// StatementTrace lives, with the thread that started it; and Exec, a statement run for a test's
// own set-up.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/xbase/database.h"

namespace orv::agg::testing {

inline void Exec(xbase::Database& db, const std::string& sql) {
  ASSERT_EQ(sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db.handle());
}

class StatementTrace {
 public:
  explicit StatementTrace(xbase::Database& db) : db_(db) {
    sqlite3_trace_v2(db_.handle(), SQLITE_TRACE_STMT, &StatementTrace::OnStatement, this);
  }
  ~StatementTrace() { sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr); }
  StatementTrace(const StatementTrace&) = delete;
  StatementTrace& operator=(const StatementTrace&) = delete;

  // Every statement, in the order started.
  std::vector<std::string> All() const {
    return Where([](const Seen&) { return true; });
  }
  // The statements that name the table (quoted, as the table layer writes it).
  std::vector<std::string> Touching(const std::string& table) const {
    const std::string quoted = "\"" + table + "\"";
    return Where([&](const Seen& s) { return s.second.find(quoted) != std::string::npos; });
  }
  // The statements started on one of the threads.
  std::vector<std::string> From(const std::set<std::thread::id>& threads) const {
    return Where([&](const Seen& s) { return threads.count(s.first) != 0; });
  }

 private:
  using Seen = std::pair<std::thread::id, std::string>;
  template <typename Keep>
  std::vector<std::string> Where(Keep keep) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Seen& s : seen_)
      if (keep(s)) out.push_back(s.second);
    return out;
  }
  static int OnStatement(unsigned, void* self, void* stmt, void*) {
    auto* me = static_cast<StatementTrace*>(self);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    const std::lock_guard lock(me->mutex_);
    me->seen_.emplace_back(std::this_thread::get_id(), sql != nullptr ? sql : "");
    return 0;
  }
  xbase::Database& db_;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

}  // namespace orv::agg::testing
