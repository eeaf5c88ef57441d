// The layer beside raw prepared SQLite statements doing the same work on
// the same kind of file (same table definition, collation, journal mode and
// syncs: a write transaction's one synced commit on each side), and eight
// processes stepping one counter at once beside one process doing as many
// steps.
//
// Each comparison runs both sides interleaved in one run (the side that goes
// first alternates), fifteen repetitions each, and prints the medians, the
// spread (lowest and highest) and the ratio of the medians beside its bar,
// in wall time and in the thread's processor time; before it prints, it
// checks that both sides read or wrote the same rows (counts and a checksum
// of every value) and aborts when they did not. The reads are measured three
// ways: a dynaset and a forward-only recordset reading every field by name,
// and a forward-only recordset reading each row's fields by position in one
// call (fieldIndex once, fieldsAt per row), the form a bulk reader uses.
//
// Measured: the build before the row locks on the database file, the look
// through the header for a copy over the open file, the look-up by rowid
// and key of a row whose key is not its rowid, the folder watch's check and
// the flat tables of held rows (row locks then in the lock file's shared
// table, a stat of the catalogue's path per statement), and this build,
// both RelWithDebInfo, run in turns ten times each (the first of each pair
// alternating), every run pinned to one core (taskset -c 6) of a 15-core
// virtual machine shared with five other developers' builds and tests (load
// average 7.1 at the start, 1.9 at the end). Each run prints the medians of
// its 15 interleaved repetitions; here the median of the ten runs' ratios,
// with the lowest and highest, in wall time / processor time:
//
//   work                              bar  before                                 after
//   reads, dynaset, by name           1.5  1.40 [1.28..1.67] / 1.41 [1.28..1.67]  1.40 [1.33..1.58] / 1.40 [1.33..1.58]
//   reads, forward-only, by name      1.5  1.24 [1.18..1.27] / 1.24 [1.18..1.26]  1.25 [1.16..1.27] / 1.24 [1.16..1.26]
//   reads, forward-only, by position  1.5  1.27 [1.26..1.30] / 1.27 [1.26..1.29]  1.27 [1.22..1.28] / 1.27 [1.22..1.28]
//   AddNew/Update, one transaction    1.5  1.37 [1.31..1.43] / 1.44 [1.40..1.48]  1.34 [1.03..1.44] / 1.38 [1.02..1.41]
//   Edit/Update with row locks        2.0  1.56 [1.28..1.59] / 1.63 [1.56..1.68]  2.17 [2.01..2.25] / 2.38 [2.17..2.47]
//   keyed lookups, one query each     1.5  1.38 [1.36..1.45] / 1.38 [1.36..1.44]  1.19 [1.16..1.26] / 1.19 [1.16..1.26]
//
// The medians of the ten runs' medians, processor time, ms, layer / raw:
//
//   work                              before          after
//   reads, dynaset, by name           38.9 / 27.3     39.2 / 28.0
//   reads, forward-only, by name      34.9 / 28.2     34.3 / 27.4
//   reads, forward-only, by position  35.2 / 27.6     35.4 / 27.7
//   AddNew/Update, one transaction    22.3 / 15.4     21.5 / 15.4
//   Edit/Update with row locks        22.1 / 13.6     31.9 / 13.5
//   keyed lookups, one query each     136.3 / 98.8    119.0 / 99.5
//
// The Edit misses its bar in this build: above 2.0 in every one of the ten
// runs, in wall and in processor time (below). The reads, AddNew and the
// look-ups meet theirs; one run of ten of each build had its dynaset above
// 1.5 (1.67 before, 1.58 after, wall and processor time alike). The reads
// stand where they stood: the check every move and field read makes (below)
// costs them less than the spread of the runs; the look-ups gain the stat
// each statement no longer makes.
//
//   400 counter steps (stepCounter), the same runs, each the mean of two:
//   1 writer 0.50-0.79 s (median 0.60), 8 writers 0.55-1.00 s (0.75); the
//   build before 0.53-3.53 s (0.64) and 0.61-3.00 s (0.78), its slowest
//   run of each in the same round. Each step is a synced commit on a disk
//   the machine shares: the spread is the disk's.
//
// Row locks are locks of the kernel on bytes of the database file itself
// (lockfile.h): the shared table in the lock file could not keep a held row
// refused to a process that opened after the lock file was moved over,
// removed, overwritten or cut and grown again, and refused rows nobody held
// after an old copy was put back. The table is kept for what only it gives
// the reads (the commit stamp: a dynaset's move without a system call); row
// locks no longer use it. Each Edit makes one fcntl call (10,000 of them in
// the Edit comparison; the release at the commit is one call for the run of
// rows), which is what moves Edit from about 1.6 to above 2: two profiles
// of this build's Edit comparison alone (perf, DWARF call graphs, the same
// core) put that call (LockFile::setLockOn with the kernel's lock code under
// it) at 0.66 and 0.60 of the raw side's whole time (17.5 % and 16.7 % of
// the samples beside 26.6 % and 27.7 %), some 0.8 to 0.9 us a call, most
// of what the layer's side grew between the two builds (22.1 to 31.9 ms of
// processor time beside raw SQLite's 13.5 ms).
//
// The rows held in edit are kept in flat tables of one array each (no
// allocation per row, one look-up of the row per Edit) and a transaction's
// rows are released at its end without a look-up each. Per Edit/Update the
// layer runs the same statements as the raw side (one UPDATE; the rows were
// read inside the transaction, so Edit reads nothing again and Update
// compares nothing).
//
// After the ten runs above, the placement of those tables' blocks was
// mended (neighbouring row ids had often landed two blocks in one place);
// the build before and after that change, six runs each in turns on core
// 12 (load average 2.0 to 2.8), medians of the runs' ratios: Edit 2.34
// [2.26..2.39] to 2.29 [2.25..2.32] in wall time, 2.56 [2.23..2.60] to 2.49
// [2.46..2.53] in processor time; every other row within a hundredth or
// two (dynaset 1.46 / 1.48, forward-only 1.25 / 1.26 and 1.29 / 1.29,
// AddNew 1.37 / 1.38, look-ups 1.17 / 1.17). A build without the lock call
// (not kept) ran the same Edit comparison at 1.49 to 1.56: the call costs
// some 0.85 to 0.9 of the raw side's whole time, so with it no trimming of
// the rest brings Edit under 2.0.

// Opening and closing (BM_OpenClose: 1,000 cycles of a catalogue without a
// password): the build before the folder watch took 6.6 to 8.3 times what
// raw SQLite takes in wall time (the medians below against raw's 111 ms);
// the bar (7.0) is within a tenth of the lower. Measured apart, by a program
// doing 1,000 opens and closes through the layer's public calls, built
// (RelWithDebInfo) from the commit before the folder watch came in, from
// the build with it (one inotify descriptor per open catalogue, closed at
// its close, where the kernel waits for every reader of file system events
// to pass) and from this build (one descriptor per thread, kept; a folder
// left by its last watch kept for its own removal only), run in turns
// pinned to one core (taskset -c 9) while other builds ran (load average 6
// to 12); medians and spreads of the wall time, processor time and the
// difference (ms for 1,000 cycles):
//
//                         before the watch        with the watch            this build
//   no password, 9 rounds  918 [793..1057]         1907 [906..10232]         512 [426..674]
//     processor time       774 [663..800]          495 [409..691]            386 [331..418]
//     off the processor    149 [130..257]          1412 [477..9567]          139 [94..256]
//   the system's password, 5 rounds (its check takes 5.5 to 9.6 ms of processor time an open)
//     wall                 10011 [9699..10692]     15331 [12628..19384]      9191 [8836..10154]
//     off the processor    406 [311..780]          5670 [3225..9927]         350 [247..561]
//
// Per round, this build's wall time against the one before the watch: 0.57
// [0.43..0.66] without a password, 0.94 [0.86..1.00] with it (the build with
// the watch: 2.20 [0.99..10.06] and 1.58 [1.27..1.89]). The watch signals
// its thread no more at a close: 1,000 cycles took 1,000 signals in the
// build with the watch (the lock file's removal), none in this one.

// One transaction's Edits, and Deletes, of a 40,000-row table: every row in
// key order (neighbours), every second row, and every row in a scattered
// order (five repetitions each, interleaved with raw SQLite's same UPDATEs
// and DELETEs; both sides' changed rows, in their order, and the files after
// are checked alike). Held rows that are not neighbours were each a range of
// the kernel's lock table, walked at every lock call, so each Edit cost more
// than the last; a transaction now takes its table's stretch past 64 rows
// apart (store.h, invariant 3). The build before and this one, both
// RelWithDebInfo, six runs each in turns (the first of each pair
// alternating) pinned to core 13 of the 15-core machine shared with other
// developers (load average 1.6 to 7.5); the median of the six runs'
// medians, lowest and highest, of the layer's time per changed row:
//
//   work                       before                       after
//   Edit, neighbours           2.85 us [2.12..3.52]         2.63 us [2.18..3.55]
//   Edit, every second row     194.2 us [188.0..222.4]      2.29 us [1.62..2.82]   0.78 x neighbours [0.65..1.15]
//   Edit, scattered            133.5 us [131.2..163.0]      2.52 us [1.55..3.13]   0.86 x [0.71..1.20]
//   Delete, neighbours         3.62 us [2.91..5.56]         3.79 us [2.95..5.16]
//   Delete, every second row   195.6 us [183.3..225.2]      3.37 us [2.45..4.94]   0.91 x [0.83..0.96]
//   Delete, scattered          144.6 us [129.6..161.0]      4.40 us [2.75..5.35]   0.99 x [0.93..1.45]
//
// Beside raw SQLite (processor time): every second row 140.8 to 1.35, the
// scattered order 103.5 to 1.44 (Edit); 116.8 to 1.81 and 83.6 to 1.77
// (Delete). The neighbours and the Edit comparison above stand where they
// stood: Edit/Update 2.34 [1.97..2.52] before, 2.19 [2.12..2.49] after
// (processor time; wall 2.17 and 2.04), and in eight more runs of those
// alone on core 6, 2.18 [1.67..2.34] and 2.21 [2.17..2.26]; the 40,000
// neighbours 2.07 and 2.05 there.

// Writers waiting without a deadline end with 3218 once no writer of the
// layer has finished for five seconds (store.h, invariant 1): the waits
// still block in the kernel, a timer of the waiting thread's own asking
// them every 20 ms whether to go on, so each hand-over is still the
// kernel's wake-up of the next in line. The build before and this one,
// both RelWithDebInfo, in turns (the first of each pair alternating)
// pinned to core 6 (load average 0.5 to 5.1), Edit and the counter steps,
// the catalogues on the disk and on tmpfs; medians of the runs, lowest and
// highest (the counter steps each the mean of two; ms):
//
//   catalogue on             work            before                  after
//   the disk, 26 runs each   Edit, layer     19.91 [19.07..29.33]    20.11 [19.39..30.79]
//                            Edit / raw      2.27 [1.63..2.44]       2.32 [1.93..2.44]
//                              processor     2.44 [1.67..2.66]       2.49 [2.34..2.60]
//                            1 writer        360 [313..729]          366 [314..874]
//                            8 writers       460 [372..762]          443 [387..804]
//   tmpfs, 16 runs each      Edit, layer     17.84 [17.46..20.05]    18.27 [17.65..20.17]
//                            Edit / raw      2.53 [2.49..2.81]       2.62 [2.48..2.74]
//   tmpfs, 20 more runs      1 writer        28.1 [27.0..42.8]       28.2 [27.4..34.2]
//     of the steps alone     8 writers       76.5 [72.5..94.2]       78.4 [75.3..95.0]
//
// Per run of the last twenty, eight writers took 1.03 [0.81..1.27] of the
// build before's time. On tmpfs a step (a commit without a sync to wait
// for) takes 0.19 ms with eight writers; a wait that blocks now makes its
// timer (made, armed and removed: 2.2 us on this machine) and tries once
// without waiting first, about one in a hundred of a step; on the disk the
// syncs hide it. Edit takes the writer lock once (one transaction): its
// path is the build before's, and its figures move within their spread.

// The build before the rows held elsewhere were taken around, the copy
// seen by the file's change time and size, the journals' records of their
// files and the fork rule, and this build: both RelWithDebInfo, this same
// benchmark source built against each, the catalogues on tmpfs (/dev/shm),
// every run pinned to core 13 of the 15-core machine shared with other
// developers' builds, tests and load programs (load average 11 to 31), the
// two builds in turns (the first of each pair alternating). Six rounds of
// the comparisons with raw SQLite (each run 15 interleaved repetitions);
// the medians of the runs' medians, lowest and highest; ms of wall time
// (processor time within 1 % unless given):
//
//   work                              before                 after                  layer/raw before     after
//   reads, dynaset, by name           29.71 [20.22..41.25]   22.75 [19.59..40.12]   1.38 [1.36..1.51]    1.40 [1.37..1.49]
//   reads, forward-only, by name      22.57 [17.84..37.24]   20.76 [17.61..36.99]   1.24 [1.19..1.28]    1.28 [1.24..1.31]
//   reads, forward-only, by position  22.28 [18.98..38.37]   21.59 [18.01..39.06]   1.32 [1.27..1.41]    1.30 [1.28..1.34]
//   AddNew/Update, one transaction    13.57 [12.82..21.85]   20.66 [13.44..22.73]   1.44 [1.38..1.46]    1.40 [1.38..1.69]
//   keyed lookups, one query each     116.1 [107.0..138.7]   119.2 [107.8..146.2]   1.13 [1.12..1.16]    1.14 [1.13..1.16]
//   Edit/Update, one transaction      21.53 [21.04..22.55]   26.63 [19.91..31.05]   2.76 [2.45..2.84]    2.58 [2.34..2.89]
//   saves, one Edit/Update each       93.75 [85.59..100.03]  86.80 [79.78..109.64]  1.76 [1.61..1.90]    1.69 [1.67..1.70]
//   1,000 saves from one recordset    78.70 [76.36..104.62]  83.03 [67.77..93.60]   1.62 [1.60..1.72]    1.53 [1.50..1.56]
//   1,000 opens and closes            295.8 [233.7..14924]   278.5 [228.5..326.2]   3.13 [2.79..11.23]   2.91 [2.54..3.02]
//   400 counter steps, 1 writer       36.1 [30.3..201.0]     34.8 [32.8..44.7]
//   400 counter steps, 8 writers      106.5 [85.5..418.0]    105.5 [85.5..140.0]
//
// Per round, this build's time against the one before: saves one by key
// 0.94 [0.88..1.17], from one recordset 0.96 [0.87..1.18], opens and
// closes 0.98 [0.87..1.01] (five rounds: one of the build before took
// 15 s), look-ups 1.00, the reads 0.91 to 1.01, AddNew 1.03. Each process
// runs its whole run in one of two speeds, both sides alike (Edit's raw
// side 7 to 9 ms or 12 to 15 ms, the layer's 20 to 24 or 29 to 37; AddNew
// 13 to 14 or 20 to 23), whichever build it is; so the Edit in a
// transaction is compared within a speed, over these six and ten more
// rounds (Edit, the saves and the rows apart alone), processor time: 21.68 ms before, 21.34 after (9 and 7 runs, layer
// / raw 2.76 and 2.81) at the one; 30.59 before, 31.13 after (7 and 9 runs,
// 2.33 and 2.37) at the other. The saves are the same work on both sides of
// each build (strace, 15,000 saves: 4 fdatasync, 1 ftruncate of the journal
// each, layer and raw, both builds); this build writes 100 bytes more to
// the journal per save (the record of the file it journals) and reads 4
// times where the build before read 5. The ten more rounds ran beside other
// programs that took core 13 too (wall time up to three times processor
// time): processor time per round, saves one by key 0.94 [0.88..1.22],
// from one recordset 0.96 [0.90..1.21].
//
// One transaction's Edits of every second row of 2N rows, beside a second
// process holding one row of the table in edit or none (BM_RowsApart, five
// repetitions a run): five rounds of each build (the build before's N =
// 40,000 beside a held row two, its repetitions taking up to 330 s), then
// ten more of both (the build before's with no holder only); medians of the runs' medians, lowest and highest, ms;
// the second process's Edit of another table's row while the transaction
// holds its rows, against the same Edit before the transaction began:
//
//   N       holder  before: txn                 its Edit, alone       after: txn (5 rounds)   (10 more)             its Edit, alone (10 more)
//   5,000   none    6.98 [6.70..7.84]           0.023 / 0.012         9.81 [7.49..13.09]      7.91 [6.84..16.58]    0.024 / 0.013
//   5,000   a row   171.0 [147.5..174.9]        0.552 / 0.012         9.94 [7.39..12.59]      9.27 [7.16..19.55]    0.023 / 0.013
//   20,000  none    29.54 [27.68..32.21]        0.023 / 0.013         37.58 [30.33..50.31]    36.58 [29.09..65.83]  0.024 / 0.013
//   20,000  a row   6,218 [5,302..8,088]        4.385 / 0.013         30.98 [30.65..49.57]    32.71 [30.24..57.53]  0.024 / 0.014
//   40,000  none    79.19 [60.59..108.47]       0.024 / 0.013         81.82 [64.40..105.88]   88.31 [59.03..113.53] 0.026 / 0.015
//   40,000  a row   97,102 and 140,871          39.9, 103.3 / 0.02    73.28 [64.08..82.98]    72.42 [57.54..113.60] 0.024 / 0.013
//
// Beside a held row this build's transaction takes 0.82 to 1.17 of its time
// beside none, and the other process's Edit meanwhile 1.7 to 1.9 times its
// time with no transaction running, as it does beside a transaction with no
// row held (the other process's one-row read likewise: 0.022 to 0.027 ms
// against 0.012 to 0.014). Per round with no holder, this build against the
// one before: 1.25 [1.05..1.94], 1.29 [1.00..1.70] and 0.97 [0.68..1.75]
// (N = 5,000, 20,000, 40,000) in the first five rounds, 0.90, 1.01 and 1.01
// in the ten more.

// What a read costs in the layer: a field read by name finds the name by
// trying the field after the one read last first (a reader reads a row's
// fields in the same order every row), and takes the shared connection's
// lock only when the recordset's own copy of the row may be stale: a
// forward-only recordset copies each row as it steps (under the lock it
// steps under), and a dynaset's copy stands while the store's change stamps,
// read without the lock, say nothing was written in this process and no
// other process has committed since the row was read (the commit stamp in
// the shared lock table and the change counter in the file's header, for
// commits of programs outside the layer: two loads from mapped memory).
// Every move and field read also makes sure the catalogue's path still
// leads to the file read (pathwatch.h): on the thread that opened it, the
// check compares that thread's own word (thread-local), which the folder
// watch's signal handler steps, with the word the watch last settled to: two
// loads, no lock and no system call; a statement makes the same check in
// place of the stat of the path it made before. A forward-only recordset's
// statement leaves out the hidden row-id column a dynaset needs to read a
// row again. What keeps a dynaset above the forward-only reads: that row-id
// column (one more column for SQLite to produce and, in an ORDER BY, to
// sort), its own copy of every row (its rows and order are fixed at the
// open), and the memory that copy takes. A read takes SQLite's shared lock
// once per statement: a forward-only recordset holds its statement from the
// open until it passes the last row. Eight writers are let in in arrival
// order: each hand-over wakes the next process in line; each step is a
// synced commit, so the rate is that of the disk's syncs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/dao/database.h"
#include "platform/dao/textcollation.h"
#include "platform/testsupport/childprocess.h"

namespace {

using namespace orv::dao;

constexpr int Rows = 10000;
const char* const KeywordTable =
    "CREATE TABLE tblKeyword ( [WordID] INTEGER, [KeyWord] TEXT (50), [Flags] INTEGER, [WordNum] INTEGER, "
    "CONSTRAINT ThePrimaryKey PRIMARY KEY ([WordID]) )";

// A database in a fresh temporary folder, removed at the end.
class Scratch {
public:
    explicit Scratch(const char* stem)
    {
        dir_ = std::filesystem::temp_directory_path() / ("orv-dao-bench-" + std::to_string(::getpid()) + "-" + stem);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        windows_ = "Z:" + dir_.string();
        for (char& c : windows_)
            if (c == '/')
                c = '\\';
        windows_ += "\\bench";
    }
    ~Scratch() { std::filesystem::remove_all(dir_); }
    const std::string& path() const { return windows_; }
    std::string native() const { return (dir_ / "bench.mdb").string(); }

private:
    std::filesystem::path dir_;
    std::string windows_;
};

std::string wordOf(int i)
{
    return "Word" + std::to_string(i);
}

void fill(Database& db)
{
    Transaction t(db);
    Recordset rs = db.openRecordset("tblKeyword");
    for (int i = 1; i <= Rows; ++i) {
        rs.addNew();
        rs.setField("WordID", i);
        rs.setField("KeyWord", wordOf(i));
        rs.setField("Flags", 2);
        rs.setField("WordNum", i);
        rs.update();
    }
    t.commit();
}

// A raw connection to a file the layer made, set up as the layer sets it up.
sqlite3* rawOpen(const std::string& native)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(native.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    orv::dao::registerTextCollation(db);
    sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE; PRAGMA cache_size=-8000", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// ---- interleaved comparisons

using Clock = std::chrono::steady_clock;
constexpr int Repetitions = 15;
constexpr int ReadRows = 50000;

// A side's start: the wall clock and the thread's processor time. On a
// machine shared with other work the wall time includes the waits for a
// core; the processor time is the work alone.
struct Start {
    Clock::time_point wall;
    double cpuMs;
};

double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Start startClock()
{
    return Start{Clock::now(), threadCpuMs()};
}

double lastCpuMs = 0;  // the processor time of the side last timed

// The wall time since `t0`; the processor time goes to lastCpuMs.
double msSince(const Start& t0)
{
    lastCpuMs = threadCpuMs() - t0.cpuMs;
    return std::chrono::duration<double, std::milli>(Clock::now() - t0.wall).count();
}

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return Spread{v[v.size() / 2], v.front(), v.back()};
}

// What one side read or wrote: rows and a checksum of their values.
struct Tally {
    long long rows = 0;
    std::uint64_t sum = 0;
    void add(long long v) { sum = sum * 1000003 + static_cast<std::uint64_t>(v); }
    void add(std::string_view t)
    {
        for (unsigned char c : t)
            sum = sum * 131 + c;
    }
    bool operator==(const Tally&) const = default;
};

void mustMatch(const char* work, const Tally& layer, const Tally& raw)
{
    if (!(layer == raw) || layer.rows == 0) {
        std::fprintf(stderr, "%s: the two sides did different work (rows %lld / %lld, sums %llx / %llx)\n", work,
                     layer.rows, raw.rows, static_cast<unsigned long long>(layer.sum),
                     static_cast<unsigned long long>(raw.sum));
        std::abort();
    }
}

// The processor times of the runs, in the order of the wall times.
std::vector<double> layerCpu, rawCpu;

void report(benchmark::State& state, const char* work, const std::vector<double>& layer,
            const std::vector<double>& raw, double bar)
{
    const Spread l = spreadOf(layer), r = spreadOf(raw);
    const double ratio = l.median / r.median;
    std::printf("RESULT %-34s layer %8.2f ms [%.2f..%.2f]  raw %8.2f ms [%.2f..%.2f]  ratio %.2f  bar %.1f  %s\n", work,
                l.median, l.low, l.high, r.median, r.low, r.high, ratio, bar, ratio <= bar ? "met" : "MISSED");
    const Spread lc = spreadOf(layerCpu), rc = spreadOf(rawCpu);
    const double cpuRatio = lc.median / rc.median;
    std::printf("       %-34s processor time: layer %8.2f ms [%.2f..%.2f]  raw %8.2f ms [%.2f..%.2f]  ratio %.2f  %s\n",
                "", lc.median, lc.low, lc.high, rc.median, rc.low, rc.high, cpuRatio,
                cpuRatio <= bar ? "met" : "MISSED");
    layerCpu.clear();
    rawCpu.clear();
    std::fflush(stdout);
    state.counters["layer_ms"] = l.median;
    state.counters["raw_ms"] = r.median;
    state.counters["ratio"] = ratio;
}

// Runs the two sides interleaved, the first side alternating.
template <class Layer, class Raw>
void interleave(Layer&& layerSide, Raw&& rawSide, std::vector<double>& layer, std::vector<double>& raw,
                int repetitions = Repetitions)
{
    for (int i = 0; i < repetitions; ++i) {
        if (i % 2 == 0) {
            layer.push_back(layerSide());
            layerCpu.push_back(lastCpuMs);
            raw.push_back(rawSide());
            rawCpu.push_back(lastCpuMs);
        } else {
            raw.push_back(rawSide());
            rawCpu.push_back(lastCpuMs);
            layer.push_back(layerSide());
            layerCpu.push_back(lastCpuMs);
        }
    }
}

void fillRaw(sqlite3* db, int rows)
{
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tblKeyword (WordID, KeyWord, Flags, WordNum) VALUES (?1, ?2, ?3, ?4)", -1,
                       &ins, nullptr);
    for (int i = 1; i <= rows; ++i) {
        const std::string w = wordOf(i);
        sqlite3_bind_int(ins, 1, i);
        sqlite3_bind_text(ins, 2, w.c_str(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 3, 2);
        sqlite3_bind_int(ins, 4, i);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// What a file holds, read raw: rows and a checksum in stored order.
Tally contents(const std::string& native)
{
    sqlite3* db = rawOpen(native);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT WordID, KeyWord, Flags, WordNum FROM tblKeyword ORDER BY WordID", -1, &q, nullptr);
    Tally t;
    while (sqlite3_step(q) == SQLITE_ROW) {
        ++t.rows;
        t.add(sqlite3_column_int64(q, 0));
        t.add(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)),
                               static_cast<std::size_t>(sqlite3_column_bytes(q, 1))));
        t.add(sqlite3_column_int64(q, 2));
        t.add(sqlite3_column_int64(q, 3));
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return t;
}

// Two files made by the layer with the same table; the raw side's is filled raw.
struct Pair {
    Scratch layerDir{"layer"};
    Scratch rawDir{"raw"};
    Database db;
    explicit Pair(int rows)
    {
        db = Database::create(layerDir.path(), defaultConnect());
        db.execute(KeywordTable);
        Database::create(rawDir.path(), defaultConnect()).execute(KeywordTable);
        if (rows > 0) {
            sqlite3* l = rawOpen(layerDir.native());
            fillRaw(l, rows);
            sqlite3_close(l);
            sqlite3* r = rawOpen(rawDir.native());
            fillRaw(r, rows);
            sqlite3_close(r);
        }
    }
};

// ---- whole-table reads: two SELECTs, every field of every row

const char* const ReadSelects[] = {"SELECT WordID, KeyWord, Flags, WordNum FROM tblKeyword",
                                   "SELECT WordID, KeyWord FROM tblKeyword WHERE Flags = 2 ORDER BY WordNum DESC"};

// How the layer's side reads: a dynaset or a forward-only recordset with
// every field by name, or a forward-only recordset with each row's fields
// by position in one call (fieldIndex once, fieldsAt per row), as a bulk
// reader such as the search build does.
enum class ReadForm { DynasetByName, ForwardOnlyByName, ForwardOnlyByPosition };

void BM_Reads(benchmark::State& state)
{
    const auto form = static_cast<ReadForm>(state.range(0));
    const RecordsetType type = form == ReadForm::DynasetByName ? RecordsetType::Dynaset : RecordsetType::ForwardOnly;
    Pair p(ReadRows);
    sqlite3* raw = rawOpen(p.rawDir.native());
    Tally layerTally, rawTally;
    std::vector<double> layer, rawTimes;
    for (auto _ : state) {
        interleave(
            [&] {
                Tally t;
                const Start t0 = startClock();
                for (const char* sql : ReadSelects) {
                    Recordset rs = p.db.openRecordset(sql, type);
                    const bool wide = rs.fieldNames().size() == 4;
                    if (form == ReadForm::ForwardOnlyByPosition) {
                        std::vector<int> at = {rs.fieldIndex("WordID"), rs.fieldIndex("KeyWord")};
                        if (wide) {
                            at.push_back(rs.fieldIndex("Flags"));
                            at.push_back(rs.fieldIndex("WordNum"));
                        }
                        std::vector<Value> row;
                        for (; !rs.eof(); rs.moveNext()) {
                            rs.fieldsAt(at, row);
                            ++t.rows;
                            t.add(row[0].toInt64());
                            t.add(row[1].text());
                            if (wide) {
                                t.add(row[2].toInt64());
                                t.add(row[3].toInt64());
                            }
                        }
                        continue;
                    }
                    for (; !rs.eof(); rs.moveNext()) {
                        ++t.rows;
                        t.add(rs.field("WordID").toInt64());
                        t.add(rs.field("KeyWord").text());
                        if (wide) {
                            t.add(rs.field("Flags").toInt64());
                            t.add(rs.field("WordNum").toInt64());
                        }
                    }
                }
                const double ms = msSince(t0);
                layerTally = t;
                return ms;
            },
            [&] {
                Tally t;
                const Start t0 = startClock();
                for (const char* sql : ReadSelects) {
                    sqlite3_stmt* q = nullptr;
                    sqlite3_prepare_v2(raw, sql, -1, &q, nullptr);
                    const bool wide = sqlite3_column_count(q) == 4;
                    while (sqlite3_step(q) == SQLITE_ROW) {
                        ++t.rows;
                        t.add(sqlite3_column_int64(q, 0));
                        const std::string word(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)),
                                               static_cast<std::size_t>(sqlite3_column_bytes(q, 1)));
                        t.add(word);
                        if (wide) {
                            t.add(sqlite3_column_int64(q, 2));
                            t.add(sqlite3_column_int64(q, 3));
                        }
                    }
                    sqlite3_finalize(q);
                }
                const double ms = msSince(t0);
                rawTally = t;
                return ms;
            },
            layer, rawTimes);
    }
    sqlite3_close(raw);
    mustMatch("reads", layerTally, rawTally);
    const char* const names[] = {"whole-table reads, dynaset", "reads, forward-only, by name",
                                 "reads, forward-only, by position"};
    report(state, names[static_cast<int>(form)], layer, rawTimes, 1.5);
}
BENCHMARK(BM_Reads)
    ->Arg(static_cast<int>(ReadForm::DynasetByName))
    ->Arg(static_cast<int>(ReadForm::ForwardOnlyByName))
    ->Arg(static_cast<int>(ReadForm::ForwardOnlyByPosition))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- 10,000 AddNew/Update in one transaction

void BM_AddNew(benchmark::State& state)
{
    Pair p(0);
    sqlite3* raw = rawOpen(p.rawDir.native());
    std::vector<double> layer, rawTimes;
    for (auto _ : state) {
        interleave(
            [&] {
                p.db.execute("DROP TABLE tblKeyword");
                p.db.execute(KeywordTable);
                const Start t0 = startClock();
                fill(p.db);
                return msSince(t0);
            },
            [&] {
                sqlite3_exec(raw, "DELETE FROM tblKeyword", nullptr, nullptr, nullptr);
                const Start t0 = startClock();
                fillRaw(raw, Rows);
                return msSince(t0);
            },
            layer, rawTimes);
    }
    sqlite3_close(raw);
    mustMatch("AddNew", contents(p.layerDir.native()), contents(p.rawDir.native()));
    report(state, "AddNew/Update, one transaction", layer, rawTimes, 1.5);
}
BENCHMARK(BM_AddNew)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The raw side's read of the rows it then writes: each with its values and
// rowid (`select` gives the columns of tblKeyword and the rowid last).
struct RawRow {
    sqlite3_int64 id;
    int wordId;
    std::string word;
    int flags;
    int wordNum;
};

std::vector<RawRow> rawRows(sqlite3* raw, const char* select)
{
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(raw, select, -1, &scan, nullptr);
    std::vector<RawRow> rows;
    while (sqlite3_step(scan) == SQLITE_ROW) {
        const auto* w = reinterpret_cast<const char*>(sqlite3_column_text(scan, 1));
        rows.push_back(RawRow{sqlite3_column_int64(scan, 4), sqlite3_column_int(scan, 0),
                              std::string(w, static_cast<std::size_t>(sqlite3_column_bytes(scan, 1))),
                              sqlite3_column_int(scan, 2), sqlite3_column_int(scan, 3)});
    }
    sqlite3_finalize(scan);
    return rows;
}

// ---- 10,000 Edit/Update (each under its row lock) in one transaction

void BM_Edit(benchmark::State& state)
{
    Pair p(Rows);
    sqlite3* raw = rawOpen(p.rawDir.native());
    int layerRound = 0, rawRound = 0;
    std::vector<double> layer, rawTimes;
    for (auto _ : state) {
        interleave(
            [&] {
                ++layerRound;
                const Start t0 = startClock();
                Transaction t(p.db);
                Recordset rs = p.db.openRecordset("SELECT * FROM tblKeyword");
                for (; !rs.eof(); rs.moveNext()) {
                    rs.edit();
                    rs.setField("Flags", layerRound);
                    rs.update();
                }
                t.commit();
                return msSince(t0);
            },
            [&] {
                ++rawRound;
                const Start t0 = startClock();
                sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                // The same work: read the rows with their values, write each one.
                sqlite3_stmt* upd = nullptr;
                sqlite3_prepare_v2(raw, "UPDATE tblKeyword SET Flags = ?1 WHERE rowid = ?2", -1, &upd, nullptr);
                std::vector<RawRow> rows = rawRows(raw, "SELECT *, rowid FROM tblKeyword");
                for (auto& row : rows) {
                    row.flags = rawRound;
                    sqlite3_bind_int(upd, 1, row.flags);
                    sqlite3_bind_int64(upd, 2, row.id);
                    sqlite3_step(upd);
                    sqlite3_reset(upd);
                }
                sqlite3_finalize(upd);
                sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
                return msSince(t0);
            },
            layer, rawTimes);
    }
    sqlite3_close(raw);
    mustMatch("Edit", contents(p.layerDir.native()), contents(p.rawDir.native()));
    report(state, "Edit/Update with row locks, one txn", layer, rawTimes, 2.0);
}
BENCHMARK(BM_Edit)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- one transaction's Edits, or Deletes, of 40,000 rows' neighbours, every
// second row and in a scattered order

constexpr int ShapeRows = 40000;
constexpr int ShapeRepetitions = 5;

enum class Shape { Neighbours, EverySecond, Scattered };
enum class Change { Edit, Delete };

struct ShapeSql {
    const char* name;
    const char* layer;  // the layer's SELECT
    const char* raw;    // the raw side's, the same rows in the same order
    int rows;
};

ShapeSql shapeSql(Shape shape)
{
    switch (shape) {
    case Shape::Neighbours:
        return {"neighbouring rows", "SELECT * FROM tblKeyword ORDER BY WordID",
                "SELECT *, rowid FROM tblKeyword ORDER BY WordID", ShapeRows};
    case Shape::EverySecond:
        return {"every second row", "SELECT * FROM tblKeyword WHERE WordID Mod 2 = 0 ORDER BY WordID",
                "SELECT *, rowid FROM tblKeyword WHERE WordID % 2 = 0 ORDER BY WordID", ShapeRows / 2};
    case Shape::Scattered:
        // 40009 is a prime above the row count: every row, each once.
        return {"scattered order", "SELECT * FROM tblKeyword ORDER BY (WordID * 7919) Mod 40009",
                "SELECT *, rowid FROM tblKeyword ORDER BY (WordID * 7919) % 40009", ShapeRows};
    }
    return {};
}

// The layer's time per row of the neighbouring rows, by change, for the
// ratio of the others (the neighbours run first).
double neighbourUs[2] = {0, 0};

void BM_Shape(benchmark::State& state)
{
    const auto change = static_cast<Change>(state.range(0));
    const auto shape = static_cast<Shape>(state.range(1));
    const ShapeSql sql = shapeSql(shape);
    Pair p(ShapeRows);
    sqlite3* raw = rawOpen(p.rawDir.native());
    // Deletes start each round from the whole table, filled outside the time.
    auto refill = [&](sqlite3* db) {
        sqlite3_exec(db, "DELETE FROM tblKeyword", nullptr, nullptr, nullptr);
        fillRaw(db, ShapeRows);
    };
    int layerRound = 0, rawRound = 0;
    Tally layerWork, rawWork;  // the rows each side changed, in its order
    std::vector<double> layer, rawTimes;
    for (auto _ : state) {
        interleave(
            [&] {
                ++layerRound;
                if (change == Change::Delete) {
                    sqlite3* l = rawOpen(p.layerDir.native());
                    refill(l);
                    sqlite3_close(l);
                }
                Tally work;
                const Start t0 = startClock();
                Transaction t(p.db);
                Recordset rs = p.db.openRecordset(sql.layer);
                for (; !rs.eof(); rs.moveNext()) {
                    ++work.rows;
                    work.add(rs.field("WordID").toInt64());
                    if (change == Change::Edit) {
                        rs.edit();
                        rs.setField("Flags", layerRound);
                        rs.update();
                    } else {
                        rs.deleteRecord();
                    }
                }
                t.commit();
                const double ms = msSince(t0);
                layerWork = work;
                return ms;
            },
            [&] {
                ++rawRound;
                if (change == Change::Delete)
                    refill(raw);
                Tally work;
                const Start t0 = startClock();
                sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                // The same work: read the rows with their values, write or delete each one.
                sqlite3_stmt* write = nullptr;
                sqlite3_prepare_v2(raw,
                                   change == Change::Edit ? "UPDATE tblKeyword SET Flags = ?1 WHERE rowid = ?2"
                                                          : "DELETE FROM tblKeyword WHERE rowid = ?2",
                                   -1, &write, nullptr);
                std::vector<RawRow> rows = rawRows(raw, sql.raw);
                for (auto& row : rows) {
                    row.flags = rawRound;
                    if (change == Change::Edit)
                        sqlite3_bind_int(write, 1, row.flags);
                    sqlite3_bind_int64(write, 2, row.id);
                    if (sqlite3_step(write) == SQLITE_DONE && sqlite3_changes(raw) == 1) {
                        ++work.rows;
                        work.add(row.wordId);
                    }
                    sqlite3_reset(write);
                }
                sqlite3_finalize(write);
                sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
                const double ms = msSince(t0);
                rawWork = work;
                return ms;
            },
            layer, rawTimes, ShapeRepetitions);
    }
    sqlite3_close(raw);
    // Both sides changed the same rows in the same order, and the files hold
    // the same rows after (none after deleting every row).
    const char* what = change == Change::Edit ? "Edit" : "Delete";
    mustMatch(what, layerWork, rawWork);
    const Tally layerLeft = contents(p.layerDir.native()), rawLeft = contents(p.rawDir.native());
    if (layerWork.rows != sql.rows || !(layerLeft == rawLeft)) {
        std::fprintf(stderr, "%s, %s: rows changed %lld, not %d, or the files differ after\n", what, sql.name,
                     layerWork.rows, sql.rows);
        std::abort();
    }
    const std::string work = std::string(what) + ", " + sql.name + ", one txn";
    const Spread l = spreadOf(layer);
    const double us = l.median * 1000.0 / sql.rows;
    double& base = neighbourUs[static_cast<int>(change)];
    if (shape == Shape::Neighbours)
        base = us;
    std::printf("PERROW %-34s layer %8.2f us a row [%.2f..%.2f]", work.c_str(), us, l.low * 1000.0 / sql.rows,
                l.high * 1000.0 / sql.rows);
    if (shape != Shape::Neighbours && base > 0)
        std::printf("  %.2f x the neighbouring rows'  bar 3.0  %s", us / base, us / base <= 3.0 ? "met" : "MISSED");
    std::printf("\n");
    // Beside raw SQLite the bar is the band of the Edit comparison above
    // (its one lock call per Edit on a shared open).
    report(state, work.c_str(), layer, rawTimes, 2.5);
}
BENCHMARK(BM_Shape)
    ->Args({static_cast<int>(Change::Edit), static_cast<int>(Shape::Neighbours)})
    ->Args({static_cast<int>(Change::Edit), static_cast<int>(Shape::EverySecond)})
    ->Args({static_cast<int>(Change::Edit), static_cast<int>(Shape::Scattered)})
    ->Args({static_cast<int>(Change::Delete), static_cast<int>(Shape::Neighbours)})
    ->Args({static_cast<int>(Change::Delete), static_cast<int>(Shape::EverySecond)})
    ->Args({static_cast<int>(Change::Delete), static_cast<int>(Shape::Scattered)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- one transaction's Edits of every second row of 2N rows, beside a real
// second process that holds one row of the table in edit (another author's
// item editor) or holds none, and that process's Edit (of another table's
// row, cancelled) and one-row read, timed in it while the transaction holds
// its rows, and before the transaction begins

constexpr int ApartRepetitions = 5;
constexpr int OtherCalls = 50;

// The second process: opens the catalogue, holds row WordID 1 in edit when
// asked (`holds`), reports 0; then for each 1 it is sent times OtherCalls
// Edits of tblOther's row and as many one-row reads, reporting the medians
// in hundredths of a microsecond (Edit, then read); 0 ends it.
void otherProcess(orv::testing::Child& c, const std::string& path, bool holds)
{
    Database db = Database::open(path, OpenOptions{}, defaultConnect());
    Recordset held = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 1");
    if (holds)
        held.edit();
    Recordset other = db.openRecordset("tblOther");
    c.report(0);
    while (c.receive() == 1) {
        std::vector<double> edits, reads;
        for (int i = 0; i < OtherCalls; ++i) {
            const Start t0 = startClock();
            other.edit();
            other.cancelUpdate();
            edits.push_back(msSince(t0));
            const Start t1 = startClock();
            Recordset one = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = 7");
            const bool read = !one.eof() && one.field("WordNum").toInt() > 0;
            reads.push_back(msSince(t1));
            if (!read)
                ::_exit(4);
        }
        c.report(static_cast<int>(spreadOf(edits).median * 1e5));
        c.report(static_cast<int>(spreadOf(reads).median * 1e5));
    }
}

void BM_RowsApart(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool holder = state.range(1) != 0;
    Scratch dir("apart");
    {
        Database db = Database::create(dir.path(), defaultConnect());
        db.execute(KeywordTable);
        db.execute("CREATE TABLE tblOther ( [Id] INTEGER, [Note] TEXT (50) )");
        sqlite3* l = rawOpen(dir.native());
        fillRaw(l, 2 * n);
        sqlite3_exec(l, "INSERT INTO tblOther VALUES (1, 'x')", nullptr, nullptr, nullptr);
        sqlite3_close(l);
    }
    orv::testing::Child other([&](orv::testing::Child& c) { otherProcess(c, dir.path(), holder); });
    if (other.receive() != 0)
        std::abort();
    auto otherTimes = [&](std::vector<double>& edits, std::vector<double>& reads) {
        other.send(1);
        edits.push_back(other.receive() / 1e5);
        reads.push_back(other.receive() / 1e5);
    };
    Database db = Database::open(dir.path(), OpenOptions{}, defaultConnect());
    std::vector<double> layer, aloneEdits, aloneReads, duringEdits, duringReads;
    int round = 100;  // above the fill's Flags
    for (auto _ : state) {
        for (int i = 0; i < ApartRepetitions; ++i) {
            ++round;
            otherTimes(aloneEdits, aloneReads);
            int edited = 0;
            const Start t0 = startClock();
            Transaction t(db);
            for (Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID Mod 2 = 0 ORDER BY WordID");
                 !rs.eof(); rs.moveNext()) {
                rs.edit();
                rs.setField("Flags", round);
                rs.update();
                ++edited;
            }
            double ms = msSince(t0);
            otherTimes(duringEdits, duringReads);
            const Start t1 = startClock();
            t.commit();
            ms += msSince(t1);
            layer.push_back(ms);
            const int stored =
                db.openRecordset("SELECT count(*) AS n FROM tblKeyword WHERE Flags = ?", {Value(round)}).field("n").toInt();
            if (edited != n || stored != n) {
                std::fprintf(stderr, "rows apart: %d edited, %d stored, not %d\n", edited, stored, n);
                std::abort();
            }
        }
    }
    other.send(0);
    other.finish();
    const Spread l = spreadOf(layer), ae = spreadOf(aloneEdits), ar = spreadOf(aloneReads),
                 de = spreadOf(duringEdits), dr = spreadOf(duringReads);
    std::printf("APART N=%-6d %-13s txn %9.2f ms [%.2f..%.2f] %6.2f us a row | other's Edit %7.3f ms [%.3f..%.3f] "
                "(%.3f without T) read %7.3f ms [%.3f..%.3f] (%.3f without T)\n",
                n, holder ? "row held" : "none held", l.median, l.low, l.high, l.median * 1000.0 / n, de.median,
                de.low, de.high, ae.median, dr.median, dr.low, dr.high, ar.median);
    std::fflush(stdout);
    state.counters["layer_ms"] = l.median;
}
BENCHMARK(BM_RowsApart)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({40000, 0})
    ->Args({40000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- saves outside a transaction: 1,000 Edit/Update of one row each, each
// Update its own commit (an item editor's Save), against raw SQLite's
// UPDATE of the row read, each its own autocommit

constexpr int Saves = 1000;

void BM_SaveRows(benchmark::State& state)
{
    Pair p(Rows);
    sqlite3* raw = rawOpen(p.rawDir.native());
    int layerRound = 0, rawRound = 0;
    Tally layerWork, rawWork;
    std::vector<double> layer, rawTimes;
    for (auto _ : state) {
        interleave(
            [&] {
                ++layerRound;
                Tally work;
                const Start t0 = startClock();
                Recordset rs = p.db.openRecordset("SELECT * FROM tblKeyword WHERE WordID <= 1000 ORDER BY WordID");
                for (; !rs.eof(); rs.moveNext()) {
                    rs.edit();
                    rs.setField("Flags", layerRound);
                    rs.update();
                    ++work.rows;
                    work.add(rs.field("WordID").toInt64());
                }
                const double ms = msSince(t0);
                layerWork = work;
                return ms;
            },
            [&] {
                ++rawRound;
                Tally work;
                const Start t0 = startClock();
                sqlite3_stmt* upd = nullptr;
                sqlite3_prepare_v2(raw, "UPDATE tblKeyword SET Flags = ?1 WHERE rowid = ?2", -1, &upd, nullptr);
                std::vector<RawRow> rows = rawRows(raw, "SELECT *, rowid FROM tblKeyword WHERE WordID <= 1000 ORDER BY WordID");
                for (auto& row : rows) {
                    sqlite3_bind_int(upd, 1, rawRound);
                    sqlite3_bind_int64(upd, 2, row.id);
                    if (sqlite3_step(upd) == SQLITE_DONE && sqlite3_changes(raw) == 1) {
                        ++work.rows;
                        work.add(row.wordId);
                    }
                    sqlite3_reset(upd);
                }
                sqlite3_finalize(upd);
                const double ms = msSince(t0);
                rawWork = work;
                return ms;
            },
            layer, rawTimes, 9);
    }
    sqlite3_close(raw);
    mustMatch("Save", layerWork, rawWork);
    if (layerWork.rows != Saves)
        std::abort();
    mustMatch("Save, the files after", contents(p.layerDir.native()), contents(p.rawDir.native()));
    report(state, "1,000 saves, each its own commit", layer, rawTimes, 2.0);
}
BENCHMARK(BM_SaveRows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- 10,000 keyed lookups, each its own query as the system writes them

void BM_Lookup(benchmark::State& state)
{
    Pair p(Rows);
    sqlite3* raw = rawOpen(p.rawDir.native());
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(raw, "SELECT * FROM tblKeyword WHERE WordID = ?1", -1, &q, nullptr);
    Tally layerTally, rawTally;
    std::vector<double> layer, rawTimes;
    for (auto _ : state) {
        interleave(
            [&] {
                Tally t;
                const Start t0 = startClock();
                for (int i = 1; i <= Rows; ++i) {
                    Recordset rs = p.db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(i)});
                    if (!rs.eof()) {
                        ++t.rows;
                        t.add(rs.field("KeyWord").text());
                    }
                }
                const double ms = msSince(t0);
                layerTally = t;
                return ms;
            },
            [&] {
                Tally t;
                const Start t0 = startClock();
                for (int i = 1; i <= Rows; ++i) {
                    sqlite3_bind_int(q, 1, i);
                    if (sqlite3_step(q) == SQLITE_ROW) {
                        ++t.rows;
                        const auto* w = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
                        t.add(std::string(w, static_cast<std::size_t>(sqlite3_column_bytes(q, 1))));
                    }
                    sqlite3_reset(q);
                }
                const double ms = msSince(t0);
                rawTally = t;
                return ms;
            },
            layer, rawTimes);
    }
    sqlite3_finalize(q);
    sqlite3_close(raw);
    mustMatch("lookups", layerTally, rawTally);
    report(state, "keyed lookups, one query each", layer, rawTimes, 1.5);
}
BENCHMARK(BM_Lookup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- 1,000 saves outside a transaction: each an Edit and Update of one row
// found by its key, with its own synced commit (what a window's save
// makes); the raw side reads the row by key and writes it in a transaction
// of its own.

void BM_Save(benchmark::State& state)
{
    Pair p(Rows);
    sqlite3* raw = rawOpen(p.rawDir.native());
    sqlite3_stmt* q = nullptr;
    sqlite3_stmt* upd = nullptr;
    sqlite3_prepare_v2(raw, "SELECT *, rowid FROM tblKeyword WHERE WordID = ?1", -1, &q, nullptr);
    sqlite3_prepare_v2(raw, "UPDATE tblKeyword SET WordNum = ?1 WHERE rowid = ?2", -1, &upd, nullptr);
    int layerRound = 0, rawRound = 0;
    std::vector<double> layer, rawTimes;
    for (auto _ : state) {
        interleave(
            [&] {
                ++layerRound;
                const Start t0 = startClock();
                for (int i = 1; i <= Saves; ++i) {
                    Recordset rs = p.db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = ?", {Value(i * 7)});
                    rs.edit();
                    rs.setField("WordNum", layerRound * 100000 + i);
                    rs.update();
                }
                return msSince(t0);
            },
            [&] {
                ++rawRound;
                const Start t0 = startClock();
                for (int i = 1; i <= Saves; ++i) {
                    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                    sqlite3_bind_int(q, 1, i * 7);
                    sqlite3_int64 id = 0;
                    if (sqlite3_step(q) == SQLITE_ROW)
                        id = sqlite3_column_int64(q, 4);
                    sqlite3_reset(q);
                    sqlite3_bind_int(upd, 1, rawRound * 100000 + i);
                    sqlite3_bind_int64(upd, 2, id);
                    sqlite3_step(upd);
                    sqlite3_reset(upd);
                    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
                }
                return msSince(t0);
            },
            layer, rawTimes);
    }
    sqlite3_finalize(q);
    sqlite3_finalize(upd);
    sqlite3_close(raw);
    mustMatch("saves", contents(p.layerDir.native()), contents(p.rawDir.native()));
    report(state, "saves, one Edit/Update each", layer, rawTimes, 2.0);
}
BENCHMARK(BM_Save)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- 1,000 opens and closes of a catalogue without a password (the
// password's deliberately slow check would hide the rest): the layer's
// open (the folder watch, the first page mapped, the lock file made, locked
// and mapped, the connection set up and the password record read) and its
// close (the lock file removed), against raw SQLite opening the file,
// reading the same record and closing it.

constexpr int OpenCloseCycles = 1000;

void BM_OpenClose(benchmark::State& state)
{
    Scratch layerDir{"open-layer"}, rawDir{"open-raw"};
    Database::create(layerDir.path(), "").execute(KeywordTable);
    Database::create(rawDir.path(), "").execute(KeywordTable);
    const std::string rawFile = rawDir.native();
    Tally layerTally, rawTally;
    std::vector<double> layer, rawTimes;
    for (auto _ : state) {
        interleave(
            [&] {
                Tally t;
                const Start t0 = startClock();
                for (int i = 0; i < OpenCloseCycles; ++i) {
                    Database db = Database::open(layerDir.path(), OpenOptions{}, "");
                    t.rows += db.isOpen() ? 1 : 0;
                    db.close();
                }
                const double ms = msSince(t0);
                layerTally = t;
                return ms;
            },
            [&] {
                Tally t;
                const Start t0 = startClock();
                for (int i = 0; i < OpenCloseCycles; ++i) {
                    sqlite3* db = nullptr;
                    sqlite3_open_v2(rawFile.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
                    sqlite3_stmt* q = nullptr;
                    sqlite3_prepare_v2(db, "SELECT name, value FROM orv_meta WHERE name IN ('pwd.salt', 'pwd.hash')",
                                       -1, &q, nullptr);
                    while (sqlite3_step(q) == SQLITE_ROW) {
                    }
                    t.rows += sqlite3_finalize(q) == SQLITE_OK ? 1 : 0;
                    sqlite3_close(db);
                }
                const double ms = msSince(t0);
                rawTally = t;
                return ms;
            },
            layer, rawTimes);
    }
    mustMatch("open/close", layerTally, rawTally);
    report(state, "1,000 opens and closes", layer, rawTimes, 7.0);
}
BENCHMARK(BM_OpenClose)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- eight writers stepping one counter at once, against one writer doing
// the same number of steps: what waiting in line for the writer lock costs.

constexpr int CounterSteps = 400;

void stepInProcesses(const std::string& path, int writers)
{
    std::vector<pid_t> pids;
    for (int w = 0; w < writers; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int status = 0;
            try {
                Database db = Database::open(path, OpenOptions{}, defaultConnect());
                for (int i = 0; i < CounterSteps / writers; ++i)
                    db.stepCounter("ChoiceNumber");
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();  // a writer failed: the measurement means nothing
    }
}

void BM_Counter_Writers(benchmark::State& state)
{
    Scratch s(("counter-" + std::to_string(state.range(0))).c_str());
    {
        Database db = Database::create(s.path(), defaultConnect());
        db.execute("CREATE TABLE tblParams ( [Parameter] TEXT (50), [IntVal] INTEGER, [StrVal] TEXT (50) )");
    }
    for (auto _ : state)
        stepInProcesses(s.path(), static_cast<int>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * CounterSteps);
}
BENCHMARK(BM_Counter_Writers)->Arg(1)->Arg(8)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the content check: another program's change of the file's metadata
// (chmod here) during a write transaction moves the file's change time; the
// commit's look then reads again every page this process knows (read or
// wrote since SQLite last let go of its pages, which it does at a
// statement's or transaction's begin once they are more than twice its
// cache) to tell it from a write. A commit of `rows` rows into a fresh file
// (holding `before` rows more, stored and read whole by this process first,
// so that it knows each of their pages), with a chmod after its last row and
// without, in turns; the difference is the check. The chmod's own call is
// not timed. A transaction that SQLite's pages hold whole has written
// nothing into the file before its commit: the pages known are those read.
//
// Measured (RelWithDebInfo, taskset -c 11 of the shared 15-core machine,
// load average 4.5 to 8 from other builds; three runs of 15 pairs each,
// medians of the processor time, the runs' spread in brackets): a commit
// of 1 row +0.01 ms [0.01..0.02]; of 60,000 rows into a fresh file (4 MB,
// nothing of it known before the commit) +0.04 to +0.60 ms; of 1 row
// beside 60,000 rows read whole first (about 990 pages known) +2.7 to
// +3.9 ms, once, at the first look after the chmod. Without a change of
// the file's stamp no page is read again.
//
// The guard that settles a moved stamp by the content (this build) beside
// the build before (which took any moved change time for another
// program's write), both RelWithDebInfo, six runs each in turns on core
// 11, load average 4.6 to 17: the medians of the runs' ratios to raw SQLite
// (lowest..highest), wall time, before / after: dynaset reads 1.47
// [1.25..1.54] / 1.46 [1.43..1.51], forward-only by name 1.35 [1.29..1.36]
// / 1.38 [1.30..1.45], by position 1.39 [1.35..1.49] / 1.42 [1.40..1.47],
// AddNew 1.39 [1.28..1.92] / 1.33 [0.99..1.34], Edit in a transaction 2.24
// [2.00..2.41] / 2.16 [2.08..2.37], look-ups 1.18 [1.15..1.18] / 1.19
// [1.18..1.25], saves outside a transaction 1.08 [1.00..1.21] / 1.10
// [1.07..1.23], 1,000 opens and closes 5.00 [4.47..6.57] / 4.40
// [3.86..4.92]; 400 counter steps (ms), 1 writer 523 [422..833] / 542
// [435..801], 8 writers 717 [542..1703] / 716 [445..838]. Ten more runs of
// the reads alone: forward-only by name 1.33 [1.12..1.39] / 1.38
// [1.28..1.62], by position 1.38 [1.31..1.41] / 1.40 [1.33..1.50], dynaset
// 1.46 [1.22..1.74] / 1.48 [1.41..1.57]; the instructions a forward-only
// read makes (callgrind, 750,000 rows) grew by 0.08 % (about 4.5 a row).
//
// Beside a catalogue of 500 MB (BM_ContentCheckLarge) the build before read
// again every page of the whole read, 500 MB, at the commit after chmod;
// this build reads again what the transaction read and wrote (SQLite let go
// of its pages as the transaction began). The build before and this one,
// RelWithDebInfo, five runs each in turns on core 11 of the shared machine
// (load average 1.3 to 16), the medians of the runs' medians (lowest..
// highest), wall time, ms, before / after; cold: the file dropped from the
// system's page cache after the chmod (posix_fadvise; the machine's
// virtual disk is cached by its host, so only the first cold run of each
// program reads from the disk itself: 1,130 to 1,540 ms before, the
// slowest of this build 5.3 ms):
//   1 row beside 500 MB, warm: after chmod 102.8 [94.1..139.6] / 2.9
//   [2.0..4.9], without 2.7 [2.2..3.2] / 2.5 [2.0..4.0]
//   1 row beside 500 MB, cold: after chmod 144.4 [102.4..176.2] / 3.2
//   [2.4..3.9], without 2.3 [1.6..3.5] / 2.4 [1.6..3.3]
//   1 row beside 4 MB, warm: after chmod 4.0 [3.0..5.5] / 4.2 [3.0..4.3],
//   without 2.4 [1.8..3.4] / 2.2 [1.8..2.9]
//   1 row beside 4 MB, cold: after chmod 4.7 [4.2..8.5] / 4.4 [4.1..6.3],
//   without 2.2 [1.7..2.8] / 2.0 [1.8..2.9]
// The same runs' ratios to raw SQLite, wall time: dynaset reads 1.38
// [1.35..1.39] / 1.38 [1.35..1.40], forward-only by name 1.26 [1.21..1.42] /
// 1.33 [1.32..1.39], by position 1.31 [1.24..1.46] / 1.31 [1.31..1.36], Edit
// in a transaction 2.25 [1.96..2.53] / 2.32 [2.10..2.62], saves outside a
// transaction 1.04 [1.02..1.13] / 1.03 [0.98..1.07] and 1.09 [1.03..1.22] /
// 1.05 [1.00..1.12]. Six more runs of the reads alone, all eleven: dynaset
// 1.38 [1.35..1.55] / 1.38 [1.21..1.40], forward-only by name 1.29
// [1.21..1.42] / 1.34 [1.26..1.39], by position 1.31 [1.24..1.53] / 1.34
// [1.23..1.38].

// The file's pages out of the system's page cache (cold), so that what is
// read again comes from the disk. A child process does it: a descriptor of
// the file closed in this one would let go of the locks SQLite and the
// layer hold on it.
void dropFromPageCache(const std::string& native)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        std::abort();
    if (pid == 0) {
        const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
        ::_exit(fd >= 0 && ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
}

void BM_ContentCheck(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const int before = static_cast<int>(state.range(1));
    const bool cold = state.range(2) != 0;
    std::vector<double> after, plain;
    layerCpu.clear();
    rawCpu.clear();
    std::uintmax_t bytes = 0;
    const auto commitOf = [&](bool chmodFirst) {
        Scratch s(("check-" + std::to_string(rows)).c_str());
        Database::create(s.path(), "").execute(KeywordTable);
        const auto add = [](Database& db, int first, int count) {
            db.beginTrans();
            Recordset rs = db.openRecordset("tblKeyword");
            for (int i = first; i < first + count; ++i) {
                rs.addNew();
                rs.setField("WordID", i);
                rs.setField("KeyWord", wordOf(i) + std::string(32, 'k'));
                rs.update();
            }
        };
        if (before > 0) {
            Database db = Database::open(s.path(), OpenOptions{}, "");
            add(db, 1, before);
            db.commitTrans();
        }
        Database db = Database::open(s.path(), OpenOptions{}, "");
        long long seen = 0;
        for (Recordset all = db.openRecordset("SELECT * FROM tblKeyword", RecordsetType::ForwardOnly); !all.eof();
             all.moveNext())
            ++seen;
        if (seen != before)
            std::abort();
        add(db, before + 1, rows);
        if (chmodFirst && ::chmod(s.native().c_str(), 0664) != 0)
            std::abort();
        if (cold)
            dropFromPageCache(s.native());
        const Start t0 = startClock();
        db.commitTrans();
        const double ms = msSince(t0);
        bytes = std::filesystem::file_size(s.native());
        return ms;
    };
    for (auto _ : state)
        interleave([&] { return commitOf(true); }, [&] { return commitOf(false); }, after, plain);
    const Spread a = spreadOf(after), p = spreadOf(plain), ac = spreadOf(layerCpu), pc = spreadOf(rawCpu);
    std::printf("CONTENT commit of %6d rows beside %6d read (%8ju bytes, %s): after chmod %7.2f ms [%.2f..%.2f] "
                "cpu %6.2f [%.2f..%.2f]  without %7.2f ms [%.2f..%.2f] cpu %6.2f [%.2f..%.2f]  the check: %+.2f ms, cpu %+.2f ms\n",
                rows, before, bytes, cold ? "cold" : "warm", a.median, a.low, a.high, ac.median, ac.low, ac.high,
                p.median, p.low, p.high, pc.median, pc.low, pc.high, a.median - p.median, ac.median - pc.median);
    layerCpu.clear();
    rawCpu.clear();
}
BENCHMARK(BM_ContentCheck)
    ->Args({1, 0, 0})
    ->Args({60000, 0, 0})
    ->Args({1, 60000, 0})
    ->Args({1, 60000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same commit of one row beside a catalogue of about 500 MB (366,000
// rows of 1,300 bytes, three a page), read whole by this process first
// through a forward-only recordset; the file's pages in the system's page
// cache (warm) or dropped from it after the chmod (cold). The file is made
// once (raw SQLite) and each run adds its row to it; the mode goes back and
// forth between two values, so that each chmod is a change.
constexpr int LargeRows = 366000;
constexpr int LargeRepetitions = 5;

const Scratch& largeCatalogue()
{
    // Removed at the program's end.
    static const Scratch s("check-large");
    static const bool made = [] {
        Database::create(s.path(), "")
            .execute("CREATE TABLE tblBig ([ID] LONG, [N] LONG, [Body] MEMO, CONSTRAINT PrimaryKey PRIMARY KEY ([ID]))");
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(s.native().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            std::abort();
        registerTextCollation(raw);
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO tblBig (ID, N, Body) VALUES (?1, 0, ?2)", -1, &ins, nullptr);
        std::string body(1300, 'b');
        for (int i = 1; i <= LargeRows; ++i) {
            const std::string id = std::to_string(i);
            body.replace(0, id.size(), id);
            sqlite3_bind_int(ins, 1, i);
            sqlite3_bind_text(ins, 2, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
            if (sqlite3_step(ins) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_close(raw);
        return true;
    }();
    (void)made;
    return s;
}

void BM_ContentCheckLarge(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    const Scratch& s = largeCatalogue();
    static int added = 0;
    static bool widened = false;
    std::vector<double> after, plain;
    layerCpu.clear();
    rawCpu.clear();
    const auto commitOf = [&](bool chmodFirst) {
        Database db = Database::open(s.path(), OpenOptions{}, "");
        long long seen = 0;
        for (Recordset all = db.openRecordset("SELECT ID, Body FROM tblBig", RecordsetType::ForwardOnly); !all.eof();
             all.moveNext())
            ++seen;
        if (seen != LargeRows + added)
            std::abort();
        db.beginTrans();
        {
            Recordset rs = db.openRecordset("SELECT * FROM tblBig WHERE ID = 0");
            rs.addNew();
            rs.setField("ID", LargeRows + ++added);
            rs.setField("N", 0);
            rs.setField("Body", std::string("one row"));
            rs.update();
        }
        if (chmodFirst) {
            widened = !widened;
            if (::chmod(s.native().c_str(), widened ? 0664 : 0644) != 0)
                std::abort();
        }
        if (cold)
            dropFromPageCache(s.native());
        const Start t0 = startClock();
        db.commitTrans();
        return msSince(t0);
    };
    for (auto _ : state)
        interleave([&] { return commitOf(true); }, [&] { return commitOf(false); }, after, plain, LargeRepetitions);
    const Spread a = spreadOf(after), p = spreadOf(plain), ac = spreadOf(layerCpu), pc = spreadOf(rawCpu);
    std::printf("CONTENT commit of      1 rows beside %6d read (%8ju bytes, %s): after chmod %7.2f ms [%.2f..%.2f] "
                "cpu %6.2f [%.2f..%.2f]  without %7.2f ms [%.2f..%.2f] cpu %6.2f [%.2f..%.2f]  the check: %+.2f ms, cpu %+.2f ms\n",
                LargeRows + added, static_cast<std::uintmax_t>(std::filesystem::file_size(s.native())),
                cold ? "cold" : "warm", a.median, a.low, a.high, ac.median, ac.low, ac.high, p.median, p.low, p.high,
                pc.median, pc.low, pc.high, a.median - p.median, ac.median - pc.median);
    std::fflush(stdout);
    layerCpu.clear();
    rawCpu.clear();
}
BENCHMARK(BM_ContentCheckLarge)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
