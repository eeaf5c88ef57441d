// The viewer's keyword search against SQLite FTS5 over generated catalogues
// of 1,000, 10,000 and 100,000 items (ORV_BENCH_SIZES, a comma-separated
// list, overrides them; the sample catalogue with prices, sizes and dates).
//
//   viewer  one search as the viewer makes it: the search database of the
//           root from its SearchDatabaseCache (open from search to search
//           while the folder's files stay as they are), the query run;
//   fts5    the same item set from an FTS5 table holding every item's words
//           (one row per item) and a table of its price, width and years
//           with a B-tree index on each, joined by rowid; the connection
//           stays open, the statement is prepared per search.
//
// Classes both answer: one item word ("all every noun"), area + item
// ("all every place noun"), item + style ("all noun style"), a component
// phrase ("all noun with part style"), a price range ("all noun £100 to
// £300"), a size range ("all noun width > 120 width < 160") and a date range
// ("all noun 1800-1900"). The refine query ("noun") is timed for the viewer
// alone, with the number of words it offers. Before any timing both engines
// must return the same item set for each shared class; the program stops
// with a message otherwise.
//
// Timing: per class, ORV_BENCH_ROUNDS rounds (7 unless set), each timing a
// batch of searches of one side and then of the other (the first side
// alternating), batches sized to take about 20 ms; printed per class the
// median time per search of each side over the rounds with its min and max,
// and the ratio of the medians. At the end of each size the index sizes.
// The figures of the last run are in README.md beside this file: one item
// word took 6.4 us at 1,000 items and 7.6 us at 10,000 (FTS5 39.4 and
// 98.4 us), five runs on one core of a busy machine (load average 29 to
// 48), beside 8.3 and 9.7 us for the build that looked up both release
// folders' paths at each search.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "shared/searchdb/files.h"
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
    std::string viewer;  // Windows-1252
    std::string match;   // the FTS5 MATCH; empty: the viewer alone
    std::string where;   // a condition on the attribute table, or empty
};

struct Fixture {
    fs::path folder;
    std::string root;
    sqlite3* fts = nullptr;
    std::vector<Query> queries;
    std::uintmax_t viewerBytes = 0;
    std::int64_t ftsBytes = 0;

    mutable SearchDatabaseCache cache;
    int items = 0;

    explicit Fixture(int itemCount) : items(itemCount)
    {
        folder = fs::temp_directory_path() / ("orv-viewer-search-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        orv::viewer::sample::SampleShape shape;
        shape.items = itemCount;
        const auto made = orv::viewer::sample::makeSampleCatalogue(folder, shape);
        root = folder.string() + "/";
        for (const auto& e : fs::directory_iterator(made.searchDatabase))
            viewerBytes += e.file_size();
        auto db = OpenSearchDatabase(root);
        if (!db)
            stop("the generated search database does not open");
        buildFts(*db);
        pickQueries(*db);
    }
    ~Fixture()
    {
        cache.close();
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
    // its own words, "c<component>x<word>" for its components' words; its
    // price, size and years (from the viewer's own files) in a table beside
    // it under the same rowid.
    std::int32_t noun = 0;
    std::map<std::int32_t, int> areaCount, styleCount;
    std::map<std::pair<std::int32_t, std::int32_t>, int> componentCount;
    void buildFts(const SearchDatabase& db)
    {
        const std::string path = (folder / "fts5.db").string();
        sqlite3_open(path.c_str(), &fts);
        exec("CREATE VIRTUAL TABLE items USING fts5(words, rangeid UNINDEXED, productid UNINDEXED)");
        exec("CREATE TABLE attrs(id INTEGER PRIMARY KEY, price REAL, width INTEGER, syear INTEGER, eyear INTEGER)");
        exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_stmt* attrs = nullptr;
        sqlite3_prepare_v2(fts, "INSERT INTO items VALUES (?, ?, ?)", -1, &insert, nullptr);
        sqlite3_prepare_v2(fts, "INSERT INTO attrs VALUES (?, ?, ?, ?, ?)", -1, &attrs, nullptr);
        const auto& m = db.byteOrder();
        using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
        std::map<Key, sdb::PriceRecord> prices;
        std::map<Key, sdb::SizeRecord> sizes;
        std::map<Key, sdb::DateRecord> dates;
        if (const auto image = db.readTable(sdb::PriceFile.name))
            for (const auto& r : sdb::decodeAll<sdb::PriceRecord>(*image, m))
                prices[{r.catalogueId, r.RangeID, r.ProductID}] = r;
        if (const auto image = db.readTable(sdb::SizeFile.name))
            for (const auto& r : sdb::decodeAll<sdb::SizeRecord>(*image, m))
                sizes[{r.catalogueId, r.RangeID, r.ProductID}] = r;
        if (const auto image = db.readTable(sdb::DateFile.name))
            for (const auto& r : sdb::decodeAll<sdb::DateRecord>(*image, m))
                dates[{r.catalogueId, r.RangeID, r.ProductID}] = r;
        const auto tables = db.readTable("tbltables.tbl");
        if (!tables)
            stop("no tbltables.tbl");
        for (std::size_t t = 0; t < tables->size() / sdb::SearchTableEntry::Size; ++t) {
            const auto entry = sdb::decodeAt<sdb::SearchTableEntry>(*tables, t, m);
            if (t == 0)
                noun = entry.nounWordNum;
            const auto image = db.readTable(entry.fileName);
            if (!image)
                continue;
            std::string text;
            Key key{-1, -1, -1};
            auto flush = [&] {
                if (std::get<0>(key) < 0)
                    return;
                sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 2, std::get<1>(key));
                sqlite3_bind_int(insert, 3, std::get<2>(key));
                sqlite3_step(insert);
                sqlite3_reset(insert);
                sqlite3_bind_int64(attrs, 1, sqlite3_last_insert_rowid(fts));
                for (int c = 2; c <= 5; ++c)
                    sqlite3_bind_null(attrs, c);
                if (auto p = prices.find(key); p != prices.end())
                    sqlite3_bind_double(attrs, 2, p->second.Price);
                if (auto z = sizes.find(key); z != sizes.end())
                    sqlite3_bind_int(attrs, 3, z->second.X);
                if (auto d = dates.find(key); d != dates.end()) {
                    sqlite3_bind_int(attrs, 4, d->second.S_Year);
                    sqlite3_bind_int(attrs, 5, d->second.E_Year ? d->second.E_Year : d->second.S_Year);
                }
                sqlite3_step(attrs);
                sqlite3_reset(attrs);
            };
            for (const auto& r : sdb::decodeAll<sdb::SearchTableRecord>(*image, m)) {
                const Key k{r.catalogueId, r.RangeID, r.ProductID};
                if (k != key) {
                    flush();
                    key = k;
                    text = "n" + std::to_string(entry.nounWordNum);
                }
                if (r.headWord == entry.nounWordNum)
                    text += " w" + std::to_string(r.word);
                else
                    text += " c" + std::to_string(r.headWord) + "x" + std::to_string(r.word);
                if (t != 0)
                    continue;
                if (r.headWord != entry.nounWordNum) {
                    ++componentCount[{r.headWord, r.word}];
                    continue;
                }
                WordNode n;
                n.WordNum = r.word;
                LookupWordNumber(db, n);
                if (n.Flags == flags::Area)
                    ++areaCount[r.word];
                else if (n.Flags == flags::Style)
                    ++styleCount[r.word];
            }
            flush();
        }
        sqlite3_finalize(insert);
        sqlite3_finalize(attrs);
        exec("CREATE INDEX attrs_price ON attrs(price)");
        exec("CREATE INDEX attrs_width ON attrs(width)");
        exec("CREATE INDEX attrs_years ON attrs(syear, eyear)");
        exec("COMMIT");
        exec("ANALYZE");
        sqlite3_stmt* size = nullptr;
        sqlite3_prepare_v2(fts, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size", -1,
                           &size, nullptr);
        if (sqlite3_step(size) == SQLITE_ROW)
            ftsBytes = sqlite3_column_int64(size, 0);
        sqlite3_finalize(size);
    }

    void pickQueries(const SearchDatabase& db)
    {
        if (areaCount.empty() || styleCount.empty() || componentCount.empty())
            stop("the first table has no area, style or component words");
        const auto most = [](const auto& m) {
            return std::max_element(m.begin(), m.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        };
        const std::int32_t area = most(areaCount), style = most(styleCount);
        // A component word with a style word of its own.
        std::map<std::pair<std::int32_t, std::int32_t>, int> componentStyles;
        for (const auto& [pair, count] : componentCount)
            if (pair.first != pair.second)
                componentStyles[pair] = count;
        if (componentStyles.empty())
            stop("no component of the first table has a word of its own");
        const auto component = most(componentStyles);
        const std::string n = word(db, noun), a = word(db, area), s = word(db, style);
        const std::string nt = "n" + std::to_string(noun);
        // Between 1800 and 1900: overlapping the span, within the span widened
        // by its length and one year on either side.
        const std::string years = "((syear < 1800 AND eyear >= 1800) OR (syear BETWEEN 1800 AND 1900)) "
                                  "AND syear >= 1699 AND eyear <= 2001";
        queries = {
            {"item", "all every " + n, nt, ""},
            {"area+item", "all every " + a + " " + n, nt + " AND w" + std::to_string(area), ""},
            {"item+style", "all " + n + " " + s, nt + " AND w" + std::to_string(style), ""},
            {"component", "all " + n + " with " + word(db, component.first) + " " + word(db, component.second),
             nt + " AND c" + std::to_string(component.first) + "x" + std::to_string(component.second), ""},
            {"price", "all " + n + " \xA3" "100 to \xA3" "300", nt, "price BETWEEN 100 AND 300"},
            {"size", "all " + n + " width > 120 width < 160", nt, "width > 120 AND width < 160"},
            {"date", "all " + n + " 1800-1900", nt, years},
            {"refine", n, "", ""},
        };
        for (const Query& q : queries) {
            if (q.match.empty())
                continue;
            ItemSet v = viewer(q.viewer), f = fts5(q);
            std::sort(v.begin(), v.end());
            std::sort(f.begin(), f.end());
            if (v.empty() || v != f)
                stop("class " + q.name + ": the viewer found " + std::to_string(v.size()) + " items, FTS5 " +
                     std::to_string(f.size()) + " (" + q.viewer + ")");
        }
    }

    SearchOutcome search(const std::string& query) const
    {
        SearchOutcome o;
        const SearchDatabase* db = cache.open(root);
        if (!db)
            stop("the search database does not open");
        RunKeywordSearch(*db, query, o);
        return o;
    }

    ItemSet viewer(const std::string& query) const
    {
        const SearchOutcome o = search(query);
        ItemSet out;
        for (const ItemHit& h : o.Items)
            out.emplace_back(h.RangeID, h.ProductID);
        return out;
    }

    ItemSet fts5(const Query& query) const
    {
        std::string sql = "SELECT rangeid, productid FROM items WHERE items MATCH ?";
        if (!query.where.empty())
            sql = "SELECT rangeid, productid FROM items JOIN attrs ON attrs.id = items.rowid WHERE items MATCH ? AND " +
                  query.where;
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(fts, sql.c_str(), -1, &q, nullptr);
        sqlite3_bind_text(q, 1, query.match.c_str(), -1, SQLITE_TRANSIENT);
        ItemSet out;
        while (sqlite3_step(q) == SQLITE_ROW)
            out.emplace_back(sqlite3_column_int(q, 0), sqlite3_column_int(q, 1));
        sqlite3_finalize(q);
        return out;
    }
};

// Seconds per call of `f`, batches of about 20 ms.
double perCall(const std::function<void()>& f, int batch)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / batch;
}

int batchFor(const std::function<void()>& f)
{
    const double once = std::max(perCall(f, 1), 1e-7);
    return std::clamp(int(0.02 / once), 1, 100000);
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

void BM_ViewerAgainstFts5(benchmark::State& state)
{
    const Fixture f(int(state.range(0)));
    int rounds = 7;
    if (const char* n = std::getenv("ORV_BENCH_ROUNDS"))
        rounds = std::max(1, std::atoi(n));
    double load[1] = {0};
    ::getloadavg(load, 1);
    std::fprintf(stderr, "%d items: %d rounds per class, load average %.1f; time per search, median (min-max)\n",
                 f.items, rounds, load[0]);
    for (auto _ : state) {
        for (const Query& q : f.queries) {
            std::vector<double> viewer, fts;
            const std::function<void()> v = [&] { benchmark::DoNotOptimize(f.search(q.viewer)); };
            const std::function<void()> a = [&] { benchmark::DoNotOptimize(f.fts5(q)); };
            const int vb = batchFor(v);
            const int ab = q.match.empty() ? 0 : batchFor(a);
            for (int r = 0; r < rounds; ++r) {
                if (r % 2 && ab)
                    fts.push_back(perCall(a, ab));
                viewer.push_back(perCall(v, vb));
                if (!(r % 2) && ab)
                    fts.push_back(perCall(a, ab));
            }
            const Spread sv = spread(viewer);
            if (q.match.empty()) {
                const SearchOutcome o = f.search(q.viewer);
                std::fprintf(stderr, "  %-12s viewer %9.1f us (%.1f-%.1f), %d words offered\n", q.name.c_str(),
                             sv.median * 1e6, sv.min * 1e6, sv.max * 1e6, o.Count);
                continue;
            }
            const Spread sa = spread(fts);
            std::fprintf(stderr, "  %-12s viewer %9.1f us (%.1f-%.1f)  fts5 %9.1f us (%.1f-%.1f)  ratio %.2f\n",
                         q.name.c_str(), sv.median * 1e6, sv.min * 1e6, sv.max * 1e6, sa.median * 1e6, sa.min * 1e6,
                         sa.max * 1e6, sv.median / sa.median);
            state.counters[q.name] = sv.median / sa.median;
        }
    }
    std::fprintf(stderr, "  index sizes: viewer search database %ju bytes, FTS5 %lld bytes\n", f.viewerBytes,
                 static_cast<long long>(f.ftsBytes));
}

void sizes(benchmark::internal::Benchmark* b)
{
    std::string list = "1000,10000,100000";
    if (const char* n = std::getenv("ORV_BENCH_SIZES"))
        list = n;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        b->Arg(std::atoi(list.substr(at, comma - at).c_str()));
        at = comma + 1;
    }
}

BENCHMARK(BM_ViewerAgainstFts5)->Apply(sizes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
