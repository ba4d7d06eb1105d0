/*
 * Wraps one SQLite file layer in another whose files forward each call to the inner file and keep
 * track of the bytes written on the way. WritebackVfs registers a Layer; SQLite then opens files
 * through Open, which lays a WritebackFile in front of the inner file's record and gives it a
 * method table of the inner file's version. Write widens the tracked stretch and has StartWriteOut
 * hand it to the kernel once it spans 2 MiB, while Truncate and Sync discard it. A stretch belongs
 * to one open file; the registered layers and the counter g_started are shared by the whole
 * process.
 */
#include "platform/xbase/writeback_vfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace orv::xbase {
namespace {

// The write-out of a file is started once this much was written to it since the last start.
constexpr sqlite3_int64 kStartEvery = sqlite3_int64{2} << 20;

// Relaxed order is enough: the number is only counted up and read, and no other data is published
// through it.
std::atomic<std::uint64_t> g_started{0};

// One registered layer. vfs.pAppData points back to this object and vfs.zName into name, so a
// Layer must keep its address and its name for as long as SQLite knows the layer.
struct Layer {
  sqlite3_vfs vfs{};
  sqlite3_vfs* inner = nullptr;
  std::string name;
};

// base must stay the first member, because SQLite passes sqlite3_file pointers that are cast back
// to this type. The inner file's record follows in the same block of memory. An empty stretch is
// from == to, whatever the two values are.
struct WritebackFile {
  sqlite3_file base;
  sqlite3_file* inner;
  int fd;  // the inner file's descriptor, -1 when it is not known (then nothing is started)
  sqlite3_int64 from, to;  // the stretch written since the last start
};

sqlite3_file* Inner(sqlite3_file* f) { return reinterpret_cast<WritebackFile*>(f)->inner; }

// The descriptor of a file of SQLite's unix layer (its file record begins with the methods, the
// layer, the inode record and the descriptor), taken only when it is a descriptor of the very
// file that was opened: any other inner layer gives none.
int DescriptorOf(sqlite3_file* inner, const char* path) {
  struct UnixFileHead {
    const sqlite3_io_methods* methods;
    sqlite3_vfs* vfs;
    void* inode;
    int fd;
  };
  UnixFileHead head;
  std::memcpy(&head, inner, sizeof head);
  struct stat by_fd {};
  struct stat by_path {};
  // Device and inode number together identify a file, so a number that merely happens to be some
  // open descriptor is turned down here. Without a path there is nothing to compare with, which
  // gives -1 as well.
  if (head.fd < 0 || path == nullptr || fstat(head.fd, &by_fd) != 0 || stat(path, &by_path) != 0 ||
      by_fd.st_dev != by_path.st_dev || by_fd.st_ino != by_path.st_ino || !S_ISREG(by_fd.st_mode))
    return -1;
  return head.fd;
}

// The test for an empty stretch matters: sync_file_range takes a length of 0 as "up to the end of
// the file". The stretch is forgotten whether the start succeeds or not, so a refused one is not
// tried again for the same bytes.
void StartWriteOut(WritebackFile& f) {
  if (f.to > f.from && sync_file_range(f.fd, f.from, f.to - f.from, SYNC_FILE_RANGE_WRITE) ==
                           0)  // or the sync does it
    g_started.fetch_add(1, std::memory_order_relaxed);
  f.from = f.to = 0;
}

// There is nothing else to release: fd is borrowed from the inner file, which closes it.
int Close(sqlite3_file* f) {
  sqlite3_file* inner = Inner(f);
  return inner->pMethods != nullptr ? inner->pMethods->xClose(inner) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  return Inner(f)->pMethods->xRead(Inner(f), buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  const int rc = Inner(f)->pMethods->xWrite(Inner(f), buf, n, off);
  auto& wf = *reinterpret_cast<WritebackFile*>(f);
  if (rc != SQLITE_OK || wf.fd < 0) return rc;
  const sqlite3_int64 end = off + n;
  // The stretch is the hull of the writes, gaps included: 4096 bytes at 0 and 4096 at 40960 give 0
  // to 45056. Pages of 4096 bytes written one after the other reach the 2097152 bytes of
  // kStartEvery with the 512th; two writes far apart can reach it at once.
  if (wf.to == wf.from) {
    wf.from = off;
    wf.to = end;
  } else {
    wf.from = std::min(wf.from, off);
    wf.to = std::max(wf.to, end);
  }
  if (wf.to - wf.from >= kStartEvery) StartWriteOut(wf);
  return rc;
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  auto& wf = *reinterpret_cast<WritebackFile*>(f);
  // The stretch may lie beyond the new end of the file, so tracking begins afresh with the next
  // write.
  wf.from = wf.to = 0;
  return Inner(f)->pMethods->xTruncate(Inner(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  auto& wf = *reinterpret_cast<WritebackFile*>(f);
  // The inner sync writes out whatever is still pending, so a start for the old stretch would be
  // pointless afterwards.
  wf.from = wf.to = 0;
  return Inner(f)->pMethods->xSync(Inner(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Inner(f)->pMethods->xFileSize(Inner(f), size);
}
int Lock(sqlite3_file* f, int level) { return Inner(f)->pMethods->xLock(Inner(f), level); }
int Unlock(sqlite3_file* f, int level) { return Inner(f)->pMethods->xUnlock(Inner(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Inner(f)->pMethods->xShmMap(Inner(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Inner(f)->pMethods->xShmBarrier(Inner(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Inner(f)->pMethods->xShmUnmap(Inner(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  return Inner(f)->pMethods->xFetch(Inner(f), off, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  return Inner(f)->pMethods->xUnfetch(Inner(f), off, p);
}

// One table of methods per version the inner files may have (a file of this layer offers no
// more than its inner file does).
const sqlite3_io_methods* MethodsOfVersion(int version) {
  // Built once, on the first call, and static, so the pointer returned stays valid for as long as
  // a file uses it. Slot 0 stays empty; the clamp sends version 0 to table 1 and version 4 to
  // table 3.
  static const auto tables = [] {
    std::array<sqlite3_io_methods, 4> t{};
    for (int v = 1; v <= 3; ++v) {
      sqlite3_io_methods& m = t[static_cast<std::size_t>(v)];
      m.iVersion = v;
      m.xClose = Close;
      m.xRead = Read;
      m.xWrite = Write;
      m.xTruncate = Truncate;
      m.xSync = Sync;
      m.xFileSize = FileSize;
      m.xLock = Lock;
      m.xUnlock = Unlock;
      m.xCheckReservedLock = CheckReservedLock;
      m.xFileControl = FileControl;
      m.xSectorSize = SectorSize;
      m.xDeviceCharacteristics = DeviceCharacteristics;
      // SQLite reads iVersion to learn which methods it may call. Offering the shared-memory or
      // mapping methods over an older inner file would end in calls through pointers that file
      // does not have.
      if (v >= 2) {
        m.xShmMap = ShmMap;
        m.xShmLock = ShmLock;
        m.xShmBarrier = ShmBarrier;
        m.xShmUnmap = ShmUnmap;
      }
      if (v >= 3) {
        m.xFetch = Fetch;
        m.xUnfetch = Unfetch;
      }
    }
    return t;
  }();
  return &tables[static_cast<std::size_t>(std::clamp(version, 1, 3))];
}

Layer& LayerOf(sqlite3_vfs* vfs) { return *static_cast<Layer*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  sqlite3_vfs* inner_vfs = LayerOf(vfs).inner;
  auto* wf = reinterpret_cast<WritebackFile*>(file);
  wf->base.pMethods = nullptr;
  // The inner record starts right behind this one, in the extra room that szOsFile asks for.
  wf->inner = reinterpret_cast<sqlite3_file*>(wf + 1);
  wf->fd = -1;
  wf->from = wf->to = 0;
  const int rc = inner_vfs->xOpen(inner_vfs, name, wf->inner, flags, out_flags);
  // SQLite calls xClose after a failed open too if pMethods is set. The wrapper therefore has
  // methods exactly when the inner file has them, and Close reaches the inner file in that case.
  if (wf->inner->pMethods == nullptr) return rc;
  wf->base.pMethods = MethodsOfVersion(wf->inner->pMethods->iVersion);
  // Only the files a sync makes durable: the database and its write-ahead log.
  if (rc == SQLITE_OK && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0 &&
      (flags & SQLITE_OPEN_READWRITE) != 0)
    wf->fd = DescriptorOf(wf->inner, name);
  return rc;
}

// The inner layer's functions must get their own sqlite3_vfs as first argument, not this one,
// since they may look up their data through it. The same holds for the forwarding functions below.
int Delete(sqlite3_vfs* vfs, const char* name, int sync_dir) {
  return LayerOf(vfs).inner->xDelete(LayerOf(vfs).inner, name, sync_dir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return LayerOf(vfs).inner->xAccess(LayerOf(vfs).inner, name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return LayerOf(vfs).inner->xFullPathname(LayerOf(vfs).inner, name, n, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
  return LayerOf(vfs).inner->xDlOpen(LayerOf(vfs).inner, name);
}
void DlError(sqlite3_vfs* vfs, int n, char* msg) {
  LayerOf(vfs).inner->xDlError(LayerOf(vfs).inner, n, msg);
}
void (*DlSym(sqlite3_vfs* vfs, void* h, const char* sym))(void) {
  return LayerOf(vfs).inner->xDlSym(LayerOf(vfs).inner, h, sym);
}
void DlClose(sqlite3_vfs* vfs, void* h) { LayerOf(vfs).inner->xDlClose(LayerOf(vfs).inner, h); }
int Randomness(sqlite3_vfs* vfs, int n, char* out) {
  return LayerOf(vfs).inner->xRandomness(LayerOf(vfs).inner, n, out);
}
int Sleep(sqlite3_vfs* vfs, int us) { return LayerOf(vfs).inner->xSleep(LayerOf(vfs).inner, us); }
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return LayerOf(vfs).inner->xCurrentTime(LayerOf(vfs).inner, out);
}
int GetLastError(sqlite3_vfs* vfs, int n, char* out) {
  return LayerOf(vfs).inner->xGetLastError(LayerOf(vfs).inner, n, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return LayerOf(vfs).inner->xCurrentTimeInt64(LayerOf(vfs).inner, out);
}

}  // namespace

Result<std::string> WritebackVfs(const std::string& inner) {
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<Layer>> layers;  // registered for good
  // Held from the lookup to the insertion, so two threads asking for the same layer at once cannot
  // both register it.
  std::lock_guard lock(mu);
  auto found = layers.find(inner);
  if (found != layers.end()) return found->second->name;
  sqlite3_vfs* inner_vfs = sqlite3_vfs_find(inner.empty() ? nullptr : inner.c_str());
  if (inner_vfs == nullptr) return Status::Io("the SQLite file layer " + inner + " is not known");
  auto layer = std::make_unique<Layer>();
  layer->inner = inner_vfs;
  layer->name = "orvwriteback-" + std::string(inner_vfs->zName);
  sqlite3_vfs& v = layer->vfs;
  // Version 2 reaches as far as xCurrentTimeInt64; the system-call methods of version 3 are not
  // offered.
  v.iVersion = 2;
  // Room for both records in one allocation: the wrapper first, the inner file behind it.
  v.szOsFile = static_cast<int>(sizeof(WritebackFile)) + inner_vfs->szOsFile;
  v.mxPathname = inner_vfs->mxPathname;
  v.zName = layer->name.c_str();
  v.pAppData = layer.get();
  v.xOpen = Open;
  v.xDelete = Delete;
  v.xAccess = Access;
  v.xFullPathname = FullPathname;
  v.xDlOpen = DlOpen;
  v.xDlError = DlError;
  v.xDlSym = DlSym;
  v.xDlClose = DlClose;
  v.xRandomness = Randomness;
  v.xSleep = Sleep;
  v.xCurrentTime = CurrentTime;
  v.xGetLastError = GetLastError;
  v.xCurrentTimeInt64 = CurrentTimeInt64;
  // After a failure the layer is not in the map and is freed on return, so a later call tries
  // again.
  if (sqlite3_vfs_register(&v, 0) != SQLITE_OK)
    return Status::Io("the SQLite file layer " + layer->name + " cannot be registered");
  // Copied before the layer is moved into the map. The move passes on only the pointer, so the
  // addresses SQLite was given stay right.
  std::string name = layer->name;
  layers.emplace(inner, std::move(layer));
  return name;
}

std::uint64_t WriteOutsStarted() noexcept { return g_started.load(std::memory_order_relaxed); }

}  // namespace orv::xbase
