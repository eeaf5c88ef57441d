#include "platform/dao/lockfile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

#include "platform/dao/headerpage.h"

namespace orv::dao::detail {

namespace {

std::atomic_ref<std::uint64_t> word(std::uint64_t* table, std::uint64_t index)
{
    return std::atomic_ref<std::uint64_t>(table[index]);
}

// File systems whose pages other hosts do not see alike (statfs f_type).
bool onNetworkFileSystem(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE
    case 0x00C36400UL:  // Ceph
    case 0x5346414FUL:  // AFS
    case 0x6B414653UL:  // kAFS
    case 0x73757245UL:  // Coda
    case 0x564CUL:      // NCP
    case 0x01021997UL:  // 9P
    case 0x01161970UL:  // GFS2
    case 0x7461636FUL:  // OCFS2
    case 0x0BD00BD0UL:  // Lustre
    case 0x47504653UL:  // GPFS
        return true;
    default:
        return false;
    }
}

bool kernelLocksAsked()
{
    const char* v = std::getenv("ORVANTA_ROW_LOCKS");
    return v && std::strcmp(v, "fcntl") == 0;
}

}  // namespace

namespace {

// The database file at `path`, or -1 (errno tells why; ESTALE: another file
// at the path, EINVAL: not a regular file).
int openDatabaseFile(const std::string& path, LockFile::FileIdentity db, bool forWriting)
{
    // Never blocking on a FIFO or taking a terminal; looked at before any
    // lock is taken on it.
    const int fd = ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != db.dev ||
        static_cast<std::uint64_t>(st.st_ino) != db.ino) {
        // Another file at the path, or not a file: it holds no lock SQLite
        // takes, so closing it drops none of SQLite's.
        const int err = S_ISREG(st.st_mode) ? ESTALE : EINVAL;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

bool cannotWrite(int err)
{
    return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY;
}

}  // namespace

bool LockFile::openDatabase(const std::string& databasePath, FileIdentity db, bool forWriting, int& errnoOut)
{
    int fd = forWriting ? openDatabaseFile(databasePath, db, true) : -1;
    dbWritable_ = fd >= 0;
    if (fd < 0 && (!forWriting || cannotWrite(errno)))
        fd = openDatabaseFile(databasePath, db, false);
    if (fd < 0) {
        errnoOut = errno;
        return false;
    }
    dbFd_ = fd;
    dbId_ = db;
    return true;
}

bool LockFile::reopenDatabaseForWriting(const std::string& databasePath, FileIdentity db)
{
    if (dbFd_ < 0 || dbWritable_)
        return dbWritable_;
    const int fd = openDatabaseFile(databasePath, db, true);
    if (fd < 0)
        return false;
    // A read-only store holds no writer, wait or row byte: only its shared
    // open locks move, and shared locks of two descriptions never meet.
    if (!setLockOn(fd, F_RDLCK, OpenByte, 1, false) ||
        (exclusiveByte_ && !setLockOn(fd, F_RDLCK, ExclusiveByte, 1, false))) {
        ::close(fd);
        return false;
    }
    ::close(dbFd_);
    dbFd_ = fd;
    dbWritable_ = true;
    return true;
}

bool LockFile::open(const std::string& path, bool readOnly, int& errnoOut)
{
    path_ = path;
    refusal_.clear();
    // Never through a link at the name (O_NOFOLLOW; a dangling one is not
    // created through either), never blocking on a FIFO or taking a
    // terminal; what is opened is looked at before anything is done to it.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
    writable_ = fd_ >= 0;
    if (fd_ < 0 && errno != ELOOP && readOnly)
        fd_ = ::open(path.c_str(), O_RDONLY | flags);
    if (fd_ < 0) {
        errnoOut = errno;
        if (errnoOut == ELOOP)
            refusal_ = "it is a symbolic link, which is not followed";
        return false;
    }
    // A lock file of more than one name is used when it is this database's
    // own (its record says so): a snapshot of the folder linked it.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_nlink != 1 && !recordIsOurs())) {
        errnoOut = errno;
        refusal_ = !S_ISREG(st.st_mode) ? "it is not a regular file"
                                        : "it has another name (a hard link), so it may be another file";
        // Not ours to tidy: closed as found.
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // An open that could share the table but cannot map it fails rather than
    // give readers a stamp that writers do not step.
    if (writable_ && !kernelLocksAsked() && !onNetworkFileSystem(fd_) && mapTable() == Mapping::Failed) {
        errnoOut = errno;
        removeWhenUnused();
        return false;
    }
    if (writable_)
        writeRecord();
    return true;
}

bool LockFile::recordIsOurs() const
{
    std::uint64_t record[3] = {};
    const ssize_t n = ::pread(fd_, record, sizeof record, static_cast<off_t>(RecordWord * 8));
    return n == static_cast<ssize_t>(sizeof record) && record[0] == RecordMagic && record[1] == dbId_.dev &&
           record[2] == dbId_.ino && dbId_.ino != 0;
}

void LockFile::writeRecord()
{
    if (fd_ < 0 || dbId_.ino == 0 || recordIsOurs())
        return;
    // A failure leaves the record as it was: the file's other names, if it
    // gets any, are then refused as another file's.
    const std::uint64_t record[3] = {RecordMagic, dbId_.dev, dbId_.ino};
    [[maybe_unused]] const ssize_t n = ::pwrite(fd_, record, sizeof record, static_cast<off_t>(RecordWord * 8));
}

bool LockFile::nameIsOurs()
{
    struct stat own {}, now {};
    return ::fstat(fd_, &own) == 0 && ::lstat(path_.c_str(), &now) == 0 && now.st_dev == own.st_dev &&
           now.st_ino == own.st_ino;
}

// A failed open leaves no lock file behind (a full disk refuses the table,
// and a read-only open then goes on without one): the file is removed as the
// last user removes it (invariant 6), so another process that has it open
// keeps it.
void LockFile::removeWhenUnused()
{
    if (setLock(F_WRLCK, LockFileClosingByte) && setLock(F_WRLCK, UseByte) && nameIsOurs()) {
        assert(!heldElsewhere(fd_, F_WRLCK, UseByte) && "lockfile.h (6): no other process uses a lock file removed");
        ::unlink(path_.c_str());
    }
    closeLockFile();  // drops every lock of this description
}

void LockFile::unmapTable()
{
    if (!table_)
        return;
    unguardMapping(table_);
    ::munmap(table_, TableBytes);
    table_ = nullptr;
}

LockFile::Mapping LockFile::mapTable()
{
    // The table's blocks are reserved before it is mapped: a full disk
    // refuses the open here rather than stopping the process with SIGBUS
    // when the table's page is first written.
    if (const int err = ::posix_fallocate(fd_, 0, static_cast<off_t>(TableBytes)); err != 0) {
        errno = err;
        return Mapping::Failed;
    }
    cut_.store(false, std::memory_order_release);
    void* p = ::mmap(nullptr, TableBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED)
        return Mapping::Failed;
    // Guarded before its first access: another program may cut the file at
    // any time (a cut table's stamp reads odd).
    static_assert(std::endian::native == std::endian::little);
    if (!guardMapping(p, TableBytes, &cut_, StampWord * 8, 1, true)) {
        ::munmap(p, TableBytes);
        errno = ENOBUFS;  // as many mappings guarded as the process can have
        return Mapping::Failed;
    }
    auto* table = static_cast<std::uint64_t*>(p);
    std::uint64_t magic = 0;
    if (!word(table, 0).compare_exchange_strong(magic, Magic) && magic != Magic) {
        // Another format: every process finds the same word and goes
        // without the table.
        unguardMapping(p);
        ::munmap(p, TableBytes);
        return Mapping::Foreign;
    }
    table_ = table;
    return Mapping::Mapped;
}

bool LockFile::mendTable()
{
    if (!tableCut())
        return true;
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return false;
    if (st.st_size < static_cast<off_t>(TableBytes)) {
        // Made anew only by a process that has the lock file to itself: the
        // others may still be at work on what is left of it. Openers wait
        // for the closing byte meanwhile (replacedUnderUs).
        if (!setLock(F_WRLCK, LockFileClosingByte))
            return false;
        if (!setLock(F_WRLCK, UseByte)) {
            setLock(F_UNLCK, LockFileClosingByte);
            return false;
        }
        const bool made = ::ftruncate(fd_, 0) == 0 && ::posix_fallocate(fd_, 0, static_cast<off_t>(TableBytes)) == 0;
        if (made)
            writeRecord();
        setLock(F_RDLCK, UseByte);
        setLock(F_UNLCK, LockFileClosingByte);
        if (!made)
            return false;
    }
    // The file's table takes the private page's place at the same address,
    // still guarded: readers of the stamp in other threads (quietOutside)
    // never meet the address unmapped.
    cut_.store(false, std::memory_order_release);
    auto backToOwnPages = [&] {
        void* own = ::mmap(table_, TableBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (own != MAP_FAILED)
            word(table_, StampWord).store(1, std::memory_order_release);
        cut_.store(true, std::memory_order_release);
        return false;
    };
    if (::mmap(table_, TableBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd_, 0) == MAP_FAILED)
        return backToOwnPages();
    std::uint64_t magic = 0;
    if ((!word(table_, 0).compare_exchange_strong(magic, Magic) && magic != Magic) ||
        cut_.load(std::memory_order_acquire))
        return backToOwnPages();
    return !cut_.load(std::memory_order_acquire);
}

// The locks of an open file description end when its last descriptor is
// closed, and a process forked while the file was open holds one: the
// process that took them lets them go itself before it closes (a forked
// process lets go of nothing: disown).
void LockFile::closeLockFile()
{
    unmapTable();
    queueByte_ = 0;
    cut_.store(false, std::memory_order_release);
    if (fd_ >= 0) {
        setLock(F_UNLCK, 0, 0);
        ::close(fd_);
    }
    fd_ = -1;
}

void LockFile::close()
{
    closeLockFile();
    waitByte_ = 0;
    exclusiveByte_ = false;
    if (dbFd_ >= 0) {
        // Every byte of the layer lies above WaitBase; SQLite's locks are
        // another owner's.
        setDbLock(F_UNLCK, WaitBase, 0);
        ::close(dbFd_);
    }
    dbFd_ = -1;
}

void LockFile::disown()
{
    // The mapping is this process's own; the table's pages stay the file's.
    unmapTable();
    cut_.store(false, std::memory_order_release);
    for (int* fd : {&fd_, &dbFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    dbWritable_ = false;
    exclusiveByte_ = false;
    queueByte_ = 0;
    waitByte_ = 0;
}

LockFile::~LockFile()
{
    close();
}

void LockFile::removeWhenLast(const std::string& journalPath)
{
    // The empty journal goes when no other process has the file open, by
    // whatever name (a journal that holds anything is a hot journal and
    // stays for SQLite); the lock file when no other process uses it.
    if (databaseWritable() && setDbLock(F_WRLCK, ClosingByte)) {
        if (setDbLock(F_WRLCK, OpenByte)) {
            struct stat js {};
            if (::lstat(journalPath.c_str(), &js) == 0 && S_ISREG(js.st_mode) && js.st_size == 0) {
                assert(!heldElsewhere(dbFd_, F_WRLCK, OpenByte) &&
                       "lockfile.h (6): no other process has the file open when its empty journal goes");
                ::unlink(journalPath.c_str());
            }
        }
    }
    if (fd_ >= 0 && writable_ && setLock(F_WRLCK, LockFileClosingByte) && setLock(F_WRLCK, UseByte)) {
        // No other process uses the lock file, and none can begin to
        // before it is gone (invariant 6). Only the file opened, under its
        // own name: a link or another file put there since stays.
        if (nameIsOurs()) {
            assert(!heldElsewhere(fd_, F_WRLCK, UseByte) &&
                   "lockfile.h (6): no other process uses a lock file removed");
            ::unlink(path_.c_str());
        }
    }
    close();  // drops every lock of both descriptions
}

namespace {

struct flock byteRange(short type, std::uint64_t start, std::uint64_t length)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required for open-file-description locks
    return fl;
}

}  // namespace

namespace {

// Invariant 3: the bytes a lock call may wait for, of the database file
// (`onDatabase`) or of the lock file.
[[maybe_unused]] bool mayWaitFor(bool onDatabase, std::uint64_t byte)
{
    if (onDatabase)
        return byte == LockFile::WriterByte || byte == LockFile::ClosingByte;
    return byte == LockFile::LockFileClosingByte || byte == LockFile::TicketByte ||
           (byte >= LockFile::QueueBase && byte < LockFile::QueueBase + LockFile::QueueSlots);
}

}  // namespace

bool LockFile::setLockOn(int fd, short type, std::uint64_t start, std::uint64_t length, bool wait)
{
    assert((!wait || (length == 1 && mayWaitFor(fd == dbFd_, start))) &&
           "lockfile.h (3): only the writer lock, its line, the ticket and the closing bytes are waited for");
    struct flock fl = byteRange(type, start, length);
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        return false;
    }
}

bool LockFile::setLock(short type, std::uint64_t start, std::uint64_t length, bool wait)
{
    return setLockOn(fd_, type, start, length, wait);
}

bool LockFile::setDbLock(short type, std::uint64_t start, std::uint64_t length, bool wait)
{
    return setLockOn(dbFd_, type, start, length, wait);
}

bool LockFile::heldElsewhere(int fd, short type, std::uint64_t byte)
{
    if (fd < 0)
        return false;
    // This description's own locks never show here.
    struct flock fl = byteRange(type, byte, 1);
    for (;;) {
        if (::fcntl(fd, F_OFD_GETLK, &fl) == 0)
            return fl.l_type != F_UNLCK;
        if (errno != EINTR)
            return false;
    }
}

bool LockFile::lockUseShared()
{
    return fd_ < 0 || setLock(F_RDLCK, UseByte);
}

bool LockFile::lockOpenShared()
{
    // A process that opened it exclusively holds the open lock alone, or,
    // when it can only read the file, the exclusive byte beside it.
    return setDbLock(F_RDLCK, OpenByte) && !heldElsewhere(dbFd_, F_WRLCK, ExclusiveByte);
}

bool LockFile::lockOpenExclusive()
{
    if (databaseWritable())
        return setDbLock(F_WRLCK, OpenByte);
    // Taken before the look, as every opener takes the open lock before its
    // look at this byte.
    if (!setDbLock(F_RDLCK, ExclusiveByte))
        return false;
    if (heldElsewhere(dbFd_, F_WRLCK, OpenByte)) {
        setDbLock(F_UNLCK, ExclusiveByte);
        return false;
    }
    exclusiveByte_ = true;
    return true;
}

void LockFile::endExclusive()
{
    if (exclusiveByte_)
        setDbLock(F_UNLCK, ExclusiveByte);
    else
        setDbLock(F_RDLCK, OpenByte);
    exclusiveByte_ = false;
}

namespace {

extern "C" void onWaitTick(int) {}

// The signal of the waits' ticks: a real-time signal nothing else in the
// process has a handler for, taken at the first wait that blocks (0 when
// there is none). Its handler does nothing and is set without SA_RESTART,
// so that a blocked fcntl returns EINTR at each tick (with SA_RESTART, as
// the folder watch's SIGURG is set, the kernel goes on waiting).
int tickSignal()
{
    static const int signal = [] {
        for (int s = SIGRTMAX; s > SIGRTMIN; --s) {
            struct sigaction old {};
            if (::sigaction(s, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = onWaitTick;
            sigemptyset(&action.sa_mask);
            action.sa_flags = 0;
            if (::sigaction(s, &action, nullptr) == 0)
                return s;
        }
        return 0;
    }();
    return signal;
}

}  // namespace

// A timer of the waiting thread's own that signals it every TickMs while a
// wait lasts, the signal unblocked in the thread meanwhile. Made at the
// first wait that blocks; none (the waits poll) when it cannot be had.
struct LockFile::Ticks {
    Ticks() = default;
    Ticks(const Ticks&) = delete;
    Ticks& operator=(const Ticks&) = delete;
    ~Ticks()
    {
        if (made) {
            // A tick sent before the timer goes is taken as the call returns
            // (the signal is still unblocked): none comes after.
            ::timer_delete(timer);
            if (unblocked)
                ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        }
    }
    // True when the timer runs (made now or before).
    bool start()
    {
        if (made || failed)
            return made;
        failed = true;
        const int signal = tickSignal();
        if (signal == 0)
            return false;
        struct sigevent ev {};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = signal;
        ev._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
        if (::timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0)
            return false;
        sigset_t tick;
        sigemptyset(&tick);
        sigaddset(&tick, signal);
        if (::pthread_sigmask(SIG_UNBLOCK, &tick, &mask) != 0) {
            ::timer_delete(timer);
            return false;
        }
        unblocked = sigismember(&mask, signal) == 1;
        made = true;
        failed = false;
        struct itimerspec every {};
        every.it_interval.tv_nsec = TickMs * 1000000L;
        every.it_value = every.it_interval;
        ::timer_settime(timer, 0, &every, nullptr);
        return true;
    }

    timer_t timer{};
    sigset_t mask{};  // the thread's mask before
    bool made = false;
    bool failed = false;
    bool unblocked = false;
};

LockFile::Wait LockFile::waitForLock(int fd, short type, std::uint64_t byte, Ticks& ticks,
                                     const std::function<bool()>& giveUp)
{
    assert(mayWaitFor(fd == dbFd_, byte) &&
           "lockfile.h (3): only the writer lock, its line, the ticket and the closing bytes are waited for");
    if (setLockOn(fd, type, byte, 1, false))
        return Wait::Taken;
    if (errno != EAGAIN && errno != EACCES)
        return Wait::Failed;
    if (!giveUp)
        return setLockOn(fd, type, byte, 1, true) ? Wait::Taken : Wait::Failed;
    int polls = 0;
    for (;;) {
        if (giveUp())
            return Wait::GaveUp;
        if (ticks.start()) {
            // Blocked in the kernel until the lock is had or the next tick.
            struct flock fl = byteRange(type, byte, 1);
            if (::fcntl(fd, F_OFD_SETLKW, &fl) == 0)
                return Wait::Taken;
            if (errno != EINTR)
                return Wait::Failed;
        } else {
            // No timer: short sleeps, growing to a tick.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(TickMs, 1 + polls++ / 4)));
            if (setLockOn(fd, type, byte, 1, false))
                return Wait::Taken;
            if (errno != EAGAIN && errno != EACCES)
                return Wait::Failed;
        }
    }
}

bool LockFile::lockOpenSharedAfterClosing(const std::function<bool()>& giveUp)
{
    Ticks ticks;
    if (waitForLock(dbFd_, F_RDLCK, ClosingByte, ticks, giveUp) == Wait::Taken)
        setDbLock(F_UNLCK, ClosingByte);
    return lockOpenShared();
}

std::optional<bool> LockFile::replacedUnderUs(const std::function<bool()>& giveUp)
{
    if (fd_ < 0)
        return false;
    // A closing process holds its byte from before it takes the use lock
    // exclusively until after the file is gone.
    Ticks ticks;
    switch (waitForLock(fd_, F_RDLCK, LockFileClosingByte, ticks, giveUp)) {
    case Wait::Taken: setLock(F_UNLCK, LockFileClosingByte); break;
    case Wait::GaveUp: return std::nullopt;
    case Wait::Failed: break;
    }
    struct stat own {};
    if (::fstat(fd_, &own) != 0)
        return false;
    return own.st_nlink == 0 || !nameIsOurs();
}

bool LockFile::placeLeft(std::uint64_t byte) const
{
    if (!table_ || tableCut())
        return false;
    const std::uint64_t q = byte - QueueBase;
    return (word(table_, LeftBase + q / 64).load(std::memory_order_acquire) >> (q % 64)) & 1;
}

bool LockFile::lockWriter(const std::function<bool()>& giveUp)
{
    if (!databaseWritable())
        return false;
    Ticks ticks;
    // A writer that gives up marks its place as left before the writer
    // behind it can find its byte free.
    auto leaveLine = [&] {
        if (queueByte_) {
            if (table_ && !tableCut()) {
                const std::uint64_t q = queueByte_ - QueueBase;
                word(table_, LeftBase + q / 64).fetch_or(1ULL << (q % 64), std::memory_order_acq_rel);
            }
            setLock(F_UNLCK, queueByte_);
        }
        queueByte_ = 0;
    };
    // A cut table gives no places in line: the writer byte alone orders.
    if (table_ && !tableCut()) {
        // The ticket is drawn and its place taken under the ticket byte, so
        // the writer behind never finds this place free before it is held.
        const Wait drawing = waitForLock(fd_, F_WRLCK, TicketByte, ticks, giveUp);
        if (drawing == Wait::GaveUp)
            return false;
        const std::uint64_t ticket = word(table_, TicketWord).fetch_add(1, std::memory_order_acq_rel);
        const std::uint64_t mine = QueueBase + ticket % QueueSlots;
        // Held unless a writer QueueSlots tickets back still holds it (which
        // then goes first, as it should).
        queueByte_ = setLock(F_WRLCK, mine) ? mine : 0;
        if (queueByte_) {
            const std::uint64_t q = ticket % QueueSlots;
            word(table_, LeftBase + q / 64).fetch_and(~(1ULL << (q % 64)), std::memory_order_acq_rel);
        }
        if (drawing == Wait::Taken)
            setLock(F_UNLCK, TicketByte);
        // Behind the place before; one left without its turn, behind the
        // place before that.
        for (std::uint64_t back = 1; back < QueueSlots; ++back) {
            const std::uint64_t before = QueueBase + (ticket + QueueSlots - back) % QueueSlots;
            const Wait w = waitForLock(fd_, F_RDLCK, before, ticks, giveUp);
            if (w == Wait::GaveUp) {
                leaveLine();
                return false;
            }
            if (w == Wait::Failed)
                break;
            setLock(F_UNLCK, before);
            if (!placeLeft(before))
                break;
        }
    }
    if (waitForLock(dbFd_, F_WRLCK, WriterByte, ticks, giveUp) == Wait::Taken)
        return true;
    leaveLine();
    return false;
}

void LockFile::unlockWriter()
{
    if (dbFd_ >= 0)
        setDbLock(F_UNLCK, WriterByte);
    // The writer lock is free before the next in line is let go.
    if (queueByte_)
        setLock(F_UNLCK, queueByte_);
    queueByte_ = 0;
}

bool LockFile::writerBusy()
{
    if (otherWriterHolds())
        return true;
    if (!table_ || tableCut())
        return false;
    // The writer that drew the last ticket is in line until it releases the
    // writer lock.
    const std::uint64_t next = word(table_, TicketWord).load(std::memory_order_acquire);
    return heldElsewhere(fd_, F_RDLCK, QueueBase + (next + QueueSlots - 1) % QueueSlots);
}

std::uint64_t LockFile::commitStamp() const
{
    return table_ ? word(table_, StampWord).load(std::memory_order_acquire) : 0;
}

void LockFile::stampWriterBegins()
{
    assert(!heldElsewhere(dbFd_, F_RDLCK, WriterByte) && "lockfile.h (5): only the writer byte's holder stamps");
    if (!table_ || tableCut())
        return;
    // Odd from here; a stamp already odd (its writer died mid-way) moves on
    // by two, so a reader that saw it looks again.
    auto stamp = word(table_, StampWord);
    stamp.fetch_add((stamp.load(std::memory_order_acquire) & 1) ? 2 : 1, std::memory_order_acq_rel);
}

void LockFile::stampWriterEnds()
{
    assert(!heldElsewhere(dbFd_, F_RDLCK, WriterByte) && "lockfile.h (5): only the writer byte's holder stamps");
    if (!table_ || tableCut())
        return;
    auto stamp = word(table_, StampWord);
    if (stamp.load(std::memory_order_acquire) & 1)
        stamp.fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t LockFile::waitByte(FileIdentity db)
{
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a over both words
    for (std::uint64_t w : {db.dev, db.ino})
        for (int i = 0; i < 8; ++i) {
            h ^= (w >> (8 * i)) & 0xFF;
            h *= 1099511628211ULL;
        }
    return WaitBase + (h & (WaitBytes - 1));
}

void LockFile::publishWait(FileIdentity waitedFor)
{
    if (!databaseWritable())
        return;
    assert(!heldElsewhere(dbFd_, F_RDLCK, WriterByte) &&
           "lockfile.h (5): only the writer byte's holder changes its wait bytes");
    if (waitByte_)
        setDbLock(F_UNLCK, waitByte_);
    waitByte_ = 0;
    if (waitedFor == FileIdentity{})
        return;
    const std::uint64_t byte = waitByte(waitedFor);
    if (setDbLock(F_WRLCK, byte))
        waitByte_ = byte;
}

bool LockFile::holderWaitsFor(FileIdentity db)
{
    // Only the holder of this file's writer lock holds a wait byte in it;
    // this process's own bytes never show here.
    return heldElsewhere(dbFd_, F_WRLCK, waitByte(db));
}

bool LockFile::otherWriterHolds()
{
    return heldElsewhere(dbFd_, F_RDLCK, WriterByte);
}

LockFile::OtherWriter LockFile::waitWhileOtherWriter(const std::function<bool()>& giveUp)
{
    if (!otherWriterHolds())
        return OtherWriter::None;
    // A shared request on the writer byte is granted once the writer is done.
    Ticks ticks;
    switch (waitForLock(dbFd_, F_RDLCK, WriterByte, ticks, giveUp)) {
    case Wait::Taken:
        setDbLock(F_UNLCK, WriterByte);
        return OtherWriter::Finished;
    case Wait::GaveUp:
        return OtherWriter::GaveUp;
    case Wait::Failed:
        break;
    }
    return OtherWriter::None;
}

bool LockFile::lockRow(std::uint64_t slot)
{
    assert(slot >= FirstRowSlot && slot <= LastRowSlot && "lockfile.h (1): a slot's byte lies above SQLite's");
    return databaseWritable() && setDbLock(F_WRLCK, RowLockBase + slot);
}

void LockFile::unlockRow(std::uint64_t slot)
{
    assert(slot >= FirstRowSlot && slot <= LastRowSlot && "lockfile.h (1): a slot's byte lies above SQLite's");
    if (dbFd_ >= 0)
        setDbLock(F_UNLCK, RowLockBase + slot);
}

namespace {

// Calls `f(first, last)` for each run of neighbouring slots, sorting them first.
template <class F>
void eachRun(std::vector<std::uint64_t>& slots, F&& f)
{
    // Rows edited in their stored order come sorted already.
    if (!std::is_sorted(slots.begin(), slots.end()))
        std::sort(slots.begin(), slots.end());
    for (std::size_t i = 0; i < slots.size();) {
        std::size_t j = i + 1;
        while (j < slots.size() && slots[j] <= slots[j - 1] + 1)
            ++j;
        if (!f(slots[i], slots[j - 1]))
            return;
        i = j;
    }
}

}  // namespace

void LockFile::unlockRows(std::vector<std::uint64_t>& slots)
{
    if (dbFd_ < 0)
        return;
    eachRun(slots, [&](std::uint64_t first, std::uint64_t last) {
        assert(first >= FirstRowSlot && last <= LastRowSlot && "lockfile.h (1): a slot's byte lies above SQLite's");
        setDbLock(F_UNLCK, RowLockBase + first, last - first + 1);
        return true;
    });
}

bool LockFile::lockRows(std::vector<std::uint64_t>& slots)
{
    if (!databaseWritable())
        return slots.empty();
    bool all = true;
    eachRun(slots, [&](std::uint64_t first, std::uint64_t last) {
        assert(first >= FirstRowSlot && last <= LastRowSlot && "lockfile.h (1): a slot's byte lies above SQLite's");
        all = setDbLock(F_WRLCK, RowLockBase + first, last - first + 1);
        return all;
    });
    return all;
}

std::pair<std::uint64_t, std::uint64_t> LockFile::tableStretch(std::uint64_t slot)
{
    assert(slot >= FirstRowSlot && slot <= LastRowSlot && "lockfile.h (1): a slot's byte lies above SQLite's");
    const std::uint64_t first = FirstRowSlot + (((slot - FirstRowSlot) >> 32) << 32);
    return {first, first + 0xFFFFFFFFULL};
}

bool LockFile::Stretch::covers(std::uint64_t slot) const
{
    if (slot < first || slot > first + 0xFFFFFFFFULL)
        return false;
    // The first range left that ends at or after the slot.
    const auto it = std::lower_bound(left.begin(), left.end(), slot,
                                     [](const std::pair<std::uint64_t, std::uint64_t>& r, std::uint64_t s) {
                                         return r.second < s;
                                     });
    return it == left.end() || it->first > slot;
}

bool LockFile::othersHold(std::uint64_t from, std::uint64_t to, std::size_t most,
                          std::vector<std::pair<std::uint64_t, std::uint64_t>>& out)
{
    // The kernel names one lock of another description that meets the range
    // a query; the parts of the range on either side of it are asked again,
    // so k ranges held take 2k + 1 queries.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> asked{{from, to}};
    while (!asked.empty()) {
        const auto [a, b] = asked.back();
        asked.pop_back();
        struct flock fl = byteRange(F_WRLCK, RowLockBase + a, b - a + 1);
        int rc;
        while ((rc = ::fcntl(dbFd_, F_OFD_GETLK, &fl)) != 0 && errno == EINTR) {
        }
        if (rc != 0)
            return false;
        if (fl.l_type == F_UNLCK)
            continue;
        // The lock found, in slots, cut to the range asked (l_len 0: to the
        // end of any file).
        const auto start = static_cast<std::uint64_t>(fl.l_start);
        const std::uint64_t lo = start <= RowLockBase + a ? a : start - RowLockBase;
        std::uint64_t hi = b;
        if (fl.l_len > 0) {
            const std::uint64_t end = start + static_cast<std::uint64_t>(fl.l_len) - 1;
            hi = end >= RowLockBase + b ? b : end - RowLockBase;
        }
        assert(a <= lo && lo <= hi && hi <= b);
        out.emplace_back(lo, hi);
        if (out.size() > most)
            return false;
        if (lo > a)
            asked.emplace_back(a, lo - 1);
        if (hi < b)
            asked.emplace_back(hi + 1, b);
    }
    std::sort(out.begin(), out.end());
    // Neighbouring ranges as one.
    std::size_t n = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (n > 0 && out[i].first <= out[n - 1].second + 1)
            out[n - 1].second = std::max(out[n - 1].second, out[i].second);
        else
            out[n++] = out[i];
    }
    out.resize(n);
    return true;
}

std::optional<LockFile::Stretch> LockFile::lockStretchAround(std::uint64_t slot)
{
    if (!databaseWritable())
        return std::nullopt;
    const auto [first, last] = tableStretch(slot);
    Stretch s;
    s.first = first;
    if (!othersHold(first, last, MaxLeftRanges, s.left))
        return std::nullopt;
    // Each gap between the ranges left in one lock. A row another process
    // locks in a gap between the query and the lock makes the lock fail:
    // the gap is asked again and locked around it (a few rounds at most;
    // a gap still refused, or one whose lock fails otherwise, is left, its
    // rows locked one by one).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps, refused;
    auto gapsOf = [&](std::uint64_t from, std::uint64_t to,
                      const std::vector<std::pair<std::uint64_t, std::uint64_t>>& held) {
        for (const auto& [lo, hi] : held) {
            if (lo > to || hi < from)
                continue;
            if (lo > from)
                gaps.emplace_back(from, lo - 1);
            from = hi + 1;
            if (hi >= to)
                return;
        }
        if (from <= to)
            gaps.emplace_back(from, to);
    };
    gapsOf(first, last, s.left);
    for (int round = 0; !gaps.empty(); ++round) {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> todo;
        todo.swap(gaps);
        for (const auto& [a, b] : todo) {
            if (setDbLock(F_WRLCK, RowLockBase + a, b - a + 1))
                continue;
            std::vector<std::pair<std::uint64_t, std::uint64_t>> now;
            if (round >= 3 || (errno != EAGAIN && errno != EACCES) || !othersHold(a, b, MaxLeftRanges, now) ||
                now.empty()) {
                refused.emplace_back(a, b);
                continue;
            }
            refused.insert(refused.end(), now.begin(), now.end());
            gapsOf(a, b, now);
        }
    }
    if (!refused.empty()) {
        s.left.insert(s.left.end(), refused.begin(), refused.end());
        std::sort(s.left.begin(), s.left.end());
    }
    assert(std::is_sorted(s.left.begin(), s.left.end()) && "lockfile.h (7): the ranges left are sorted");
    assert((s.left.empty() || (s.left.front().first >= first && s.left.back().second <= last)) &&
           "lockfile.h (7): the ranges left lie inside the stretch");
    return s;
}

void LockFile::unlockStretchBut(std::uint64_t slot, const std::vector<std::uint64_t>& kept)
{
    if (dbFd_ < 0)
        return;
    // The gaps between the slots kept, each in one call: a kept slot is
    // never unlocked, so no other process can take it meanwhile.
    const auto [first, last] = tableStretch(slot);
    std::uint64_t from = first;
    for (std::uint64_t k : kept) {
        assert(k >= first && k <= last && "lockfile.h (7): the slots kept lie inside the stretch");
        if (k > from)
            setDbLock(F_UNLCK, RowLockBase + from, k - from);
        from = k + 1;
    }
    if (from <= last)
        setDbLock(F_UNLCK, RowLockBase + from, last - from + 1);
}

std::uint64_t LockFile::nameHash(std::string_view foldedName)
{
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : foldedName) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::uint64_t LockFile::rowSlot(std::uint64_t tableHash, std::int64_t rowid)
{
    // Each table has its own stretch of 2^32 bytes and a row its own byte in
    // it, so the rows a transaction holds lie next to each other and the
    // kernel keeps them as a few ranges rather than one entry per row.
    const std::uint64_t table = (tableHash ^ (tableHash >> 29)) & ((1ULL << 28) - 1);
    const std::uint64_t slot = FirstRowSlot + (table << 32) + (static_cast<std::uint64_t>(rowid) & 0xFFFFFFFFULL);
    assert(slot >= FirstRowSlot && slot <= LastRowSlot && "lockfile.h (1): a slot's byte lies above SQLite's");
    assert(((slot - FirstRowSlot) & 0xFFFFFFFFULL) == (static_cast<std::uint64_t>(rowid) & 0xFFFFFFFFULL) &&
           "lockfile.h (2): rows of a table below 2^32 apart have slots of their own");
    return slot;
}

}  // namespace orv::dao::detail
