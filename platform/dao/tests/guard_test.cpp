// The overwrite guard alone, without SQLite: every event sequence the store
// and the guarded file report, on a real file that another program's ways
// change (its metadata, or its bytes), with what the guard answers. Only a
// change of the file's bytes refuses a commit, withholds a write or drops a
// held read; a move out of order fails its assert.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/dao/guardedfile.h"
#include "platform/dao/headerpage.h"
#include "platform/testsupport/tempdir.h"

namespace orv::dao::detail {
namespace {

constexpr std::size_t Page = 4096;
constexpr int Pages = 8;

using State = FileGuard::State;
using Act = FileGuard::Act;

const char* actName(Act a)
{
    switch (a) {
    case Act::Write: return "write";
    case Act::Withhold: return "withhold";
    case Act::Fail: return "fail";
    }
    return "?";
}

const char* endedName(FileGuard::Ended e)
{
    switch (e) {
    case FileGuard::Ended::Clean: return "clean";
    case FileGuard::Ended::Overwritten: return "overwritten";
    case FileGuard::Ended::PlaybackWithheld: return "playback withheld";
    }
    return "?";
}

// A file laid out as a database: a header (its change counter at 24) on
// the first of eight pages, each page of its own bytes; mapped as the store
// maps its first page, and watched by a guard that knows every page (read
// once after the open, as SQLite's first reads do).
class GuardedPages {
public:
    GuardedPages()
    {
        path_ = dir_.path() / "cat.mdb";
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd_, 0);
        bytes_ = contents(1, 'a');
        EXPECT_TRUE(writeAll(fd_, bytes_));
        header_ = mapHeaderPage(fd_, &cut_);
        EXPECT_NE(header_, nullptr);
        struct stat st {};
        ::fstat(fd_, &st);
        guard.attach(header_, fd_, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
        guard.fileOpened();
        for (int p = 0; p < Pages; ++p)
            readPage(p);
    }
    ~GuardedPages()
    {
        if (header_)
            unmapHeaderPage(header_);
        ::close(fd_);
    }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;

    // A file's bytes: the header with change counter `counter`, then the
    // pages, page p filled with `fill` + p, but page 1, which is zeros (as
    // a free page of a database often is).
    static std::string contents(unsigned counter, char fill, int pages = Pages)
    {
        std::string b(static_cast<std::size_t>(pages) * Page, '\0');
        std::memcpy(b.data(), "SQLite format 3", 16);
        b[16] = 0x10;  // page size 4096
        b[18] = 1;     // not WAL
        b[19] = 1;
        b[27] = static_cast<char>(counter);
        b[31] = static_cast<char>(pages);
        for (int p = 2; p < pages; ++p)
            std::memset(b.data() + p * Page, fill + p, Page);
        return b;
    }
    static bool writeAll(int fd, const std::string& b, off_t at = 0)
    {
        return ::pwrite(fd, b.data(), b.size(), at) == static_cast<ssize_t>(b.size());
    }

    // SQLite reads page p from the file.
    void readPage(int p)
    {
        std::array<unsigned char, Page> buf{};
        const ssize_t n = ::pread(fd_, buf.data(), Page, static_cast<off_t>(p) * Page);
        guard.pageRead(buf.data(), static_cast<std::int64_t>(p) * Page, Page, n == static_cast<ssize_t>(Page));
    }
    // This process writes page p (the first page with its counter stepped),
    // as the guarded file does: the guard's look first, the write when it
    // answers so, then its look after; `landsFirst`, another program's
    // move that waited for the file meanwhile, lands between the look and
    // the write.
    Act ownWrite(int p, char fill = 'w', const std::function<void()>& landsFirst = {})
    {
        std::string page(Page, fill);
        if (p == 0) {
            page = bytes_.substr(0, Page);
            page[27] = static_cast<char>(page[27] + 1);
        }
        if (guard.watchingWrites())
            if (const Act a = guard.beforeWrite(); a != Act::Write)
                return a;
        if (landsFirst)
            landsFirst();
        const off_t at = static_cast<off_t>(p) * Page;
        EXPECT_EQ(::pwrite(fd_, page.data(), Page, at), static_cast<ssize_t>(Page));
        bytes_.replace(static_cast<std::size_t>(at), Page, page);
        return guard.ownWriteEnded(page.data(), at, Page);
    }

    // Waits until a change of the file now would get another change time
    // than its last one (on a file system whose times follow a coarse
    // clock, the next tick).
    void clockPast() const
    {
        struct stat last {};
        ::fstat(fd_, &last);
        const std::string scratch = path_ + ".clock";
        for (int i = 0; i < 1'000'000; ++i) {
            const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            struct stat now {};
            const bool moved = fd >= 0 && ::write(fd, "t", 1) == 1 && ::fstat(fd, &now) == 0 &&
                               (now.st_ctim.tv_sec > last.st_ctim.tv_sec ||
                                (now.st_ctim.tv_sec == last.st_ctim.tv_sec && now.st_ctim.tv_nsec > last.st_ctim.tv_nsec));
            if (fd >= 0)
                ::close(fd);
            if (moved)
                break;
        }
        ::unlink(scratch.c_str());
    }
    const std::string& path() const { return path_; }
    int descriptor() const { return fd_; }
    // The file's bytes as this process last wrote or read them.
    const std::string& bytes() const { return bytes_; }

    FileGuard guard;

private:
    orv::testing::TempDir dir_;
    std::string path_;
    int fd_ = -1;
    std::string bytes_;
    const unsigned char* header_ = nullptr;
    std::atomic<bool> cut_{false};
};

// What another program does to the file, and what it changes.
struct Other {
    const char* what;
    bool bytes;        // a byte of the file changes
    bool header;       // the header's 100 bytes change
    bool keepsCounter; // the change counter and version bytes (24-39) stay
    bool ownPages;     // it reaches the pages the transactions here write (0, 2, 3, 5)
    std::function<bool(GuardedPages&)> run;
};

// Another program's descriptor of the file (cp and dd open it anew).
bool asAnotherProgram(GuardedPages& f, const std::function<bool(int)>& write, int flags = O_WRONLY)
{
    const int fd = ::open(f.path().c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd);
    ::close(fd);
    return ok;
}

long blocksOf(const GuardedPages& f)
{
    struct stat st {};
    return ::fstat(f.descriptor(), &st) == 0 ? static_cast<long>(st.st_blocks) : -1;
}

// Gives the space of page 1 (zeros) back to the file system, as a tool that
// makes files sparse does: no byte changes, the blocks fall. False when
// they did not.
bool punchZeroPage(GuardedPages& f)
{
    ::fdatasync(f.descriptor());  // the page's space taken, not only set aside
    const long before = blocksOf(f);
    return asAnotherProgram(f, [](int fd) {
               return ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, Page, Page) == 0;
           }) &&
           blocksOf(f) < before;
}

const std::vector<Other>& others()
{
    static const std::vector<Other> v = {
        {"nothing", false, false, true, false, [](GuardedPages&) { return true; }},
        {"chmod g+w", false, false, true, false,
         [](GuardedPages& f) { return ::chmod(f.path().c_str(), 0664) == 0; }},
        {"touch", false, false, true, false,
         [](GuardedPages& f) { return ::utimensat(AT_FDCWD, f.path().c_str(), nullptr, 0) == 0; }},
        {"a backup hard link", false, false, true, false,
         [](GuardedPages& f) { return ::link(f.path().c_str(), (f.path() + ".bak").c_str()) == 0; }},
        {"a user extended attribute", false, false, true, false,
         [](GuardedPages& f) { return ::setxattr(f.path().c_str(), "user.backup.seen", "1", 1, 0) == 0; }},
        {"page 6 written again with the bytes it holds", false, false, true, false,
         [](GuardedPages& f) {
             return asAnotherProgram(f, [&](int fd) {
                 return GuardedPages::writeAll(fd, f.bytes().substr(6 * Page, Page), 6 * Page);
             });
         }},
        {"the zero page made a hole (fallocate --dig-holes)", false, false, true, false,
         [](GuardedPages& f) { return punchZeroPage(f); }},
        {"page 6 written with other bytes", true, false, true, false,
         [](GuardedPages& f) {
             return asAnotherProgram(f, [](int fd) { return GuardedPages::writeAll(fd, std::string(Page, 'X'), 6 * Page); });
         }},
        {"a copy with the header it has over it (cp)", true, false, true, true,
         [](GuardedPages& f) {
             std::string copy = GuardedPages::contents(0, 'o');
             copy.replace(0, 100, f.bytes(), 0, 100);
             return asAnotherProgram(f, [&](int fd) { return GuardedPages::writeAll(fd, copy); }, O_WRONLY | O_TRUNC);
         }},
        {"a copy of another header over it (cp)", true, true, false, true,
         [](GuardedPages& f) {
             return asAnotherProgram(
                 f, [](int fd) { return GuardedPages::writeAll(fd, GuardedPages::contents(90, 'o')); },
                 O_WRONLY | O_TRUNC);
         }},
        {"cut to nothing", true, true, false, true, [](GuardedPages& f) { return ::truncate(f.path().c_str(), 0) == 0; }},
        {"a page added at its end", true, false, true, false,
         [](GuardedPages& f) {
             return asAnotherProgram(f, [](int fd) { return GuardedPages::writeAll(fd, std::string(Page, 'Z'), Pages * Page); });
         }},
    };
    return v;
}

// A sequence of events up to another program's move, then the event whose
// answer is looked at; `proved` and `passed` are that answer when a
// foreign write must be proved and when it must not.
struct Sequence {
    const char* what;
    std::function<std::string(GuardedPages&, const Other&)> drive;
    // Whether the answer is the proof's (empty: when a byte changed).
    std::function<bool(const Other&)> sees;
    const char* proved;
    const char* passed;
    // The answer, where neither of the two above says it.
    std::function<std::string(const Other&)> expect = {};
};

std::string heldRead(GuardedPages& f, const Other& o, const std::function<bool()>& look)
{
    f.guard.readsHeld();
    f.clockPast();
             EXPECT_TRUE(o.run(f));
    const bool dropped = look();
    EXPECT_EQ(f.guard.state(), dropped ? State::ReadOverwritten : State::Reading);
    EXPECT_EQ(f.guard.readsEnded(), dropped);
    return dropped ? "reads dropped" : "read on";
}

// A write transaction begun on the file, pages 2 and 3 written.
void begunWithWrites(GuardedPages& f)
{
    ASSERT_EQ(f.guard.transactionBegins(), FileGuard::Begin::Go);
    ASSERT_EQ(f.ownWrite(0), Act::Write);
    ASSERT_EQ(f.ownWrite(2), Act::Write);
    ASSERT_EQ(f.ownWrite(3), Act::Write);
}

// Ends the transaction open as a rollback (its playback not looked at).
void rolledBack(GuardedPages& f)
{
    f.guard.rollbackBegins();
    f.guard.transactionEnded(false);
    EXPECT_EQ(f.guard.state(), State::Idle);
}

const std::vector<Sequence>& sequences()
{
    const auto headerOnly = [](const Other& o) { return o.header; };
    static const std::vector<Sequence> v = {
        {"a held read: its next step (the header looked at)",
         [](GuardedPages& f, const Other& o) { return heldRead(f, o, [&] { return f.guard.headerLook(); }); },
         headerOnly, "reads dropped", "read on"},
        {"a held read: a page it reads from the file",
         [](GuardedPages& f, const Other& o) {
             return heldRead(f, o, [&] {
                 f.readPage(6);
                 return f.guard.overwrittenSeen();
             });
         },
         {}, "reads dropped", "read on"},
        {"a held read: a statement beside it",
         [](GuardedPages& f, const Other& o) { return heldRead(f, o, [&] { return f.guard.fullLook(); }); }, {},
         "reads dropped", "read on"},
        {"a held read: a write transaction begun beside it",
         [](GuardedPages& f, const Other& o) {
             f.guard.readsHeld();
             f.clockPast();
             EXPECT_TRUE(o.run(f));
             if (f.guard.transactionBegins() == FileGuard::Begin::BeginAgain) {
                 EXPECT_TRUE(f.guard.readsEnded());
                 return std::string("begin again");
             }
             rolledBack(f);
             return std::string("go");
         },
         {}, "begin again", "go"},
        {"nothing held: a write transaction's begin",
         [](GuardedPages& f, const Other& o) {
             f.clockPast();
             EXPECT_TRUE(o.run(f));
             if (f.guard.transactionBegins() == FileGuard::Begin::BeginAgain) {
                 EXPECT_EQ(f.guard.state(), State::Idle);
                 return std::string("begin again");
             }
             rolledBack(f);
             return std::string("go");
         },
         // A changed counter SQLite's own look sees: its pages go.
         [](const Other& o) { return o.bytes && o.keepsCounter; }, "begin again", "go"},
        {"a write transaction: its next write",
         [](GuardedPages& f, const Other& o) {
             begunWithWrites(f);
             f.clockPast();
             EXPECT_TRUE(o.run(f));
             const std::string a = actName(f.ownWrite(4));
             rolledBack(f);
             return a;
         },
         {}, "withhold", "write"},
        {"a write transaction: its sync (the header looked at)",
         [](GuardedPages& f, const Other& o) {
             begunWithWrites(f);
             f.clockPast();
             EXPECT_TRUE(o.run(f));
             const std::string a = actName(f.guard.beforeSync());
             rolledBack(f);
             return a;
         },
         headerOnly, "withhold", "write"},
        {"a write transaction: the look before SQLite commits",
         [](GuardedPages& f, const Other& o) {
             begunWithWrites(f);
             f.clockPast();
             EXPECT_TRUE(o.run(f));
             const bool refused = f.guard.fullLook();
             rolledBack(f);
             return std::string(refused ? "refused" : "commits");
         },
         {}, "refused", "commits"},
        {"a commit: its next write",
         [](GuardedPages& f, const Other& o) {
             begunWithWrites(f);
             f.guard.commitBegins();
             f.clockPast();
             EXPECT_TRUE(o.run(f));
             const std::string a = actName(f.ownWrite(5));
             if (f.guard.state() == State::Committing) {
                 EXPECT_TRUE(f.guard.commitPoint());
                 EXPECT_EQ(f.guard.transactionEnded(false), FileGuard::Ended::Clean);
             } else {
                 rolledBack(f);
             }
             return a;
         },
         {}, "fail", "write"},
        {"a commit: its commit point",
         [](GuardedPages& f, const Other& o) {
             begunWithWrites(f);
             f.guard.commitBegins();
             EXPECT_EQ(f.ownWrite(5), Act::Write);
             f.clockPast();
             EXPECT_TRUE(o.run(f));
             if (!f.guard.commitPoint()) {
                 rolledBack(f);
                 return std::string("fails");
             }
             return std::string(f.guard.transactionEnded(false) == FileGuard::Ended::Clean
                                    ? "stands"
                                    : "stands, SQLite's pages go");
         },
         // Its pages all in the file as written, it has gone through.
         {}, "", "",
         [](const Other& o) {
             return std::string(!o.bytes ? "stands" : o.ownPages ? "fails" : "stands, SQLite's pages go");
         }},
        {"a rollback: its playback's next write, and its end",
         [](GuardedPages& f, const Other& o) {
             begunWithWrites(f);
             f.guard.rollbackBegins();
             f.clockPast();
             EXPECT_TRUE(o.run(f));
             const std::string a = actName(f.ownWrite(2, 'c'));
             return a + ", " + endedName(f.guard.transactionEnded(false));
         },
         {}, "withhold, playback withheld", "write, clean"},
        {"a transaction that met it: its rollback's playback, and its end",
         [](GuardedPages& f, const Other& o) {
             begunWithWrites(f);
             f.clockPast();
             EXPECT_TRUE(o.run(f));
             (void)f.ownWrite(4);
             f.guard.rollbackBegins();
             const std::string a = actName(f.ownWrite(2, 'c'));
             return a + ", " + endedName(f.guard.transactionEnded(false));
         },
         // Withheld from a copy over the file, or a cut, it leaves nothing of
         // the transaction; withheld beside another program's write that
         // left the transaction's pages, it leaves them, and says so.
         {}, "", "",
         [](const Other& o) {
             return std::string(!o.bytes ? "write, clean"
                                : o.ownPages ? "withhold, overwritten"
                                             : "withhold, playback withheld");
         }},
    };
    return v;
}

TEST(GuardTable, OnlyAChangeOfTheFilesBytesIsAForeignWrite)
{
    int count = 0;
    for (const Sequence& seq : sequences()) {
        for (const Other& other : others()) {
            SCOPED_TRACE(std::string(seq.what) + "; another program: " + other.what);
            GuardedPages f;
            const std::string got = seq.drive(f, other);
            EXPECT_EQ(got, seq.expect ? seq.expect(other)
                                      : std::string((seq.sees ? seq.sees(other) : other.bytes) ? seq.proved
                                                                                               : seq.passed));
            EXPECT_TRUE(f.guard.state() == State::Idle) << "the sequence left the guard in a state";
            ++count;
        }
    }
    std::printf("[ sequences] %d: %zu events a guard answers, after each of %zu moves of another program\n", count,
                sequences().size(), others().size());
}

// Another program's move that lands while this process writes the file's
// last page (between the look before the write and the write): the look
// after the write settles it. The file system lowers the blocks of its own
// (space it set aside, settled as it writes the file back to the disk, on a
// busy machine during any write), so fewer blocks with the bytes as known
// are no write; a cut before the write, which the write of the last page
// brings back to its size, leaves the pages before it holes.
TEST(GuardTable, AnOwnWriteIsRefusedOnlyWhereTheBytesAroundItChanged)
{
    struct Case {
        const char* what;
        std::function<void(GuardedPages&)> landsFirst;
        bool blocksFall;
        Act writing, committing;
    };
    const Case cases[] = {
        {"nothing", [](GuardedPages&) {}, false, Act::Write, Act::Write},
        {"chmod g+w", [](GuardedPages& f) { ::chmod(f.path().c_str(), 0664); }, false, Act::Write, Act::Write},
        {"the zero page made a hole", [](GuardedPages& f) { EXPECT_TRUE(punchZeroPage(f)); }, true, Act::Write,
         Act::Write},
        {"cut to nothing", [](GuardedPages& f) { EXPECT_EQ(::truncate(f.path().c_str(), 0), 0); }, true,
         Act::Withhold, Act::Fail},
    };
    for (const Case& c : cases) {
        for (const bool commit : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (commit ? ", while it commits" : ", in the transaction"));
            GuardedPages f;
            begunWithWrites(f);
            if (commit)
                f.guard.commitBegins();
            f.clockPast();
            ::fdatasync(f.descriptor());
            const long before = blocksOf(f);
            const Act got = f.ownWrite(Pages - 1, 'w', [&] { c.landsFirst(f); });
            EXPECT_EQ(blocksOf(f) < before, c.blocksFall);
            EXPECT_STREQ(actName(got), actName(commit ? c.committing : c.writing));
            // Nothing proved: the commit stands.
            if (got == Act::Write) {
                EXPECT_FALSE(f.guard.fullLook());
            }
            rolledBack(f);
        }
    }
}

// This boot of the machine, as the kernel names it (16 bytes).
std::array<unsigned char, 16> thisBoot()
{
    std::array<unsigned char, 16> id{};
    std::string text;
    if (std::FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, f))
            text = line;
        std::fclose(f);
    }
    std::size_t n = 0;
    for (char c : text) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0 || n >= 32)
            continue;
        id[n / 2] = static_cast<unsigned char>(id[n / 2] | (n % 2 ? v : v << 4));
        ++n;
    }
    return id;
}

// The verdict on a journal found beside the file, by what its record holds
// against the file: one whose record holds the file's header is this file's
// (played), wherever the file lives; one tied to it only by its device and
// inode (the header neither of the two, in a later boot) must have the file
// kept before it is played, and so must one whose record says such a
// playback was begun (its header may be the one that playback put back);
// every other is another file's.
TEST(GuardTable, AJournalIsTheFilesByItsHeaderAndByItsPlaceOnlyOnceTheFileIsKept)
{
    GuardedPages f;
    const std::string own = f.bytes().substr(0, 100);
    std::string other = own;
    other[27] = static_cast<char>(other[27] + 7);
    const auto boot = thisBoot();
    ASSERT_NE(boot, (std::array<unsigned char, 16>{})) << "no boot id";
    using V = JournalVerdict::State;
    enum class Boot { This, Earlier };
    struct Row {
        const char* what;
        bool record;
        std::uint32_t flags, kept;
        bool sameFile;  // the record's device and inode are the file's
        Boot boot;
        const std::string &began, &last;
        V want;
        bool headerUnread;
    };
    const Row rows[] = {
        {"no record (another program's journal)", false, 0, 0, true, Boot::This, own, own, V::NoRecord, false},
        {"the header it began on", true, 0, 0, false, Boot::This, own, other, V::ThisFile, false},
        {"the header its last write left, on another inode", true, 0, 0, false, Boot::Earlier, other, own,
         V::ThisFile, false},
        {"a foreign write marked", true, JournalRecord::ForeignSeen, 0, true, Boot::This, own, own, V::AnotherFile,
         false},
        {"neither header, the same file, this boot (a backup copied over it)", true, 0, 0, true, Boot::This, other,
         other, V::AnotherFile, false},
        {"neither header, another file, an earlier boot", true, 0, 0, false, Boot::Earlier, other, other,
         V::AnotherFile, false},
        {"neither header, the same file, an earlier boot: by place", true, 0, 0, true, Boot::Earlier, other, other,
         V::ByPlace, false},
        {"a playback by place begun, the header put back", true, JournalRecord::PlayedByPlace, 3, true, Boot::Earlier,
         own, other, V::ByPlace, false},
        {"a playback by place begun, copied to another inode", true, JournalRecord::PlayedByPlace, 3, false,
         Boot::Earlier, own, other, V::ByPlace, false},
    };
    struct stat st {};
    ASSERT_EQ(::fstat(f.descriptor(), &st), 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::array<unsigned char, JournalHeadBytes> head{};
        std::memcpy(head.data(), JournalMagic, sizeof JournalMagic);
        head[23] = 1;  // the sector size, as SQLite writes it
        if (r.record) {
            JournalRecord rec{};
            std::memcpy(rec.magic, JournalRecordMagic, sizeof rec.magic);
            rec.dev = static_cast<std::uint64_t>(st.st_dev);
            rec.ino = static_cast<std::uint64_t>(st.st_ino) + (r.sameFile ? 0 : 1);
            if (r.boot == Boot::This)
                std::memcpy(rec.boot, boot.data(), sizeof rec.boot);
            rec.flags = r.flags;
            rec.kept = r.kept;
            std::memcpy(rec.began, r.began.data(), sizeof rec.began);
            std::memcpy(rec.last, r.last.data(), sizeof rec.last);
            std::memcpy(head.data() + JournalRecordAt, &rec, sizeof rec);
        }
        JournalVerdict v;
        EXPECT_EQ(static_cast<int>(v.judge(head.data(), head.size(), f.guard)), static_cast<int>(r.want));
        EXPECT_EQ(v.headerUnread(), r.headerUnread);
        EXPECT_EQ(v.keptBefore(), r.flags & JournalRecord::PlayedByPlace ? r.kept : 0u);
        if (r.want == V::ByPlace) {
            v.keptDone();
            EXPECT_EQ(v.state(), V::Kept);
        }
    }
}

// A move the guard does not list for its state is a fault of its caller:
// the test build's assert ends the process.
TEST(GuardTable, AMoveOutOfOrderFailsItsAssert)
{
#ifndef ORV_LAYER_CHECKS
    GTEST_SKIP() << "the layer's asserts are checked in the test build only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Move {
        const char* what;
        std::function<void(GuardedPages&)> run;
    };
    const Move moves[] = {
        {"a commit with no transaction", [](GuardedPages& f) { f.guard.commitBegins(); }},
        {"a transaction ended with none begun", [](GuardedPages& f) { f.guard.transactionEnded(false); }},
        {"a rollback during a held read",
         [](GuardedPages& f) {
             f.guard.readsHeld();
             f.guard.rollbackBegins();
         }},
        {"held reads ended inside a transaction",
         [](GuardedPages& f) {
             (void)f.guard.transactionBegins();
             f.guard.readsEnded();
         }},
        {"reads held twice",
         [](GuardedPages& f) {
             f.guard.readsHeld();
             f.guard.readsHeld();
         }},
        {"a transaction begun while one commits",
         [](GuardedPages& f) {
             (void)f.guard.transactionBegins();
             f.guard.commitBegins();
             (void)f.guard.transactionBegins();
         }},
        {"a commit failed that never began",
         [](GuardedPages& f) {
             (void)f.guard.transactionBegins();
             f.guard.commitFailed();
         }},
        {"a commit point outside a transaction", [](GuardedPages& f) { (void)f.guard.commitPoint(); }},
        {"a write looked at during a held read",
         [](GuardedPages& f) {
             f.guard.readsHeld();
             (void)f.guard.beforeWrite();
         }},
        {"SQLite's pages dropped inside a transaction",
         [](GuardedPages& f) {
             (void)f.guard.transactionBegins();
             f.guard.cacheDropped();
         }},
        {"a statement's look with nothing held", [](GuardedPages& f) { (void)f.guard.fullLook(); }},
        {"a journal's verdict taken twice",
         [](GuardedPages& f) {
             const unsigned char head[JournalHeadBytes] = {};
             JournalVerdict v;
             (void)v.judge(head, sizeof head, f.guard);
             (void)v.judge(head, sizeof head, f.guard);
         }},
        {"a journal without a record set aside",
         [](GuardedPages& f) {
             const unsigned char head[JournalHeadBytes] = {};
             JournalVerdict v;
             (void)v.judge(head, sizeof head, f.guard);
             v.setAsideDone();
         }},
        {"a journal without a record kept as played by place",
         [](GuardedPages& f) {
             const unsigned char head[JournalHeadBytes] = {};
             JournalVerdict v;
             (void)v.judge(head, sizeof head, f.guard);
             v.keptDone();
         }},
        {"a journal kept with no verdict taken", [](GuardedPages&) { JournalVerdict().keptDone(); }},
        {"a journal found not kept with no verdict taken", [](GuardedPages&) { JournalVerdict().notKept(); }},
        {"a journal of this process's own kept",
         [](GuardedPages&) {
             JournalVerdict v;
             v.own();
             v.notKept();
         }},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        EXPECT_DEATH(
            {
                GuardedPages f;
                m.run(f);
            },
            "guardedfile.h");
    }
#endif
}

}  // namespace
}  // namespace orv::dao::detail
