// Resolving search hits against reading a category's item page.
//
// A category page of 2,000 items; 16 hits for its last 16 items (one page of
// tiles) resolved with CSearchResults::GetItem from a fresh hit list, beside
// one LoadItemList of the same page. The goal: the 16 hits cost at most twice
// the one load. The first hit scans the page once to index its lines by
// ProductID; the other 15 read their line straight from its offset.
//
// One run (RelWithDebInfo, 8-core machine shared with other builds):
// BM_LoadItemList 21.6 ms, BM_SixteenHitsAtTheEnd 3.18 ms: the 16 hits cost
// 0.15 times the one load.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "shared/recordset/recordset.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/records.h"
#include "viewer/model/catalogue.h"
#include "viewer/model/searchresults.h"

namespace fs = std::filesystem;
namespace rs = orv::recordset;
namespace sdb = orv::searchdb;
using namespace orv::viewer;

namespace {

constexpr int Items = 2000;
constexpr int Hits = 16;

class Catalogue {
public:
    Catalogue()
    {
        std::random_device seed;
        root_ = fs::temp_directory_path() / ("orv-hits-bench-" + std::to_string(seed()));
        fs::create_directories(root_ / "Searches/Products");
        fs::create_directories(root_ / "FlatFileDb");
        rs::PageWriter page;
        rs::WriteRecordsetHeader(page, Items, "");
        for (int i = 1; i <= Items; ++i) {
            const std::string n = std::to_string(i);
            page.line(rs::joinFields({"00_" + n, "1", rs::quotedText("Desk lamp, brass, model " + n),
                                      rs::quotedText("A tall lamp with a shade of linen, 40 cm wide, 60 cm high"),
                                      rs::quotedText("1990s"), "lamps/desk", "jpg", "jpg", "jpg", "L-" + n,
                                      rs::quotedText("19.99"), rs::quotedText("each"), "d" + n, n,
                                      rs::quotedText("m1"), "0", "0", "", "c" + n}));
        }
        rs::WriteRecordsetEnd(page);
        std::ofstream(root_ / "Searches/Products/P1.htm", std::ios::binary) << page.bytes();
        sdb::writeRecordFile(root_ / "FlatFileDb/tblRangeTableForKwdSearch.tbl",
                             std::vector<sdb::RangeTableRecord>{{10, "p1.htm"}}, true);
        sdb::writeRecordFile(root_ / "FlatFileDb/RangeDirMap.tbl",
                             std::vector<sdb::RangeDirRecord>{{10, 0, 0, Items, "lamps\\desk"}}, true);
        catalogue.root = root_.string() + "/";
    }
    ~Catalogue() { fs::remove_all(root_); }

    CCatalogue catalogue;

private:
    fs::path root_;
};

Catalogue& shared()
{
    static Catalogue c;
    return c;
}

void BM_LoadItemList(benchmark::State& state)
{
    Catalogue& c = shared();
    for (auto _ : state) {
        CCategory category;
        category.itemPage = "p1.htm";
        LoadItemList(c.catalogue, category);
        if (category.itemCount != Items)
            state.SkipWithError("page not read");
        benchmark::DoNotOptimize(category.items.GetAt(Items - 1));
    }
}
BENCHMARK(BM_LoadItemList)->Unit(benchmark::kMillisecond);

void BM_SixteenHitsAtTheEnd(benchmark::State& state)
{
    Catalogue& c = shared();
    CSearchResults results;
    results.SetCurrentCatalogue(&c.catalogue, c.catalogue.root);
    for (auto _ : state) {
        results.SetSize(Hits);
        for (int i = 0; i < Hits; ++i)
            results.SetHit(i, 0, 10, Items - Hits + 1 + i);
        for (int i = 0; i < Hits; ++i)
            if (!results.GetItem(i))
                state.SkipWithError("hit not resolved");
    }
}
BENCHMARK(BM_SixteenHitsAtTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace
