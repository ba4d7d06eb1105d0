#pragma once
// A file layer over another SQLite file layer that starts the disk's write-out of a database
// file and its write-ahead log while they are written, a few MiB at a time, instead of leaving
// all of it to the next sync. A save of a million lines writes some 100 MiB into the log and as
// much back into the file at the checkpoint; the syncs of the commit and the checkpoint then
// wait only for what was written since the last start, and the disk works while SQLite goes on
// building pages.
//
// Nothing else changes: every write, sync and lock is the inner layer's own, in the same order,
// so what is durable when is exactly what it was. The write-out is only started
// (sync_file_range with SYNC_FILE_RANGE_WRITE): no wait, no ordering promise, no error that
// could fail a statement (a start refused is ignored and the sync does the work). Temporary
// files, statement journals and the like are passed through untouched.

#include <cstdint>
#include <string>

#include "base/status.h"

namespace orv::xbase {

// Registers (once per inner layer, not as the default) the layer over `inner` (empty: SQLite's
// default) and returns its name. kIo when the inner layer is not known.
Result<std::string> WritebackVfs(const std::string& inner);

// How many write-outs the layer started in this process (for tests).
std::uint64_t WriteOutsStarted() noexcept;

}  // namespace orv::xbase
