// The layer beside raw prepared SQLite statements doing the same work on
// the same kind of file (same table definition, collation and journal mode),
// and eight processes stepping one counter at once beside one process doing
// as many steps.
//
// Measured in one run of a Release build (10,000 rows; wall time, CPU time
// beside it), `--benchmark_repetitions=5 --benchmark_report_aggregates_only`,
// medians, on a shared 8-core virtual machine at load average about 1 to 3:
//
//   work                                  layer             raw SQLite        ratio (wall)
//   AddNew/Update, one transaction        21.5 ms (19.6)    16.6 ms (13.9)    1.30
//   Edit/Update with row locks, one txn   24.0 ms (20.3)    14.1 ms (11.8)    1.70
//   keyed lookups, one query each          202 ms (201)       176 ms (176)    1.15
//
//   400 counter steps (stepCounter)       1 writer: 628 ms   8 writers: 623 ms   1.01 of the throughput
//
// Single repetitions vary with the synced writes of each commit: on a busier
// machine runs gave Edit 1.25 to 1.76 (2.4 in a burst of load) and AddNew
// 1.32 to 1.85.
//
// Each Edit takes its row's lock with a compare-and-swap on the row table
// that every process maps from the lock file; no system call is made unless
// the slot is held by another owner, whose liveness is then looked up. (With
// one fcntl call per Edit, as on network file systems, Edit stayed at 3 to 4.)
// The rest of the layer's work per row (reading the rows, finding fields,
// building the statement, the lock's bookkeeping) comes to some 1.7 times
// raw SQLite's instructions. AddNew takes no row locks: most of its extra
// time is the recordset's own copy of each added row (fresh memory, page
// faults). In a write transaction Edit reads a row again only when it may
// have changed (read before the transaction began, or changed by this
// process since). Eight writers hand the writer lock on in arrival order:
// each hand-over wakes the next writer, which costs throughput but never a
// failed step.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dao/database.h"
#include "platform/dao/textcollation.h"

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

// ---- 10,000 AddNew/Update in one transaction

void BM_AddNew_Layer(benchmark::State& state)
{
    Scratch s("add-layer");
    Database db = Database::create(s.path(), defaultConnect());
    db.execute(KeywordTable);
    for (auto _ : state) {
        state.PauseTiming();
        db.execute("DROP TABLE tblKeyword");
        db.execute(KeywordTable);
        state.ResumeTiming();
        fill(db);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_AddNew_Layer)->Unit(benchmark::kMillisecond);

void BM_AddNew_Raw(benchmark::State& state)
{
    Scratch s("add-raw");
    Database::create(s.path(), defaultConnect()).execute(KeywordTable);
    sqlite3* db = rawOpen(s.native());
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM tblKeyword", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tblKeyword (WordID, KeyWord, Flags, WordNum) VALUES (?1, ?2, ?3, ?4)", -1,
                           &ins, nullptr);
        for (int i = 1; i <= Rows; ++i) {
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
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_AddNew_Raw)->Unit(benchmark::kMillisecond);

// ---- 10,000 Edit/Update (each under its row lock) in one transaction

void BM_Edit_Layer(benchmark::State& state)
{
    Scratch s("edit-layer");
    Database db = Database::create(s.path(), defaultConnect());
    db.execute(KeywordTable);
    fill(db);
    int round = 0;
    for (auto _ : state) {
        ++round;
        Transaction t(db);
        Recordset rs = db.openRecordset("SELECT * FROM tblKeyword");
        for (; !rs.eof(); rs.moveNext()) {
            rs.edit();
            rs.setField("Flags", round);
            rs.update();
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_Edit_Layer)->Unit(benchmark::kMillisecond);

void BM_Edit_Raw(benchmark::State& state)
{
    Scratch s("edit-raw");
    {
        Database db = Database::create(s.path(), defaultConnect());
        db.execute(KeywordTable);
        fill(db);
    }
    sqlite3* db = rawOpen(s.native());
    int round = 0;
    for (auto _ : state) {
        ++round;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The same work: read the rows with their values, write each one.
        sqlite3_stmt* scan = nullptr;
        sqlite3_stmt* upd = nullptr;
        sqlite3_prepare_v2(db, "SELECT *, rowid FROM tblKeyword", -1, &scan, nullptr);
        sqlite3_prepare_v2(db, "UPDATE tblKeyword SET Flags = ?1 WHERE rowid = ?2", -1, &upd, nullptr);
        struct Row {
            sqlite3_int64 id;
            int wordId;
            std::string word;
            int flags;
            int wordNum;
        };
        std::vector<Row> rows;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            const auto* w = reinterpret_cast<const char*>(sqlite3_column_text(scan, 1));
            rows.push_back(Row{sqlite3_column_int64(scan, 4), sqlite3_column_int(scan, 0),
                               std::string(w, static_cast<std::size_t>(sqlite3_column_bytes(scan, 1))),
                               sqlite3_column_int(scan, 2), sqlite3_column_int(scan, 3)});
        }
        for (auto& row : rows) {
            row.flags = round;
            sqlite3_bind_int(upd, 1, row.flags);
            sqlite3_bind_int64(upd, 2, row.id);
            sqlite3_step(upd);
            sqlite3_reset(upd);
        }
        sqlite3_finalize(scan);
        sqlite3_finalize(upd);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_Edit_Raw)->Unit(benchmark::kMillisecond);

// ---- 10,000 keyed lookups, each its own query as the system writes them

void BM_Lookup_Layer(benchmark::State& state)
{
    Scratch s("lookup-layer");
    Database db = Database::create(s.path(), defaultConnect());
    db.execute(KeywordTable);
    fill(db);
    for (auto _ : state) {
        for (int i = 1; i <= Rows; ++i) {
            Recordset rs = db.openRecordset("SELECT * FROM tblKeyword WHERE WordID = " + std::to_string(i));
            benchmark::DoNotOptimize(rs.field("KeyWord"));
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_Lookup_Layer)->Unit(benchmark::kMillisecond);

void BM_Lookup_Raw(benchmark::State& state)
{
    Scratch s("lookup-raw");
    {
        Database db = Database::create(s.path(), defaultConnect());
        db.execute(KeywordTable);
        fill(db);
    }
    sqlite3* db = rawOpen(s.native());
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM tblKeyword WHERE WordID = ?1", -1, &q, nullptr);
    for (auto _ : state) {
        for (int i = 1; i <= Rows; ++i) {
            sqlite3_bind_int(q, 1, i);
            if (sqlite3_step(q) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
                benchmark::DoNotOptimize(std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(q, 1))));
            }
            sqlite3_reset(q);
        }
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_Lookup_Raw)->Unit(benchmark::kMillisecond);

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

}  // namespace
