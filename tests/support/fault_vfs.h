#pragma once
// A fault-injecting SQLite file layer for tests.
//
// It wraps SQLite's default (unix) file layer through the public VFS interface and fails the Nth
// write, sync, truncate or open after it is armed, once (transient) or from then on (persistent).
// Open a database through it by name (DatabaseOptions::vfs_name = FaultVfs::Register()).
//
// The fault state is process-wide (SQLite's file layers are), so tests that arm it must not run
// in parallel threads; CTest runs each test in its own process.

#include <string>

namespace orv::testing {

enum class FaultOp { kWrite, kSync, kTruncate, kOpen };

struct FaultPlan {
  FaultOp op = FaultOp::kWrite;
  int nth = 1;              // the first operation to fail, counted from Arm (1 = the next one)
  bool persistent = false;  // fail every later operation of that kind too
};

class FaultVfs {
 public:
  // Registers the layer (once; not as the default) and returns its name, "orvfault".
  static const char* Register();
  // Starts counting operations of plan.op and fails as planned.
  static void Arm(FaultPlan plan);
  // Stops failing; returns how many operations were failed since Arm.
  static int HitsAndDisarm();
  // Operations of `op` seen since the last Arm (counted whether or not armed for that kind).
  static int Count(FaultOp op);
  // Files opened through the layer since it was registered whose open flags hold `file_type`, one
  // of SQLite's SQLITE_OPEN_MAIN_DB ... SQLITE_OPEN_WAL bits (armed or not).
  static int Opened(int file_type);
};

}  // namespace orv::testing
