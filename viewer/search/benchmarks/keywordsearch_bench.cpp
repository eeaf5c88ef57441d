// The viewer's keyword search against SQLite FTS5 over one generated
// catalogue (ORV_BENCH_ITEMS items, 100,000 unless set).
//
//   BM_Viewer/<class>  one search: open the search database, run the query,
//                      close it;
//   BM_Fts5/<class>    the same item set from an FTS5 table holding every
//                      item's words (one row per item).
//
// Classes both answer: one item word ("all every noun"), area + item
// ("all every place noun"), item + style ("all noun style"). The refine query
// ("noun") is timed for the viewer alone. Before any timing both engines
// must return the same item set for each shared class; the program stops
// with a message otherwise. The generated catalogue has no prices, sizes,
// dates or component style words, so those classes are not in the mix.
// At the end the program prints the index sizes.
//
// 100,000 items on the shared 8-core machine under load (load average about
// 20), per search: item 5.9 ms against FTS5 0.65 ms (ratio 9.0), area + item
// 6.9 ms against 0.093 ms (74), item + style 6.0 ms against 0.029 ms (207);
// refine 11.4 ms. Index sizes: the search database 114.8 MB (files on disk,
// cross references included), FTS5 8.4 MB (in memory). The viewer's search
// is slower in every class: each search reads its candidate table whole and
// looks up the text of every paired word, as the engine is laid out to.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shared/searchdb/records.h"
#include "viewer/sample/benchmarks/samplecatalogue.h"
#include "viewer/search/evaluation.h"

namespace {

namespace fs = std::filesystem;
namespace sdb = orv::searchdb;
using namespace orv::viewer::search;

using ItemSet = std::vector<std::pair<std::int32_t, std::int32_t>>;

[[noreturn]] void stop(const std::string& message)
{
    std::fprintf(stderr, "keywordsearch_bench: %s\n", message.c_str());
    std::exit(1);
}

struct Query {
    std::string name;
    std::string viewer;
    std::string fts;  // empty: the viewer alone
};

struct Fixture {
    fs::path folder;
    std::string root;
    sqlite3* fts = nullptr;
    std::vector<Query> queries;
    std::uintmax_t viewerBytes = 0;
    std::int64_t ftsBytes = 0;

    Fixture()
    {
        folder = fs::temp_directory_path() / ("orv-viewer-search-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        orv::viewer::sample::SampleShape shape;
        shape.items = 100000;
        if (const char* n = std::getenv("ORV_BENCH_ITEMS"))
            shape.items = std::atoi(n);
        orv::viewer::sample::makeSampleCatalogue(folder, shape);
        root = folder.string() + "/";
        for (const auto& e : fs::directory_iterator(folder / "flatfiledb"))
            viewerBytes += e.file_size();
        auto db = OpenSearchDatabase(root);
        if (!db)
            stop("the generated search database does not open");
        buildFts(*db);
        pickQueries(*db);
    }
    ~Fixture()
    {
        sqlite3_close(fts);
        fs::remove_all(folder);
    }

    static std::string word(const SearchDatabase& db, std::int32_t num)
    {
        WordNode n;
        n.WordNum = num;
        LookupWordNumber(db, n);
        return n.Text;
    }

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(fts, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            stop(std::string("sqlite: ") + (error ? error : "?"));
    }

    // One FTS5 row per item: "n<noun>" for its table's noun, "w<word>" for
    // its own words, "c<component>x<word>" for its components' words.
    std::int32_t noun = 0;
    std::map<std::int32_t, int> areaCount, styleCount;
    void buildFts(const SearchDatabase& db)
    {
        sqlite3_open(":memory:", &fts);
        exec("CREATE VIRTUAL TABLE items USING fts5(words, rangeid UNINDEXED, productid UNINDEXED)");
        exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(fts, "INSERT INTO items VALUES (?, ?, ?)", -1, &insert, nullptr);
        const auto tables = db.readTable("tbltables.tbl");
        if (!tables)
            stop("no tbltables.tbl");
        for (std::size_t t = 0; t < tables->size() / sdb::SearchTableEntry::Size; ++t) {
            const auto entry = sdb::decodeAt<sdb::SearchTableEntry>(*tables, t, db.byteOrder());
            if (t == 0)
                noun = entry.nounWordNum;
            const auto image = db.readTable(entry.fileName);
            if (!image)
                continue;
            std::string text;
            std::pair<std::int32_t, std::int32_t> key{-1, -1};
            auto flush = [&] {
                if (key.first < 0)
                    return;
                sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 2, key.first);
                sqlite3_bind_int(insert, 3, key.second);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            };
            for (const auto& r : sdb::decodeAll<sdb::SearchTableRecord>(*image, db.byteOrder())) {
                if (std::pair(r.RangeID, r.ProductID) != key) {
                    flush();
                    key = {r.RangeID, r.ProductID};
                    text = "n" + std::to_string(entry.nounWordNum);
                }
                if (r.headWord == entry.nounWordNum)
                    text += " w" + std::to_string(r.word);
                else
                    text += " c" + std::to_string(r.headWord) + "x" + std::to_string(r.word);
                if (t == 0 && r.headWord == entry.nounWordNum) {
                    WordNode n;
                    n.WordNum = r.word;
                    LookupWordNumber(db, n);
                    if (n.Flags == flags::Area)
                        ++areaCount[r.word];
                    else if (n.Flags == flags::Style)
                        ++styleCount[r.word];
                }
            }
            flush();
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
        sqlite3_stmt* size = nullptr;
        sqlite3_prepare_v2(fts, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size", -1,
                           &size, nullptr);
        if (sqlite3_step(size) == SQLITE_ROW)
            ftsBytes = sqlite3_column_int64(size, 0);
        sqlite3_finalize(size);
    }

    void pickQueries(const SearchDatabase& db)
    {
        if (areaCount.empty() || styleCount.empty())
            stop("the first table has no area or no style words");
        const auto most = [](const std::map<std::int32_t, int>& m) {
            return std::max_element(m.begin(), m.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        };
        const std::int32_t area = most(areaCount), style = most(styleCount);
        const std::string n = word(db, noun), a = word(db, area), s = word(db, style);
        const std::string nt = "n" + std::to_string(noun);
        queries = {
            {"item", "all every " + n, nt},
            {"area+item", "all every " + a + " " + n, nt + " AND w" + std::to_string(area)},
            {"item+style", "all " + n + " " + s, nt + " AND w" + std::to_string(style)},
            {"refine", n, ""},
        };
        for (const Query& q : queries) {
            if (q.fts.empty())
                continue;
            ItemSet v = viewer(q.viewer), f = fts5(q.fts);
            std::sort(v.begin(), v.end());
            std::sort(f.begin(), f.end());
            if (v != f)
                stop("class " + q.name + ": the viewer found " + std::to_string(v.size()) + " items, FTS5 " +
                     std::to_string(f.size()) + " (" + q.viewer + ")");
        }
    }

    ItemSet viewer(const std::string& query) const
    {
        auto db = OpenSearchDatabase(root);
        SearchOutcome o;
        RunKeywordSearch(*db, query, o);
        CloseSearchDatabase(db);
        ItemSet out;
        for (const ItemHit& h : o.Items)
            out.emplace_back(h.RangeID, h.ProductID);
        return out;
    }

    ItemSet fts5(const std::string& match) const
    {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(fts, "SELECT rangeid, productid FROM items WHERE items MATCH ?", -1, &q, nullptr);
        sqlite3_bind_text(q, 1, match.c_str(), -1, SQLITE_TRANSIENT);
        ItemSet out;
        while (sqlite3_step(q) == SQLITE_ROW)
            out.emplace_back(sqlite3_column_int(q, 0), sqlite3_column_int(q, 1));
        sqlite3_finalize(q);
        return out;
    }
};

Fixture* made = nullptr;

Fixture& fixture()
{
    static Fixture f;
    made = &f;
    return f;
}

void BM_Viewer(benchmark::State& state)
{
    const Query& q = fixture().queries[std::size_t(state.range(0))];
    state.SetLabel(q.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().viewer(q.viewer));
}

void BM_Fts5(benchmark::State& state)
{
    const Query& q = fixture().queries[std::size_t(state.range(0))];
    state.SetLabel(q.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().fts5(q.fts));
}

BENCHMARK(BM_Viewer)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fts5)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

struct SizeReport {
    ~SizeReport()
    {
        if (const Fixture* f = made)
            std::fprintf(stderr, "index sizes: viewer search database %ju bytes, FTS5 %lld bytes\n",
                         f->viewerBytes, static_cast<long long>(f->ftsBytes));
    }
} sizeReport;

}  // namespace
