// A catalogue's search build against two general-purpose full-text indexes,
// each from the same catalogue database (made by the catalogue generator
// with its default shape: 100,000 items, 200 categories three levels deep,
// 2,000 words; per item one noun, two area and two style words of its own
// plus one area word from its top category; a tenth of the items of Kind 1
// with two components) to a finished index on disk:
//   BM_DoSeekmill  the whole build (every search file and cross reference);
//   BM_Fts5        SQLite FTS5, one row per item holding the same words
//                  (own, inherited, component) as tokens (each WordNum as
//                  text), committed;
//   BM_Xapian      Xapian, one document per item with the same tokens as
//                  terms, committed.
// The baselines read the catalogue with a few whole-table reads, as the
// build's item pass reads its per-item tables; the build also writes every
// other search file (keywords, pairs, prices, cross references).
//
// Measured in one run (RelWithDebInfo, 8-core machine with other builds
// running beside it, load average about 13; see README.md beside this file):
//   DoSeekmill 5.03 s (item search tables 2.08 s, price/size/date 0.83 s,
//   cross references 2.09 s), FTS5 9.61 s, Xapian 11.83 s:
//   ratio DoSeekmill / FTS5 = 0.52, DoSeekmill / Xapian = 0.43.
//
// ORV_BENCH_ITEMS overrides the number of items (for a quick run).

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>
#include <xapian.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/paths/paths.h"
#include "seekmill/benchmarks/cataloguegenerator.h"
#include "seekmill/buildreport.h"
#include "seekmill/seekmillbuild.h"

namespace {

using namespace orv;
namespace fs = std::filesystem;

struct Catalogue {
    fs::path dir;
    std::string dbPath;  // Windows form
    seekmill::bench::GeneratedCatalogue made;

    Catalogue()
    {
        dir = fs::temp_directory_path() / ("orv-searchbuild-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        dbPath = paths::fromNative((dir / "catalogue.mdb").string());
        seekmill::bench::CatalogueShape shape;
        if (const char* n = std::getenv("ORV_BENCH_ITEMS"))
            shape.items = std::atoi(n);
        made = seekmill::bench::generateCatalogue(dbPath, shape);
    }
    ~Catalogue() { fs::remove_all(dir); }
};

Catalogue& catalogue()
{
    static Catalogue c;
    return c;
}

// Every item's words as the build sees them: its own, those of its
// categories up to the top, and those of its components (component word
// and the words the top category gives the component).
std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> itemWords(const std::string& dbPath)
{
    dao::Database db = dao::Database::open(dbPath, {.exclusive = false, .readOnly = true}, dao::defaultConnect());
    std::unordered_map<std::int32_t, std::int32_t> wordNum;
    for (auto rs = db.openRecordset("SELECT WordID, WordNum FROM tblKeyword"); !rs.eof(); rs.moveNext())
        wordNum[rs.field("WordID").toInt()] = rs.field("WordNum").toInt();
    std::unordered_map<std::int32_t, std::int32_t> parent;
    for (auto rs = db.openRecordset("SELECT RangeID, ParentID FROM tblSubRange"); !rs.eof(); rs.moveNext())
        parent[rs.field("RangeID").toInt()] = rs.field("ParentID").toInt();
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> rangeWords;
    for (auto rs = db.openRecordset("SELECT EntityID, WordID FROM tblKeywordRange"); !rs.eof(); rs.moveNext())
        rangeWords[rs.field("EntityID").toInt()].push_back(wordNum[rs.field("WordID").toInt()]);
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> componentWords;
    for (auto rs = db.openRecordset("SELECT EntityID, ComponentID, WordID FROM tblComponentKeywords"); !rs.eof();
         rs.moveNext())
        componentWords[{rs.field("EntityID").toInt(), rs.field("ComponentID").toInt()}].push_back(
            wordNum[rs.field("WordID").toInt()]);
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> options;
    for (auto rs = db.openRecordset("SELECT ProductID, ComponentID FROM tblOptions"); !rs.eof(); rs.moveNext())
        options[rs.field("ProductID").toInt()].push_back(rs.field("ComponentID").toInt());
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> own;
    for (auto rs = db.openRecordset("SELECT EntityID, WordID FROM tblKeywordDescribes"); !rs.eof(); rs.moveNext())
        own[rs.field("EntityID").toInt()].push_back(wordNum[rs.field("WordID").toInt()]);

    std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> out;
    for (auto rs = db.openRecordset("SELECT ProductID, RangeID, Kind FROM tblProduct"); !rs.eof(); rs.moveNext()) {
        const std::int32_t id = rs.field("ProductID").toInt();
        std::vector<std::int32_t> words = own[id];
        std::int32_t range = rs.field("RangeID").toInt(), top = range;
        for (int guard = 0; range != 0 && guard < 16; ++guard) {
            const auto& w = rangeWords[range];
            words.insert(words.end(), w.begin(), w.end());
            top = range;
            range = parent[range];
        }
        if (rs.field("Kind").toInt() == 1)
            for (std::int32_t c : options[id]) {
                const auto& w = componentWords[{top, c}];
                words.insert(words.end(), w.begin(), w.end());
            }
        out.emplace_back(id, std::move(words));
    }
    return out;
}

void BM_DoSeekmill(benchmark::State& state)
{
    Catalogue& c = catalogue();
    const fs::path out = c.dir / "FlatFileDb";
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> stages;
        std::string error;
        seekmill::BuildReport report;
        report.stringOne = [&](std::string_view t) { stages.emplace_back(t, std::chrono::steady_clock::now()); };
        report.error = [&](std::string_view t) { error = t; };
        const auto start = std::chrono::steady_clock::now();
        seekmill::DoSeekmill({c.dbPath, out.string(), -1}, report);
        const auto end = std::chrono::steady_clock::now();
        if (!error.empty())
            state.SkipWithError(error.c_str());
        // Stage times from the progress texts; the cross-reference texts (one
        // per table) are added up into one line.
        std::vector<std::pair<std::string, double>> times;
        constexpr std::string_view Xref = "Building crossref tables for ";
        for (std::size_t i = 0; i < stages.size(); ++i) {
            const auto until = i + 1 < stages.size() ? stages[i + 1].second : end;
            const double s = std::chrono::duration<double>(until - stages[i].second).count();
            std::string name = stages[i].first.starts_with(Xref) ? "Building crossref tables" : stages[i].first;
            if (!times.empty() && times.back().first == name)
                times.back().second += s;
            else
                times.emplace_back(std::move(name), s);
        }
        for (const auto& [name, s] : times)
            std::fprintf(stderr, "  %-50s %8.3f s\n", name.c_str(), s);
        std::fprintf(stderr, "  %-50s %8.3f s\n", "DoSeekmill", std::chrono::duration<double>(end - start).count());
    }
    state.counters["items"] = c.made.items;
}

void BM_Fts5(benchmark::State& state)
{
    Catalogue& c = catalogue();
    const fs::path file = c.dir / "fts5.db";
    for (auto _ : state) {
        fs::remove(file);
        const auto items = itemWords(c.dbPath);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE VIRTUAL TABLE items USING fts5(words); BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO items(rowid, words) VALUES (?, ?)", -1, &insert, nullptr);
        std::string text;
        for (const auto& [id, words] : items) {
            text.clear();
            for (std::int32_t w : words) {
                text += std::to_string(w);
                text += ' ';
            }
            sqlite3_bind_int(insert, 1, id);
            sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
    }
}

void BM_Xapian(benchmark::State& state)
{
    Catalogue& c = catalogue();
    const fs::path dir = c.dir / "xapian";
    for (auto _ : state) {
        const auto items = itemWords(c.dbPath);
        Xapian::WritableDatabase db(dir.string(), Xapian::DB_CREATE_OR_OVERWRITE);
        for (const auto& [id, words] : items) {
            Xapian::Document doc;
            for (std::int32_t w : words)
                doc.add_term(std::to_string(w));
            db.replace_document(static_cast<Xapian::docid>(id), doc);
        }
        db.commit();
        db.close();
    }
}

BENCHMARK(BM_DoSeekmill)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fts5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Xapian)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
