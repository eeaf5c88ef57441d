#pragma once

// The way the store's connections reach their database files: SQLite's own
// file system layer (the default VFS), with what is added here, so that a
// transaction never writes into a file that another program has copied over
// or cut while it was open (store.h, invariant 8), and so that no journal a
// dead writer left is played into another file (store.h, invariant 10).
//
// A foreign write (another program's copy over the file, a cut of it, a
// write into it, outside SQLite's locks) is what the guard (FileGuard,
// below) proves or not: by the file's header as it now stands (the mapped
// first page, headerpage.h: no system call) against the one it knows, by
// the file's change time and size (one fstat) against what it knows, and,
// where the change time moved with the size and header as they were, by the
// content of the pages this process read from the file or wrote into it.
// Another program can write a header equal to the known one (a catalogue of
// the same base, one commit ahead); it cannot write without moving the
// change time. The change time also moves for every change of the file's
// metadata (chmod, touch, a hard link, an extended attribute), which is no
// write: only the file's bytes prove one.
//
// While a write transaction of the store is open, each write and cut SQLite
// makes to the database file is looked at first (the guard answers whether
// it reaches the file), and after (another program's write that waited for
// the file meanwhile); each sync looks at the header; the look before
// SQLite's commit and the commit point (the journal cut to nothing) look at
// both. From a proof on (WriteOverwritten):
//  - nothing more is written into the database file for the transaction:
//    its writes, cuts and syncs answer done and touch nothing, so neither
//    the transaction's pages nor its rollback's (the journal played back)
//    land in what the other program made, but for one: the write the copy
//    came during (it waited for the copy's cut, then landed), which the copy
//    writes over unless it had passed that page's place by then, and which
//    the look after it sees (the commit fails). The journal stays for SQLite's
//    own rollback in this process, which puts back its pages in memory and
//    ends by cutting the journal to nothing, so no later opener finds a hot
//    journal to play back into the copy; the journal's record is marked
//    meanwhile, so a process that dies before that end leaves a journal the
//    next opener sets aside;
//  - met while SQLite commits (Committing), the call that met it fails, so
//    the commit fails (and SQLite rolls back as above); met at the commit
//    point, the journal is cut first;
//  - met during a rollback's playback, the rest of the playback is withheld
//    and the rollback says so (the file may keep pages of the transaction),
//    as it does where a playback withheld after a proof leaves every page
//    the transaction wrote in the file (another program wrote beside them).
// Without a proof every write goes into the file: a rollback's playback is
// never withheld on suspicion.
// While reads are held across calls (Reading), each page SQLite reads from
// the file is preceded by a look at the stamp: a page read after a foreign
// write moves the guard to ReadOverwritten, and the step that read it raises.
//
// The journal's record (store.h, invariant 10): the first header of each journal that
// SQLite writes for a transaction of a guarded file carries, in the bytes
// SQLite leaves zero and never reads, the file it journals (device, inode),
// the machine's boot, the file's header as the transaction began and as its
// last write of the first page left it (written into the record before that
// page reaches the file), and whether a foreign write was seen. Before
// SQLite reads a journal it found beside a guarded file (its look for a hot
// journal, its playback), the verdict on it is taken from what the file
// holds (JournalVerdict): a journal whose record holds the file's header
// (either of the two) is this file's and is played, wherever the file now
// lives (a copy of the folder, another disk); one whose record holds
// another header, or says a foreign write was seen, is moved aside under a
// name of its own (the database name and "-journal-of-another-file-N") and
// SQLite finds no journal: it is never played. One that only the file's
// place ties to it (the device and inode recorded, the header neither of
// the two, in a later boot of the machine or unreadable) is played only
// once the file as it stands has been copied beside it under a name of its
// own (the database name and "-before-journal-N"), so that either the file
// played or the file as it was can be kept; where no copy can be made,
// nothing of the journal is played. A foreign write is marked
// only when proved (a change of the file's metadata is none), so a dead
// writer's journal of this file is played whatever its metadata did. A
// journal without a record (another program's) is left to SQLite. Where the file has more than one name (hard
// links), the journal's path is also kept on the file itself (an extended
// attribute, JournalAttribute) before its transaction's first write into
// the file, for an opener by another name to find it (store.h, (11)).
//
// The guard's states, its moves and what each look costs: FileGuard.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace orv::dao::detail {

// The extended attribute of a database file with hard links that names the
// journal of the transaction that last wrote to it.
inline constexpr const char* JournalAttribute = "user.orv.journal";

// The overwrite guard of one database file. The store and the guarded file
// report what happens (the events below); the guard keeps what it knows of
// the file, decides, and answers what to do. Nothing else reads or writes
// its fields.
//
// What it knows of the file ("known"): the header (100 bytes), the stamp
// (change and modification times, size, blocks, names) and the content of
// the pages this process read from the file or wrote into it since SQLite
// last had a reason to drop its pages (a 64-bit hash a page: `pages_`,
// valid while their generation is the current one; a new generation begins
// when the header's change counter and version bytes read from the file
// differ from the ones known, as SQLite then drops its pages, and when the
// store drops them).
//
// Which pages must be proved: the ones SQLite holds and will answer from
// without reading them again, and the ones a transaction wrote. The rule of
// SQLite's this relies on (the store keeps what it needs, store.h (8)):
//   SQLite answers a page of the file from its page cache or by reading it
//   through the file's xRead (the store maps no file: mmap_size 0); every
//   page it holds came so, or is its own write. At the start of each read
//   of the file (its shared lock taken anew) it keeps its cached pages only
//   when bytes 24-39 of the header are those they were read under, and
//   then trusts each of them, without a look, until it drops them; a page
//   it let go is read again from the file as it then stands. With no
//   statement busy and no transaction open it holds no page in use, and
//   sqlite3_db_release_memory leaves it none of the file's.
// So every page SQLite holds is among the pages known since its pages last
// went. The store lets them go (and the guard starts a new generation,
// cacheDropped) at a statement or transaction's begin outside a
// transaction, with nothing busy, once more pages are known than twice its
// page cache holds (manyPagesKnown): what a moved stamp reads again is then
// bounded by the cache, and by what the statement or transaction since
// read and wrote, not by the file's size.
//
// The look (look()): the header now against the known one, and, where the
// event asks for it, the stamp (one fstat). A header that differs proves a
// write; a stamp that did not move proves nothing happened; a size that
// moved proves a write (a cut, or bytes past the end); a stamp that moved
// otherwise (a change of the file's metadata: mode, owner, times, names,
// extended attributes; or a write that kept the size) is settled by the
// content: every page known is read again and compared. One that differs
// proves a write; none that does means no byte known changed: the stamp
// now is taken as known, and nothing else follows. So only the file's bytes
// prove another program's write, and only such proof (Proof) refuses a
// commit, withholds a write or drops a held read.
//
// The states (the fields each requires are asserted at every move):
//   Idle              no SQLite lock held across calls. Known: the file as
//                     this process last wrote or looked at it.
//   Reading           reads held across calls; known: the file as the hold
//                     began (or as this process's commit left it).
//   Writing           a write transaction; known: the file as its begin
//                     found it and its own writes changed it; `began_` the
//                     header it began on (the journal's record).
//   Committing        SQLite commits it (as Writing).
//   RollingBack       SQLite plays its journal back (as Writing).
//   ReadOverwritten   a held read met a proven foreign write: the reads are
//                     to be dropped with SQLite's pages; exit: readsEnded.
//   WriteOverwritten  a write transaction met one: it is refused at its
//                     commit, nothing more of it nor of its playback is
//                     written into the file; exit: transactionEnded.
// Allowed moves (enter() asserts each; an event in a state it is not
// listed for fails its assert):
//   Idle -> Reading (readsHeld) -> Idle (readsEnded)
//   Idle, Reading -> Writing (transactionBegins)
//   Writing -> Committing (commitBegins) -> Writing (commitFailed)
//   Writing, Committing -> RollingBack (rollbackBegins)
//   Writing, Committing, RollingBack -> Idle, Reading (transactionEnded)
//   Reading -> ReadOverwritten (a proof) -> Idle (readsEnded)
//   Writing, Committing, RollingBack -> WriteOverwritten (a proof)
//   WriteOverwritten -> Idle (transactionEnded; rollbackBegins keeps it)
// The costs: a held read's step looks at the header (100 bytes of mapped
// memory, no system call); a page SQLite reads is hashed (and, while reads
// are held, the stamp looked at); a write of a transaction looks at the
// stamp before and after; the commit looks once before SQLite commits and
// at its commit point. Pages are read again only when the stamp moved.
class FileGuard {
public:
    enum class State { Idle, Reading, Writing, Committing, RollingBack, ReadOverwritten, WriteOverwritten };
    // What a write, cut or sync of the database file does.
    enum class Act {
        Write,     // into the file
        Withhold,  // answered done, nothing touches the file
        Fail,      // the call fails (the commit with it)
    };
    // What proved a foreign write (None: nothing did).
    enum class Proof { None, Header, Size, Content, CutDuringOwnWrite };
    // How a transaction begins on the file.
    enum class Begin {
        Go,
        // SQLite's pages are not of the file as it stands (another
        // program's write, proved, with SQLite's own look seeing nothing):
        // the transaction rolls back and begins again without them (held
        // reads dropped first).
        BeginAgain,
    };
    // How a transaction ended.
    enum class Ended {
        Clean,
        // A foreign write was proved during it: SQLite's pages go with the
        // held reads.
        Overwritten,
        // Part of its rollback's playback was withheld from the file (a
        // foreign write proved during it, or before it while every page the
        // transaction wrote is still in the file): the file keeps pages of
        // the transaction.
        PlaybackWithheld,
    };
    // The file's change time, size, blocks and names.
    struct Stamp {
        std::int64_t ctimeSec = 0, ctimeNsec = 0;
        std::int64_t size = -1;
        std::int64_t blocks = 0;
        std::uint64_t links = 0;
        bool moved(const Stamp& o) const
        {
            return ctimeSec != o.ctimeSec || ctimeNsec != o.ctimeNsec || size != o.size;
        }
    };

    // ---- the file
    // `header`: its first page mapped (headerpage.h), null when not mapped;
    // `fd`: a descriptor of it for the stamp and the content (-1: none).
    void attach(const unsigned char* header, int fd, std::uint64_t dev, std::uint64_t ino)
    {
        header_ = header;
        fd_ = fd;
        dev_ = dev;
        ino_ = ino;
    }
    void setDescriptor(int fd) { fd_ = fd; }

    State state() const { return state_; }
    std::uint64_t dev() const { return dev_; }
    std::uint64_t ino() const { return ino_; }
    std::uint64_t links() const { return stamp_.links; }
    int descriptor() const { return fd_; }
    // A write transaction's writes are looked at (they may be withheld).
    bool watchingWrites() const
    {
        return state_ == State::Writing || state_ == State::Committing || state_ == State::RollingBack ||
               state_ == State::WriteOverwritten;
    }
    bool overwrittenSeen() const
    {
        return state_ == State::ReadOverwritten || state_ == State::WriteOverwritten;
    }
    // The journal's record: the header the transaction began on, and the
    // one the file holds as its own writes left it.
    const unsigned char* began() const { return began_; }
    const unsigned char* known() const { return mark_; }
    // The change counter the transaction's commit wrote (Committing).
    bool counterWritten(std::uint32_t& counter) const;
    // The header as the mapped page shows it now; false when it cannot be
    // trusted (not mapped, WAL mode, or the zeroed page of a mapping cut
    // short: byte 18 is 2 in both).
    bool headerNow(unsigned char (&out)[100]) const
    {
        if (!header_)
            return false;
        std::memcpy(out, header_, sizeof out);
        return out[18] != 2;
    }

    // ---- events of the store
    void fileOpened();                // Idle: the file as it stands is known
    void outsideCommitSeen();         // Idle, Reading, Writing: a commit of another writer under SQLite's locks
    void cacheDropped();              // Idle: SQLite's pages went; the file as it stands is known
    void readsHeld();                 // Idle -> Reading
    bool readsEnded();                // Reading, ReadOverwritten -> Idle; true: SQLite's pages go
    Begin transactionBegins();        // right after BEGIN IMMEDIATE (Idle, Reading -> Writing)
    void commitBegins();              // Writing -> Committing
    void commitFailed();              // Committing -> Writing (another cause), WriteOverwritten stays
    void rollbackBegins();            // Writing, Committing -> RollingBack; WriteOverwritten stays
    Ended transactionEnded(bool readsHeld);
    // A held read's step, and SQLite's report of an I/O error or of pages
    // it cannot read: the header looked at (no system call). True when a
    // foreign write is proved now or was before. (Every row of a held read
    // comes here: the header as known is answered inline.)
    bool headerLook()
    {
        if (state_ == State::Idle)
            return false;
        if (!overwrittenSeen() &&
            (!markValid_ || (header_ && header_[18] != 2 && std::memcmp(header_, mark_, sizeof mark_) == 0)))
            return false;
        return headerMoved();
    }
    // A statement while reads are held, and the look before SQLite commits:
    // the header and the stamp (and the content when the stamp moved).
    bool fullLook();

    // ---- events of the guarded file
    // Before a write or cut (or a sync) of the database file in a write
    // transaction (watchingWrites).
    Act beforeWrite();
    Act beforeSync();
    // After this process's write of `amount` bytes of `buf` at `offset`
    // (`buf` null: a cut to `offset`): Write when it alone changed the
    // file; otherwise another program's write landed while it was made
    // (its writes past the end, or its cut, show in the size; a cut before
    // a write of the last page in the bytes of the pages known, looked at
    // when the blocks fell), and what the call answers.
    Act ownWriteEnded(const void* buf, std::int64_t offset, std::int64_t amount);
    // A read from the file done (`ok`: all `amount` bytes read).
    void pageRead(const void* buf, std::int64_t offset, std::int64_t amount, bool ok);
    // The journal cut to nothing: the commit point (Committing), or the end
    // of a rollback. False: the commit fails (a foreign write proved first
    // that left a page of the transaction other than it wrote it). A commit
    // whose pages are all in the file as it wrote them stands, whatever
    // else another program wrote: once the journal is cut it has gone
    // through (its end then answers Overwritten: SQLite's pages go).
    bool commitPoint();

    // ---- a journal found since the store last asked that the author is
    // told of: one of another file set aside, or one that only the file's
    // place ties to it (JournalVerdict::ByPlace), played once the file was
    // kept, or not played as it could not be kept.
    struct JournalAside {
        enum class Kind { SetAside, PlayedByPlace, NotPlayedByPlace };
        Kind kind = Kind::SetAside;
        // SetAside: the journal's path (the one it was set aside as, or its
        // own when it could not be moved); PlayedByPlace: the copy of the
        // file as it was before the playback; NotPlayedByPlace: the journal's.
        std::string path;
        bool moved = false;
        bool foreignWriteMarked = false;  // else: its record holds another header
        // By place: the file's header could not be read (else: it is
        // neither of the two recorded, and the record is of another boot).
        bool headerUnread = false;
        // By place: the record marked a playback begun (by a process that
        // died as it played).
        bool resumed = false;
        // NotPlayedByPlace: why the file could not be copied.
        std::string why;
    };
    void journalSetAside(JournalAside aside) { setAside_ = std::move(aside); }
    // The journal set aside since the last call (an empty path: none).
    JournalAside takeJournalSetAside() { return std::exchange(setAside_, JournalAside{}); }

    // What proved the last foreign write since a hold or a transaction
    // began (None: nothing did), kept after the state it led to has ended,
    // for the words of the refusal.
    Proof lastProof() const { return lastProof_; }

    // The look, as the table test drives it: what proves a foreign write
    // now (the stamp looked at with `stamp`); takes a moved stamp whose
    // bytes did not change as known.
    Proof look(bool stamp);
    // Pages whose content is known (the current generation).
    std::size_t pagesKnown() const;
    // More pages known than twice what SQLite's page cache holds
    // (`cacheBytes`): most of them it holds no longer.
    bool manyPagesKnown(std::int64_t cacheBytes) const;
    // The header and the stamp (one fstat) are the ones known.
    bool asNoted() const;

private:
    void enter(State next);
    // headerLook() where the header is not the one known, or a proof stands.
    bool headerMoved();
    // The header now is not the one known (or cannot be trusted).
    bool headerDiffers() const;
    // Notes the header and stamp the file holds now as known.
    void note();
    void newGeneration();
    bool stampNow(Stamp& out) const;
    // A proof met in a state that watches: the move to the state it leads to.
    void proved(Proof p);
    // The content of the pages known (or of those of `only`) against the
    // file: true when one differs.
    bool contentDiffers(const std::vector<std::uint32_t>* only = nullptr) const;
    void rememberPage(const void* buf, std::int64_t offset, std::int64_t amount);
    // The change counter and version bytes (24-39) the pages known are of.
    void fileVersionsSeen(const unsigned char* bytes, bool own);

    const unsigned char* header_ = nullptr;
    int fd_ = -1;
    std::uint64_t dev_ = 0, ino_ = 0;
    State state_ = State::Idle;
    unsigned char mark_[100] = {};
    bool markValid_ = false;
    Stamp stamp_;
    bool stampValid_ = false;
    unsigned char began_[100] = {};
    bool beganValid_ = false;
    Proof proof_ = Proof::None;
    Proof lastProof_ = Proof::None;
    State provedIn_ = State::Idle;  // where the proof was met
    int withheldPlayback_ = 0;      // writes of the rollback's playback withheld after a proof met in it
    // The pages the transaction wrote (Writing, Committing), and whether its
    // commit stood at its commit point beside a foreign write proved there.
    std::vector<std::uint32_t> written_;
    bool stoodBesideProof_ = false;
    bool rollingBack_ = false;  // SQLite plays the transaction's journal back
    // The pages known: by page number, their generation and hash.
    struct Page {
        std::uint32_t generation = 0;
        std::uint64_t hash = 0;
    };
    std::vector<Page> pages_;
    std::uint32_t generation_ = 1;
    std::size_t known_ = 0;  // pages of the current generation
    std::int64_t pageSize_ = 0;
    unsigned char versions_[16] = {};
    bool versionsValid_ = false;
    JournalAside setAside_;
};

// The bytes at a journal's start that hold SQLite's header and the record.
inline constexpr std::size_t JournalHeadBytes = 512;
// SQLite's mark at the start of a journal's header.
inline constexpr unsigned char JournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// The journal's record, at JournalRecordAt of SQLite's first journal header
// (bytes SQLite writes as zero after its own 28 and never reads).
inline constexpr std::size_t JournalRecordAt = 32;
inline constexpr unsigned char JournalRecordMagic[8] = {'O', 'R', 'V', 'J', 'R', 'N', 'L', '1'};
struct JournalRecord {
    // A foreign write was proved while the transaction was open.
    static constexpr std::uint32_t ForeignSeen = 1;
    // A playback begun of a journal that only the file's place ties to it,
    // once the file as it was was kept (copy number `kept`).
    static constexpr std::uint32_t PlayedByPlace = 2;

    unsigned char magic[8];
    std::uint64_t dev;  // the file journaled
    std::uint64_t ino;
    unsigned char boot[16];  // the machine's boot the transaction ran in
    std::uint32_t flags;
    std::uint32_t kept;        // PlayedByPlace: the number of the copy of the file as it was (keptName)
    unsigned char began[100];  // the file's header as the transaction began
    unsigned char last[100];   // and as its last write of the first page left it
};
static_assert(JournalRecordAt + sizeof(JournalRecord) <= JournalHeadBytes);

// The verdict on one journal found beside a guarded file (store.h,
// invariant 10): whose it is, taken from what the file holds (its header)
// against the journal's record, never from where the file lives: a copy
// of the folder after a crash, a restore, a removable disk whose device
// number changes between plug-ins all give the file another device or
// inode, and the journal is the file's all the same. The guarded file keeps
// one for each journal it opens and reports to it; nothing else moves it.
//
// The states:
//   Unread       opened; nothing of it has reached SQLite yet.
//   Own          this process's own (its transaction's journal, which its
//                rollback reads; or a connection the store let go): SQLite's.
//   NoRecord     no record (the sqlite3 tool's, another build's, a journal
//                too short to hold one): SQLite's to play.
//   ThisFile     this file's, by what the file holds: SQLite plays it.
//   AnotherFile  not this file's: never played, to be set aside.
//   SetAside     moved aside (or, where it could not be moved, left): read
//                as an empty journal, never written again.
//   ByPlace      tied to this file by its place alone: the file is to be
//                kept as it is before anything of the journal is played
//                (SQLite's look whether the journal is hot, on a journal it
//                opened read-only and never plays, is answered meanwhile).
//   Kept         the file as it was before the playback copied beside it
//                (keptName) and the record marked so: SQLite plays it.
//   NotKept      no copy could be made: every read of the journal fails,
//                so SQLite plays nothing of it; it stays as it is.
// Allowed moves (enter() asserts each), and what each needs as evidence:
//   Unread -> Own          the file's guard watches this process's writes
//                          (a transaction of it is open), or there is none.
//   Unread -> NoRecord     SQLite's mark or the record's missing from the
//                          journal's first JournalHeadBytes.
//   Unread -> ThisFile     a record that marks no foreign write nor a
//                          playback by place, and the file's header now one
//                          of the two it holds (the one the transaction
//                          began on, the one its last write of the first
//                          page left), on any device and inode.
//   Unread -> ByPlace      a record that marks no foreign write, the device
//                          and inode recorded, and the file's header neither
//                          of the two in another boot of the machine (writes
//                          not synced may be lost), or unreadable; or a
//                          record that marks a playback by place begun (a
//                          process that died while it played: the header
//                          may be the one it put back).
//   Unread -> AnotherFile  a record that marks a foreign write (proved
//                          while the transaction was open); or the file's
//                          header neither of the two, in the boot the
//                          record was made in, or on another device or
//                          inode.
//   AnotherFile -> SetAside  the journal moved aside (or found immovable).
//   ByPlace -> Kept        a byte copy of the file as it stands written
//                          and synced under a name no file had (or, for a
//                          playback by place begun, the copy its record
//                          names still there), and that copy's number
//                          written and synced into the record.
//   ByPlace -> NotKept     the copy could not be made.
// A file of another program whose header is one of the two recorded is
// taken for this one: a copy of this file made before or during the
// transaction, into which the playback writes what the file held as the
// transaction began; or a catalogue of the same base whose last commit left
// the very same header (change counter, size, schema and free-list counts),
// which the playback would damage. Nothing the file holds tells that one
// apart.
class JournalVerdict {
public:
    enum class State { Unread, Own, NoRecord, ThisFile, AnotherFile, SetAside, ByPlace, Kept, NotKept };

    State state() const { return state_; }
    bool unread() const { return state_ == State::Unread; }
    bool setAside() const { return state_ == State::SetAside; }
    // The verdict was that its record marks a foreign write (else: another
    // header), for the words of the refusal.
    bool foreignWriteMarked() const { return foreignWriteMarked_; }
    // ByPlace: the file's header could not be read (else: neither of the
    // two, in another boot).
    bool headerUnread() const { return headerUnread_; }
    // ByPlace: the number of the copy a playback by place begun made (0:
    // none, the record marks no such playback).
    std::uint32_t keptBefore() const { return keptBefore_; }

    // Unread -> Own.
    void own() { enter(State::Own); }
    // Unread -> NoRecord, ThisFile or AnotherFile: the first `got` bytes of
    // the journal in `head` (or read from the journal open at `journalFd`)
    // against the file `guard` watches (its header now, read from the file
    // where its mapping cannot be trusted, its device and inode).
    State judge(const unsigned char* head, std::size_t got, const FileGuard& guard);
    State judge(int journalFd, const FileGuard& guard);
    // AnotherFile -> SetAside.
    void setAsideDone() { enter(State::SetAside); }
    // ByPlace -> Kept, NotKept.
    void keptDone() { enter(State::Kept); }
    void notKept() { enter(State::NotKept); }

private:
    void enter(State next);

    State state_ = State::Unread;
    bool foreignWriteMarked_ = false;
    bool headerUnread_ = false;
    std::uint32_t keptBefore_ = 0;
};
// Moves the journal at `journalPath` aside under a name of its own (not
// replacing any file); the new path, or "" when it could not be moved.
std::string setJournalAside(const std::string& journalPath);

// The name of the copy number `n` of the database file `databasePath`
// kept as it was before a journal tied to it by its place alone was played.
std::string keptName(const std::string& databasePath, std::uint32_t n);
// Copies the database file open as `file` (read through it: no name is
// followed), whose full path is `databasePath` and whose device and inode
// are `dev`, `ino`, beside it as keptName(databasePath, n) for the first
// `n` from `from` on that names no file: written under a temporary name of
// its own, synced, then renamed to a name no file has (never replacing
// one), and the folder synced. Its number, or 0 with `why` set.
std::uint32_t keepFileAsItIs(sqlite3_file* file, const std::string& databasePath, std::uint64_t dev,
                             std::uint64_t ino, std::uint32_t from, std::string& why);

// The name of the VFS to open the store's connections through (registered
// on the first call; never the default).
const char* guardedVfsName();
// Attaches `guard` to the connection's main database file (null detaches).
// False when the connection does not use the guarded VFS.
bool attachGuard(sqlite3* db, FileGuard* guard);

}  // namespace orv::dao::detail
