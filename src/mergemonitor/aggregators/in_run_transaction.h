#pragma once
// InRunTransaction: how a writer thread writes on the run's connection (opened serialized, shared
// with the engine's thread): holding the connection for the write, and only inside the run's
// transaction (one that the engine's failure ended is not written into). After a failed write the
// transaction is kept open, so the engine's next statements stay uncommitted until the failure is
// heard of and rolled back.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/sqlite/statement.h"
#include "platform/xbase/database.h"

namespace orv::agg {

template <typename Write>
Status InRunTransaction(xbase::Database& db, Write&& write) {
  const auto hold = db.Hold();
  if (!db.in_transaction())
    return Status::Io("the run's transaction ended while its records were written early");
  Status s = write();
  if (!s.ok()) db.KeepTransactionOpen();
  return s;
}

// The records a writer thread appended to `table` while the lines were read are those above
// `last_stored_record`, the table's last record number when the writes began: `take_back`
// ("DELETE FROM <table> WHERE rowid > ?1") deletes them. Run inside InRunTransaction.
inline Status TakeBackEarlyRecords(sqlite::Statement& take_back, std::int64_t last_stored_record,
                                   std::string_view table) {
  const auto reset = take_back.ResetAtEnd();
  if (!take_back.PutInt(1, last_stored_record) || !take_back.StepDone())
    return Status::Io("taking back the records of " + std::string(table) +
                      " written early: " + take_back.ErrorMessage());
  return Status::Ok();
}

}  // namespace orv::agg
