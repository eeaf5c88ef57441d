#include "platform/dao/guardedfile.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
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
    bool recorded;           // Journal: its first header carries this transaction's record
    bool flagged;            // Journal: the record says a foreign write was seen
    bool namedOnFile;        // Journal: its path is kept on the file (hard links)
    bool writable;           // opened to be written (SQLite plays only a journal it opened so)
    JournalVerdict verdict;  // Journal: whose it is (set aside: never read nor written again)
};

// The journal's record (guardedfile.h: JournalRecord).
constexpr std::size_t RecordAt = JournalRecordAt;
constexpr const unsigned char* RecordMagic = JournalRecordMagic;
using Record = JournalRecord;
constexpr std::uint32_t ForeignSeen = JournalRecord::ForeignSeen;
constexpr std::uint32_t PlayedByPlace = JournalRecord::PlayedByPlace;
constexpr std::size_t LastAt = RecordAt + offsetof(Record, last);
constexpr std::size_t FlagsAt = RecordAt + offsetof(Record, flags);
static_assert(RecordAt + sizeof(Record) <= JournalHeadBytes);

// This boot of the machine: a journal recorded in another boot may have lost
// writes that were not synced, so only its file's identity is compared.
const unsigned char* bootId()
{
    static unsigned char id[16] = {};
    static std::once_flag read;
    std::call_once(read, [] {
        if (std::FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
            char text[64] = {};
            if (std::fgets(text, sizeof text, f)) {
                std::size_t n = 0;
                for (const char* c = text; *c && n < 32; ++c) {
                    const int v = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
                    if (v < 0)
                        continue;
                    id[n / 2] = static_cast<unsigned char>(id[n / 2] | (n % 2 ? v : v << 4));
                    ++n;
                }
            }
            std::fclose(f);
        }
    });
    return id;
}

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
    return g->kind == GuardedFile::Main && g->guard && g->guard->watchingWrites() ? g->guard : nullptr;
}

// Marks the record of the journal of `main` (open) as its transaction's
// file having been written by another program: the journal is never played.
void flagJournal(GuardedFile* main)
{
    GuardedFile* j = main->journal;
    if (!j || !j->recorded || j->flagged || j->verdict.setAside())
        return;
    const std::uint32_t flags = ForeignSeen;
    j->flagged = realOf(j).xWrite(j->real, &flags, sizeof flags, FlagsAt) == SQLITE_OK;
}

// What the guard answered for a write, cut or sync of the database file:
// true when it must not reach the file (or failed after it); `rc` is then
// what the call answers. The journal's record then says a foreign write
// was seen: no later opener plays it into what the other program made.
bool refused(GuardedFile* g, FileGuard::Act act, int failure, int& rc)
{
    if (act == FileGuard::Act::Write)
        return false;
    flagJournal(g);
    rc = act == FileGuard::Act::Fail ? failure : SQLITE_OK;
    return true;
}

// True when the journal of `main` needs no name on the file, or has it:
// the file has one name (or no descriptor to keep it on), or its journal's
// path was kept on it.
bool journalNamedOnFile(const GuardedFile* main, const FileGuard& guard)
{
    const GuardedFile* j = main->journal;
    return !j || j->namedOnFile || !j->name || guard.links() < 2 || guard.descriptor() < 0;
}

// Before the first write into a file with more than one name: the journal's
// path is kept on the file, for an opener by another name (store.h,
// invariant 11).
void nameJournalOnFile(GuardedFile* main, const FileGuard& guard)
{
    if (journalNamedOnFile(main, guard))
        return;
    GuardedFile* j = main->journal;
    j->namedOnFile = true;
    const std::size_t n = std::strlen(j->name);
    char kept[4096];
    const ssize_t got = ::fgetxattr(guard.descriptor(), JournalAttribute, kept, sizeof kept);
    if (got == static_cast<ssize_t>(n) && std::memcmp(kept, j->name, n) == 0)
        return;
    ::fsetxattr(guard.descriptor(), JournalAttribute, j->name, n, 0);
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

// A write into a journal: its first header gets the transaction's record.
int journalWrite(GuardedFile* j, const void* buf, int amount, sqlite3_int64 offset)
{
    if (j->verdict.setAside() || j->verdict.state() == JournalVerdict::State::NotKept)
        return SQLITE_OK;
    FileGuard* guard = nullptr;
    if (offset == 0 && amount >= static_cast<int>(RecordAt + sizeof(Record))) {
        std::lock_guard<std::mutex> lock(linking);
        guard = j->main ? watching(j->main) : nullptr;
    }
    // SQLite's first header: its magic (or, synced later, zeros in its
    // place), then the sector and page sizes, then zeros.
    const auto* bytes = static_cast<const unsigned char*>(buf);
    const auto zero = [](const unsigned char* from, std::size_t n) {
        return std::all_of(from, from + n, [](unsigned char c) { return c == 0; });
    };
    const bool header = (std::memcmp(bytes, JournalMagic, sizeof JournalMagic) == 0 || zero(bytes, 12)) &&
                        !zero(bytes + 20, 4) && !zero(bytes + 24, 4) && zero(bytes + 28, RecordAt - 28 + sizeof(Record));
    if (!guard || !header)
        return realOf(j).xWrite(j->real, buf, amount, offset);
    thread_local std::vector<unsigned char> withRecord;
    withRecord.assign(bytes, bytes + amount);
    Record r{};
    std::memcpy(r.magic, RecordMagic, sizeof r.magic);
    r.dev = guard->dev();
    r.ino = guard->ino();
    std::memcpy(r.boot, bootId(), sizeof r.boot);
    r.flags = guard->state() == FileGuard::State::WriteOverwritten ? ForeignSeen : 0;
    std::memcpy(r.began, guard->began(), sizeof r.began);
    std::memcpy(r.last, guard->known(), sizeof r.last);
    std::memcpy(withRecord.data() + RecordAt, &r, sizeof r);
    const int rc = realOf(j).xWrite(j->real, withRecord.data(), amount, offset);
    if (rc == SQLITE_OK) {
        j->recorded = true;
        j->flagged = r.flags != 0;
    }
    return rc;
}

// A journal `j` of `main` that only the file's place ties to it
// (JournalVerdict::ByPlace), `head` its first bytes, about to be played:
// the file as it stands is kept beside it first and the record says so
// (a process that dies while it plays leaves a journal the next opener
// keeps the file for again, whatever header the playback put back), then
// SQLite plays it; where no copy can be made, nothing of it is played.
// Either way the author is told (the store's report).
void keepBeforePlayback(GuardedFile* j, GuardedFile* main, FileGuard& guard, const unsigned char* head)
{
    using Aside = FileGuard::JournalAside;
    const std::string database = main->name ? main->name : "";
    std::uint32_t n = j->verdict.keptBefore();
    struct stat st {};
    const std::string before = n ? keptName(database, n) : std::string();
    std::string why;
    if (!n || ::lstat(before.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        n = keepFileAsItIs(main->real, database, guard.dev(), guard.ino(), 1, why);
    if (n) {
        // The record: a playback by place begins, the file as it was kept as n.
        std::uint32_t mark[2];
        std::memcpy(mark, head + FlagsAt, sizeof mark);
        mark[0] |= PlayedByPlace;
        mark[1] = n;
        if (realOf(j).xWrite(j->real, mark, sizeof mark, FlagsAt) != SQLITE_OK ||
            realOf(j).xSync(j->real, SQLITE_SYNC_FULL) != SQLITE_OK) {
            why = "its journal could not be written";
            n = 0;
        }
    }
    Aside told;
    told.headerUnread = j->verdict.headerUnread();
    told.resumed = j->verdict.keptBefore() != 0;
    if (!n) {
        told.kind = Aside::Kind::NotPlayedByPlace;
        told.path = j->name;
        told.why = why;
        j->verdict.notKept();
    } else {
        told.kind = Aside::Kind::PlayedByPlace;
        told.path = keptName(database, n);
        j->verdict.keptDone();
    }
    guard.journalSetAside(std::move(told));
}

// The journal `j` found beside its guarded file, at SQLite's first read of
// it (a look for a hot journal reads its first byte; a playback, which opens
// it again, its end first): its verdict taken, and moved aside when it is
// another file's (store.h, invariant 10), or, when only the file's place
// ties it to the file, the file kept before SQLite plays it. SQLite plays
// only a hot journal, only one it opened to write, and only under its
// exclusive lock, so the record this first read finds is the one played.
void lookAtJournal(GuardedFile* j)
{
    FileGuard* guard = nullptr;
    GuardedFile* main = nullptr;
    {
        std::lock_guard<std::mutex> lock(linking);
        main = j->main;
        guard = main ? main->guard : nullptr;
    }
    // This process's own transaction (its rollback reads it): SQLite knows.
    if (!guard || guard->watchingWrites() || !j->name) {
        j->verdict.own();
        return;
    }
    unsigned char head[JournalHeadBytes] = {};
    const int rc = realOf(j).xRead(j->real, head, sizeof head, 0);
    switch (j->verdict.judge(head, rc == SQLITE_OK ? sizeof head : 0, *guard)) {
    case JournalVerdict::State::AnotherFile: {
        const std::string moved = setJournalAside(j->name);
        FileGuard::JournalAside aside;
        aside.path = moved.empty() ? std::string(j->name) : moved;
        aside.moved = !moved.empty();
        aside.foreignWriteMarked = j->verdict.foreignWriteMarked();
        guard->journalSetAside(std::move(aside));
        j->verdict.setAsideDone();
        return;
    }
    case JournalVerdict::State::ByPlace:
        // SQLite's look whether it is hot (a journal opened read-only,
        // never played) reads its first byte only.
        if (j->writable)
            keepBeforePlayback(j, main, *guard, head);
        return;
    default: return;
    }
}

int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    GuardedFile* g = of(f);
    if (g->kind == GuardedFile::Journal) {
        int rc = g->verdict.setAside() ? SQLITE_OK : realOf(g).xRead(g->real, buf, amount, offset);
        // A journal that holds something, at SQLite's first read of it.
        if (g->verdict.unread() && rc == SQLITE_OK)
            lookAtJournal(g);
        assert((!g->verdict.unread() || rc != SQLITE_OK) &&
               "store.h (10): nothing of a journal is read before its verdict is taken");
        assert((g->verdict.state() != JournalVerdict::State::ByPlace || !g->writable) &&
               "store.h (10): nothing of a journal tied to the file by its place alone is played before the "
               "file is kept");
        // Not this file's by what it holds, and the file could not be kept:
        // SQLite's playback fails, the journal stays as it is.
        if (g->verdict.state() == JournalVerdict::State::NotKept) {
            std::memset(buf, 0, static_cast<std::size_t>(amount));
            return SQLITE_IOERR_READ;
        }
        if (g->verdict.setAside()) {
            // Read as an empty journal: SQLite finds nothing to play.
            std::memset(buf, 0, static_cast<std::size_t>(amount));
            rc = SQLITE_IOERR_SHORT_READ;
        }
        return rc;
    }
    const int rc = realOf(g).xRead(g->real, buf, amount, offset);
    // The page's content is known from here; a page of a held read comes
    // from the file: written by another program since the read began, it
    // is not answered (ReadOverwritten).
    if (g->kind == GuardedFile::Main && g->guard)
        g->guard->pageRead(buf, offset, amount, rc == SQLITE_OK);
    return rc;
}

int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    GuardedFile* g = of(f);
    if (g->kind == GuardedFile::Journal)
        return journalWrite(g, buf, amount, offset);
    FileGuard* guard = g->kind == GuardedFile::Main ? g->guard : nullptr;
    FileGuard* watch = watching(g);
    int rc = SQLITE_OK;
    if (watch && refused(g, watch->beforeWrite(), SQLITE_IOERR_WRITE, rc))
        return rc;
    if (watch) {
        nameJournalOnFile(g, *watch);
        assert(journalNamedOnFile(g, *watch) &&
               "store.h (11): a file of more than one name has its journal's path before a write into it");
        // The record has the header this write leaves before the file has it.
        if (offset == 0 && amount >= 100 && g->journal && g->journal->recorded && !g->journal->verdict.setAside())
            realOf(g->journal).xWrite(g->journal->real, buf, 100, LastAt);
    }
    rc = realOf(g).xWrite(g->real, buf, amount, offset);
    // Another program wrote while this write waited: the copy goes on over
    // this page (unless it had passed it by then: this one page stays in
    // it, and the commit fails), and nothing more of the transaction follows.
    if (rc == SQLITE_OK && guard)
        refused(g, guard->ownWriteEnded(buf, offset, amount), SQLITE_IOERR_WRITE, rc);
    return rc;
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    GuardedFile* g = of(f);
    if (g->kind == GuardedFile::Journal) {
        if (g->verdict.setAside() || g->verdict.state() == JournalVerdict::State::NotKept)
            return SQLITE_OK;
        // The journal cut to nothing ends a transaction: the commit point,
        // or the end of a rollback. It is cut in any case (a journal left
        // would be played back into the file); a commit whose file was
        // overwritten meanwhile fails.
        FileGuard* guard = nullptr;
        if (size == 0) {
            std::lock_guard<std::mutex> lock(linking);
            guard = g->main ? watching(g->main) : nullptr;
        }
        const bool commitStands = !guard || guard->commitPoint();
        const int rc = realOf(g).xTruncate(g->real, size);
        if (rc == SQLITE_OK && !commitStands) {
            realOf(g).xSync(g->real, SQLITE_SYNC_FULL);
            return SQLITE_IOERR_TRUNCATE;
        }
        return rc;
    }
    FileGuard* guard = g->kind == GuardedFile::Main ? g->guard : nullptr;
    FileGuard* watch = watching(g);
    int rc = SQLITE_OK;
    if (watch && refused(g, watch->beforeWrite(), SQLITE_IOERR_TRUNCATE, rc))
        return rc;
    rc = realOf(g).xTruncate(g->real, size);
    if (rc == SQLITE_OK && guard)
        refused(g, guard->ownWriteEnded(nullptr, size, 0), SQLITE_IOERR_TRUNCATE, rc);
    return rc;
}

int xSync(sqlite3_file* f, int flags)
{
    GuardedFile* g = of(f);
    if (g->verdict.setAside())
        return SQLITE_OK;
    int rc = SQLITE_OK;
    if (FileGuard* watch = watching(g); watch && refused(g, watch->beforeSync(), SQLITE_IOERR_FSYNC, rc))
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
    g->recorded = g->flagged = g->namedOnFile = false;
    g->writable = (flags & SQLITE_OPEN_READWRITE) != 0;
    new (&g->verdict) JournalVerdict();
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

namespace {

using State = FileGuard::State;

[[maybe_unused]] bool allowed(State from, State to)
{
    switch (to) {
    case State::Idle:
        return from == State::Reading || from == State::Writing || from == State::Committing ||
               from == State::RollingBack || from == State::ReadOverwritten || from == State::WriteOverwritten;
    case State::Reading:
        return from == State::Idle || from == State::Writing || from == State::Committing ||
               from == State::RollingBack;
    case State::Writing: return from == State::Idle || from == State::Reading || from == State::Committing;
    case State::Committing: return from == State::Writing;
    case State::RollingBack: return from == State::Writing || from == State::Committing;
    case State::ReadOverwritten: return from == State::Reading;
    case State::WriteOverwritten:
        return from == State::Writing || from == State::Committing || from == State::RollingBack;
    }
    return false;
}

// A page's hash: four lanes of eight bytes, each (lane ^ word) * an odd
// number, so that a change of one word always changes its lane.
std::uint64_t pageHash(const unsigned char* p, std::size_t n)
{
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ULL;
    std::uint64_t a = 1, b = 2, c = 3, d = 4;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, p + i, sizeof w);
        a = (a ^ w[0]) * K;
        b = (b ^ w[1]) * K;
        c = (c ^ w[2]) * K;
        d = (d ^ w[3]) * K;
    }
    for (; i < n; ++i)
        a = (a ^ p[i]) * K;
    const auto rot = [](std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); };
    return a ^ rot(b, 16) ^ rot(c, 32) ^ rot(d, 48) ^ n;
}

}  // namespace

void FileGuard::enter(State next)
{
    assert(allowed(state_, next) && "guardedfile.h: the guard moves only as listed");
    state_ = next;
    // The fields each state requires (guardedfile.h).
    switch (state_) {
    case State::Idle:
    case State::Reading:
        assert(proof_ == Proof::None && withheldPlayback_ == 0 && !beganValid_ &&
               "guardedfile.h: outside a transaction nothing of one is kept, and nothing proved stands");
        break;
    case State::Writing:
    case State::Committing:
    case State::RollingBack:
        assert(proof_ == Proof::None && "guardedfile.h: in a transaction that goes on nothing proved stands");
        break;
    case State::ReadOverwritten:
    case State::WriteOverwritten:
        assert(proof_ != Proof::None && "guardedfile.h: an overwrite is entered on a proof only");
        break;
    }
}

bool FileGuard::stampNow(Stamp& out) const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return false;
    out.ctimeSec = st.st_ctim.tv_sec;
    out.ctimeNsec = st.st_ctim.tv_nsec;
    out.size = st.st_size;
    out.blocks = st.st_blocks;
    out.links = st.st_nlink;
    return true;
}

void FileGuard::note()
{
    markValid_ = headerNow(mark_);
    stampValid_ = stampNow(stamp_);
}

bool FileGuard::counterWritten(std::uint32_t& counter) const
{
    assert(state_ == State::Committing && "guardedfile.h: the counter a commit wrote is asked for while it commits");
    if (!markValid_)
        return false;
    std::memcpy(&counter, mark_ + 24, sizeof counter);
    return true;
}

void FileGuard::fileVersionsSeen(const unsigned char* bytes, bool own)
{
    // SQLite drops its pages when these bytes differ from the ones its pages
    // were read under; so do the pages known. This process's own write of
    // them leaves what it knows as it is.
    if (!own && (!versionsValid_ || std::memcmp(bytes, versions_, sizeof versions_) != 0))
        newGeneration();
    std::memcpy(versions_, bytes, sizeof versions_);
    versionsValid_ = true;
}

void FileGuard::rememberPage(const void* buf, std::int64_t offset, std::int64_t amount)
{
    // Only whole pages (SQLite reads and writes its pages whole; the small
    // reads of the header are of the header only).
    if (amount < 512 || amount > 65536 || (amount & (amount - 1)) != 0 || offset % amount != 0)
        return;
    if (amount != pageSize_) {
        pages_.clear();
        pageSize_ = amount;
        newGeneration();
    }
    const auto at = static_cast<std::size_t>(offset / amount);
    if (at >= pages_.size())
        pages_.resize(std::max(at + 1, pages_.size() * 2));
    if (pages_[at].generation != generation_)
        ++known_;
    pages_[at] = Page{generation_, pageHash(static_cast<const unsigned char*>(buf), static_cast<std::size_t>(amount))};
}

std::size_t FileGuard::pagesKnown() const
{
    assert(known_ == static_cast<std::size_t>(std::count_if(pages_.begin(), pages_.end(),
                                                            [&](const Page& p) { return p.generation == generation_; })) &&
           "guardedfile.h: the pages known are counted as they come and go");
    return known_;
}

void FileGuard::newGeneration()
{
    ++generation_;
    known_ = 0;
}

bool FileGuard::manyPagesKnown(std::int64_t cacheBytes) const
{
    return pageSize_ > 0 && static_cast<std::int64_t>(known_) * pageSize_ > 2 * cacheBytes;
}

bool FileGuard::asNoted() const
{
    Stamp now;
    return markValid_ && stampValid_ && !headerDiffers() && stampNow(now) && !now.moved(stamp_);
}

bool FileGuard::contentDiffers(const std::vector<std::uint32_t>* only) const
{
    if (fd_ < 0 || pageSize_ <= 0)
        return false;
    std::vector<bool> chosen;
    if (only) {
        chosen.assign(pages_.size(), false);
        for (const std::uint32_t p : *only)
            if (p < chosen.size())
                chosen[p] = true;
    }
    const auto looked = [&](std::size_t p) { return pages_[p].generation == generation_ && (!only || chosen[p]); };
    // Runs of pages known, read at most 64 at a time.
    constexpr std::size_t Run = 64;
    thread_local std::vector<unsigned char> buf;
    buf.resize(Run * static_cast<std::size_t>(pageSize_));
    const auto size = static_cast<std::size_t>(pageSize_);
    for (std::size_t first = 0; first < pages_.size();) {
        if (!looked(first)) {
            ++first;
            continue;
        }
        std::size_t end = first + 1;
        while (end < pages_.size() && end - first < Run && looked(end))
            ++end;
        const std::size_t want = (end - first) * size;
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::pread(fd_, buf.data() + got, want - got, static_cast<off_t>(first * size + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got < want)
            return true;  // shorter than a page known: cut
        for (std::size_t i = first; i < end; ++i)
            if (pageHash(buf.data() + (i - first) * size, size) != pages_[i].hash)
                return true;
        first = end;
    }
    return false;
}

bool FileGuard::headerDiffers() const
{
    return markValid_ && (!header_ || header_[18] == 2 || std::memcmp(header_, mark_, sizeof mark_) != 0);
}

FileGuard::Proof FileGuard::look(bool stamp)
{
    if (headerDiffers())
        return Proof::Header;
    if (!stamp || !stampValid_)
        return Proof::None;
    Stamp now;
    if (!stampNow(now) || !now.moved(stamp_))
        return Proof::None;
    if (now.size != stamp_.size)
        return Proof::Size;
    if (contentDiffers())
        return Proof::Content;
    // The metadata moved (or bytes were written as they were): no write.
    stamp_ = now;
    return Proof::None;
}

void FileGuard::proved(Proof p)
{
    assert(p != Proof::None);
    provedIn_ = state_;
    proof_ = p;
    lastProof_ = p;
    switch (state_) {
    case State::Reading: enter(State::ReadOverwritten); break;
    case State::Writing:
    case State::Committing:
    case State::RollingBack: enter(State::WriteOverwritten); break;
    default: assert(false && "guardedfile.h: a foreign write is proved only while SQLite's lock is held across calls");
    }
}

void FileGuard::fileOpened()
{
    assert(state_ == State::Idle && "guardedfile.h: a file is opened with nothing held");
    newGeneration();
    note();
}

void FileGuard::outsideCommitSeen()
{
    assert((state_ == State::Idle || state_ == State::Reading || state_ == State::Writing) &&
           "guardedfile.h: another writer's commit is seen only before a hold or a transaction");
    // Held reads and a transaction noted the file after it as they began.
    if (state_ == State::Idle)
        note();
}

void FileGuard::cacheDropped()
{
    assert(state_ == State::Idle && "guardedfile.h: SQLite's pages are dropped with nothing held");
    newGeneration();
    note();
}

void FileGuard::readsHeld()
{
    lastProof_ = Proof::None;
    enter(State::Reading);
    note();
}

bool FileGuard::readsEnded()
{
    assert((state_ == State::Reading || state_ == State::ReadOverwritten) &&
           "guardedfile.h: held reads end while held");
    const bool overwritten = state_ == State::ReadOverwritten;
    proof_ = Proof::None;
    enter(State::Idle);
    return overwritten;
}

FileGuard::Begin FileGuard::transactionBegins()
{
    assert((state_ == State::Idle || state_ == State::Reading) &&
           "guardedfile.h: a transaction begins outside a transaction");
    // A proof met by the held reads (below) is this begin's.
    lastProof_ = Proof::None;
    if (state_ == State::Reading) {
        // The held reads kept SQLite from looking at the file.
        if (const Proof p = look(true); p != Proof::None) {
            proved(p);
            return Begin::BeginAgain;
        }
    } else if (markValid_ && stampValid_) {
        // Another writer's commit under SQLite's locks moves the change
        // counter, which SQLite's own look sees (bytes 24-39); a copy that
        // left them as they were it does not: its pages stay unless the
        // bytes now are proved other than the ones known.
        unsigned char now[100];
        Stamp s;
        if (headerNow(now) && std::memcmp(now + 24, mark_ + 24, 16) == 0 && stampNow(s)) {
            if (s.moved(stamp_) &&
                (std::memcmp(now, mark_, sizeof now) != 0 || s.size != stamp_.size || contentDiffers()))
                return Begin::BeginAgain;
            // The file as it stands is known: the stamp just taken is its.
            std::memcpy(mark_, now, sizeof mark_);
            stamp_ = s;
            std::memcpy(began_, mark_, sizeof began_);
            beganValid_ = true;
            written_.clear();
            enter(State::Writing);
            return Begin::Go;
        }
    }
    note();
    std::memcpy(began_, mark_, sizeof began_);
    beganValid_ = markValid_;
    written_.clear();
    enter(State::Writing);
    return Begin::Go;
}

void FileGuard::commitBegins() { enter(State::Committing); }

void FileGuard::commitFailed()
{
    assert((state_ == State::Committing || state_ == State::WriteOverwritten) &&
           "guardedfile.h: a commit fails while it commits");
    if (state_ == State::Committing)
        enter(State::Writing);
}

void FileGuard::rollbackBegins()
{
    assert((state_ == State::Writing || state_ == State::Committing || state_ == State::RollingBack ||
            state_ == State::WriteOverwritten) &&
           "guardedfile.h: a rollback begins in a transaction");
    // A rollback tried again, or one of a transaction already refused.
    rollingBack_ = true;
    if (state_ == State::Writing || state_ == State::Committing)
        enter(State::RollingBack);
}

FileGuard::Ended FileGuard::transactionEnded(bool readsHeld)
{
    assert(watchingWrites() && "guardedfile.h: a transaction ends in one");
    Ended ended = Ended::Clean;
    // A playback withheld leaves pages of the transaction in the file but
    // where another program's write (a copy over it, a cut) took them.
    if (state_ == State::WriteOverwritten)
        ended = withheldPlayback_ > 0 && (provedIn_ == State::RollingBack ||
                                          (!written_.empty() && !contentDiffers(&written_)))
                    ? Ended::PlaybackWithheld
                    : Ended::Overwritten;
    // SQLite keeps the pages its rollback put back: a foreign write after the
    // playback's last look leaves them of the old contents.
    else if ((state_ == State::RollingBack && look(true) != Proof::None) || stoodBesideProof_)
        ended = Ended::Overwritten;
    stoodBesideProof_ = false;
    rollingBack_ = false;
    written_.clear();
    proof_ = Proof::None;
    withheldPlayback_ = 0;
    beganValid_ = false;
    const bool reading = readsHeld && ended == Ended::Clean;
    enter(reading ? State::Reading : State::Idle);
    if (reading)
        note();
    return ended;
}

bool FileGuard::headerMoved()
{
    if (overwrittenSeen())
        return true;
    const Proof p = look(false);
    if (p == Proof::None)
        return false;
    proved(p);
    return true;
}

bool FileGuard::fullLook()
{
    assert(state_ != State::Idle && "guardedfile.h: the file is looked at while SQLite's lock is held across calls");
    if (overwrittenSeen())
        return true;
    const Proof p = look(true);
    if (p == Proof::None)
        return false;
    proved(p);
    return true;
}

FileGuard::Act FileGuard::beforeWrite()
{
    assert(watchingWrites() && "guardedfile.h: the writes looked at are a transaction's");
    if (state_ == State::WriteOverwritten) {
        if (rollingBack_)
            ++withheldPlayback_;
        return Act::Withhold;
    }
    const State was = state_;
    const Proof p = look(true);
    if (p == Proof::None)
        return Act::Write;
    proved(p);
    if (was == State::RollingBack)
        ++withheldPlayback_;
    return was == State::Committing ? Act::Fail : Act::Withhold;
}

FileGuard::Act FileGuard::beforeSync()
{
    assert(watchingWrites() && "guardedfile.h: the syncs looked at are a transaction's");
    if (state_ == State::WriteOverwritten)
        return Act::Withhold;
    const State was = state_;
    const Proof p = look(false);
    if (p == Proof::None)
        return Act::Write;
    proved(p);
    return was == State::Committing ? Act::Fail : Act::Withhold;
}

FileGuard::Act FileGuard::ownWriteEnded(const void* buf, std::int64_t offset, std::int64_t amount)
{
    const auto* bytes = static_cast<const unsigned char*>(buf);
    if (bytes) {
        // SQLite's own change of the header (the change counter at a spill of
        // the first page, or at the commit) is what the file holds from now on.
        if (offset == 0 && amount >= static_cast<std::int64_t>(sizeof mark_)) {
            std::memcpy(mark_, bytes, sizeof mark_);
            markValid_ = header_ != nullptr && mark_[18] != 2;
        }
        if (offset <= 24 && offset + amount >= 40)
            fileVersionsSeen(bytes + (24 - offset), true);
        rememberPage(bytes, offset, amount);
        if (watchingWrites() && amount == pageSize_)
            written_.push_back(static_cast<std::uint32_t>(offset / amount));
    } else if (pageSize_ > 0 && static_cast<std::size_t>(offset / pageSize_) < pages_.size()) {
        pages_.resize(static_cast<std::size_t>((offset + pageSize_ - 1) / pageSize_));
        known_ = static_cast<std::size_t>(
            std::count_if(pages_.begin(), pages_.end(), [&](const Page& p) { return p.generation == generation_; }));
    }
    Stamp now;
    if (!watchingWrites() || !stampValid_ || !stampNow(now)) {
        stampValid_ = stampNow(stamp_);
        return Act::Write;
    }
    // Another program's write waiting for the file while this one was made
    // lands between the look before it and the write (the kernel hands the
    // file from one writer to the other), so only this look sees it: writes
    // past the end in the size; a cut in the size too, but where this write
    // was of the file's last page, which puts the size back. Then the pages
    // before it are holes, or what a copy has written since: their bytes
    // tell. Fewer blocks only ask for that look, as the file system lowers
    // them of its own too (space it had set aside, settled as it writes the
    // file back to the disk).
    bool alone = !bytes || now.size == std::max(stamp_.size, offset + amount);
    if (alone && bytes && now.blocks < stamp_.blocks)
        alone = !headerDiffers() && !contentDiffers();
    stamp_ = now;
    if (alone || state_ == State::WriteOverwritten)
        return state_ == State::WriteOverwritten ? Act::Withhold : Act::Write;
    const State was = state_;
    proved(Proof::CutDuringOwnWrite);
    return was == State::Committing ? Act::Fail : Act::Withhold;
}

void FileGuard::pageRead(const void* buf, std::int64_t offset, std::int64_t amount, bool ok)
{
    // The look comes first, with the pages as known before this one: the
    // page read is what another program may have written. A read short of
    // its page is looked at too: the file was cut.
    if (state_ == State::Reading)
        if (const Proof p = look(true); p != Proof::None)
            proved(p);
    if (!ok)
        return;
    const auto* bytes = static_cast<const unsigned char*>(buf);
    if (offset <= 24 && offset + amount >= 40)
        fileVersionsSeen(bytes + (24 - offset), false);
    rememberPage(bytes, offset, amount);
}

bool FileGuard::commitPoint()
{
    assert(watchingWrites() && "guardedfile.h: a journal is cut to nothing at a transaction's end");
    // The end of a rollback (or of SQLite's own after a failed statement).
    if (state_ != State::Committing)
        return true;
    const Proof p = look(true);
    if (p == Proof::None)
        return true;
    // The transaction's pages are in the file (and synced) as it wrote them:
    // the cut of the journal makes its commit go through.
    if (!written_.empty() && !contentDiffers(&written_)) {
        stoodBesideProof_ = true;
        return true;
    }
    proved(p);
    return false;
}

namespace {

using VerdictState = JournalVerdict::State;

[[maybe_unused]] bool allowed(VerdictState from, VerdictState to)
{
    switch (to) {
    case VerdictState::Unread: return false;
    case VerdictState::Own:
    case VerdictState::NoRecord:
    case VerdictState::ThisFile:
    case VerdictState::AnotherFile:
    case VerdictState::ByPlace: return from == VerdictState::Unread;
    case VerdictState::SetAside: return from == VerdictState::AnotherFile;
    case VerdictState::Kept:
    case VerdictState::NotKept: return from == VerdictState::ByPlace;
    }
    return false;
}

bool readAll(int fd, unsigned char* into, std::size_t n, std::size_t& got)
{
    got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, into + got, n - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return got == n;
}

}  // namespace

void JournalVerdict::enter(State next)
{
    assert(allowed(state_, next) && "guardedfile.h: a journal's verdict moves only as listed");
    state_ = next;
}

JournalVerdict::State JournalVerdict::judge(int journalFd, const FileGuard& guard)
{
    unsigned char head[JournalHeadBytes] = {};
    std::size_t got = 0;
    readAll(journalFd, head, sizeof head, got);
    return judge(head, got, guard);
}

JournalVerdict::State JournalVerdict::judge(const unsigned char* head, std::size_t got, const FileGuard& guard)
{
    assert(state_ == State::Unread && "guardedfile.h: a journal's verdict is taken once");
    Record r{};
    std::memcpy(&r, head + RecordAt, sizeof r);
    if (got < JournalHeadBytes || std::memcmp(head, JournalMagic, sizeof JournalMagic) != 0 ||
        std::memcmp(r.magic, RecordMagic, sizeof r.magic) != 0) {
        enter(State::NoRecord);
        return state_;
    }
    if (r.flags & ForeignSeen) {
        foreignWriteMarked_ = true;
        enter(State::AnotherFile);
        return state_;
    }
    // The file's header as it stands: the mapped page, or read from the
    // file where the mapping cannot be trusted. The page cache keeps every
    // write, synced or not, so in the boot the record was made in the file
    // holds what the writer's last write left: the header it began on, or
    // the one its last write of the first page left; so does every copy of
    // it made since, wherever it lies.
    unsigned char now[100];
    std::size_t read = 0;
    const bool known = guard.headerNow(now) ||
                       (guard.descriptor() >= 0 && readAll(guard.descriptor(), now, sizeof now, read) && now[18] != 2);
    // A playback by place begun (its process died as it played): the
    // header may be the one it put back, and the file was kept before it.
    if (r.flags & PlayedByPlace)
        keptBefore_ = r.kept;
    if (known && (std::memcmp(now, r.began, sizeof now) == 0 || std::memcmp(now, r.last, sizeof now) == 0)) {
        enter(keptBefore_ ? State::ByPlace : State::ThisFile);
        return state_;
    }
    // Neither: after a reboot the writes the file lost may be the header's,
    // and then only its device and inode tie the journal to it, which a
    // backup copied back over it (the same inode) shares: the file is kept
    // before it is played.
    const bool sameFile = r.dev == guard.dev() && r.ino == guard.ino();
    const bool sameBoot = std::memcmp(r.boot, bootId(), sizeof r.boot) == 0;
    headerUnread_ = !known;
    enter(sameFile && (!sameBoot || !known) ? State::ByPlace : State::AnotherFile);
    return state_;
}

std::string setJournalAside(const std::string& journalPath)
{
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = journalPath + "-of-another-file-" + std::to_string(n);
        // Never over another file: link, then unlink the journal's name.
        if (::link(journalPath.c_str(), aside.c_str()) == 0) {
            ::unlink(journalPath.c_str());
            return aside;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

std::string keptName(const std::string& databasePath, std::uint32_t n)
{
    return databasePath + "-before-journal-" + std::to_string(n);
}

namespace {

bool writeAll(int fd, const unsigned char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

std::uint32_t keepFileAsItIs(sqlite3_file* file, const std::string& databasePath, std::uint64_t dev,
                             std::uint64_t ino, std::uint32_t from, std::string& why)
{
    const std::size_t slash = databasePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : databasePath.substr(0, slash);
    const std::string base = slash == std::string::npos ? databasePath : databasePath.substr(slash + 1);
    const auto failed = [&](const std::string& what, int err) {
        why = what + (err ? std::string(" (") + std::strerror(err) + ")" : std::string());
        return 0u;
    };
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dir < 0)
        return failed("its folder could not be opened", errno);
    struct Fd {
        int fd;
        ~Fd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } dirFd{dir};
    // The copy goes beside the file: its name in that folder leads to it.
    struct stat st {};
    if (::fstatat(dir, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_dev) != dev || static_cast<std::uint64_t>(st.st_ino) != ino)
        return failed("its name no longer leads to it", 0);
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return failed("its size could not be read", 0);
    // A temporary name of its own (never one a file has, nor a link).
    std::string temp;
    Fd out{-1};
    for (int k = 1; k < 1000 && out.fd < 0; ++k) {
        temp = base + ".keeping-" + std::to_string(::getpid()) + "-" + std::to_string(k);
        out.fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out.fd < 0 && errno != EEXIST)
            return failed("the copy could not be made in its folder", errno);
    }
    if (out.fd < 0)
        return failed("the copy could not be made in its folder", EEXIST);
    const auto dropTemp = [&](const std::string& what, int err) {
        ::unlinkat(dir, temp.c_str(), 0);
        return failed(what, err);
    };
    std::vector<unsigned char> buf(1 << 20);
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buf.size()), size - at));
        if (file->pMethods->xRead(file, buf.data(), n, at) != SQLITE_OK)
            return dropTemp("it could not be read", 0);
        if (!writeAll(out.fd, buf.data(), static_cast<std::size_t>(n)))
            return dropTemp("the copy could not be written", errno);
        at += n;
    }
    if (::fchmod(out.fd, st.st_mode & 0777) != 0 || ::fsync(out.fd) != 0)
        return dropTemp("the copy could not be written", errno);
    // Its own name, never over a file's.
    for (std::uint32_t n = std::max<std::uint32_t>(from, 1); n < 1000; ++n) {
        const std::string name = keptName(base, n);
        int rc = ::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            rc = ::linkat(dir, temp.c_str(), dir, name.c_str(), 0);
            if (rc == 0)
                ::unlinkat(dir, temp.c_str(), 0);
        }
        if (rc == 0) {
            ::fsync(dir);
            return n;
        }
        if (errno != EEXIST)
            return dropTemp("the copy could not be named", errno);
    }
    return dropTemp("the copy could not be named", EEXIST);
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
