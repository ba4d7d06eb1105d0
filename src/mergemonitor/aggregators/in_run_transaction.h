#pragma once
// InRunTransaction: how a writer thread writes on the run's connection (opened serialized, shared
// with the engine's thread): holding the connection for the write, and only inside the run's
// transaction (one that the engine's failure ended is not written into). After a failed write the
// transaction is kept open, so the engine's next statements stay uncommitted until the failure is
// heard of and rolled back.

#include "base/status.h"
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

}  // namespace orv::agg
