/*
 * Wraps SQLite's default file layer and returns I/O errors on demand, so a test can see how a
 * database reacts to a failing disk. SQLite calls the functions here through two tables, g_vfs for
 * the layer and g_methods for an open file; writes, syncs, truncates and opens first ask Fail, and
 * the other calls are passed on to the real layer. Register must run before a database names this
 * layer, and Arm sets the plan that Fail reads from g_state.
 */
#include "support/fault_vfs.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace orv::testing {
namespace {

struct State {
  std::atomic<bool> armed{false};
  std::atomic<int> op{0};
  std::atomic<int> nth{0};
  std::atomic<bool> persistent{false};
  std::atomic<int> hits{0};
  // One slot per FaultOp, indexed by its value; kOpen is 3, so a fifth kind needs a larger array.
  std::array<std::atomic<int>, 4> counts{};
  std::array<std::atomic<int>, 32> opened_by_bit{};  // by the bit of the file's type
};
State g_state;  // SQLite's file layers are process-wide; so is the plan that drives this one

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// Counts an operation and says whether it must fail.
bool Fail(FaultOp op) {
  // Counting comes before the armed check so that Count also works with no plan set. With nth 3,
  // call 3 fails; call 4 fails only if the plan is persistent.
  const int n = ++g_state.counts[static_cast<std::size_t>(op)];
  if (!g_state.armed.load() || g_state.op.load() != static_cast<int>(op)) return false;
  const int nth = g_state.nth.load();
  if (n == nth || (g_state.persistent.load() && n > nth)) {
    ++g_state.hits;
    return true;
  }
  return false;
}

// SQLite allocates szOsFile bytes and sees only base, which must stay the first member for the
// casts to hold. The real layer's own file object lies in the same block, right after this struct.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int Close(sqlite3_file* f) {
  sqlite3_file* r = Real(f);
  return r->pMethods != nullptr ? r->pMethods->xClose(r) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  if (Fail(FaultOp::kWrite)) return SQLITE_IOERR_WRITE;
  return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (Fail(FaultOp::kTruncate)) return SQLITE_IOERR_TRUNCATE;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (Fail(FaultOp::kSync)) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), off, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  return Real(f)->pMethods->xUnfetch(Real(f), off, p);
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* ff = reinterpret_cast<FaultFile*>(file);
  // SQLite calls xClose on a file only if pMethods is set, even after a failed open. Clearing it
  // first means an injected failure leaves nothing to close.
  ff->base.pMethods = nullptr;
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  if (Fail(FaultOp::kOpen)) return SQLITE_CANTOPEN;
  // An open with SQLITE_OPEN_READWRITE, CREATE and MAIN_DB has flags 0x106, which adds one to
  // slots 1, 2 and 8.
  for (std::size_t bit = 0; bit < g_state.opened_by_bit.size(); ++bit)
    if ((flags & (1 << bit)) != 0) ++g_state.opened_by_bit[bit];
  const int rc = g_real->xOpen(g_real, name, ff->real, flags, out_flags);
  // Follows the real layer rather than rc: if it set its methods on a failed open, SQLite must
  // still call Close so that the real file gets its own xClose.
  if (ff->real->pMethods != nullptr) ff->base.pMethods = &g_methods;
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  return g_real->xDelete(g_real, name, sync_dir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_real->xAccess(g_real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* msg) { g_real->xDlError(g_real, n, msg); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return g_real->xDlSym(g_real, h, sym);
}
void DlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_real->xCurrentTimeInt64(g_real, out);
}

}  // namespace

const char* FaultVfs::Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_methods, 0, sizeof g_methods);
    // Version 3 promises SQLite the shared-memory and fetch methods as well, and these forward
    // without a check, so the real file's table must have them too.
    g_methods.iVersion = 3;
    g_methods.xClose = Close;
    g_methods.xRead = Read;
    g_methods.xWrite = Write;
    g_methods.xTruncate = Truncate;
    g_methods.xSync = Sync;
    g_methods.xFileSize = FileSize;
    g_methods.xLock = Lock;
    g_methods.xUnlock = Unlock;
    g_methods.xCheckReservedLock = CheckReservedLock;
    g_methods.xFileControl = FileControl;
    g_methods.xSectorSize = SectorSize;
    g_methods.xDeviceCharacteristics = DeviceCharacteristics;
    g_methods.xShmMap = ShmMap;
    g_methods.xShmLock = ShmLock;
    g_methods.xShmBarrier = ShmBarrier;
    g_methods.xShmUnmap = ShmUnmap;
    g_methods.xFetch = Fetch;
    g_methods.xUnfetch = Unfetch;

    std::memset(&g_vfs, 0, sizeof g_vfs);
    // Version 2 covers xCurrentTimeInt64 and stops before the system-call methods, which stay null
    // here.
    g_vfs.iVersion = 2;
    // Room for this layer's header plus the real file object: a 16-byte header and a real size of
    // 120 would give 136.
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "orvfault";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 0);
  });
  return "orvfault";
}

void FaultVfs::Arm(FaultPlan plan) {
  // Disarmed first so that an operation starting while the fields change isn't matched against a
  // half-set plan; armed goes last. The opened_by_bit totals are left alone, as they run from
  // registration.
  g_state.armed = false;
  for (auto& c : g_state.counts) c = 0;
  g_state.hits = 0;
  g_state.op = static_cast<int>(plan.op);
  g_state.nth = plan.nth;
  g_state.persistent = plan.persistent;
  g_state.armed = true;
}

int FaultVfs::HitsAndDisarm() {
  g_state.armed = false;
  return g_state.hits.load();
}

int FaultVfs::Count(FaultOp op) { return g_state.counts[static_cast<std::size_t>(op)].load(); }

// Matches exactly one bit: 0x100 reads slot 8, while 0 or a mix of two bits returns 0.
int FaultVfs::Opened(int file_type) {
  for (std::size_t bit = 0; bit < g_state.opened_by_bit.size(); ++bit)
    if (file_type == (1 << bit)) return g_state.opened_by_bit[bit].load();
  return 0;
}

}  // namespace orv::testing
