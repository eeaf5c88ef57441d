// The image check of the check walk (the item editor's UtilCheckImages) over
// a category of 10,000 items whose thumbnails and large images all exist,
// half of them named in capitals on disk, beside a plain stat() of the same
// 20,000 files by their exact native paths. The run prints the ratio.
//
// Measured in one run of a RelWithDebInfo build on a shared 8-core virtual
// machine while other builds ran (load average 25), wall time per run:
//
//   UtilCheckImages(1), 10,000 items            73.3 ms (CPU 62.5 ms)
//   stat() of the 20,000 files, exact paths     87.5 ms (CPU 71.9 ms)
//   ratio                                        0.84
//
// The walk includes listing the items into lstProductID and reading their
// rows; it still beats one stat() per file because reading a folder's
// entries costs less per name than a stat() does.
//
// The check lists `small` and `large` once per run of the walk and matches
// names against the listing without regard to case; it reads the category's
// item rows in one query. Resolving each probe against the disk instead
// (a case-insensitive lookup lists the folder for every name that is not
// spelt exactly) made the walk grow with the square of the folder's size.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QApplication>

#include <sys/stat.h>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"

namespace {

using namespace orv;

constexpr int Items = 10000;

// The catalogue C:\Cat with the category "Lamps" in C:\Cat\Lamps and its
// items, built once for the whole run in a temporary folder.
struct Catalogue {
    std::filesystem::path root;
    std::int32_t lamps = 0;
    std::vector<std::string> nativePaths;

    Catalogue()
    {
        char pattern[] = "/tmp/orv-items-bench-XXXXXX";
        root = mkdtemp(pattern);
        paths::setDriveRoot('C', root.string());
        paths::createDirectories("C:\\Cat\\Lamps\\small");
        paths::createDirectories("C:\\Cat\\Lamps\\large");
        schema::buildStandardDatabase("C:\\Cat\\cat.mdb");
        dao::Database db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        core::appState().CurrentCatalogue.CatDb = db;
        core::appState().CurrentCatalogue.CatDrive = "C";
        core::appState().CurrentCatalogue.CatDir = "Cat";

        dao::Transaction all(db);
        {
            auto range = db.openRecordset("tblSubRange");
            range.addNew();
            lamps = range.field("RangeID").toInt();
            range.setField("ParentID", 0);
            range.setField("Structure", "0A");
            range.setField("Description", "Lamps");
            range.update();
        }
        auto items = db.openRecordset("tblProduct");
        for (int i = 0; i < Items; ++i) {
            char stem[16];
            std::snprintf(stem, sizeof stem, "kw%05d", i);
            items.addNew();
            items.setField("RangeID", lamps);
            items.setField("PartNo", stem);
            items.setField("DbName", stem);
            items.setField("Kind", 1);
            items.update();
            // Half of the files carry the name in capitals.
            std::string onDisk = stem;
            std::string ext = ".jpg";
            if (i % 2 == 1) {
                for (char& c : onDisk)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                ext = ".JPG";
            }
            for (const char* folder : {"small", "large"}) {
                const std::string path = paths::join(std::string("C:\\Cat\\Lamps\\") + folder, onDisk + ext);
                paths::writeFileAtomically(path, "x");
                nativePaths.push_back(paths::toNative(path));
            }
        }
        all.commit();

        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().TopRangeID = lamps;
        categories::CurrentRange().CurrentRangePath = "C:\\Cat\\Lamps";
    }
    ~Catalogue()
    {
        core::UnloadForm<items::frmProductAddEdit>();
        core::resetAppState();
        paths::removeDriveRoot('C');
        std::filesystem::remove_all(root);
    }
};

Catalogue* catalogue = nullptr;

void BM_UtilCheckImages(benchmark::State& state)
{
    items::frmProductAddEdit& editor = core::Form<items::frmProductAddEdit>();
    for (auto _ : state) {
        const bool allPresent = editor.UtilCheckImages(1);
        if (!allPresent)
            state.SkipWithError("an item failed the image check");
        benchmark::DoNotOptimize(allPresent);
    }
    state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_UtilCheckImages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatExactPaths(benchmark::State& state)
{
    for (auto _ : state) {
        int found = 0;
        struct stat st {};
        for (const std::string& path : catalogue->nativePaths)
            found += ::stat(path.c_str(), &st) == 0 ? 1 : 0;
        if (found != 2 * Items)
            state.SkipWithError("a file is missing");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_StatExactPaths)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the real time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Catalogue built;
    catalogue = &built;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto check = reporter.times.find("BM_UtilCheckImages");
    const auto stat = reporter.times.find("BM_StatExactPaths");
    if (check != reporter.times.end() && stat != reporter.times.end() && stat->second > 0)
        std::printf("UtilCheckImages / stat of the same files: %.2f\n", check->second / stat->second);
    catalogue = nullptr;
    benchmark::Shutdown();
    return 0;
}
