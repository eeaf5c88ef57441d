// Publishing a catalogue of 1,000, 10,000 and 100,000 items: what the
// Publish tab's "build" buttons write from the catalogue database, each
// through the publishing code itself.
//
// Catalogue: the viewer's sample catalogue (orv_sample_catalogue: the
// catalogue generator's categories, items and words, with prices, sizes,
// dates, notes, documents, downloads, contacts, component choices and
// pictures in three sizes for every item on disk), made once per size and
// published once by its maker. Timed, on that catalogue, again and again:
//   pages:  Contacts.htm and the Publishing Recordset (the list pages under
//           Searches, swapped in whole), as "Build Internet Files" runs them;
//   tables: the two category tables of the search database
//           (tblRangeTableForKwdSearch.tbl, RangeDir map) into FlatFileDb.
// The search build itself is orv_searchbuild_bench's.
//
// Before any time counts the run checks that a build finished and wrote the
// list pages it wrote the first time (same names, same bytes). Counters:
// medians of the repetitions, the spread (slowest / fastest), the time per
// item, the processor time of the list pages (the whole process's), and at
// 100,000 items the ratios of its medians to the ones at 10,000 (linear
// growth gives 10).
//
// Run: `taskset -c 3 build/authoring/publishing/benchmarks/orv_publishing_bench`
// (RelWithDebInfo; 13 to 16 minutes, most of it making the 100,000-item
// catalogue). Three runs of this build on the 15-core machine the
// developers share, one after the other, pinned to core 3, while other
// developers' builds and tests and the upload benchmarks ran on the other
// cores (load average at the start 9.0, 7.6 and 4.9), medians of five,
// spread slowest/fastest in brackets, processor time the whole process's
// during the list pages:
//   run 1: 1,000 items: pages 0.215 s (1.25), processor 0.109 s (1.49)
//          10,000 items: pages 2.45 s (1.29), processor 1.38 s (1.41)
//          100,000 items: pages 25.3 s (5.97), processor 13.3 s (1.53);
//            10.4 times the 10,000-item wall clock, 9.63 times its
//            processor time
//   run 2: 1,000 items: pages 0.321 s (1.16), processor 0.159 s (1.26)
//          10,000 items: pages 23.3 s (1.59), processor 2.03 s (1.48)
//          100,000 items: pages 24.1 s (1.71), processor 11.2 s (1.70);
//            1.04 times the 10,000-item wall clock, 5.51 times its
//            processor time
//   run 3: 1,000 items: pages 0.300 s (1.24), processor 0.150 s (1.20)
//          10,000 items: pages 2.92 s (1.79), processor 1.43 s (1.49)
//          100,000 items: pages 18.7 s (1.19), processor 9.88 s (1.12);
//            6.40 times the 10,000-item wall clock, 6.89 times its
//            processor time
// Neither figure is the build's alone. The wall clock is mostly waiting for
// the disk: the build writes one file per list page (862, 7,251 and 63,659
// files at the three sizes) and ends with one sync of the whole file
// system (syncfs), which waits until the disk has taken every file the
// machine's other processes wrote as well, so it moves with the disk's load
// (run 2's 10,000-item step took 23.3 s, nine tenths of it off the
// processor). The processor time moves too: the same 10,000-item build took
// 1.38 s in run 1 and 2.03 s in run 2, and the 100,000-item one 9.9 to
// 13.3 s, with other work sharing the caches and the disk (the kernel's
// part of writing the files counts as the build's). Growth from 10,000 to
// 100,000 items is therefore given as the range of the runs: 5.5 to 9.6
// times in processor time, no worse than linear (10); the 6.1 stated here
// before was one run's. The category tables took 0.01-0.04 s at every
// size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>

#include "authoring/core/appstate.h"
#include "authoring/publishing/keywordsearchbuild.h"
#include "authoring/publishing/kwdsearchtables.h"
#include "authoring/publishing/publishcatalogue.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/benchfigures.h"
#include "platform/testsupport/tempdir.h"
#include "viewer/sample/benchmarks/samplecatalogue.h"

namespace {

using orv::testing::median;
using orv::testing::spread;

namespace fs = std::filesystem;
using namespace orv;

constexpr int Repetitions = 5;

// The files below a folder: relative path -> bytes.
std::map<std::string, std::string> filesBelow(const fs::path& root)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        out[fs::relative(entry.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// The sample catalogue as the application's current catalogue, for the
// length of one build.
class CurrentCatalogue {
public:
    CurrentCatalogue(const viewer::sample::SampleCatalogue& sample)
        : current_(core::appState().CurrentCatalogue), before_(current_)
    {
        const std::string root = paths::fromNative(sample.folder.string());
        const auto colon = root.find(":\\");
        current_.CatDrive = root.substr(0, colon);
        current_.CatDir = root.substr(colon + 2);
        current_.CatDbFullPath = paths::fromNative(sample.database.string());
        current_.CatDbName = sample.database.filename().string();
        db = dao::Database::open(current_.CatDbFullPath, {.exclusive = true, .readOnly = false},
                                 dao::defaultConnect());
        current_.CatDb = db;
    }
    ~CurrentCatalogue()
    {
        current_ = before_;
    }

    dao::Database db;

private:
    core::CatalogueState& current_;
    core::CatalogueState before_;
};

bool buildPages(const viewer::sample::SampleCatalogue& sample)
{
    CurrentCatalogue current(sample);
    publishing::StatusLine status;
    const publishing::RecordsetBuildResult built = publishing::RunPublishingRecordsetBuild(current.db, status, 0);
    return built.contactsWritten && built.built;
}

bool buildTables(const viewer::sample::SampleCatalogue& sample)
{
    CurrentCatalogue current(sample);
    publishing::StatusLine status;
    const std::string search = publishing::SearchDatabaseDirectory(0);
    publishing::WriteRangeTableForKwdSearch(current.db, status, 0, search);
    publishing::WriteRangeDirMap(current.db, status, 0, search);
    return !status.backColour;
}

std::map<int, double> pagesMedian;
std::map<int, double> pagesCpuMedian;

// Seconds of processor time the process has used.
double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_Publish(benchmark::State& state)
{
    const int items = int(state.range(0));
    testing::TempDir folder;
    viewer::sample::SampleShape shape;
    shape.items = items;
    const viewer::sample::SampleCatalogue sample = viewer::sample::makeSampleCatalogue(folder.path(), shape);
    const fs::path searches = sample.folder / "Searches";
    const std::map<std::string, std::string> first = filesBelow(searches);
    using clock = std::chrono::steady_clock;
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        std::vector<double> pages, pagesCpu, tables;
        for (int rep = 0; rep < Repetitions; ++rep) {
            auto t0 = clock::now();
            const double cpu0 = processorSeconds();
            const bool pagesBuilt = buildPages(sample);
            pagesCpu.push_back(processorSeconds() - cpu0);
            pages.push_back(seconds(clock::now() - t0));
            t0 = clock::now();
            const bool tablesBuilt = buildTables(sample);
            tables.push_back(seconds(clock::now() - t0));
            if (!pagesBuilt || !tablesBuilt) {
                state.SkipWithError("a build failed");
                return;
            }
            if (filesBelow(searches) != first) {
                state.SkipWithError("the list pages differ from the first build's");
                return;
            }
        }
        pagesMedian[items] = median(pages);
        pagesCpuMedian[items] = median(pagesCpu);
        state.counters["items"] = items;
        state.counters["list_pages"] = double(first.size());
        state.counters["pages_s"] = median(pages);
        state.counters["pages_spread"] = spread(pages);
        state.counters["pages_us_per_item"] = median(pages) / items * 1e6;
        state.counters["pages_cpu_s"] = median(pagesCpu);
        state.counters["pages_cpu_spread"] = spread(pagesCpu);
        state.counters["tables_s"] = median(tables);
        state.counters["tables_spread"] = spread(tables);
        if (items == 100000 && pagesMedian.count(10000)) {
            state.counters["pages_100k_to_10k"] = median(pages) / pagesMedian[10000];
            state.counters["pages_cpu_100k_to_10k"] = median(pagesCpu) / pagesCpuMedian[10000];
        }
    }
}
BENCHMARK(BM_Publish)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
