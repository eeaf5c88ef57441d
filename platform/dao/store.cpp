#include "platform/dao/store.h"
#include "platform/dao/writelock.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include "platform/dao/ddl.h"
#include "platform/dao/error.h"
#include "platform/dao/guardedfile.h"
#include "platform/dao/headerpage.h"
#include "platform/dao/holders.h"
#include "platform/dao/like.h"
#include "platform/dao/sqllex.h"
#include "platform/dao/textcollation.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/text/numbers.h"

namespace orv::dao::detail {

namespace {

// Handles of one process that open the same file share one Store.
struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::map<FileId, std::weak_ptr<Store>>& registry()
{
    static std::map<FileId, std::weak_ptr<Store>> r;
    return r;
}

// The program's rules (setConnectionRules) and their number: it steps at
// each setting, so that every connection runs them anew.
std::mutex& rulesMutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<const ConnectionRules>& rulesNow()
{
    static std::shared_ptr<const ConnectionRules> r;
    return r;
}
std::atomic<std::uint64_t> rulesNumber{0};

std::shared_ptr<const ConnectionRules> currentRules()
{
    std::lock_guard<std::mutex> g(rulesMutex());
    return rulesNow();
}

// orv_refuse(text) of a rule's statement: the statement fails with the
// text, as a constraint of the table would.
void refuseFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const char* text = argc > 0 ? reinterpret_cast<const char*>(sqlite3_value_text(argv[0])) : nullptr;
    sqlite3_result_error(ctx, text ? text : "refused", -1);
    sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_TRIGGER);
}

// Used by a handle on the thread that also holds the handle's mutex.
const void* const TransactionHolder = &TransactionHolder;

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // x LIKE y arrives as like(y, x).
    if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int np = sqlite3_value_bytes(argv[0]);
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int nt = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, likeMatch(std::string_view(t, static_cast<std::size_t>(nt)),
                                      std::string_view(p, static_cast<std::size_t>(np)))
                                ? 1
                                : 0);
}

std::string afterColon(const char* msg)
{
    std::string s = msg ? msg : "";
    const auto c = s.find(": ");
    std::string r = c == std::string::npos ? s : s.substr(c + 2);
    if (r.rfind("main.", 0) == 0)
        r = r.substr(5);
    return r;
}

// The error of a statement SQLite could not prepare or run, by SQLite's
// message `m` (the rest of raise's mapping).
[[noreturn]] void raiseForMessage(const std::string& m, std::string_view context)
{
    if (m.rfind("no such table", 0) == 0)
        throw Error(errc::TableNotFound, "The database engine cannot find the input table or query '" +
                                             afterColon(m.c_str()) + "'. Make sure it exists and that its name is spelled correctly.");
    if (m.rfind("no such column", 0) == 0)
        throw Error(errc::MissingColumn, "Too few parameters. Expected 1.");
    if (m.rfind("ambiguous column name", 0) == 0)
        throw Error(errc::AmbiguousField, "The specified field '" + afterColon(m.c_str()) +
                                              "' could refer to more than one table listed in the FROM clause of "
                                              "your SQL statement.");
    if (m.rfind("no such function", 0) == 0 || m.rfind("wrong number of arguments to function", 0) == 0)
        throw Error(errc::UndefinedFunction, "Undefined function '" + afterColon(m.c_str()) + "' in expression.");
    if (m.find("syntax error") != std::string::npos || m.find("incomplete input") != std::string::npos)
        throw Error(errc::SyntaxErrorInQuery, "Syntax error in query expression '" + std::string(context) + "'.");
    throw Error(errc::SyntaxErrorInQuery, m.empty() ? "Unexpected database error." : m + ".");
}

std::size_t codePoints(std::string_view s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

[[noreturn]] void overflow()
{
    throw Error(errc::NumericOverflow, "Numeric field overflow.");
}

[[noreturn]] void conversion()
{
    throw Error(errc::ConversionError, "Data type conversion error.");
}

double numberOf(const Value& v)
{
    if (v.kind() == Value::Kind::Text) {
        const std::string& t = v.text();
        if (t == "True" || t == "true" || t == "TRUE")
            return -1;
        if (t == "False" || t == "false" || t == "FALSE")
            return 0;
        auto d = orv::text::parseNumber(t);
        if (!d)
            conversion();
        return *d;
    }
    return v.toDouble();
}

}  // namespace

bool isInternalTable(std::string_view name)
{
    return equalsAsciiNoCase(name, MetaTable) || equalsAsciiNoCase(name, CounterTable) ||
           (name.size() >= 7 && equalsAsciiNoCase(name.substr(0, 7), "sqlite_"));
}

bool namesEqual(std::string_view a, std::string_view b)
{
    if (equalsAsciiNoCase(a, b))
        return true;
    for (unsigned char c : a)
        if (c >= 0x80)
            return orv::text::equalNoCase(a, b);
    for (unsigned char c : b)
        if (c >= 0x80)
            return orv::text::equalNoCase(a, b);
    return false;
}

int TableInfo::column(std::string_view n) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (namesEqual(columns[i].name, n))
            return static_cast<int>(i);
    return -1;
}

Value toColumnValue(const Value& v, const ColumnInfo& c)
{
    if (v.isNull())
        return c.type == ColumnType::YesNo ? Value(false) : Value();
    auto whole = [&](double lo, double hi) -> Value {
        double d = 0;
        if (v.kind() == Value::Kind::Int) {
            const auto i = v.toInt64();
            if (i < lo || i > hi)
                overflow();
            return Value(static_cast<long long>(i));
        }
        d = numberOf(v);
        const double r = std::nearbyint(d);
        if (std::isnan(r) || r < lo || r > hi)
            overflow();
        return Value(static_cast<long long>(r));
    };
    switch (c.type) {
    case ColumnType::Integer:
    case ColumnType::Counter: return whole(-2147483648.0, 2147483647.0);
    case ColumnType::Short: return whole(-32768.0, 32767.0);
    case ColumnType::Byte: return whole(0, 255);
    case ColumnType::Single: {
        const double d = numberOf(v);
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
            overflow();
        return Value(static_cast<float>(d));
    }
    case ColumnType::Double:
    case ColumnType::DateTime: return Value(numberOf(v));
    case ColumnType::YesNo: return Value(numberOf(v) != 0);
    case ColumnType::Text: {
        std::string s = v.toText();
        if (codePoints(s) > static_cast<std::size_t>(c.size))
            throw Error(errc::TextTooLong,
                        "The field is too small to accept the amount of data you attempted to add. "
                        "Try inserting or pasting less data.");
        return Value(std::move(s));
    }
    case ColumnType::Memo: return Value(v.toText());
    }
    return v;
}

void bindValue(sqlite3_stmt* s, int index, const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null: sqlite3_bind_null(s, index); break;
    case Value::Kind::Bool: sqlite3_bind_int64(s, index, v.toBool() ? -1 : 0); break;
    case Value::Kind::Int: sqlite3_bind_int64(s, index, v.toInt64()); break;
    case Value::Kind::Single:
    case Value::Kind::Double: sqlite3_bind_double(s, index, v.toDouble()); break;
    case Value::Kind::Text:
        sqlite3_bind_text(s, index, v.text().data(), static_cast<int>(v.text().size()), SQLITE_TRANSIENT);
        break;
    }
}

Value readValue(sqlite3_stmt* s, int i, const ColumnInfo* typed)
{
    struct Out {
        Value null() { return Value(); }
        Value boolean(bool b) { return Value(b); }
        Value integer(std::int64_t n) { return Value(static_cast<long long>(n)); }
        Value single(float f) { return Value(f); }
        Value real(double d) { return Value(d); }
        Value text(const char* t, std::size_t n) { return Value(std::string_view(t, n)); }
    } out;
    return readColumn(s, i, typed, out);
}

// ---------------------------------------------------------------- opening

namespace {

[[noreturn]] void notOurs(const std::string& displayName)
{
    throw Error(errc::NotADatabase,
                "Unrecognized database format '" + displayName + "': the file is not a database of this system.");
}

// A file of this system (its header says so) that SQLite finds pages of it
// cannot read (a page written over by another program, a disk's fault):
// 3343, as callers branch on it, in words that say the file is damaged.
[[noreturn]] void damaged(const std::string& displayName)
{
    throw Error(errc::NotADatabase, "The database file '" + paths::shownPath(displayName) +
                                        "' is damaged: part of it is not as the database engine wrote it. Restore "
                                        "it from a backup copy.");
}

// The cause of a failed open or lock of a file, as the user can act on it.
std::string causeOf(int err)
{
    return std::strerror(err);
}

// A file as a message names it: the path this machine knows it by (3051,
// 3420).
std::string shown(const std::string& name)
{
    return paths::shownPath(name);
}

[[noreturn]] void cannotOpen(const std::string& displayName, int err)
{
    if (err == EACCES || err == EPERM)
        throw Error(errc::CannotOpenFile, "The database engine cannot open the file '" + shown(displayName) +
                                              "'. It is already opened exclusively by another user, or you need "
                                              "permission to view its data.");
    throw Error(errc::CannotOpenFile,
                "The database engine cannot open the file '" + shown(displayName) + "': " + causeOf(err) + ".");
}

[[noreturn]] void notAFile(const std::string& displayName)
{
    throw Error(errc::CannotOpenFile, "The database engine cannot open the file '" + shown(displayName) +
                                          "'. It is not a file, or you need permission to view its data.");
}

// Reads the file's header, opened for reading only: SQLite's mark and this
// system's application id (big-endian at byte 68). Nothing is created or
// locked beside a file that fails this. The file is opened without waiting
// (a FIFO or a device put at the name since the look at it is refused, never
// waited on) and must be the regular file `id` looked at. Maps the file's
// first page (read-only, shared: what any program writes to the file shows
// there at once) for the look at its change counter; returns the mapping,
// or null when the page cannot be mapped (the store then asks SQLite at
// every statement). `cut` is set when a cut of the file replaces the
// mapping.
const unsigned char* checkOurs(const std::string& nativePath, const std::string& displayName, dev_t dev, ino_t ino,
                               std::atomic<bool>* cut)
{
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        cannotOpen(displayName, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != dev || st.st_ino != ino) {
        ::close(fd);
        notAFile(displayName);
    }
    unsigned char header[100] = {};
    std::size_t got = 0;
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // The mapping is made before the descriptor closes and outlives it;
    // the file has no SQLite lock of this process yet for the close to drop.
    const unsigned char* mapped = got == sizeof header ? mapHeaderPage(fd, cut) : nullptr;
    ::close(fd);
    const auto unmap = [&] { unmapHeaderPage(mapped); };
    static constexpr char Mark[] = "SQLite format 3";  // with its closing zero: 16 bytes
    const std::uint32_t app = (std::uint32_t(header[68]) << 24) | (std::uint32_t(header[69]) << 16) |
                              (std::uint32_t(header[70]) << 8) | std::uint32_t(header[71]);
    if (got < sizeof header || std::memcmp(header, Mark, sizeof Mark) != 0 ||
        app != static_cast<std::uint32_t>(ApplicationId)) {
        unmap();
        notOurs(displayName);
    }
    return mapped;
}

// 3356, naming the programs that have the database open where they can be
// seen (holders.h).
[[noreturn]] void exclusiveOpenRefused(const std::string& displayName, const LockFile& lock)
{
    const std::string holders = openLockHolders(lock.databaseDescriptor());
    if (holders.empty())
        throw Error(errc::ExclusiveOpenRefused,
                    "The database '" + displayName +
                        "' is open by another user and cannot be opened exclusively. Try again when the database "
                        "is available.");
    throw Error(errc::ExclusiveOpenRefused,
                "The database '" + displayName + "' cannot be opened exclusively: " + holders +
                    (holders.find(" and ") == std::string::npos ? " has" : " have") +
                    " it open. Try again when the database is available.");
}

// 3045, naming the programs that have the database open where they can be
// seen (holders.h).
[[noreturn]] void inUseExclusively(const std::string& displayName, const LockFile& lock)
{
    const std::string holders = openLockHolders(lock.databaseDescriptor());
    throw Error(errc::InUseExclusively, "Could not use '" + shown(displayName) + "'; file already in use" +
                                            (holders.empty() ? "." : " by " + holders + "."));
}

// Why the lock file beside the database could not be opened, made or
// locked, named so the user can act on it.
std::string lockFailure(const std::string& lockPath, int err)
{
    if (err == EACCES || err == EPERM || err == EROFS) {
        struct stat st {};
        if (::lstat(lockPath.c_str(), &st) == 0)
            return "the lock file '" + lockPath + "' cannot be written (" + causeOf(err) + ")";
        const std::size_t slash = lockPath.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : lockPath.substr(0, slash);
        return "the folder '" + folder + "' cannot be written (" + causeOf(err) +
               "), and the lock file is made there. Open the database read-only, or from a folder you can write to";
    }
    if (err == ENOBUFS)
        return "this program has as many databases open as it can have at once (" +
               std::to_string(MaxGuardedMappings / 2) + "). Close one, then open the database again";
    if (err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS)
        return "file locks are not available on the file system it is on (" + causeOf(err) +
               "). Open the database from a folder on a disk of this computer, or on a network file system that "
               "locks files";
    return causeOf(err);
}

// The header a store without a mapped first page reads: its counter never
// changes, and the look outside notes NoCounter for it (never equal).
alignas(8) const unsigned char NoHeader[100] = {};

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the innermost OutsideWaitScope of this thread has set: the end of
// the wait for outside holders (ms on nowMs's clock; 0 for the layer's own
// wait), whether such a holder is given way to, and whether a statement
// has just given way (its SQLITE_BUSY is then raised as OutsideHolderMet).
struct OutsideWait {
    std::int64_t untilMs = 0;
    bool givesWay = false;
    bool gaveWay = false;
};
thread_local std::optional<OutsideWait> outsideWait;

// True while this thread works under a deadline that has passed.
bool pastOutsideDeadline()
{
    return outsideWait && outsideWait->untilMs > 0 && nowMs() >= outsideWait->untilMs;
}

}  // namespace

std::shared_ptr<Store> Store::acquire(HandlePath& path, const std::string& displayName, bool exclusive, bool readOnly)
{
    std::lock_guard<std::mutex> reg(registryMutex());
    struct stat st {};
    if (::stat(path.native.c_str(), &st) != 0)
        throw Error(errc::FileNotFound, "Could not find file '" + displayName + "'.");
    // A folder, a FIFO, a socket or a device is no database: refused before
    // anything opens it (an open for reading of a FIFO would wait for a
    // writer for ever).
    if (!S_ISREG(st.st_mode))
        notAFile(displayName);
    // The watch stands before the first check of the handle, which compares
    // the path once more: a rename since the stat above is seen there.
    path.watch.start(path.native);
    std::weak_ptr<Store>& entry = registry()[FileId{st.st_dev, st.st_ino}];
    // A store inherited across fork() is the parent's (invariant 9): the
    // child opens its own.
    if (auto existing = entry.lock(); existing && !existing->inherited()) {
        existing->join(path, displayName, exclusive, readOnly);
        return existing;
    }
    std::shared_ptr<Store> s = openNew(path, displayName, st, exclusive, readOnly);
    entry = s;
    return s;
}

void Store::join(HandlePath& path, const std::string& displayName, bool exclusive, bool readOnly)
{
    std::lock_guard<std::recursive_mutex> g(mutex);
    AtPath at(*this, path);
    if (exclusive && exclusiveHandles_ == 0 && !lock_.lockOpenExclusive()) {
        const int err = errno;
        if (err != EAGAIN && err != EACCES)
            throw Error(errc::CannotLockFile, "Could not lock file '" + path.native + "-lock': " +
                                                  lockFailure(path.native + "-lock", err) + ".");
        exclusiveOpenRefused(displayName, lock_);
    }
    if (!readOnly && readOnlyConnection_)
        reopenWritable(path.native);
    else if (path.native != nativePath_)
        keepJournalBesideFile();
    ++handles_;
    exclusiveHandles_ += exclusive ? 1 : 0;
}

std::shared_ptr<Store> Store::openNew(HandlePath& path, const std::string& displayName, const struct stat& st,
                                      bool exclusive, bool readOnly)
{
    const std::string& nativePath = path.native;
    std::shared_ptr<Store> s(new Store());
    const unsigned char* header = checkOurs(nativePath, displayName, st.st_dev, st.st_ino, &s->headerCut_);
    s->header_ = header ? header : NoHeader;
    s->nativePath_ = nativePath;
    s->displayName_ = displayName;
    s->pid_ = processNow();
    s->fileId_ = LockFile::FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    AtPath at(*s, path);
    // The locks that exclude are taken on the file itself, whatever name it
    // was opened by (lockfile.h).
    if (int err = 0; !s->lock_.openDatabase(nativePath, s->fileId_, !readOnly, err)) {
        if (err == ESTALE)
            throw Error(errc::CannotOpenFile, "The database engine cannot open the file '" + shown(displayName) +
                                                  "'. It was replaced by another file while it was being opened: "
                                                  "open it again.");
        cannotOpen(displayName, err);
    }
    s->guard_.attach(header, s->lock_.databaseDescriptor(), s->fileId_.dev, s->fileId_.ino);
    // Every name of the file that is a symbolic link (to it, or to a folder
    // on the way) shares one lock file: the one beside its resolved path.
    s->resolvedPath_ = nativePath;
    if (char* resolved = ::realpath(nativePath.c_str(), nullptr)) {
        s->resolvedPath_ = resolved;
        std::free(resolved);
    }
    s->openLockFile(readOnly);
    s->takeOpenLock(exclusive);
    s->playOtherNamesJournal(static_cast<std::uint64_t>(st.st_nlink));
    s->openConnection(readOnly || ::access(nativePath.c_str(), W_OK) != 0);
    assert((!readOnly || s->readOnlyConnection_) && "store.h (4): a read-only handle's store reads only");
    s->handles_ = 1;
    s->exclusiveHandles_ = exclusive ? 1 : 0;
    return s;
}

void Store::openLockFile(bool readOnly)
{
    assert(header_ && "store.h (4): the file is known to be a database of this system (checkOurs)");
    const std::string lockPath = resolvedPath_ + "-lock";
    // The last process to close the database may remove the lock file while
    // this one opens it: an open of a removed lock file is made again.
    for (int attempt = 0;; ++attempt) {
        int err = 0;
        if (!lock_.open(lockPath, readOnly, err) && (!readOnly || !lock_.refusal().empty())) {
            // What is at the lock file's name is named with the cause: a
            // link there is never followed, so another user's file stays
            // as it is.
            if (!lock_.refusal().empty())
                throw Error(errc::CannotLockFile, "Could not lock file '" + lockPath + "': " + lock_.refusal() +
                                                      ". Remove it, then open the database again.");
            throw Error(errc::CannotLockFile,
                        "Could not lock file '" + lockPath + "': " + lockFailure(lockPath, err) + ".");
        }
        bool used = lock_.lockUseShared();
        int err2 = used ? 0 : errno;
        const std::optional<bool> replaced = lock_.replacedUnderUs(openWaitOver());
        if (!replaced)
            inUseExclusively(displayName_, lock_);  // a closing process holds on
        if (attempt < 100 && *replaced) {
            lock_.closeLockFile();
            continue;
        }
        // A process mending the lock file's table holds its use lock alone
        // for a moment, under the closing byte replacedUnderUs waited for.
        if (!used && (err2 == EAGAIN || err2 == EACCES)) {
            used = lock_.lockUseShared();
            err2 = used ? 0 : errno;
        }
        // Only a conflicting lock is another process's; any other failure is
        // the locks' own (none on this file system).
        if (!used && err2 != EAGAIN && err2 != EACCES)
            throw Error(errc::CannotLockFile,
                        "Could not lock file '" + lockPath + "': " + lockFailure(lockPath, err2) + ".");
        if (!used)
            inUseExclusively(displayName_, lock_);
        return;
    }
}

std::function<bool()> Store::openWaitOver() const
{
    // As the writer byte is waited for (invariant 1): the caller's deadline,
    // else until no writer of the layer has finished for the layer's wait.
    if (outsideWait && outsideWait->untilMs > 0)
        return [] { return pastOutsideDeadline(); };
    return [this, seen = writersProgress()]() mutable { return writersStood(seen); };
}

void Store::takeOpenLock(bool exclusive)
{
    // The last process to close the file holds the open lock alone for a
    // moment, under the closing byte.
    errno = 0;
    if (!lock_.lockOpenShared() && !lock_.lockOpenSharedAfterClosing(openWaitOver())) {
        const int err = errno;
        if (err != 0 && err != EAGAIN && err != EACCES)
            throw Error(errc::CannotLockFile, "Could not lock file '" + displayName_ +
                                                  "': " + lockFailure(resolvedPath_ + "-lock", err) + ".");
        inUseExclusively(displayName_, lock_);
    }
    if (exclusive && !lock_.lockOpenExclusive())
        exclusiveOpenRefused(displayName_, lock_);
}

void Store::playOtherNamesJournal(std::uint64_t links)
{
    struct stat js {};
    const std::string journal = otherNamesJournal(links, js);
    if (journal.empty())
        return;
    static constexpr std::string_view Suffix = "-journal";
    const std::string name = journal.substr(0, journal.size() - Suffix.size());
    if (!playJournalByName(name, journal, js))
        throw Error(errc::CannotOpenFile,
                    "The database engine cannot open the file '" + shown(displayName_) +
                        "': a program that had it open as '" +
                        name + "' ended in the middle of a transaction, which only an open by that name undoes (its "
                        "journal '" + journal + "'). Open the database as '" + name + "' first, then open it again.");
}

std::string Store::otherNamesJournal(std::uint64_t links, struct stat& js)
{
    // A file of one name journals beside it, where SQLite looks.
    if (links < 2 || guard_.descriptor() < 0)
        return {};
    char kept[4096];
    const ssize_t n = ::fgetxattr(guard_.descriptor(), JournalAttribute, kept, sizeof kept);
    if (n <= 0)
        return {};
    std::string journal(kept, static_cast<std::size_t>(n));
    static constexpr std::string_view Suffix = "-journal";
    if (journal.size() <= Suffix.size() || journal.compare(journal.size() - Suffix.size(), Suffix.size(), Suffix) != 0 ||
        journal == resolvedPath_ + "-journal" || journal == nativePath_ + "-journal")
        return {};
    const int jfd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (jfd < 0)
        return {};  // played back, or removed
    const bool holds = ::fstat(jfd, &js) == 0 && S_ISREG(js.st_mode) && js.st_size > 0;
    JournalVerdict verdict;
    const JournalVerdict::State whose = holds ? verdict.judge(jfd, guard_) : JournalVerdict::State::Unread;
    // Tied to the file by its place alone, it is kept by the playback's own
    // verdict before it is played.
    const bool ours = whose == JournalVerdict::State::ThisFile || whose == JournalVerdict::State::ByPlace;
    ::close(jfd);
    // A journal of this file whose writer is gone (a live writer holds the
    // writer byte on the file, whatever name it opened it by).
    if (!ours || lock_.otherWriterHolds())
        return {};
    return journal;
}

bool Store::playJournalByName(const std::string& name, const std::string& journal, const struct stat& js)
{
    struct stat ns {};
    if (::stat(name.c_str(), &ns) != 0 || static_cast<std::uint64_t>(ns.st_dev) != fileId_.dev ||
        static_cast<std::uint64_t>(ns.st_ino) != fileId_.ino)
        return false;
    // SQLite plays it back on a connection by that name, under its own
    // locks, and the guard there compares its record with the file as
    // everywhere. This store has no SQLite lock yet for the close of that
    // connection to drop.
    FileGuard g;
    g.attach(header_ != NoHeader ? header_ : nullptr, guard_.descriptor(), fileId_.dev, fileId_.ino);
    sqlite3* other = nullptr;
    bool played = false;
    if (sqlite3_open_v2(name.c_str(), &other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, guardedVfsName()) ==
        SQLITE_OK) {
        attachGuard(other, &g);
        played = sqlite3_exec(other, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close_v2(other);
    struct stat after {};
    FileGuard::JournalAside aside = g.takeJournalSetAside();
    played = played && (::lstat(journal.c_str(), &after) != 0 || after.st_size == 0 ||
                        !(after.st_dev == js.st_dev && after.st_ino == js.st_ino) || !aside.path.empty());
    if (!aside.path.empty())
        guard_.journalSetAside(std::move(aside));
    return played;
}

void Store::openConnection(bool readOnly)
{
    readOnlyConnection_ = readOnly;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
                      SQLITE_OPEN_EXRESCODE;
    int rc = sqlite3_open_v2(nativePath_.c_str(), &db_, flags, guardedVfsName());
    if (rc != SQLITE_OK) {
        if (!db_)
            throw Error(errc::CannotOpenFile,
                        "The database engine cannot open the file '" + shown(displayName_) + "'.");
        raise(rc, {});
    }
    attachGuard(db_, &guard_);
    sqlite3_extended_result_codes(db_, 1);
    // A double-quoted name that names no column is an error, never a text.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_handler(db_, &Store::busyWait, this);
    registerTextCollation(db_);
    sqlite3_create_function(db_, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db_, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db_, "orv_refuse", 1, SQLITE_UTF8, nullptr, refuseFunction, nullptr, nullptr);
    rules_.opened();

    checkOursThroughSqlite();
    if (!readOnly)
        exec("PRAGMA journal_mode=TRUNCATE");
    exec("PRAGMA cache_size=-" + std::to_string(CacheBytes / 1024));
    // Every page SQLite holds is one it read through the guarded file (or
    // wrote): none is mapped (guardedfile.h, the rule the guard relies on).
    exec("PRAGMA mmap_size=0");
    dataVersion_ = -1;
    seenStamp_.store(NoStamp, std::memory_order_release);
    refreshExternal();  // the first look sets the mark later looks compare with
    guard_.fileOpened();
}

void Store::checkOursThroughSqlite()
{
    // The header was checked before; this reads it through SQLite (and rolls
    // back what a writer that died mid-commit left).
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &q, nullptr);
    int app = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(q);
        if (rc == SQLITE_ROW) {
            app = sqlite3_column_int(q, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(q);
    // A journal the author is told of first: what the file holds now may
    // come of its playback, or its failure.
    reportJournalSetAside();
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT)
        damaged(displayName_);
    if (primary == SQLITE_NOTADB || (rc == SQLITE_OK && app != ApplicationId))
        notOurs(displayName_);
    if (rc != SQLITE_OK)
        raise(rc, {});
}

// A store opened by read-only handles gets its first writing handle: the
// connection is opened anew for writing, by the path of that handle. Inside
// a transaction it stays as it is (the writing handle's changes then fail
// with 3027).
void Store::reopenWritable(const std::string& path)
{
    if (::access(path.c_str(), W_OK) != 0)
        return;
    if (reopenConnection(path, false))
        ++extGen_;  // rows read through the old connection are read again
}

bool Store::reopenConnection(const std::string& path, bool readOnly)
{
    if (depth_ > 0)
        return false;
    for (const auto& [sql, c] : stmts_)
        if (c.uses > 0)
            return false;
    for (auto& [sql, c] : stmts_)
        sqlite3_finalize(c.stmt);
    stmts_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // With the connection closed SQLite holds no lock the old descriptor's
    // close could drop.
    if (!readOnly)
        lock_.reopenDatabaseForWriting(path, fileId_);
    guard_.setDescriptor(lock_.databaseDescriptor());
    forgetTables();
    nativePath_ = path;
    openConnection(readOnly);
    return true;
}

void Store::keepJournalBesideFile()
{
    struct stat st {};
    if (::stat(nativePath_.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == fileId_.dev &&
        static_cast<std::uint64_t>(st.st_ino) == fileId_.ino)
        return;
    // The connection's path leads elsewhere now (another handle's path,
    // pointed at another file): its journal would be made beside that other
    // file, where a crash would leave it for that file, and a journal that
    // file's crash left would be taken for this one's. This handle's path
    // leads to the file (or this raises 3420): the connection is opened
    // again by it.
    checkStillAtPath();
    const std::string path = atPath_->native;
    if (!reopenConnection(path, readOnlyConnection_))
        throw Error(errc::ObjectClosed,
                    "Object invalid or no longer set. The database file '" + shown(nameNow()) +
                        "' was opened again under another name while it was open, and a recordset of it is still "
                        "being read: close the recordset, then make the change again.");
    ++extGen_;
}

Store::~Store()
{
    if (inherited()) {
        leaveToParent();
        return;
    }
    for (auto& [sql, c] : stmts_)
        sqlite3_finalize(c.stmt);
    // The guard stays on while the connection closes: a transaction left
    // open is rolled back there. A connection that cannot close yet
    // (statements left) closes later without it.
    if (db_ && sqlite3_close(db_) != SQLITE_OK) {
        attachGuard(db_, nullptr);
        sqlite3_close_v2(db_);
    }
    db_ = nullptr;
    releaseWriter();
    lock_.removeWhenLast((resolvedPath_.empty() ? nativePath_ : resolvedPath_) + "-journal");
    if (header_ && header_ != NoHeader)
        unmapHeaderPage(header_);
    if (headerFd_ >= 0)
        ::close(headerFd_);
}

void Store::releaseHandle(bool exclusive)
{
    assert(!inherited() && "store.h (9): a child lets go of its parent's handles without the store");
    std::lock_guard<std::recursive_mutex> g(mutex);
    --handles_;
    if (exclusive && --exclusiveHandles_ == 0 && handles_ > 0) {
        // Back to shared for the handles that stay; the rows they hold are
        // locked first, while no other process can have the file open.
        lockHeldSlots();
        assert(slotHolders_.allOf([](std::uint64_t, const SlotHold& h) { return h.locked; }) &&
               "store.h (3a): every slot held is locked before the exclusive open ends");
        lock_.endExclusive();
    }
}

// ---------------------------------------------------------------- statements

Store::Use::Use(Store& store, const std::string& sql) : store_(store)
{
    auto it = store.stmts_.find(sql);
    if (it == store.stmts_.end()) {
        if (store.stmts_.size() >= 400) {
            for (auto i = store.stmts_.begin(); i != store.stmts_.end();) {
                if (i->second.uses == 0) {
                    sqlite3_finalize(i->second.stmt);
                    i = store.stmts_.erase(i);
                } else {
                    ++i;
                }
            }
        }
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(store.db_, sql.c_str(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            store.raise(rc, sql);
        }
        CachedStmt fresh;
        fresh.stmt = s;
        it = store.stmts_.emplace(sql, std::move(fresh)).first;
    }
    if (it->second.uses > 0) {
        // Already in use further up the stack: a private copy for this use.
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v2(store.db_, sql.c_str(), static_cast<int>(sql.size()), &s, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            store.raise(rc, sql);
        }
        stmt_ = s;
        uses_ = nullptr;
        return;
    }
    stmt_ = it->second.stmt;
    uses_ = &it->second.uses;
    entry_ = &it->second;
    ++*uses_;
}

std::shared_ptr<const void> Store::Use::derived() const
{
    if (!entry_ || entry_->derivedEpoch != store_.tablesEpoch_ ||
        entry_->derivedReprepares != sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0))
        return nullptr;
    return entry_->derived;
}

void Store::Use::keepDerived(std::shared_ptr<const void> d)
{
    if (!entry_)
        return;
    entry_->derived = std::move(d);
    entry_->derivedEpoch = store_.tablesEpoch_;
    entry_->derivedReprepares = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
}

void Store::Use::holdAcrossCalls()
{
    if (held_)
        return;
    held_ = true;
    // The first held read notes the header SQLite's lock now keeps still;
    // inside a write transaction the transaction's end notes it.
    if (store_.heldUses_.empty() && !store_.inWriteTransaction())
        store_.guard_.readsHeld();
    store_.heldUses_.push_back(this);
}

Store::Use::~Use()
{
    bool lastHeld = false;
    if (held_ && !dropped_) {
        auto& v = store_.heldUses_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        lastHeld = v.empty() && !store_.inWriteTransaction();
    }
    if (!uses_) {
        sqlite3_finalize(stmt_);
    } else {
        sqlite3_reset(stmt_);
        if (!keepBindings_)
            sqlite3_clear_bindings(stmt_);
        --*uses_;
    }
    if (lastHeld)
        store_.heldReadsEnded();
}

bool Store::Use::step()
{
    if (dropped_)
        store_.overwrittenError("The rows this recordset had not read yet are not read from it: open the recordset "
                                "again.");
    // The transaction's DDL left the rules due: they are run before its
    // next write (the statement is prepared again for them as it steps).
    if (store_.rules_.due() && !bookkeeping_ && !sqlite3_stmt_readonly(stmt_)) [[unlikely]]
        store_.runRules();
    const int rc = sqlite3_step(stmt_);
    // A read held across calls looks at the file's header after each step
    // (no system call): a row read while another program copied over the
    // file, or cut it, may come of its pages or of SQLite's, and none such
    // is answered, nor the read's end.
    if (held_ && store_.guard_.headerLook())
        store_.heldReadOverwritten();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_);
    store_.raise(rc, sqlite3_sql(stmt_) ? sqlite3_sql(stmt_) : "");
}

void Store::exec(const std::string& sql)
{
    char* msg = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK)
        raise(rc, sql);
}

void Store::raiseWhenOverwritten(int primary)
{
    // Pages SQLite could not make sense of, or a write the guarded file
    // failed, after another program overwrote the file: the cause is named.
    if ((primary != SQLITE_IOERR && primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) || !guard_.headerLook())
        return;
    if (inWriteTransaction())
        overwrittenError("The transaction's changes were not stored: roll it back, and make them again.");
    overwrittenError("Nothing more is read from it while other statements of it are open.");
}

void Store::raise(int rc, std::string_view context)
{
    const int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
    const char* msg = db_ ? sqlite3_errmsg(db_) : "";
    const std::string m = msg ? msg : "";
    const int primary = rc & 0xff;
    raiseWhenOverwritten(primary);
    switch (primary) {
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_TRIGGER)
            refusedByRule(m);
        if (ext == SQLITE_CONSTRAINT_NOTNULL)
            throw Error(errc::NullInKey, "Index or primary key cannot contain a Null value.");
        if (ext == SQLITE_CONSTRAINT_FOREIGNKEY)
            throw Error(errc::ForeignKeyViolation,
                        "You cannot add or change a record because a related record is required.");
        throw Error(errc::DuplicateKey,
                    "The changes you requested to the table were not successful because they would create duplicate "
                    "values in the index, primary key, or relationship. Change the data in the field or fields that "
                    "contain duplicate data, remove the index, or redefine the index to permit duplicate entries and "
                    "try again.");
    case SQLITE_BUSY:
        if (outsideWait && outsideWait->gaveWay) {
            outsideWait->gaveWay = false;
            throw OutsideHolderMet{};
        }
        throw Error(errc::CouldNotUpdateLocked, "Could not update; currently locked.");
    case SQLITE_LOCKED: throw Error(errc::CouldNotUpdateLocked, "Could not update; currently locked.");
    case SQLITE_READONLY:
        if (ext == SQLITE_READONLY_DBMOVED)
            replacedError();
        throw Error(errc::ReadOnly, "Cannot update. Database or object is read-only.");
    case SQLITE_FULL: throw Error(errc::DiskFull, "Not enough space on disk.");
    case SQLITE_IOERR: throw Error(errc::DiskIo, "Disk or network error.");
    case SQLITE_CORRUPT: damaged(displayName_);
    case SQLITE_NOTADB: throw Error(errc::NotADatabase, "Unrecognized database format '" + displayName_ + "'.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        cannotOpen(displayName_, db_ && sqlite3_system_errno(db_) != 0 ? sqlite3_system_errno(db_) : EACCES);
    default: break;
    }
    raiseForMessage(m, context);
}

// ---------------------------------------------------------------- rules

std::uint64_t Store::rulesEpoch()
{
    return rulesNumber.load(std::memory_order_acquire);
}

void Store::runRules()
{
    const std::uint64_t number = rulesEpoch();
    const std::shared_ptr<const ConnectionRules> rules = currentRules();
    // The rules are the connection's only TEMP triggers: those run before
    // go, the tables' own (in the file) stay. A TEMP trigger whose table
    // another connection dropped is still listed in the temp schema, but
    // SQLite no longer knows it: it cannot be dropped, and it would come
    // back with a table made again under its name (beside a rule of the same
    // name made meanwhile, which leaves the temp schema unreadable). Its
    // row is taken out of the temp schema, where this connection alone
    // reads it.
    std::vector<std::string> old;
    {
        Use q(*this, "SELECT name FROM temp.sqlite_master WHERE type = 'trigger'");
        while (q.step())
            old.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    }
    for (const auto& name : old)
        exec("DROP TRIGGER IF EXISTS temp." + quoteIdent(name));
    if (!old.empty()) {
        bool orphans = false;
        {
            Use q(*this, "SELECT 1 FROM temp.sqlite_master WHERE type = 'trigger' LIMIT 1");
            orphans = q.step();
        }
        if (orphans) {
            exec("PRAGMA writable_schema = ON");
            try {
                exec("DELETE FROM temp.sqlite_master WHERE type = 'trigger'");
            } catch (...) {
                exec("PRAGMA writable_schema = OFF");
                throw;
            }
            exec("PRAGMA writable_schema = OFF");
        }
    }
    if (rules && rules->statements) {
        std::vector<TableColumns> tables;
        for (const auto& name : tableNames()) {
            const TableInfoPtr t = table(name);
            if (!t)
                continue;
            TableColumns tc{t->name, {}};
            for (const auto& c : t->columns)
                tc.columns.push_back(c.name);
            tables.push_back(std::move(tc));
        }
        for (const auto& statement : rules->statements(tables))
            exec(statement);
    }
    rules_.ran(tablesEpoch_, number);
}

void Store::refusedByRule(const std::string& text)
{
    if (const std::shared_ptr<const ConnectionRules> rules = currentRules(); rules && rules->refused)
        rules->refused(text);
    throw Error(errc::ForeignKeyViolation, text);
}

// ---------------------------------------------------------------- tables

TableInfoPtr Store::table(std::string_view name)
{
    if (isInternalTable(name))
        return nullptr;
    const std::string folded = asciiLower(name);
    if (auto it = tables_.find(folded); it != tables_.end())
        return it->second;

    auto info = std::make_shared<TableInfo>();
    {
        Use q(*this, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        sqlite3_bind_text(q, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (!q.step())
            return nullptr;
        info->name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        if (const auto* sql = sqlite3_column_text(q, 1))
            info->createSql = reinterpret_cast<const char*>(sql);
    }
    readColumns(*info);
    identifyRows(*info);
    auto [idIt, fresh] = tableIds_.emplace(folded, static_cast<int>(tableIds_.size() + 1));
    info->id = idIt->second;
    info->nameHash = LockFile::nameHash(folded);
    if (schemaVersion_ < 0) {
        Use v(*this, "PRAGMA schema_version");
        if (v.step())
            schemaVersion_ = sqlite3_column_int64(v, 0);
    }
    tables_[folded] = info;
    return info;
}

void Store::readColumns(TableInfo& t)
{
    std::vector<std::pair<int, int>> keyOrder;
    {
        Use q(*this, "SELECT name, type, \"notnull\", pk, dflt_value IS NOT NULL FROM pragma_table_info(?1) "
                     "ORDER BY cid");
        sqlite3_bind_text(q, 1, t.name.data(), static_cast<int>(t.name.size()), SQLITE_TRANSIENT);
        while (q.step()) {
            ColumnInfo c;
            c.name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
            c.declared = declared ? declared : "";
            if (auto parsed = parseSqliteTypeName(declared ? declared : "")) {
                c.type = parsed->first;
                c.size = parsed->second;
            } else {
                c.type = ColumnType::Memo;  // not written by this layer: any text
            }
            c.notNull = sqlite3_column_int(q, 2) != 0;
            c.hasDefault = sqlite3_column_int(q, 4) != 0;
            const int pk = sqlite3_column_int(q, 3);
            c.inKey = pk > 0;
            if (pk > 0)
                keyOrder.emplace_back(pk, static_cast<int>(t.columns.size()));
            t.hasCounter = t.hasCounter || c.type == ColumnType::Counter;
            t.columns.push_back(std::move(c));
        }
    }
    std::sort(keyOrder.begin(), keyOrder.end());
    for (const auto& [pos, idx] : keyOrder)
        t.key.push_back(idx);
}

void Store::identifyRows(TableInfo& t)
{
    if (!t.key.empty()) {
        // A primary key that is not the rowid has an index of its own.
        Use q(*this, "SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk'");
        sqlite3_bind_text(q, 1, t.name.data(), static_cast<int>(t.name.size()), SQLITE_TRANSIENT);
        t.keyIsRowid = !q.step();
        if (!t.keyIsRowid)
            t.identity = t.key;
    } else {
        t.keyIsRowid = false;
        for (std::size_t c = 0; c < t.columns.size(); ++c)
            t.identity.push_back(static_cast<int>(c));
    }
    if (!t.key.empty()) {
        // The constraint's name as the CREATE text gave it.
        t.keyName = "PrimaryKey";
        const auto toks = tokenize(t.createSql, errc::SyntaxErrorInQuery);
        for (std::size_t i = 0; i + 2 < toks.size(); ++i)
            if (toks[i].isWord("CONSTRAINT") && toks[i + 2].isWord("PRIMARY"))
                t.keyName = toks[i + 1].text;
    }
}

std::vector<std::string> Store::tableNames()
{
    std::vector<std::string> names;
    Use q(*this, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name COLLATE NOCASE");
    while (q.step()) {
        std::string n = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        if (!isInternalTable(n))
            names.push_back(std::move(n));
    }
    return names;
}

void Store::schemaChanged()
{
    forgetTables();
    noteEverythingChanged();
    // Inside a transaction the writes after the DDL keep the rules too.
    if (!readOnlyConnection_)
        rules_.schemaChanged();
}

void Store::forgetTables()
{
    ++tablesEpoch_;
    tables_.clear();
    schemaVersion_ = -1;
    dropIdleStatements();
}

// A cached statement reports the columns it was prepared with until it is
// stepped again; after a change of the schema ("SELECT *" of a table that
// gained or lost a column) it must be prepared anew.
void Store::dropIdleStatements()
{
    for (auto i = stmts_.begin(); i != stmts_.end();) {
        if (i->second.uses == 0) {
            sqlite3_finalize(i->second.stmt);
            i = stmts_.erase(i);
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------- stamps

void Store::noteRowWrite(const RowKey& k, bool byDynaset)
{
    const std::uint64_t gen = gen_.fetch_add(1, std::memory_order_acq_rel) + 1;
    // Only another open dynaset can hold the row's old values: a writing
    // dynaset keeps what it wrote, and later ones read the row anew.
    if (openDynasets_ > (byDynaset ? 1 : 0))
        rowWrites_[k] = gen;
}

void Store::noteEverythingChanged()
{
    everythingGen_ = gen_.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void Store::noteRowDeleted(const RowKey& k)
{
    if (openDynasets_ > 1)
        rowDeletes_[k] = gen_.load(std::memory_order_acquire);
}

void Store::dynasetClosed()
{
    if (--openDynasets_ == 0) {
        rowWrites_.clear();
        rowDeletes_.clear();
    }
}

void Store::lookAtPath()
{
    HandlePath& path = *atPath_;
    if (!path.replaced) {
        // The thread's signal count before the queue is read: a signal
        // that comes while it is read makes the next check read it again.
        const std::uint64_t word = PathWatch::wordNow();
        if (path.watch.drain()) {
            path.watch.settle(word);
            return;
        }
        struct stat st {};
        if (::stat(path.native.c_str(), &st) == 0) {
            if (static_cast<std::uint64_t>(st.st_dev) == fileId_.dev &&
                static_cast<std::uint64_t>(st.st_ino) == fileId_.ino) {
                path.watch.settle(word);
                return;
            }
        } else if (errno != ENOENT && errno != ENOTDIR) {
            return;  // cannot tell (a folder made unreadable): SQLite reports what it meets
        }
    }
    replacedError();
}

void Store::replacedError()
{
    if (atPath_) {
        atPath_->replaced = true;
        atPath_->watch.stop();  // every check of the handle from now on comes here
    }
    throw Error(errc::ObjectClosed, "Object invalid or no longer set. The database file '" + shown(nameNow()) +
                                        "' was replaced by another file, or moved away, while it was open. Close "
                                        "the database and open it again.");
}

void Store::overwrittenError(std::string_view what)
{
    // What proved it, and nothing more (a copy over the file and a page
    // written in place look alike from here).
    std::string found;
    switch (guard_.lastProof()) {
    case FileGuard::Proof::None: break;
    case FileGuard::Proof::Header: found = " (its first page changed)"; break;
    case FileGuard::Proof::Size: found = " (its size changed: it was cut, or written past its end)"; break;
    case FileGuard::Proof::Content: found = " (a page of it that this program had read or written changed)"; break;
    case FileGuard::Proof::CutDuringOwnWrite: found = " (it was cut while this program wrote into it)"; break;
    }
    throw Error(errc::ObjectClosed, "Object invalid or no longer set. The database file '" + shown(nameNow()) +
                                        "' was overwritten by another program while it was open" + found + ". " +
                                        std::string(what));
}

void Store::lookForOverwrite()
{
    if (inWriteTransaction())
        return;
    assert(guard_.state() != FileGuard::State::Idle && "store.h (8): reads held across calls are the guard's");
    if (!guard_.fullLook())
        return;
    dropHeldReads(false);
    assert(heldUses_.empty() && "store.h (8): no held read outlasts an overwrite seen");
    if (!dropStaleCache())
        overwrittenError("Nothing more is read from it while other statements of it are open.");
}

void Store::heldReadOverwritten()
{
    // Inside a write transaction the guard refuses it (it read pages of
    // both: it stores nothing).
    dropHeldReads(!inWriteTransaction());
    assert(heldUses_.empty() && "store.h (8): no held read outlasts an overwrite seen");
    overwrittenError("The rows this recordset had not read yet are not read from it: open the recordset again.");
}

void Store::dropHeldReads(bool cache)
{
    for (Use* u : heldUses_) {
        sqlite3_reset(u->stmt_);
        u->dropped_ = true;
    }
    heldUses_.clear();
    // Held reads of a write transaction end with it (and when it met a
    // foreign write, the guard is out of it already).
    const bool held = guard_.state() == FileGuard::State::Reading ||
                      guard_.state() == FileGuard::State::ReadOverwritten;
    if (held)
        guard_.readsEnded();
    if (cache)
        dropStaleCache();
}

void Store::heldReadsEnded()
{
    // A foreign write seen by a page the last held read read: SQLite's pages
    // of the old contents go with it.
    if (guard_.readsEnded())
        dropStaleCache();
}

void Store::reportJournalSetAside()
{
    const FileGuard::JournalAside aside = guard_.takeJournalSetAside();
    if (aside.path.empty())
        return;
    using Kind = FileGuard::JournalAside::Kind;
    const std::string opening = "The database engine cannot open the file '" + shown(displayName_) +
                                "' as it was: a program that ended in the middle of a transaction left beside it ";
    if (aside.kind != Kind::SetAside) {
        // What ties the journal to the file: its place alone. Which of the
        // two the file should be, nothing it holds tells.
        const std::string tie =
            aside.resumed ? "a journal whose playback into this file, which only the file's place tied to it, "
                            "a program began and did not end"
            : aside.headerUnread
                ? "a journal that only the file's place ties to it (its record names this file's device and "
                  "inode; the file's first page could not be read)"
                : "a journal that only the file's place ties to it (its record names this file's device and inode "
                  "and an earlier start of the machine; the file's first page is neither the one that "
                  "transaction began on nor the one it wrote)";
        if (aside.kind == Kind::PlayedByPlace)
            throw Error(errc::CannotOpenFile,
                        opening + tie + ". The file as it was is kept as '" + aside.path +
                            "'; the journal was then played into '" + shown(displayName_) +
                            "'. Either can be kept: the file as the journal left it, or that copy as it was. "
                            "Open the database again.");
        throw Error(errc::CannotOpenFile,
                    opening + tie + ". It was not played, as the file as it was could not be kept beside it: " +
                        aside.why + ". The file and the journal '" + aside.path +
                        "' stay as they are; once a copy can be made there, open the database again.");
    }
    // What the journal's record holds, and nothing more: no move nor copy
    // of the file is seen from here.
    const std::string found =
        aside.foreignWriteMarked
            ? "a journal whose transaction met another program's write into the file. The journal was not played "
              "into this file, which stays as it is (it may keep changes of that transaction)"
            : "a journal of another file: the file's first page is neither the one that transaction began on nor "
              "the one it wrote. The journal was not played into this file, which stays as it is";
    throw Error(errc::CannotOpenFile,
                opening + found + "; it " +
                    (aside.moved ? "was set aside as '" + aside.path + "'"
                                 : "stays as '" + aside.path + "' (it could not be moved)") +
                    ". Open the database again.");
}

void Store::remapHeader()
{
    if (header_ == NoHeader)
        return;
    if (headerFd_ < 0) {
        // Not blocking: the path may name a FIFO now.
        const int fd = ::open(nativePath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_dev) != fileId_.dev ||
            static_cast<std::uint64_t>(st.st_ino) != fileId_.ino) {
            // Another file at the path (the path's check reports it): it
            // holds no lock of SQLite's for the close to drop.
            ::close(fd);
            return;
        }
        headerFd_ = fd;
    }
    // Whole again once it holds a header; cut again later, the guard puts
    // zeroed pages back and says so.
    struct stat st {};
    if (::fstat(headerFd_, &st) != 0 || st.st_size < 100)
        return;
    headerCut_.store(false, std::memory_order_relaxed);
    if (!remapHeaderPage(header_, headerFd_)) {
        headerCut_.store(true, std::memory_order_relaxed);
        return;
    }
    // What the file holds now was written after the cut: none of SQLite's
    // pages kept from before is of it (SQLite's own look compares 16 bytes
    // of the header only).
    dropStaleCache();
}

bool Store::dropStaleCache()
{
    // With no statement running and no transaction open SQLite holds no
    // lock and no page in use: every page it keeps goes, and the next
    // statement reads the file as it now stands.
    if (sqlite3_get_autocommit(db_) == 0)
        return false;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
        if (sqlite3_stmt_busy(st))
            return false;
    sqlite3_db_release_memory(db_);
    guard_.cacheDropped();
    ++extGen_;
    forgetTables();
    seenStamp_.store(NoStamp, std::memory_order_release);
    return true;
}

void Store::keepPagesKnownBounded()
{
    if (guard_.state() != FileGuard::State::Idle || !guard_.manyPagesKnown(CacheBytes) ||
        sqlite3_get_autocommit(db_) == 0)
        return;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
        if (sqlite3_stmt_busy(st))
            return;
    // Nothing happened to the file since it was noted: only SQLite's pages
    // go (guardedfile.h, the rule it relies on). Otherwise a write that
    // the pages known would have to prove may have come: the rows go too.
    if (!guard_.asNoted()) {
        dropStaleCache();
        return;
    }
    sqlite3_db_release_memory(db_);
    guard_.cacheDropped();
}

void Store::refreshExternal()
{
    if (inWriteTransaction())
        return;
    keepPagesKnownBounded();
    checkPathsBeforeSqlite();
    checkHeldReads();
    if (headerCut_.load(std::memory_order_relaxed) && heldUses_.empty())
        remapHeader();
    // The commit stamp in the shared lock table tells, without a system
    // call, that no writer of the layer has committed since the last look,
    // and the file's change counter that no program outside the layer has
    // either; only otherwise does SQLite take its shared lock to look at the
    // file. Both are read before the look: a commit after them makes the
    // next look look again.
    [[maybe_unused]] const bool cut = lock_.tableCut();
    const std::uint64_t stamp = lock_.commitStamp();
    const std::uint64_t counter = fileCounter();
    assert((!cut || (stamp & 1)) && "store.h (7): a cut table's stamp is never a quiet one");
    if (lock_.sharedTable() && (stamp & 1) == 0 && stamp == seenStamp_.load(std::memory_order_relaxed) &&
        counter == seenCounter_.load(std::memory_order_relaxed) && dataVersion_ >= 0) {
        assert(header_ != NoHeader && "store.h (5): a file whose header is not mapped is looked at every statement");
        return;
    }
    lookOutside();
    seenCounter_.store(counterToNote(counter), std::memory_order_relaxed);
    seenStamp_.store((stamp & 1) ? NoStamp : stamp, std::memory_order_release);
}

std::uint64_t Store::counterToNote(std::uint64_t counter) const
{
    if (header_ == NoHeader || __atomic_load_n(header_ + 18, __ATOMIC_RELAXED) == 2)
        return NoCounter;
    return counter;
}

std::int64_t Store::dataVersionNow()
{
    Use q(*this, "PRAGMA data_version");
    return q.step() ? sqlite3_column_int64(q, 0) : 0;
}

void Store::lookOutside()
{
    const std::int64_t v = dataVersionNow();
    if (dataVersion_ >= 0 && v != dataVersion_) {
        // Another program's commit: what the file holds now is what a later
        // look for a copy over it compares with.
        guard_.outsideCommitSeen();
        ++extGen_;
        Use s(*this, "PRAGMA schema_version");
        if (s.step() && sqlite3_column_int64(s, 0) != schemaVersion_)
            forgetTables();
    }
    dataVersion_ = v;
}

std::vector<std::string> Store::integrityProblems()
{
    std::vector<std::string> problems;
    Use q(*this, "PRAGMA integrity_check");
    while (q.step()) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        const std::string line = t ? t : "";
        if (line != "ok")
            problems.push_back(line);
    }
    return problems;
}

bool Store::isStale(const RowKey* keys, std::size_t count, std::uint64_t rowGen, std::uint64_t rowExtGen) const
{
    if (rowExtGen != extGen_ || everythingGen_ > rowGen)
        return true;
    if (rowWrites_.empty())
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        auto it = rowWrites_.find(keys[i]);
        if (it != rowWrites_.end() && it->second > rowGen)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- transactions

Store::WritersProgress Store::writersProgress() const
{
    return {lock_.commitStamp(), fileCounter(), nowMs()};
}

bool Store::writersStood(WritersProgress& seen) const
{
    const std::uint64_t stamp = lock_.commitStamp();
    const std::uint64_t counter = fileCounter();
    const std::int64_t now = nowMs();
    if (stamp != seen.stamp || counter != seen.counter) {
        seen = {stamp, counter, now};
        return false;
    }
    return now - seen.sinceMs >= LayerWaitMs;
}

int Store::busyWait(void* store, int count)
{
    // Locked by SQLite: when a writer of this layer holds the writer lock
    // (its commit is what blocks), wait until it is done and try again, for
    // as long as writers of the layer keep finishing (invariant 1). Anything
    // else (a process outside the layer, a long read transaction) is polled
    // for five seconds, or until the end an OutsideWaitScope sets; under one
    // that gives way it is not waited for at all.
    auto* s = static_cast<Store*>(store);
    const std::int64_t now = nowMs();
    if (count == 0)
        s->busyDeadlineMs_ = now + LayerWaitMs;
    // A caller's deadline bounds the wait for a writer of the layer too: it
    // is polled below (or given way to) rather than waited for in the kernel.
    const bool bounded = outsideWait && (outsideWait->untilMs > 0 || outsideWait->givesWay);
    if (!bounded) {
        WritersProgress seen = s->writersProgress();
        switch (s->lock_.waitWhileOtherWriter([&] { return s->writersStood(seen); })) {
        case LockFile::OtherWriter::Finished:
            s->busyDeadlineMs_ = nowMs() + LayerWaitMs;
            return 1;
        case LockFile::OtherWriter::GaveUp:
            return 0;  // no writer of the layer finished for the layer's wait: 3218
        case LockFile::OtherWriter::None:
            break;
        }
    }
    if (outsideWait && outsideWait->givesWay) {
        outsideWait->gaveWay = true;
        return 0;
    }
    const std::int64_t end = outsideWait && outsideWait->untilMs > 0 ? outsideWait->untilMs : s->busyDeadlineMs_;
    if (now >= end)
        return 0;
    static constexpr int Delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int ms = Delays[std::min<std::size_t>(static_cast<std::size_t>(count), std::size(Delays) - 1)];
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::int64_t>(ms, end - now)));
    return 1;
}

namespace {

// The stores of this process whose writer lock is held.
std::mutex& writersMutex()
{
    static std::mutex m;
    return m;
}

std::vector<Store*>& heldWriters()
{
    static std::vector<Store*> v;
    return v;
}

// ---- the fork rule (invariant 9)

std::atomic<int> thisProcess{0};

// The list of stores holding their writer lock is whole across fork(): a
// child holds no writer lock of its own.
void beforeFork()
{
    writersMutex().lock();
}

void afterForkInParent()
{
    writersMutex().unlock();
}

void afterForkInChild()
{
    thisProcess.store(::getpid(), std::memory_order_relaxed);
    heldWriters().clear();
    writersMutex().unlock();
}

}  // namespace

int Store::processNow()
{
    static const bool registered = [] {
        thisProcess.store(::getpid(), std::memory_order_relaxed);
        return ::pthread_atfork(beforeFork, afterForkInParent, afterForkInChild) == 0;
    }();
    (void)registered;
    return thisProcess.load(std::memory_order_relaxed);
}

void Store::leaveToParent()
{
    if (left_)
        return;
    left_ = true;
    // Nothing of SQLite's is called: the connection, its statements and its
    // pages are the parent's view of the file (a close would roll the
    // parent's transaction back into the file and cut its journal, a
    // finalize or reset end its statements). They stay in this process's
    // memory, unclosed.
    lock_.disown();
    if (header_ && header_ != NoHeader)
        unmapHeaderPage(header_);
    header_ = NoHeader;
    if (headerFd_ >= 0)
        ::close(headerFd_);
    headerFd_ = -1;
    writerHeld_ = false;
    depth_ = 0;
    heldUses_.clear();
}

std::recursive_mutex& Store::mutexForCall()
{
    if (inherited()) [[unlikely]] {
        leaveToParent();
        throw Error(errc::ObjectClosed, "Object invalid or no longer set. The database '" + shown(displayName_) +
                                            "' was opened by the process this one was started from (fork), and "
                                            "stays that process's: open it again here.");
    }
    return mutex;
}

void Store::takeWriter()
{
    std::vector<Store*> others;
    {
        std::lock_guard<std::mutex> g(writersMutex());
        others = heldWriters();
    }
    const bool deadline = outsideWait && outsideWait->untilMs > 0;
    const bool givesWay = outsideWait && outsideWait->givesWay;
    if (!lock_.databaseWritable()) {
        // No writer lock to take on a file this process can only read:
        // SQLite's own locks refuse the write.
        writerHeld_ = false;
    } else {
        // Under a scope that gives way, another writer of the layer holding
        // the lock or in line for it is given way to as an outside holder
        // is, before this one takes a place in line.
        if (givesWay && lock_.writerBusy())
            throw OutsideHolderMet{};
        // This process holds the writer lock of another database: the wait
        // ends with 3218 when the holder of this one waits for one of those
        // and, of the two waits, this one is for the greater file. A
        // caller's deadline ends it; without one, no writer of the layer
        // finishing for the layer's wait (invariant 1).
        for (Store* o : others)
            o->lock_.publishWait(fileId_);
        enum class Ended { No, Crossed, GaveWay, WaitOver } ended = Ended::No;
        WritersProgress seen = writersProgress();
        const bool held = lock_.lockWriter([&] {
            for (Store* o : others)
                if (o->fileId_ < fileId_ && lock_.holderWaitsFor(o->fileId_)) {
                    ended = Ended::Crossed;
                    return true;
                }
            if (givesWay)
                ended = Ended::GaveWay;  // one came in line since the look above
            else if (deadline ? pastOutsideDeadline() : writersStood(seen))
                ended = Ended::WaitOver;
            return ended != Ended::No;
        });
        for (Store* o : others)
            o->lock_.publishWait({});
        if (!held && ended == Ended::GaveWay)
            throw OutsideHolderMet{};
        if (!held && ended == Ended::Crossed)
            throw Error(errc::CouldNotUpdateLocked,
                        "Could not update; currently locked by another session on this machine. ('" + displayName_ +
                            "' is held by a process that waits for a database this one holds.)");
        if (!held && ended != Ended::No)
            throw Error(errc::CouldNotUpdateLocked, "Could not update; currently locked.");
        // Otherwise the lock could not be taken at all: SQLite's own locks
        // decide.
        writerHeld_ = held;
    }
    if (writerHeld_) {
        lock_.stampWriterBegins();
        std::lock_guard<std::mutex> g(writersMutex());
        heldWriters().push_back(this);
    }
}

void Store::begin()
{
    assert(!inherited() && "store.h (9): a child calls nothing of its parent's store");
    if (depth_ > 0) {
        exec("SAVEPOINT orv_t" + std::to_string(depth_));
    } else if (readOnlyConnection_) {
        checkStillAtPath();
        exec("BEGIN");
    } else {
        beginWrite();
    }
    if (++depth_ == 1)
        txnThread_ = std::this_thread::get_id();
    if (!readOnlyConnection_) {
        assert((depth_ > 1 || rules_.level() == 0) && "rulesstate.h: every level of the last transaction ended");
        rules_.began(rules_.level() + 1, tablesEpoch_, rulesEpoch());
        if (depth_ == 1 && rules_.due()) {
            try {
                runRules();
            } catch (...) {
                rollback();
                throw;
            }
        }
    }
}

void Store::waitForOtherThreadsTransaction(std::unique_lock<std::recursive_mutex>& lock)
{
    // Another thread's transaction holds what this call would read or write
    // (one connection serves every thread): its writes are not stored yet,
    // and a write of this call would stand or fall with them. The call waits
    // as a writer waits for another writer of the layer (invariant 1): until
    // it ends, or 3218 once no writer has finished for the layer's wait or
    // the caller's deadline has passed; a caller that gives way does so. A
    // batch that gives way is committed by whoever comes (beginTrans), as
    // before.
    const bool deadline = outsideWait && outsideWait->untilMs > 0;
    WritersProgress seen = writersProgress();
    while (depth_ > 0 && txnThread_ != std::this_thread::get_id()) {
        if (givingWay != nullptr && !givingWayBegins && depth_ == 1)
            return;
        if (outsideWait && outsideWait->givesWay)
            throw OutsideHolderMet{};
        if (deadline ? pastOutsideDeadline() : writersStood(seen))
            throw Error(errc::CouldNotUpdateLocked,
                        "Could not read or update '" + shown(nameNow()) +
                            "': the call waited for a transaction of this program, begun on another of its threads, "
                            "which has not ended. Try again when it has ended.");
        // The mutex is free while this call waits, and so is the calling
        // handle's path: a call of another thread that runs meanwhile sets
        // its own and leaves none behind (invariant 12).
        HandlePath* const mine = std::exchange(atPath_, nullptr);
        transactionEnded_.wait_for(lock, std::chrono::milliseconds(LockFile::TickMs));
        atPath_ = mine;
    }
}

void Store::beginWrite()
{
    assert(atPath_ && "store.h (6): a transaction's begin looks at its handle's path");
    checkPathsBeforeSqlite();
    if (lock_.tableCut())
        mendLockTable();  // writers do without it meanwhile
    // A file cut while open and whole again is watched for an overwrite
    // by its header again (held reads watch the page they began on).
    if (headerCut_.load(std::memory_order_relaxed) && heldUses_.empty())
        remapHeader();
    keepPagesKnownBounded();
    takeWriter();
    try {
        exec("BEGIN IMMEDIATE");
        // Checked under the file's write lock: a file moved over the path
        // now gets no transaction of ours.
        checkStillAtPath();
        watchWrites();
    } catch (...) {
        // A begin that failed after the guard's watch began ends it.
        if (guard_.watchingWrites() && guard_.transactionEnded(!heldUses_.empty()) != FileGuard::Ended::Clean)
            dropHeldReads(false);
        if (sqlite3_get_autocommit(db_) == 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        releaseWriter();
        throw;
    }
    // Another process may have committed since the last look: rows read
    // before are read again (by Edit, by moving onto them).
    lookOutside();
    assert(dataVersionNow() == dataVersion_ && "store.h (2): the look after BEGIN IMMEDIATE is the last");
}

void Store::watchWrites()
{
    // A read held since before the transaction kept SQLite from looking at
    // the file: when another program has copied over it meanwhile, the
    // transaction begins again, nothing written yet, on the file as it now
    // stands.
    // From here every write into the file looks at its header and stamp
    // first. A copy over the file with the header it had, made while
    // nothing was held, leaves SQLite's pages of the old contents: the
    // transaction begins again without them.
    if (guard_.transactionBegins() == FileGuard::Begin::BeginAgain) {
        exec("ROLLBACK");
        dropHeldReads(false);
        beginAgainOnTheFile();
        // Written again meanwhile: nothing of the transaction began.
        if (guard_.transactionBegins() == FileGuard::Begin::BeginAgain)
            overwrittenError("Nothing is written to it while another program writes into it.");
    }
}

void Store::beginAgainOnTheFile()
{
    if (!dropStaleCache())
        overwrittenError("Nothing is written to it while other statements of it are open.");
    exec("BEGIN IMMEDIATE");
    checkStillAtPath();
}

void Store::releaseWriter()
{
    assert((!writerHeld_ || !db_ || sqlite3_get_autocommit(db_) != 0) &&
           "store.h (1): the writer lock is held until SQLite's transaction has ended");
    if (writerHeld_) {
        {
            std::lock_guard<std::mutex> g(writersMutex());
            auto& v = heldWriters();
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
        }
        lock_.stampWriterEnds();
        lock_.unlockWriter();
    }
    writerHeld_ = false;
    if (depth_ == 0)
        transactionEnded_.notify_all();  // invariant 12
}

void Store::commit()
{
    assert(!inherited() && "store.h (9): a child calls nothing of its parent's store");
    if (depth_ == 0)
        throw Error(errc::TransactionNotBegun,
                    "You tried to commit or rollback a transaction without first beginning a transaction.");
    if (depth_ > 1) {
        exec("RELEASE orv_t" + std::to_string(depth_ - 1));
        --depth_;
        if (!readOnlyConnection_)
            rules_.ended();
        return;
    }
    storeCounters();
    checkBeforeCommit();
    // A copy over the file met while SQLite writes the commit fails it
    // (raise names the overwrite); the rollback then writes nothing.
    assert(depth_ == 1 && sqlite3_get_autocommit(db_) == 0 && "store.h (1): the store's transaction is SQLite's");
    // A read-only connection's transaction is no write transaction: the
    // guard never watched it.
    const bool watched = !readOnlyConnection_;
    if (watched)
        guard_.commitBegins();
    try {
        exec("COMMIT");
    } catch (...) {
        if (watched) {
            guard_.commitFailed();
            if (guard_.overwrittenSeen())
                dropHeldReads(false);
        }
        throw;
    }
    const auto [ownStamp, ownCounter] = ownCommitSeen();
    depth_ = 0;
    if (!readOnlyConnection_)
        rules_.ended();
    txnCounters_.clear();
    // SQLite's lock stays with the reads held across the commit: this
    // process's commit is what the header shows from now on.
    // A commit that stood beside another program's write (its pages all in
    // the file as written) is stored; SQLite's other pages may be of the old
    // contents, and go with the reads held across it.
    const bool writtenBeside =
        watched && guard_.transactionEnded(!heldUses_.empty()) != FileGuard::Ended::Clean;
    // Rows first: a writer let in next must find them free.
    releaseDeferredLocks();
    releaseWriter();
    if (ownStamp != NoStamp) {
        seenCounter_.store(ownCounter, std::memory_order_relaxed);
        seenStamp_.store(ownStamp, std::memory_order_release);
    }
    if (writtenBeside)
        dropHeldReads(true);
}

std::pair<std::uint64_t, std::uint64_t> Store::ownCommitSeen() const
{
    // This process's own commit is no news to its next statement (store.h,
    // invariant 5): since the look right after BEGIN IMMEDIATE no one else
    // could commit, so the stamp as this commit leaves it (the writer steps
    // it once more as it lets go: only the writer byte's holder steps it)
    // and the change counter SQLite wrote into the header for it (the
    // guard's mark, taken while SQLite's lock was held; the header itself
    // may show an outside commit made since) are noted as seen.
    std::uint32_t counter = 0;
    if (!writerHeld_ || !lock_.sharedTable() || lock_.tableCut() || !guard_.counterWritten(counter) ||
        dataVersion_ < 0)
        return {NoStamp, NoCounter};
    const std::uint64_t stamp = lock_.commitStamp();
    if (!(stamp & 1))
        return {NoStamp, NoCounter};
    return {stamp + 1, counterToNote(counter)};
}

void Store::storeCounters()
{
    for (const auto& [key, next] : txnCounters_) {
        Use u(*this, "INSERT INTO orv_counters (tbl, col, next) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT (tbl, col) DO UPDATE SET next = max(next, excluded.next)");
        u.bookkeeping();
        sqlite3_bind_text(u, 1, key.table.data(), static_cast<int>(key.table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(u, 2, key.column.data(), static_cast<int>(key.column.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(u, 3, next);
        u.step();
    }
}

void Store::checkBeforeCommit()
{
    // The changes go to the file at the path or nowhere: a transaction on a
    // file that was replaced meanwhile fails and leaves the transaction open
    // for the caller's rollback.
    if (!readOnlyConnection_) {
        assert(atPath_ && "store.h (6): a commit looks at its handle's path");
        checkStillAtPath();
        // A header other than the one the transaction began on, as its own
        // writes have changed it, is another program's copy over the file
        // (or a cut of it): the commit would write pages of the old
        // contents into it.
        // The look before SQLite's commit: a refusal stores nothing. A stamp
        // that moved is settled by the content (a change of the file's
        // metadata is no write).
        if (guard_.fullLook()) {
            dropHeldReads(false);
            overwrittenError("The transaction's changes were not stored: roll it back, and make them again.");
        }
    }
    // Work whose caller has stopped waiting stores nothing.
    if (pastOutsideDeadline())
        throw Error(errc::CouldNotUpdateLocked, "Could not update; currently locked.");
}

void Store::rollback()
{
    assert(!inherited() && "store.h (9): a child calls nothing of its parent's store");
    if (depth_ == 0)
        throw Error(errc::TransactionNotBegun,
                    "You tried to commit or rollback a transaction without first beginning a transaction.");
    // Rules run inside the rolled back part are taken out with it.
    if (!readOnlyConnection_)
        rules_.rolledBack();
    if (depth_ > 1) {
        const std::string sp = "orv_t" + std::to_string(depth_ - 1);
        exec("ROLLBACK TO " + sp);
        exec("RELEASE " + sp);
        --depth_;
        if (!readOnlyConnection_)
            rules_.ended();
    } else {
        // The rollback's writes (the journal played back) go into the file
        // unless another program's write into it is proved (guardedfile.h):
        // then they are withheld from what that program made. A playback
        // that fails raises its error; the transaction stays open in SQLite
        // while it has not ended there.
        if (!readOnlyConnection_)
            guard_.rollbackBegins();
        if (sqlite3_get_autocommit(db_) == 0) {
            try {
                exec("ROLLBACK");
            } catch (...) {
                if (sqlite3_get_autocommit(db_) == 0)
                    throw;
                endRollback();
                throw;
            }
        }
        if (endRollback() == FileGuard::Ended::PlaybackWithheld)
            overwrittenError("The transaction was rolled back, but not all of its changes could be taken out of "
                             "the file: another program wrote into it meanwhile, and nothing more was written into "
                             "what that program made. Check the file before using it.");
    }
    schemaChanged();
}

FileGuard::Ended Store::endRollback()
{
    // After a foreign write during the transaction (proved before, or at
    // the rollback's end) the pages SQLite kept are of the old contents.
    const FileGuard::Ended ended =
        readOnlyConnection_ ? FileGuard::Ended::Clean : guard_.transactionEnded(!heldUses_.empty());
    depth_ = 0;
    if (!readOnlyConnection_)
        rules_.ended();
    txnCounters_.clear();
    // Rows first: a writer let in next must find them free.
    releaseDeferredLocks();
    releaseWriter();
    if (ended != FileGuard::Ended::Clean)
        dropHeldReads(true);
    return ended;
}

Store::WriteScope::WriteScope(Store& s) : s_(s)
{
    own_ = s_.depth_ == 0;
    if (own_) {
        s_.begin();
        return;
    }
    s_.exec("SAVEPOINT orv_w");
    if (!s_.readOnlyConnection_)
        s_.rules_.began(s_.rules_.level() + 1, s_.tablesEpoch_, rulesEpoch());
}

Store::WriteScope::~WriteScope()
{
    if (done_)
        return;
    if (own_) {
        try {
            s_.rollback();
        } catch (...) {
            // SQLite's own rollback stands; the writer lock is released.
        }
        return;
    }
    // Undo what the scope did; a failure here leaves SQLite's own rollback.
    if (!s_.readOnlyConnection_)
        s_.rules_.rolledBack();
    sqlite3_exec(s_.db_, "ROLLBACK TO orv_w", nullptr, nullptr, nullptr);
    sqlite3_exec(s_.db_, "RELEASE orv_w", nullptr, nullptr, nullptr);
    if (!s_.readOnlyConnection_)
        s_.rules_.ended();
}

void Store::WriteScope::commit()
{
    if (own_) {
        s_.commit();
    } else {
        s_.exec("RELEASE orv_w");
        if (!s_.readOnlyConnection_)
            s_.rules_.ended();
    }
    done_ = true;
}

// ---------------------------------------------------------------- row locks

bool Store::mendLockTable()
{
    // Row locks never depend on the table: only the readers' stamp and the
    // writers' line come back with it.
    return lock_.mendTable();
}

void Store::checkRowLocks()
{
    if (!lock_.databaseWritable())
        throw Error(errc::ReadOnly, "Cannot update. Database or object is read-only.");
}

void Store::rowLockError(int err)
{
    throw Error(errc::CannotLockFile,
                "Could not lock file '" + displayName_ + "' for row locks: " + std::strerror(err) + ".");
}

const LockFile::Stretch* Store::stretchOf(std::uint64_t slot) const
{
    if (stretches_.empty())
        return nullptr;
    const std::uint64_t first = LockFile::tableStretch(slot).first;
    for (const LockFile::Stretch& s : stretches_)
        if (s.first == first)
            return &s;
    return nullptr;
}

bool Store::inStretch(std::uint64_t slot) const
{
    const LockFile::Stretch* s = stretchOf(slot);
    return s && s->covers(slot);
}

bool Store::takeStretch(std::uint64_t slot)
{
    assert(inWriteTransaction() && !stretchOf(slot) && "lockfile.h (7): a stretch is the open write transaction's");
    std::optional<LockFile::Stretch> s = lock_.lockStretchAround(slot);
    if (!s) {
        // Other processes hold rows of the table in too many ranges: tried
        // again after as many rows more.
        rowsApart_ = 0;
        return false;
    }
    stretches_.push_back(std::move(*s));
    return true;
}

Store::SlotWay Store::slotWay(std::uint64_t slot) const
{
    assert((stretches_.empty() || inWriteTransaction()) && "lockfile.h (7): a stretch is the open write transaction's");
    if (inStretch(slot))
        return SlotWay::InStretch;
    if (exclusiveHandles_ > 0)
        return SlotWay::Unneeded;
    if (rowsApart_ >= StretchAfter && inWriteTransaction() && !stretchOf(slot))
        return SlotWay::TakeStretch;
    // Outside a transaction, below StretchAfter rows apart, or a row where
    // other processes held rows when the table's stretch was taken.
    return SlotWay::Alone;
}

bool Store::lockFreshSlot(std::uint64_t slot)
{
    switch (slotWay(slot)) {
    case SlotWay::InStretch:
        return true;
    case SlotWay::Unneeded:
        return false;
    case SlotWay::TakeStretch:
        if (takeStretch(slot) && inStretch(slot))
            return true;
        break;  // not taken, or the row lies where another process holds rows
    case SlotWay::Alone:
        break;
    }
    lockSlotAlone(slot);
    return true;
}

void Store::lockSlotAlone(std::uint64_t slot)
{
    if (!lock_.lockRow(slot)) {
        const int err = errno;
        // Only a conflicting lock is another user's row; any other failure
        // (no lock service on a network file system) is the lock's own.
        if (err != EAGAIN && err != EACCES)
            rowLockError(err);
        if (outsideWait && outsideWait->givesWay)
            throw OutsideHolderMet{};  // another process holds the row: tried again later
        throw Error(errc::RowLocked, "Could not update; currently locked by another user.");
    }
    if (inWriteTransaction()) {
        if (slot != lastLockedSlot_ + 1 && slot + 1 != lastLockedSlot_)
            ++rowsApart_;
        lastLockedSlot_ = slot;
    }
}

void Store::lockRow(const TableInfo& t, std::int64_t rowid, const void* holder)
{
    assert(!inherited() && "store.h (9): a child calls nothing of its parent's store");
    const RowKey key{t.id, rowid};
    // One look-up for the row whether it is held already or not.
    auto [held, fresh] = rowLocks_.tryEmplace(key);
    if (!fresh) {
        if (held->holder == holder)
            return;
        if (held->holder == TransactionHolder) {
            // Held for this process's open transaction: the same user goes on.
            held->holder = holder;
            return;
        }
        throw Error(errc::RowLocked, "Could not update; currently locked by another user.");
    }
    // The entry goes again when the row cannot be locked.
    try {
        checkRowLocks();
        const std::uint64_t slot = LockFile::rowSlot(t.nameHash, rowid);
        auto [hold, freshSlot] = slotHolders_.tryEmplace(slot);
        if (freshSlot) {
            try {
                hold->locked = lockFreshSlot(slot);
            } catch (...) {
                slotHolders_.erase(slot);
                throw;
            }
            // lockfile.h, invariant 4, too.
            assert((hold->locked || exclusiveHandles_ > 0) &&
                   "store.h (3): a slot held outside an exclusive open is locked");
        }
        ++hold->holders;
        *held = HeldLock{holder, slot, hold->locked};
    } catch (...) {
        rowLocks_.erase(key);
        throw;
    }
}

bool Store::dropSlot(std::uint64_t slot, bool& locked)
{
    SlotHold* hold = slotHolders_.find(slot);
    assert(hold && hold->holders > 0 && "store.h (3): a slot let go was held");
    if (!hold || --hold->holders > 0)
        return false;
    locked = hold->locked;
    slotHolders_.erase(slot);
    return true;
}

void Store::unlockRow(const TableInfo& t, std::int64_t rowid, const void* holder)
{
    assert(!inherited() && "store.h (9): a child calls nothing of its parent's store");
    const RowKey key{t.id, rowid};
    HeldLock* held = rowLocks_.find(key);
    if (!held || held->holder != holder)
        return;
    if (depth_ > 0) {
        // Locks taken in a transaction last until it ends.
        held->holder = TransactionHolder;
        deferred_.push_back(DeferredLock{key, held->slot, held->locked});
        return;
    }
    const std::uint64_t slot = held->slot;
    rowLocks_.erase(key);
    if (bool locked = false; dropSlot(slot, locked) && locked && !inStretch(slot))
        lock_.unlockRow(slot);
}

void Store::releaseDeferredLocks()
{
    // The rows a transaction held are released together: neighbouring slots
    // go in one call, the rows of a stretch with it.
    if (deferred_.empty() && stretches_.empty()) {
        rowsApart_ = 0;
        lastLockedSlot_ = 0;
        return;
    }
    std::vector<std::uint64_t> slots;
    slots.reserve(deferred_.size());
    if (rowLocks_.allOf([](const RowKey&, const HeldLock& h) { return h.holder == TransactionHolder; })) {
        // Every row this process holds is the transaction's (no edit of a
        // recordset is pending): each was put in the list when its edit
        // ended, so the list names every slot held, and all of them go.
        for (const DeferredLock& d : deferred_)
            if (d.locked && !inStretch(d.slot))
                slots.push_back(d.slot);
        rowLocks_.clear();
        slotHolders_.clear();
    } else {
        for (const DeferredLock& d : deferred_) {
            HeldLock* held = rowLocks_.find(d.key);
            if (held && held->holder == TransactionHolder) {
                const std::uint64_t slot = held->slot;
                rowLocks_.erase(d.key);
                if (bool locked = false; dropSlot(slot, locked) && locked && !inStretch(slot))
                    slots.push_back(slot);
            }
        }
    }
    deferred_.clear();
    lock_.unlockRows(slots);
    releaseStretches();
}

void Store::releaseStretches()
{
    if (!stretches_.empty()) {
        // The slots still held (rows in edit of other recordsets) stay
        // locked: each stretch is unlocked around them.
        // A slot where others held rows was locked alone: it is kept too.
        std::vector<std::uint64_t> kept;
        slotHolders_.forEach([&](std::uint64_t slot, SlotHold& hold) {
            if (stretchOf(slot)) {
                kept.push_back(slot);
                hold.locked = hold.locked || inStretch(slot);
            }
        });
        std::sort(kept.begin(), kept.end());
        for (const LockFile::Stretch& s : stretches_) {
            std::vector<std::uint64_t> inside;
            for (std::uint64_t k : kept)
                if (LockFile::tableStretch(k).first == s.first)
                    inside.push_back(k);
            lock_.unlockStretchBut(s.first, inside);
        }
        stretches_.clear();
    }
    rowsApart_ = 0;
    lastLockedSlot_ = 0;
}

void Store::lockHeldSlots()
{
    std::vector<std::uint64_t> slots;
    slotHolders_.forEach([&](std::uint64_t slot, SlotHold& hold) {
        if (!hold.locked && !inStretch(slot))
            slots.push_back(slot);
        hold.locked = true;
    });
    rowLocks_.forEach([](const RowKey&, HeldLock& h) { h.locked = true; });
    for (DeferredLock& d : deferred_)
        d.locked = true;
    if (slots.empty())
        return;
    std::sort(slots.begin(), slots.end());
    // Rows apart held by an open write transaction take their tables'
    // stretches, as they would have been taken without the exclusive open.
    std::size_t runs = 0;
    for (std::size_t i = 0; i < slots.size(); ++i)
        runs += i == 0 || slots[i] > slots[i - 1] + 1;
    if (runs > static_cast<std::size_t>(StretchAfter) && inWriteTransaction()) {
        std::vector<std::uint64_t> alone;
        for (std::uint64_t slot : slots)
            if (!inStretch(slot) && (stretchOf(slot) || !takeStretch(slot)))
                alone.push_back(slot);
        slots.swap(alone);
    }
    // No other process has the file open yet, so none holds a row of it.
    lock_.lockRows(slots);
}

// ---------------------------------------------------------------- counters

std::uint64_t Store::computeCounter(const TableInfo& t, int column)
{
    const std::string& col = t.columns[static_cast<std::size_t>(column)].name;
    std::int64_t next = 1;
    {
        Use q(*this, "SELECT next FROM orv_counters WHERE tbl = ?1 AND col = ?2");
        sqlite3_bind_text(q, 1, t.name.data(), static_cast<int>(t.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 2, col.data(), static_cast<int>(col.size()), SQLITE_TRANSIENT);
        if (q.step())
            next = sqlite3_column_int64(q, 0);
    }
    {
        Use q(*this, "SELECT max(" + quoteIdent(col) + ") FROM " + quoteIdent(t.name));
        if (q.step() && sqlite3_column_type(q, 0) != SQLITE_NULL)
            next = std::max<std::int64_t>(next, sqlite3_column_int64(q, 0) + 1);
    }
    if (next > 2147483647)
        overflow();
    return static_cast<std::uint64_t>(next);
}

std::int32_t Store::reserveCounter(const TableInfo& t, int column)
{
    const CounterKey key{t.name, t.columns[static_cast<std::size_t>(column)].name};
    if (inWriteTransaction()) {
        // Other writers are shut out until the commit, which stores the counter.
        auto it = txnCounters_.find(key);
        const std::int64_t n = it != txnCounters_.end() ? it->second : static_cast<std::int64_t>(computeCounter(t, column));
        if (n > 2147483647)
            overflow();
        txnCounters_[key] = n + 1;
        return static_cast<std::int32_t>(n);
    }
    // Outside a transaction the number is taken for good at once, so no other
    // writer can be handed it before this row is stored.
    WriteScope w(*this);
    const auto n = static_cast<std::int64_t>(computeCounter(t, column));
    {
        Use u(*this, "INSERT INTO orv_counters (tbl, col, next) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT (tbl, col) DO UPDATE SET next = excluded.next");
        u.bookkeeping();
        sqlite3_bind_text(u, 1, key.table.data(), static_cast<int>(key.table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(u, 2, key.column.data(), static_cast<int>(key.column.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(u, 3, n + 1);
        u.step();
    }
    w.commit();
    return static_cast<std::int32_t>(n);
}

}  // namespace orv::dao::detail

namespace orv::dao {

void setConnectionRules(ConnectionRules rules)
{
    {
        std::lock_guard<std::mutex> g(detail::rulesMutex());
        detail::rulesNow() = rules.statements || rules.refused
                                 ? std::make_shared<const ConnectionRules>(std::move(rules))
                                 : nullptr;
    }
    detail::rulesNumber.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace orv::dao

namespace orv::dao {

OutsideWaitScope::OutsideWaitScope(std::chrono::steady_clock::time_point until, Holders holders)
{
    if (detail::outsideWait)
        previous_ = Saved{true, detail::outsideWait->untilMs, detail::outsideWait->givesWay};
    detail::OutsideWait w;
    if (until != std::chrono::steady_clock::time_point{})
        w.untilMs = std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(until.time_since_epoch()).count());
    w.givesWay = holders == Holders::GiveWay;
    detail::outsideWait = w;
}

OutsideWaitScope::~OutsideWaitScope()
{
    if (previous_.set)
        detail::outsideWait = detail::OutsideWait{previous_.untilMs, previous_.givesWay, false};
    else
        detail::outsideWait.reset();
}

void OutsideWaitScope::waitFromNow()
{
    if (detail::outsideWait) {
        detail::outsideWait->givesWay = false;
        detail::outsideWait->gaveWay = false;
    }
}

WritesOpened::WritesOpened()
{
    for (detail::Store* s : detail::storesHoldingWriter())
        before_.push_back(s);
}

void WritesOpened::rollBackNewOnes()
{
    for (detail::Store* s : detail::storesHoldingWriter()) {
        if (std::find(before_.begin(), before_.end(), s) != before_.end())
            continue;
        std::lock_guard<std::recursive_mutex> g(s->mutex);
        try {
            while (s->depth() > 0)
                s->rollback();
        } catch (...) {
            // SQLite's own rollback stands.
        }
    }
}

bool writeTransactionOpen()
{
    std::lock_guard<std::mutex> g(detail::writersMutex());
    return !detail::heldWriters().empty();
}

std::vector<detail::Store*> detail::storesHoldingWriter()
{
    std::lock_guard<std::mutex> g(detail::writersMutex());
    return detail::heldWriters();
}

}  // namespace orv::dao
