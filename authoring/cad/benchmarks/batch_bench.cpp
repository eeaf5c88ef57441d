// The Batch Processing window's activation over 10,000 items of one
// category tree, beside one raw SQLite LEFT JOIN of the same rows with
// their tblProdImage marks; and the missing-file report over the same
// 10,000 items on a sparse folder tree, beside plain std::filesystem
// existence checks of the same paths. Aims: activation at most 5x the join,
// the report at most 2x the existence checks.
//
// One run on the development machine (8 cores, load average about 25 from
// other builds, RelWithDebInfo, ORVANTA_SETTINGS pointing at a file of its
// own): activation 71.6 ms, join 9.7 ms, ratio 7.4 (an earlier run at a
// lighter moment: 63.3 ms against 14.2 ms, ratio 4.5); report 94.3 ms,
// existence checks 233.3 ms, ratio 0.4. The activation reads the items with
// their marks in one query; what remains is filling three lists of 10,000
// entries. The report lists each folder once and reads its side tables
// once; a second run over an unchanged catalogue writes no marks.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>

#include "authoring/cad/benchmarks/rawsqlite.h"
#include "authoring/cad/cataloguefiles.h"
#include "authoring/cad/frmbatchrender.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace {

constexpr int Items = 10000;
constexpr int Categories = 100;

std::string two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Category "01" with 100 children "01.00".."01.99", each in its own folder
// C:\Cat\Rnn with 100 items; every third item has its drawing, every fifth
// a small JPEG, every seventh a large GIF; half the items have image marks.
struct Catalogue {
    orv::testing::TempDir temp;
    std::string native;
    std::vector<std::string> nativePaths;  // the files the report looks for
    Catalogue()
    {
        auto& cat = orv::core::appState().CurrentCatalogue;
        cat.CatDb = orv::benchsupport::openNewCatalogue(temp, native);
        cat.CatDrive = "C";
        cat.CatDir = "Cat";
        orv::dao::Database& db = cat.CatDb;
        orv::dao::Transaction t(db);
        auto ranges = db.openRecordset("tblSubRange");
        auto locations = db.openRecordset("tblRangeLocation");
        auto products = db.openRecordset("tblProduct");
        auto marks = db.openRecordset("tblProdImage");
        ranges.addNew();
        const std::int32_t top = ranges.field("RangeID").toInt();
        ranges.setField("ParentID", 0);
        ranges.setField("Structure", "01");
        ranges.setField("Description", "Top");
        ranges.update();
        auto& range = orv::categories::CurrentRange();
        range.CurrentRangeID = top;
        range.CurrentRangeStructure = "01";
        int n = 0;
        for (int c = 0; c < Categories; ++c) {
            const std::string dir = "C:\\Cat\\R" + two(c);
            locations.addNew();
            const std::int32_t location = locations.field("LocationID").toInt();
            locations.setField("Path", dir);
            locations.update();
            ranges.addNew();
            const std::int32_t id = ranges.field("RangeID").toInt();
            ranges.setField("ParentID", top);
            ranges.setField("LocationID", location);
            ranges.setField("Structure", "01." + two(c));
            ranges.setField("Description", "Category " + two(c));
            ranges.update();
            orv::paths::createDirectory(dir);
            for (const char* f : {"AcadR13", "small", "Large"})
                orv::paths::createDirectory(dir + "\\" + f);
            for (int i = 0; i < Items / Categories; ++i, ++n) {
                const std::string dbName = "00_" + std::to_string(n);
                products.addNew();
                const std::int32_t product = products.field("ProductID").toInt();
                products.setField("RangeID", id);
                products.setField("PartNo", "P" + std::to_string(n));
                products.setField("DbName", dbName);
                products.setField("ShortDescription", "Item " + std::to_string(n));
                products.setField("Kind", 1);
                products.update();
                if (n % 2 == 0) {
                    marks.addNew();
                    marks.setField("ProductID", product);
                    marks.setField("Smallimg", 1);
                    marks.setField("Largeimg", 0);
                    marks.setField("Mapped", 1);
                    marks.setField("Incomplete", 0);
                    marks.update();
                }
                if (n % 3 == 0)
                    orv::paths::writeFileAtomically(dir + "\\AcadR13\\" + dbName + ".dwg", "d");
                if (n % 5 == 0)
                    orv::paths::writeFileAtomically(dir + "\\small\\" + dbName + ".jpg", "s");
                if (n % 7 == 0)
                    orv::paths::writeFileAtomically(dir + "\\Large\\" + dbName + ".gif", "l");
                for (const std::string& p :
                     {dir + "\\AcadR13\\" + dbName + ".dwg", dir + "\\small\\" + dbName + ".jpg",
                      dir + "\\small\\" + dbName + ".gif", dir + "\\small\\" + dbName + ".bmp",
                      dir + "\\Large\\" + dbName + ".jpg", dir + "\\Large\\" + dbName + ".gif",
                      dir + "\\Large\\" + dbName + ".bmp"})
                    nativePaths.push_back(orv::paths::toNative(p));
            }
        }
        ranges.close();
        locations.close();
        products.close();
        marks.close();
        t.commit();
    }
    ~Catalogue()
    {
        orv::core::UnloadForm<orv::cad::frmBatchRender>();
        orv::core::resetAppState();
        orv::categories::CurrentRange() = {};
        orv::paths::removeDriveRoot('C');
    }
};

double activationSeconds = 0, joinSeconds = 0, checkSeconds = 0, existsSeconds = 0;

void BM_Activation(benchmark::State& state)
{
    Catalogue c;
    orv::ui::ScriptedPrompter prompter;
    orv::ui::ScopedPrompter use(prompter);
    auto& w = orv::core::Form<orv::cad::frmBatchRender>();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w.Form_Activate();
        activationSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["messages"] = static_cast<double>(prompter.messageTexts().size());
}
BENCHMARK(BM_Activation)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ActivationJoin(benchmark::State& state)
{
    Catalogue c;
    orv::core::appState().CurrentCatalogue.CatDb.close();
    sqlite3* raw = orv::benchsupport::openRaw(c.native);
    long rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT p.ProductID, p.DbName, p.PartNo, p.RangeID, i.Mapped, i.Smallimg, i.Largeimg, "
                           "i.Incomplete FROM tblProduct p JOIN tblSubRange s ON p.RangeID = s.RangeID "
                           "LEFT JOIN tblProdImage i ON i.ProductID = p.ProductID "
                           "WHERE substr(s.Structure, 1, 2) = '01' ORDER BY s.Structure, p.PartNo",
                           -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(q);
        joinSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sqlite3_close(raw);
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
    if (joinSeconds > 0 && activationSeconds > 0)
        std::printf("activation %.1f ms, join %.1f ms, ratio %.1f (aim <= 5)\n", activationSeconds * 1000,
                    joinSeconds * 1000, activationSeconds / joinSeconds);
}
BENCHMARK(BM_ActivationJoin)->Unit(benchmark::kMillisecond)->Iterations(2);

class NoOptions final : public orv::cad::CatalogueFileCheckView {
public:
    bool CheckR12() override { return false; }
    bool CheckSlides() override { return false; }
    bool CheckDxf() override { return false; }
    void Progress(const std::string&) override {}
};


void BM_CheckCatalogueFiles(benchmark::State& state)
{
    Catalogue c;
    orv::ui::ScriptedPrompter prompter;
    orv::ui::ScopedPrompter use(prompter);
    NoOptions view;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        orv::cad::CheckCatalogueFiles(view);
        checkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["messages"] = static_cast<double>(prompter.messageTexts().size());
}
BENCHMARK(BM_CheckCatalogueFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ExistenceChecks(benchmark::State& state)
{
    Catalogue c;
    long found = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& p : c.nativePaths)
            found += std::filesystem::is_regular_file(p) ? 1 : 0;
        existsSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    if (existsSeconds > 0 && checkSeconds > 0)
        std::printf("report %.1f ms, existence checks %.1f ms, ratio %.1f (aim <= 2)\n", checkSeconds * 1000,
                    existsSeconds * 1000, checkSeconds / existsSeconds);
}
BENCHMARK(BM_ExistenceChecks)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
