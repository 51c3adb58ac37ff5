#include "FaultyVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace engine::test {
namespace {

std::atomic<bool> gFull{false};
sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gVfs{};
sqlite3_io_methods gMethods{};

// Our file object, with the real VFS's file right behind it in the same allocation.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }

int xClose(sqlite3_file* f) {
  const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (gFull) {
    sqlite3_int64 size = 0;
    if (fileSize(f, &size) != SQLITE_OK || offset + amount > size) return SQLITE_FULL;
  }
  return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  sqlite3_int64 current = 0;
  if (gFull && (fileSize(f, &current) != SQLITE_OK || size > current)) return SQLITE_FULL;
  return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return fileSize(f, size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
  // Mapping a page that is not there yet grows the -shm file.
  if (gFull && extend) {
    *out = nullptr;
    const int rc = real(f)->pMethods->xShmMap(real(f), page, pageSize, 0, out);
    if (rc != SQLITE_OK || *out == nullptr) return SQLITE_FULL;
    return rc;
  }
  return real(f)->pMethods->xShmMap(real(f), page, pageSize, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return real(f)->pMethods->xUnfetch(real(f), offset, p); }

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->real->pMethods = nullptr;
  f->pMethods = nullptr;
  const int rc = gReal->xOpen(gReal, name, file->real, flags, outFlags);
  if (file->real->pMethods) f->pMethods = &gMethods;
  return rc;
}

}  // namespace

const char* FaultyVfs::install() {
  if (!gReal) {
    gReal = sqlite3_vfs_find(nullptr);
    gVfs = *gReal;
    gVfs.zName = kName;
    gVfs.szOsFile = static_cast<int>(sizeof(File)) + gReal->szOsFile;
    gVfs.xOpen = &xOpen;
    gVfs.pNext = nullptr;
    gMethods = sqlite3_io_methods{3,         &xClose,      &xRead,        &xWrite,       &xTruncate,
                                  &xSync,    &xFileSize,   &xLock,        &xUnlock,      &xCheckReservedLock,
                                  &xFileControl, &xSectorSize, &xDeviceCharacteristics, &xShmMap,
                                  &xShmLock, &xShmBarrier, &xShmUnmap,    &xFetch,       &xUnfetch};
    sqlite3_vfs_register(&gVfs, 0);
  }
  return kName;
}

void FaultyVfs::full(bool on) { gFull = on; }

}  // namespace engine::test
