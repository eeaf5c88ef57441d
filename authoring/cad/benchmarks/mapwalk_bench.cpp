// The map walk over a whole catalogue ("Map Components") on a catalogue on
// disk, beside the same work done with raw SQLite.
//
// Walk: QueueMapAllInserts walked to its end over 10,000 tblAutodesk rows,
// each with its own component drawing (MapFlg 0), every request answered at
// once (three answers per drawing). The walk reads the drawings once, hands
// each over, and writes its MapFlg marks in batches of MapMarksPerBatch, one
// synced commit each.
// Anchor: one raw prepared join of tblAutodesk to tblCompDrawings on File,
// then the same marks with one raw prepared UPDATE per drawing, committed in
// batches of the same size: the same number of synced commits in the same
// journal mode, synchronous=FULL.
//
// Before it prints a ratio the run checks that both sides handed over (or
// marked) the same drawings and that every drawing ends marked. The two sides
// alternate, seven times each; medians, minimum and maximum are printed.
//
// Aim: at most 20x. Measured in one run each (8 cores shared with other
// builds, load average 27-30, RelWithDebInfo, seven alternating runs,
// median (minimum .. maximum)):
//   temporary folder on disk (ext4): walk 925 ms (469 .. 1182), anchor
//     893 ms (620 .. 1036), ratio 1.13 (0.49 .. 1.32); a second run: walk
//     789 ms, anchor 512 ms, ratio 1.59 (0.74 .. 4.62). The 40 synced
//     commits of each side are most of both.
//   temporary folder in memory (TMPDIR=/dev/shm), where a sync costs
//     nothing: walk 155 ms (149 .. 211), anchor 48 ms (43 .. 61), ratio 3.40
//     (2.47 .. 4.69).
// Before the marks were batched the walk committed once per drawing (about
// 137 s on disk in an earlier, differently made run).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "authoring/cad/batchqueues.h"
#include "authoring/cad/benchmarks/rawsqlite.h"
#include "authoring/cad/cadcodes.h"
#include "authoring/cad/commandpump.h"
#include "authoring/cad/mapwalk.h"
#include "authoring/core/appstate.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"
#include "platform/text/collate.h"
#include "platform/ui/scripted_prompter.h"

namespace {

constexpr int Rows = 10000;
constexpr int Repetitions = 7;

class BenchHost final : public orv::cad::CadLinkHost {
public:
    void StartUp() override {}
    void ShowCadButtons() override {}
    void DoFileLoad() override {}
    void ShowApplyExit() override {}
    void ResetApplyFormForNewDrawing() override {}
};

struct Catalogue {
    orv::testing::TempDir temp;
    std::string native;
    Catalogue()
    {
        auto& cat = orv::core::appState().CurrentCatalogue;
        cat.CatDb = orv::benchsupport::openNewCatalogue(temp, native);
        cat.CatDrive = "C";
        cat.CatDir = "Cat";
        orv::dao::Database& db = cat.CatDb;
        orv::dao::Transaction t(db);
        auto inserts = db.openRecordset("tblAutodesk");
        auto drawings = db.openRecordset("tblCompDrawings");
        for (int i = 0; i < Rows; ++i) {
            inserts.addNew();
            inserts.setField("ProductID", i / 10 + 1);
            inserts.setField("PartID", i % 10 + 1);
            inserts.setField("FileName", "00_c" + std::to_string(i) + ".dwg");
            inserts.update();
            drawings.addNew();
            drawings.setField("RangeID", 0);
            drawings.setField("ComponentID", i);
            drawings.setField("Version", 1);
            drawings.setField("File", "00_C" + std::to_string(i) + ".DWG");
            drawings.setField("MapFlg", 0);
            drawings.setField("RangeFl", 1);
            drawings.update();
        }
        inserts.close();
        drawings.close();
        t.commit();
    }
    ~Catalogue()
    {
        orv::core::resetAppState();
        orv::paths::removeDriveRoot('C');
    }
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void exec(sqlite3* raw, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(raw, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, message ? message : "?");
        sqlite3_free(message);
        std::abort();
    }
}

int scalar(sqlite3* raw, const char* sql)
{
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(raw, sql, -1, &q, nullptr);
    const int v = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : -1;
    sqlite3_finalize(q);
    return v;
}

// File names without letter case, sorted: the set a side handed over.
std::vector<std::string> folded(std::vector<std::string> files)
{
    for (std::string& f : files)
        f = orv::text::toLower(f);
    std::sort(files.begin(), files.end());
    return files;
}

std::string baseName(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The walk: the drawings it handed over.
std::vector<std::string> walk(BenchHost& host)
{
    std::vector<std::string> handed;
    orv::cad::QueueMapAllInserts();
    orv::cad::PumpAnswer a = orv::cad::GetInsertResume(host);
    while (!a.waits) {
        if (a.code == orv::cad::code::OpenDrawing)
            handed.push_back(baseName(orv::core::cadLink().CadDrawingFile));
        a = orv::cad::GetInsertStart(host);
    }
    return handed;
}

// The anchor: the join, then the marks in batches.
std::vector<std::string> anchor(sqlite3* raw)
{
    std::vector<std::string> toMark;
    sqlite3_stmt* join = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT d.File, d.MapFlg FROM tblAutodesk a JOIN tblCompDrawings d "
                       "ON d.File = a.FileName COLLATE ORVTEXT",
                       -1, &join, nullptr);
    while (sqlite3_step(join) == SQLITE_ROW) {
        if (sqlite3_column_int(join, 1) == 0)
            toMark.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(join, 0)));
    }
    sqlite3_finalize(join);

    sqlite3_stmt* mark = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE tblCompDrawings SET MapFlg = 1 WHERE File = ?1", -1, &mark, nullptr);
    std::size_t inBatch = 0;
    exec(raw, "BEGIN IMMEDIATE");
    for (const std::string& file : toMark) {
        sqlite3_bind_text(mark, 1, file.c_str(), static_cast<int>(file.size()), SQLITE_STATIC);
        sqlite3_step(mark);
        sqlite3_reset(mark);
        if (++inBatch == orv::cad::MapMarksPerBatch) {
            exec(raw, "COMMIT");
            exec(raw, "BEGIN IMMEDIATE");
            inBatch = 0;
        }
    }
    exec(raw, "COMMIT");
    sqlite3_finalize(mark);
    return toMark;
}

struct Spread {
    double median, low, high;
};

Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

void BM_MapWalkBesideRawJoin(benchmark::State& state)
{
    Catalogue c;
    orv::ui::ScriptedPrompter prompter;
    orv::ui::ScopedPrompter use(prompter);
    BenchHost host;
    orv::core::CadLinkState& link = orv::core::cadLink();
    link.AcadVersion = 13;
    link.CadApplyFormActive = 1;
    sqlite3* raw = orv::benchsupport::openRaw(c.native);
    sqlite3_busy_timeout(raw, 5000);
    // The layer's journal and syncs: write-ahead logging stays when the file
    // is in it, else the layer's rollback journal; synchronous=FULL.
    sqlite3_stmt* mode = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &mode, nullptr);
    const bool wal = sqlite3_step(mode) == SQLITE_ROW &&
                     std::string(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0))) == "wal";
    sqlite3_finalize(mode);
    if (!wal)
        exec(raw, "PRAGMA journal_mode=TRUNCATE");
    exec(raw, "PRAGMA synchronous=FULL");

    std::vector<double> walkSeconds, anchorSeconds, ratios;
    for (auto _ : state) {
        for (int rep = 0; rep < Repetitions; ++rep) {
            exec(raw, "UPDATE tblCompDrawings SET MapFlg = 0");
            auto start = Clock::now();
            const std::vector<std::string> handed = walk(host);
            const double w = secondsSince(start);
            const int walkMarked = scalar(raw, "SELECT COUNT(*) FROM tblCompDrawings WHERE MapFlg = 1");

            exec(raw, "UPDATE tblCompDrawings SET MapFlg = 0");
            start = Clock::now();
            const std::vector<std::string> marked = anchor(raw);
            const double a = secondsSince(start);
            const int anchorMarked = scalar(raw, "SELECT COUNT(*) FROM tblCompDrawings WHERE MapFlg = 1");

            if (handed.size() != static_cast<std::size_t>(Rows) || walkMarked != Rows || anchorMarked != Rows ||
                folded(handed) != folded(marked) || !prompter.messageTexts().empty()) {
                state.SkipWithError("the walk and the anchor did not do the same work");
                std::fprintf(stderr, "walk handed %zu, marked %d; anchor marked %d; messages %zu\n", handed.size(),
                             walkMarked, anchorMarked, prompter.messageTexts().size());
                sqlite3_close(raw);
                return;
            }
            walkSeconds.push_back(w);
            anchorSeconds.push_back(a);
            ratios.push_back(w / a);
        }
    }
    sqlite3_close(raw);

    const Spread w = spreadOf(walkSeconds), a = spreadOf(anchorSeconds), r = spreadOf(ratios);
    state.counters["walk_ms"] = w.median * 1000;
    state.counters["anchor_ms"] = a.median * 1000;
    state.counters["ratio"] = r.median;
    std::printf("%d drawings, %zu marks per commit, journal %s, %d alternating runs each\n", Rows,
                orv::cad::MapMarksPerBatch, wal ? "wal" : "truncate", Repetitions);
    std::printf("walk   median %8.1f ms  (%.1f .. %.1f)\n", w.median * 1000, w.low * 1000, w.high * 1000);
    std::printf("anchor median %8.1f ms  (%.1f .. %.1f)\n", a.median * 1000, a.low * 1000, a.high * 1000);
    std::printf("ratio  median %8.2f     (%.2f .. %.2f)  aim <= 20\n", r.median, r.low, r.high);
}
BENCHMARK(BM_MapWalkBesideRawJoin)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
