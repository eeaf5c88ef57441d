// The archive-service export of a catalogue of 10,000 items (100 categories
// with a folder each, a long description and a date range per item, no asset
// files), beside the same CoreTable and WhenTable rows inserted into a copy
// of the template with raw prepared SQLite statements in one transaction.
// The ratio of the two is printed at the end of the run.
//
// No figure is stated here: the two sides run one after the other, once
// each, not interleaved, and the raw side only inserts (it reads nothing
// from the catalogue and copies no files), so the printed ratio is not a
// like-for-like comparison. The export is built in a folder beside the old
// one and moved in at the end, which the raw side does not do either.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sqlite3.h>
#include <unistd.h>

#include "authoring/core/appstate.h"
#include "authoring/distribution/drummet.h"
#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"

namespace {

using namespace orv;

constexpr int Items = 10000;
constexpr int Categories = 100;

std::string dbNameOf(int i)
{
    return "00_" + std::to_string(i);
}

// A catalogue on drive C: in a fresh temporary folder, with the settings in
// that folder too; removed at the end.
struct Catalogue {
    std::filesystem::path dir;
    dao::Database db;

    Catalogue()
    {
        dir = std::filesystem::temp_directory_path() / ("orv-drummet-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setenv("ORVANTA_SETTINGS", (dir / "settings.ini").c_str(), 1);
        paths::setDriveRoot('C', dir.string());
        paths::createDirectory("C:\\Cat");
        paths::createDirectory("C:\\Sys");
        paths::createDirectory("C:\\Out");
        paths::createDirectory("C:\\Raw");
        distribution::MakeDrummetTemplate("C:\\Sys\\NewDrummet.mdb");
        schema::buildStandardDatabase("C:\\Cat\\cat.mdb");
        db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        core::AppState& app = core::appState();
        app.RegPaths.RegDbDrive = "C";
        app.RegPaths.RegDbPath = "Sys";
        app.CurrentCatalogue.CatDrive = "C";
        app.CurrentCatalogue.CatDir = "Cat";
        app.CurrentCatalogue.CatIdent = "00_";
        app.CurrentCatalogue.CatDb = db;
        fill();
    }
    ~Catalogue()
    {
        db.close();
        core::resetAppState();
        std::filesystem::remove_all(dir);
    }

    void fill()
    {
        dao::Transaction t(db);
        auto locations = db.openRecordset("tblRangeLocation");
        auto ranges = db.openRecordset("tblSubRange");
        std::int32_t rangeIds[Categories];
        for (int c = 0; c < Categories; ++c) {
            locations.addNew();
            const std::int32_t location = locations.field("LocationID").toInt();
            locations.setField("Path", "#\\C" + std::to_string(c));
            locations.update();
            ranges.addNew();
            rangeIds[c] = ranges.field("RangeID").toInt();
            ranges.setField("ParentID", 0);
            ranges.setField("Structure", std::string(1, static_cast<char>('A' + c / 36)) +
                                             "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[c % 36]);
            ranges.setField("Description", "Category " + std::to_string(c));
            ranges.setField("LocationID", location);
            ranges.update();
        }
        auto products = db.openRecordset("tblProduct");
        auto longTexts = db.openRecordset("tblLongDescription");
        auto dates = db.openRecordset("tblProductDates");
        for (int i = 0; i < Items; ++i) {
            products.addNew();
            const std::int32_t id = products.field("ProductID").toInt();
            products.setField("RangeID", rangeIds[i % Categories]);
            products.setField("PartNo", "P" + std::to_string(i));
            products.setField("ShortDescription", "Item " + std::to_string(i));
            products.setField("DbName", dbNameOf(id));
            products.setField("Kind", 1);
            products.update();
            longTexts.addNew();
            longTexts.setField("ProductID", id);
            longTexts.setField("LongDescription", "The long description of item " + std::to_string(i));
            longTexts.update();
            dates.addNew();
            dates.setField("ProductID", id);
            dates.setField("S_Year", 1850);
            dates.setField("E_Year", 1900);
            dates.update();
        }
        t.commit();
    }
};

// Made on first use, removed at the end of main.
Catalogue* shared = nullptr;

Catalogue& catalogue()
{
    if (!shared)
        shared = new Catalogue;
    return *shared;
}

class NoBox final : public distribution::ProgressBox {
public:
    void setText(std::string_view) override {}
};

double exportSeconds = 0;
double rawSeconds = 0;

void BM_BuildDrummetExport(benchmark::State& state)
{
    catalogue();
    NoBox box;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        distribution::BuildDrummetExport(box, "C:\\Out", 0);
        exportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_BuildDrummetExport)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows, straight into a fresh copy of the template.
void BM_RawInserts(benchmark::State& state)
{
    Catalogue& c = catalogue();
    const std::string copy = "C:\\Raw\\raw.mdb";
    for (auto _ : state) {
        state.PauseTiming();
        if (paths::exists(copy))
            paths::deleteFile(copy);
        paths::copyFile("C:\\Sys\\NewDrummet.mdb", copy, true);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        sqlite3* raw = nullptr;
        sqlite3_open_v2(paths::toNative(copy).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw, "PRAGMA journal_mode=TRUNCATE; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* core = nullptr;
        sqlite3_stmt* when = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO CoreTable (ID, What, [Description (Basic)], Title, [TitleCopyright (Image)], "
                           "[TitleCopyright (Basic)], CreatedBy, ImageFileName) VALUES (?1, ?2, ?3, ?3, '', '', '', ?4)",
                           -1, &core, nullptr);
        sqlite3_prepare_v2(raw, "INSERT INTO WhenTable (ID, EarliestDate, [AD/BC1], LatestDate, [AD/BC2]) "
                                "VALUES (?1, 1850, 0, 1900, 0)",
                           -1, &when, nullptr);
        for (int i = 0; i < Items; ++i) {
            const std::string id = dbNameOf(i + 1);
            const std::string what = "Item " + std::to_string(i);
            const std::string text = "The long description of item " + std::to_string(i);
            const std::string image = id + ".tif";
            sqlite3_bind_text(core, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(core, 2, what.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(core, 3, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(core, 4, image.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(core) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(raw));
                break;
            }
            sqlite3_reset(core);
            sqlite3_bind_text(when, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(when);
            sqlite3_reset(when);
        }
        sqlite3_finalize(core);
        sqlite3_finalize(when);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        rawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    (void)c;
    state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_RawInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete shared;
    if (exportSeconds > 0 && rawSeconds > 0)
        std::printf("export / raw inserts (last runs, wall): %.2f\n", exportSeconds / rawSeconds);
    benchmark::Shutdown();
    return 0;
}
