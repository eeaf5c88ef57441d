// The map walk over a whole catalogue ("Map Components"): QueueMapAllInserts
// walked to its end over 10,000 tblAutodesk rows in-process, every 21 and 20
// answered at once (30,000 answers), beside one raw SQLite join of the same
// rows to tblCompDrawings on File. Each step of the walk looks its drawing
// up by file name; the ratio shows whether those look-ups scan the table.
// Aim: at most 20x.
//
// Before tblCompDrawings had its index on File, one run (8 cores, load
// average about 11, RelWithDebInfo) gave walk 20846 ms, join 9.5 ms, ratio
// about 2190: each look-up scanned the table.
//
// With the index (8 cores, load average 14-17 from other builds,
// RelWithDebInfo):
//   temporary folder on tmpfs (TMPDIR=/dev/shm): walk 2744 ms, join 10.6 ms,
//     ratio 260; the same run with the index dropped: walk 10418 ms, ratio
//     2040. The look-ups no longer scan (SQLite's statement engine is under
//     2% of the samples); what is left is one write transaction per row,
//     the MapFlg mark of mapcheck, each with SQLite's journal and locks and
//     the layer's row lock (stat, fcntl, pwrite, ftruncate calls).
//   temporary folder on disk (ext4): walk 137316 ms, join 7.1 ms, ratio about
//     19000: every mark's commit waits for its disk sync (fdatasync and the
//     wait for the device are most of the samples).
// So the aim is missed by the per-row commit, not by a look-up. The walk
// marks each drawing as it hands it over, so a mark must outlive a crash;
// what could change is the database layer's sync per commit (synchronous
// NORMAL instead of FULL would drop one of the syncs of each commit).

#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "authoring/cad/benchmarks/rawsqlite.h"
#include "authoring/cad/batchqueues.h"
#include "authoring/cad/commandpump.h"
#include "authoring/core/appstate.h"
#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace {

constexpr int Rows = 10000;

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

double walkSeconds = 0;
double joinSeconds = 0;

void BM_MapAllInserts(benchmark::State& state)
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
    long answers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(raw, "UPDATE tblCompDrawings SET MapFlg = 0", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        orv::cad::QueueMapAllInserts();
        orv::cad::PumpAnswer a = orv::cad::GetInsertResume(host);
        while (!a.waits) {
            ++answers;
            a = orv::cad::GetInsertStart(host);
        }
        walkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sqlite3_close(raw);
    state.counters["answers"] = static_cast<double>(answers) / static_cast<double>(state.iterations());
    state.counters["messages"] = static_cast<double>(prompter.messageTexts().size());
}
BENCHMARK(BM_MapAllInserts)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RawJoin(benchmark::State& state)
{
    Catalogue c;
    orv::core::appState().CurrentCatalogue.CatDb.close();
    sqlite3* raw = orv::benchsupport::openRaw(c.native);
    long rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT a.FileName, d.MapFlg FROM tblAutodesk a JOIN tblCompDrawings d "
                           "ON d.File = a.FileName COLLATE ORVTEXT",
                           -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(q);
        joinSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sqlite3_close(raw);
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
    // The walk ran first (registration order).
    if (joinSeconds > 0 && walkSeconds > 0) {
        state.counters["ratio"] = walkSeconds / joinSeconds;
        std::printf("walk %.1f ms, join %.1f ms, ratio %.1f (aim <= 20)\n", walkSeconds * 1000,
                    joinSeconds * 1000, walkSeconds / joinSeconds);
    }
}
BENCHMARK(BM_RawJoin)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
