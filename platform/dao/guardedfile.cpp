#include "platform/dao/guardedfile.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace orv::dao::detail {
namespace {

// One open file of the guarded VFS; the default VFS's file follows it in
// the same allocation (SQLite allocates szOsFile bytes for each).
struct GuardedFile {
    sqlite3_file base;  // its pMethods: guardedMethods
    sqlite3_file* real;
    enum Kind { Other, Main, Journal } kind;
    const char* name;        // Main: the name SQLite opened it by
    FileGuard* guard;        // Main: attached by the store
    GuardedFile* journal;    // Main: its journal while open
    GuardedFile* main;       // Journal: its database's file while open
};

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs guardedVfs{};

// The database files open, so that a journal finds its database's; guarded
// by `linking` (taken at opens and closes only).
std::mutex linking;
std::vector<GuardedFile*>& mains()
{
    static std::vector<GuardedFile*> v;
    return v;
}

GuardedFile* of(sqlite3_file* f) { return reinterpret_cast<GuardedFile*>(f); }
const sqlite3_io_methods& realOf(GuardedFile* g) { return *g->real->pMethods; }

// The guard of a database file whose transaction's writes look first; null
// for every other file, and between transactions.
FileGuard* watching(GuardedFile* g)
{
    return g->kind == GuardedFile::Main && g->guard && g->guard->writing ? g->guard : nullptr;
}

// Before a write, cut or sync of the database file: true when it must not
// reach the file; `rc` is then what the call answers.
bool withheld(FileGuard* guard, int failure, int& rc)
{
    if (!guard)
        return false;
    if (guard->gone) {
        rc = SQLITE_OK;  // the rollback's playback, or what the transaction still does
        return true;
    }
    if (!guard->differs())
        return false;
    guard->gone = true;
    rc = guard->committing ? failure : SQLITE_OK;
    return true;
}

int xClose(sqlite3_file* f)
{
    GuardedFile* g = of(f);
    {
        std::lock_guard<std::mutex> lock(linking);
        if (g->kind == GuardedFile::Main) {
            auto& v = mains();
            v.erase(std::remove(v.begin(), v.end(), g), v.end());
            if (g->journal)
                g->journal->main = nullptr;
        } else if (g->kind == GuardedFile::Journal && g->main) {
            g->main->journal = nullptr;
        }
    }
    return g->real->pMethods ? realOf(g).xClose(g->real) : SQLITE_OK;
}

int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    GuardedFile* g = of(f);
    return realOf(g).xRead(g->real, buf, amount, offset);
}

int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    GuardedFile* g = of(f);
    FileGuard* guard = watching(g);
    int rc = SQLITE_OK;
    if (withheld(guard, SQLITE_IOERR_WRITE, rc))
        return rc;
    rc = realOf(g).xWrite(g->real, buf, amount, offset);
    // SQLite's own change of the header (the change counter at a spill of
    // the first page, or at the commit) is what the file holds from now on.
    if (rc == SQLITE_OK && guard && offset == 0 && amount >= static_cast<int>(sizeof guard->mark))
        std::memcpy(guard->mark, buf, sizeof guard->mark);
    return rc;
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    GuardedFile* g = of(f);
    if (g->kind == GuardedFile::Journal) {
        // The journal cut to nothing ends a transaction: the commit point,
        // or the end of a rollback. It is cut in any case (a journal left
        // would be played back into the file); a commit whose file was
        // overwritten meanwhile fails.
        FileGuard* guard = nullptr;
        if (size == 0) {
            std::lock_guard<std::mutex> lock(linking);
            guard = g->main ? watching(g->main) : nullptr;
        }
        const bool firstSeen = guard && !guard->gone && guard->differs();
        if (firstSeen)
            guard->gone = true;
        const int rc = realOf(g).xTruncate(g->real, size);
        if (rc == SQLITE_OK && firstSeen && guard->committing) {
            realOf(g).xSync(g->real, SQLITE_SYNC_FULL);
            return SQLITE_IOERR_TRUNCATE;
        }
        return rc;
    }
    int rc = SQLITE_OK;
    if (withheld(watching(g), SQLITE_IOERR_TRUNCATE, rc))
        return rc;
    return realOf(g).xTruncate(g->real, size);
}

int xSync(sqlite3_file* f, int flags)
{
    GuardedFile* g = of(f);
    int rc = SQLITE_OK;
    if (withheld(watching(g), SQLITE_IOERR_FSYNC, rc))
        return rc;
    return realOf(g).xSync(g->real, flags);
}

int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    GuardedFile* g = of(f);
    return realOf(g).xFileSize(g->real, size);
}

int xLock(sqlite3_file* f, int level)
{
    GuardedFile* g = of(f);
    return realOf(g).xLock(g->real, level);
}

int xUnlock(sqlite3_file* f, int level)
{
    GuardedFile* g = of(f);
    return realOf(g).xUnlock(g->real, level);
}

int xCheckReservedLock(sqlite3_file* f, int* out)
{
    GuardedFile* g = of(f);
    return realOf(g).xCheckReservedLock(g->real, out);
}

int xFileControl(sqlite3_file* f, int op, void* arg)
{
    GuardedFile* g = of(f);
    return realOf(g).xFileControl(g->real, op, arg);
}

int xSectorSize(sqlite3_file* f)
{
    GuardedFile* g = of(f);
    return realOf(g).xSectorSize(g->real);
}

int xDeviceCharacteristics(sqlite3_file* f)
{
    GuardedFile* g = of(f);
    return realOf(g).xDeviceCharacteristics(g->real);
}

int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    GuardedFile* g = of(f);
    return realOf(g).iVersion >= 2 ? realOf(g).xShmMap(g->real, region, size, extend, out) : SQLITE_IOERR_SHMMAP;
}

int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    GuardedFile* g = of(f);
    return realOf(g).iVersion >= 2 ? realOf(g).xShmLock(g->real, offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}

void xShmBarrier(sqlite3_file* f)
{
    GuardedFile* g = of(f);
    if (realOf(g).iVersion >= 2)
        realOf(g).xShmBarrier(g->real);
}

int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    GuardedFile* g = of(f);
    return realOf(g).iVersion >= 2 ? realOf(g).xShmUnmap(g->real, deleteFlag) : SQLITE_OK;
}

int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    GuardedFile* g = of(f);
    if (realOf(g).iVersion >= 3)
        return realOf(g).xFetch(g->real, offset, amount, out);
    *out = nullptr;
    return SQLITE_OK;
}

int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    GuardedFile* g = of(f);
    return realOf(g).iVersion >= 3 ? realOf(g).xUnfetch(g->real, offset, p) : SQLITE_OK;
}

const sqlite3_io_methods guardedMethods = {
    3,           xClose,      xRead,          xWrite,     xTruncate,  xSync,
    xFileSize,   xLock,       xUnlock,        xCheckReservedLock,     xFileControl,
    xSectorSize, xDeviceCharacteristics,      xShmMap,    xShmLock,   xShmBarrier,
    xShmUnmap,   xFetch,      xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    GuardedFile* g = of(f);
    g->base.pMethods = nullptr;
    g->real = reinterpret_cast<sqlite3_file*>(g + 1);
    g->real->pMethods = nullptr;
    g->kind = (flags & SQLITE_OPEN_MAIN_DB) ? GuardedFile::Main
              : (flags & SQLITE_OPEN_MAIN_JOURNAL) ? GuardedFile::Journal
                                                   : GuardedFile::Other;
    g->name = name;
    g->guard = nullptr;
    g->journal = nullptr;
    g->main = nullptr;
    const int rc = realVfs->xOpen(realVfs, name, g->real, flags, outFlags);
    // A file the default VFS gave methods to is closed through them, even
    // when its open failed.
    if (!g->real->pMethods)
        return rc;
    g->base.pMethods = &guardedMethods;
    if (rc != SQLITE_OK || !name)
        return rc;
    std::lock_guard<std::mutex> lock(linking);
    if (g->kind == GuardedFile::Main) {
        mains().push_back(g);
    } else if (g->kind == GuardedFile::Journal) {
        const char* database = sqlite3_filename_database(name);
        for (GuardedFile* m : mains())
            if (m->name == database || (database && m->name && std::strcmp(m->name, database) == 0)) {
                g->main = m;
                m->journal = g;
                break;
            }
    }
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete(realVfs, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs->xAccess(realVfs, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return realVfs->xFullPathname(realVfs, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { realVfs->xDlError(realVfs, n, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return realVfs->xDlSym(realVfs, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) { realVfs->xDlClose(realVfs, handle); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return realVfs->xRandomness(realVfs, n, out); }
int xSleep(sqlite3_vfs*, int us) { return realVfs->xSleep(realVfs, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out)
{
    return realVfs->xGetLastError ? realVfs->xGetLastError(realVfs, n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return realVfs->xCurrentTimeInt64(realVfs, out); }
int xSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr p)
{
    return realVfs->xSetSystemCall(realVfs, name, p);
}
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs*, const char* name) { return realVfs->xGetSystemCall(realVfs, name); }
const char* xNextSystemCall(sqlite3_vfs*, const char* name) { return realVfs->xNextSystemCall(realVfs, name); }

constexpr const char* VfsName = "orv-guarded";

}  // namespace

const char* guardedVfsName()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_initialize();
        realVfs = sqlite3_vfs_find(nullptr);
        guardedVfs.iVersion = std::min(realVfs->iVersion, 3);
        guardedVfs.szOsFile = static_cast<int>(sizeof(GuardedFile)) + realVfs->szOsFile;
        guardedVfs.mxPathname = realVfs->mxPathname;
        guardedVfs.zName = VfsName;
        guardedVfs.xOpen = xOpen;
        guardedVfs.xDelete = xDelete;
        guardedVfs.xAccess = xAccess;
        guardedVfs.xFullPathname = xFullPathname;
        guardedVfs.xDlOpen = realVfs->xDlOpen ? xDlOpen : nullptr;
        guardedVfs.xDlError = realVfs->xDlError ? xDlError : nullptr;
        guardedVfs.xDlSym = realVfs->xDlSym ? xDlSym : nullptr;
        guardedVfs.xDlClose = realVfs->xDlClose ? xDlClose : nullptr;
        guardedVfs.xRandomness = xRandomness;
        guardedVfs.xSleep = xSleep;
        guardedVfs.xCurrentTime = xCurrentTime;
        guardedVfs.xGetLastError = xGetLastError;
        if (guardedVfs.iVersion >= 2)
            guardedVfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        if (guardedVfs.iVersion >= 3) {
            guardedVfs.xSetSystemCall = xSetSystemCall;
            guardedVfs.xGetSystemCall = xGetSystemCall;
            guardedVfs.xNextSystemCall = xNextSystemCall;
        }
        sqlite3_vfs_register(&guardedVfs, 0);
    });
    return VfsName;
}

bool attachGuard(sqlite3* db, FileGuard* guard)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
        f->pMethods != &guardedMethods)
        return false;
    of(f)->guard = guard;
    return true;
}

}  // namespace orv::dao::detail
