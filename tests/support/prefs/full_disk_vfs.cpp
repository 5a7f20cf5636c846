/*
 * Wraps SQLite's default VFS in one that can be told to refuse whatever needs disk space. The
 * constructor registers the wrapper as the default; from then on Open pairs each file with a real
 * one, and the functions in kMethods forward to that real file. While g_full is set, the calls
 * that write, resize or reserve space go to Refuse instead, but reads, locks and syncs still work.
 * The state is global because SQLite calls plain functions, which is why only one instance may
 * exist at a time.
 */
#include "tests/support/prefs/full_disk_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

namespace testkit {
namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs{};
// This flag and the counter are atomic so that a test can switch or read them while SQLite works
// on another thread.
std::atomic<bool> g_full{false};
std::atomic<int> g_refused{0};
bool g_installed = false;

// Our file: its methods, then the real VFS's file.
struct File {
  // Must stay the first member: SQLite holds only a sqlite3_file pointer, and Of casts that
  // pointer back to File.
  sqlite3_file base;
  // The real file's bytes begin right after this struct, in the room that szOsFile makes SQLite
  // allocate.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// Counts every kind of refusal: writes, truncations, size hints and new shared-memory regions.
int Refuse() {
  ++g_refused;
  return SQLITE_FULL;
}

int Close(sqlite3_file* f) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xRead(real, out, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  // Refused even where the bytes would only replace some that the file already holds.
  if (g_full) return Refuse();
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xWrite(real, data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (g_full) return Refuse();
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xTruncate(real, size);
}
int Sync(sqlite3_file* f, int flags) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xSync(real, flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xFileSize(real, size);
}
int Lock(sqlite3_file* f, int level) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xLock(real, level);
}
int Unlock(sqlite3_file* f, int level) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xUnlock(real, level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xCheckReservedLock(real, out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  // Growing a file in advance takes disk space too.
  if (g_full && op == SQLITE_FCNTL_SIZE_HINT) return Refuse();
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xFileControl(real, op, arg);
}
int SectorSize(sqlite3_file* f) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xSectorSize(real);
}
int DeviceCharacteristics(sqlite3_file* f) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xDeviceCharacteristics(real);
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  sqlite3_file* real = Of(f)->real();
  if (g_full && extend) {
    // Regions already there map as before; a new one needs space.
    const int rc = real->pMethods->xShmMap(real, region, size, 0, out);
    // Without `extend`, a missing region comes back as SQLITE_OK with a null pointer, and just
    // that case is refused. If region 0 exists and region 1 does not, asking for 0 still maps it,
    // while asking for 1 gives SQLITE_FULL.
    if (rc != SQLITE_OK || *out) return rc;
    return Refuse();
  }
  return real->pMethods->xShmMap(real, region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xShmLock(real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  sqlite3_file* real = Of(f)->real();
  real->pMethods->xShmBarrier(real);
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  sqlite3_file* real = Of(f)->real();
  return real->pMethods->xShmUnmap(real, deleteFlag);
}
// Memory-mapped I/O is not offered: every page then goes through Read and Write.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
// Fetch hands out no pointer, so there is nothing to release.
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The entries are positional and must keep the order of sqlite3_io_methods. Version 3 is the one
// that includes the shared-memory calls as well as Fetch and Unfetch.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = Of(f);
  // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
  // file is open.
  file->base.pMethods = nullptr;
  sqlite3_file* real = file->real();
  real->pMethods = nullptr;
  // A new file of its own takes no space yet; what is written to it does.
  const int rc = g_real->xOpen(g_real, name, real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  file->base.pMethods = &kMethods;
  return SQLITE_OK;
}

// Like the functions after it, this passes g_real instead of the wrapper, since the real VFS
// expects its own object. Deleting works on a full disk too.
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return g_real->xSleep(g_real, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) {
  return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

FullDiskVfs::FullDiskVfs() {
  if (g_installed) throw std::logic_error("one full-disk VFS at a time");
  // Initialising registers the built-in VFSes; the lookup of the default one depends on it.
  if (sqlite3_initialize() != SQLITE_OK) throw std::runtime_error("SQLite does not initialise");
  g_real = sqlite3_vfs_find(nullptr);
  // Version 2 is the first with xCurrentTimeInt64, which the wrapper forwards to unconditionally.
  if (!g_real || g_real->iVersion < 2) throw std::runtime_error("no default SQLite VFS to wrap");
  g_vfs = sqlite3_vfs{};
  g_vfs.iVersion = 2;
  // SQLite allocates this many bytes for each file: our File first, then the real VFS's own
  // structure.
  g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
  g_vfs.mxPathname = g_real->mxPathname;
  g_vfs.zName = "full-disk";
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
  g_full = false;
  g_refused = 0;
  // The 1 makes it the default. g_installed is set only after this succeeds, so a failed attempt
  // does not block a later one.
  if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) throw std::runtime_error("cannot register the full-disk VFS");
  g_installed = true;
}

FullDiskVfs::~FullDiskVfs() {
  sqlite3_vfs_unregister(&g_vfs);
  // Registering a VFS that is already known just makes it the default again.
  sqlite3_vfs_register(g_real, 1);
  g_installed = false;
  g_full = false;
}

void FullDiskVfs::SetFull(bool full) {
  // The count restarts only on the change from not full to full. Repeating SetFull(true) keeps it,
  // and so does SetFull(false), so a test can read it after freeing the disk.
  if (full && !g_full) g_refused = 0;
  g_full = full;
}
bool FullDiskVfs::full() const { return g_full; }
int FullDiskVfs::refusedWrites() const { return g_refused; }

}  // namespace testkit
