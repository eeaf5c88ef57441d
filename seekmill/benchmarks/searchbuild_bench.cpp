// A catalogue's search build against two general-purpose full-text indexes,
// each from the same catalogue database (made by the catalogue generator
// with its default shape: 100,000 items, 200 categories three levels deep,
// 2,000 words; per item one noun, two area and two style words of its own
// plus one area word from its top category; a tenth of the items of Kind 1
// with two components) to a finished index on disk:
//   seekmill  DoSeekmill, the whole build (every search file and cross
//             reference), reading the catalogue through platform/dao;
//   fts5      SQLite FTS5, one row per item holding the same words (own,
//             inherited, component) as tokens (each WordNum as text);
//   xapian    Xapian, one document per item with the same words as terms.
// The anchors read the catalogue with raw prepared SQLite statements (one
// whole-table SELECT per table, as the build's item pass reads its
// per-item tables) and sync as the build does: never (FTS5 with
// synchronous=OFF, Xapian with DB_NO_SYNC; the build closes its files
// without fsync).
//
// Every run of a side is a child process of its own (fork), so that its peak
// resident memory (ru_maxrss of the child) is its own; the catalogue is made
// in a child too, which keeps the parent small. The sides run interleaved,
// round after round (the order rotating), ORV_BENCH_ROUNDS rounds (5 unless
// set); the time of a run is the work alone, from the open of the catalogue
// to the closed index, as real time and as the child's processor time (user
// and system; the steadier figure on a machine shared with other work). After each timed run, untimed, the child reads its
// index back into the set of (item, word) pairs it holds; the parent
// compares the sets of the three sides and stops before printing any ratio
// when they differ. Printed: per side the median, min and max time and the
// median peak memory, the ratios of the medians, and the size of the search
// files written.
//
// ORV_BENCH_ITEMS overrides the number of items (for a quick run);
// ORV_BENCH_KEEP names a folder that receives the catalogue and the search
// files of the last search build.
//
// Measured on the 8-core development machine shared with other builds (the
// whole program pinned to one core with taskset), 100,000 items: see
// README.md beside this file for the figures of the last run.

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xapian.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/paths/paths.h"
#include "seekmill/benchmarks/cataloguegenerator.h"
#include "seekmill/buildreport.h"
#include "seekmill/seekmillbuild.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/records.h"

namespace {

using namespace orv;
namespace fs = std::filesystem;

[[noreturn]] void stop(const std::string& message)
{
    std::fprintf(stderr, "searchbuild_bench: %s\n", message.c_str());
    std::exit(1);
}

// The (item, word) pairs an index holds, sorted and without duplicates,
// folded into a count and a hash.
struct PairSet {
    std::uint64_t count = 0;
    std::uint64_t hash = 0;
    std::uint64_t items = 0;
    bool operator==(const PairSet&) const = default;
};

PairSet fold(std::vector<std::uint64_t>& pairs)
{
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    PairSet s;
    s.count = pairs.size();
    s.hash = 1469598103934665603ull;
    std::uint32_t lastItem = 0;
    for (std::uint64_t p : pairs) {
        s.hash = (s.hash ^ p) * 1099511628211ull;
        const auto item = std::uint32_t(p >> 32);
        if (s.items == 0 || item != lastItem)
            ++s.items;
        lastItem = item;
    }
    return s;
}

std::uint64_t pairOf(std::int64_t item, std::int64_t word)
{
    return (std::uint64_t(std::uint32_t(item)) << 32) | std::uint32_t(word);
}

struct Paths {
    fs::path dir;
    std::string dbPath;  // Windows form
    fs::path native() const { return dir / "catalogue.mdb"; }
    fs::path searchDir() const { return dir / "FlatFileDb"; }
    fs::path fts5() const { return dir / "fts5.db"; }
    fs::path xapian() const { return dir / "xapian"; }
};

// ---- the anchors' reading: raw prepared statements -------------------------

class RawCatalogue {
public:
    explicit RawCatalogue(const fs::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            stop("cannot open the catalogue: " + std::string(sqlite3_errmsg(db_)));
    }
    ~RawCatalogue() { sqlite3_close(db_); }
    // f(statement) for every row of the query.
    void each(const char* sql, const std::function<void(sqlite3_stmt*)>& f)
    {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &q, nullptr) != SQLITE_OK)
            stop(std::string("prepare: ") + sqlite3_errmsg(db_));
        int rc;
        while ((rc = sqlite3_step(q)) == SQLITE_ROW)
            f(q);
        if (rc != SQLITE_DONE)
            stop(std::string("step: ") + sqlite3_errmsg(db_));
        sqlite3_finalize(q);
    }

private:
    sqlite3* db_ = nullptr;
};

// Every item's words as the build sees them: its own, those of its
// categories up to the top, and those of its components (the words the top
// category gives each of them).
std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> itemWords(const fs::path& file)
{
    RawCatalogue db(file);
    const auto col = [](sqlite3_stmt* q, int i) { return std::int32_t(sqlite3_column_int(q, i)); };
    std::unordered_map<std::int32_t, std::int32_t> wordNum;
    db.each("SELECT WordID, WordNum FROM tblKeyword", [&](sqlite3_stmt* q) { wordNum[col(q, 0)] = col(q, 1); });
    std::unordered_map<std::int32_t, std::int32_t> parent;
    db.each("SELECT RangeID, ParentID FROM tblSubRange", [&](sqlite3_stmt* q) { parent[col(q, 0)] = col(q, 1); });
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> rangeWords;
    db.each("SELECT EntityID, WordID FROM tblKeywordRange",
            [&](sqlite3_stmt* q) { rangeWords[col(q, 0)].push_back(wordNum[col(q, 1)]); });
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> componentWords;
    db.each("SELECT EntityID, ComponentID, WordID FROM tblComponentKeywords", [&](sqlite3_stmt* q) {
        componentWords[{col(q, 0), col(q, 1)}].push_back(wordNum[col(q, 2)]);
    });
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> options;
    db.each("SELECT ProductID, ComponentID FROM tblOptions",
            [&](sqlite3_stmt* q) { options[col(q, 0)].push_back(col(q, 1)); });
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> own;
    db.each("SELECT EntityID, WordID FROM tblKeywordDescribes",
            [&](sqlite3_stmt* q) { own[col(q, 0)].push_back(wordNum[col(q, 1)]); });

    std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> out;
    db.each("SELECT ProductID, RangeID, Kind FROM tblProduct", [&](sqlite3_stmt* q) {
        const std::int32_t id = col(q, 0);
        std::vector<std::int32_t> words = own[id];
        std::int32_t range = col(q, 1), top = range;
        for (int guard = 0; range != 0 && guard < 16; ++guard) {
            const auto& w = rangeWords[range];
            words.insert(words.end(), w.begin(), w.end());
            top = range;
            range = parent[range];
        }
        if (col(q, 2) == 1)
            for (std::int32_t c : options[id]) {
                const auto& w = componentWords[{top, c}];
                words.insert(words.end(), w.begin(), w.end());
            }
        out.emplace_back(id, std::move(words));
    });
    return out;
}

// ---- the three sides ---------------------------------------------------------

void runSeekmill(const Paths& p)
{
    std::string error;
    seekmill::BuildReport report;
    report.error = [&](std::string_view t) {
        if (error.empty())
            error = t;
    };
    seekmill::DoSeekmill({p.dbPath, p.searchDir().string(), -1}, report);
    if (!error.empty())
        stop("the search build failed: " + error);
}

void runFts5(const Paths& p)
{
    const auto items = itemWords(p.native());
    sqlite3* db = nullptr;
    if (sqlite3_open(p.fts5().c_str(), &db) != SQLITE_OK)
        stop("cannot create the FTS5 file");
    sqlite3_exec(db, "PRAGMA synchronous=OFF; CREATE VIRTUAL TABLE items USING fts5(words); BEGIN", nullptr,
                 nullptr, nullptr);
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
        sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            stop(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        stop(sqlite3_errmsg(db));
    sqlite3_close(db);
}

void runXapian(const Paths& p)
{
    const auto items = itemWords(p.native());
    Xapian::WritableDatabase db(p.xapian().string(), Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_NO_SYNC);
    for (const auto& [id, words] : items) {
        Xapian::Document doc;
        for (std::int32_t w : words)
            doc.add_term(std::to_string(w));
        db.replace_document(static_cast<Xapian::docid>(id), doc);
    }
    db.commit();
    db.close();
}

// ---- reading each index back (untimed) -------------------------------------

PairSet seekmillPairs(const Paths& p)
{
    const fs::path dir = p.searchDir();
    const auto tables = searchdb::readRecordFile<searchdb::SearchTableEntry>(dir / "tbltables.tbl", searchdb::ByteOrderMap());
    if (!tables)
        stop("no tbltables.tbl");
    std::vector<std::uint64_t> pairs;
    for (const auto& t : *tables) {
        const auto records = searchdb::readRecordFile<searchdb::SearchTableRecord>(dir / t.fileName, searchdb::ByteOrderMap());
        if (!records)
            stop("missing search table " + t.fileName);
        for (const auto& r : *records) {
            pairs.push_back(pairOf(r.ProductID, t.nounWordNum));
            pairs.push_back(pairOf(r.ProductID, r.headWord));
            pairs.push_back(pairOf(r.ProductID, r.word));
        }
    }
    return fold(pairs);
}

PairSet fts5Pairs(const Paths& p)
{
    RawCatalogue db(p.fts5());
    std::vector<std::uint64_t> pairs;
    db.each("SELECT rowid, words FROM items", [&](sqlite3_stmt* q) {
        const std::int64_t id = sqlite3_column_int64(q, 0);
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
        for (char* end = nullptr; text && *text; text = end) {
            const long w = std::strtol(text, &end, 10);
            if (end == text)
                break;
            pairs.push_back(pairOf(id, w));
        }
    });
    return fold(pairs);
}

PairSet xapianPairs(const Paths& p)
{
    Xapian::Database db(p.xapian().string());
    std::vector<std::uint64_t> pairs;
    for (auto term = db.allterms_begin(); term != db.allterms_end(); ++term) {
        const long w = std::stol(*term);
        for (auto post = db.postlist_begin(*term); post != db.postlist_end(*term); ++post)
            pairs.push_back(pairOf(*post, w));
    }
    return fold(pairs);
}

// ---- the runs --------------------------------------------------------------

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;  // user + system time of the child
    long peakKiB = 0;
    PairSet pairs;
};

// Runs `work` in a child process; its time and pair set come back through a
// pipe, its peak memory from wait4.
Run inChild(const std::function<void()>& work, const std::function<PairSet()>& check)
{
    int fds[2];
    if (::pipe(fds) != 0)
        stop("pipe");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        stop("fork");
    if (child == 0) {
        ::close(fds[0]);
        const auto cpu = [] {
            rusage u{};
            ::getrusage(RUSAGE_SELF, &u);
            return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        };
        const double cpuStart = cpu();
        const auto start = std::chrono::steady_clock::now();
        work();
        Run r;
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.cpuSeconds = cpu() - cpuStart;
        r.pairs = check();
        if (::write(fds[1], &r, sizeof r) != sizeof r)
            ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    Run r;
    const bool got = ::read(fds[0], &r, sizeof r) == sizeof r;
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        stop("a run failed");
    r.peakKiB = usage.ru_maxrss;
    return r;
}

struct Side {
    const char* name;
    std::function<void(const Paths&)> run;
    std::function<PairSet(const Paths&)> pairs;
    std::vector<Run> runs;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::uintmax_t directoryBytes(const fs::path& dir)
{
    std::uintmax_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            n += e.file_size();
    return n;
}

void clearOutputs(const Paths& p)
{
    fs::remove_all(p.searchDir());
    fs::remove(p.fts5());
    fs::remove(p.fts5().string() + "-journal");
    fs::remove_all(p.xapian());
}

void BM_SearchBuildAgainstAnchors(benchmark::State& state)
{
    Paths p;
    p.dir = fs::temp_directory_path() / ("orv-searchbuild-bench-" + std::to_string(::getpid()));
    fs::remove_all(p.dir);
    fs::create_directories(p.dir);
    p.dbPath = paths::fromNative(p.native().string());
    seekmill::bench::CatalogueShape shape;
    if (const char* n = std::getenv("ORV_BENCH_ITEMS"))
        shape.items = std::atoi(n);
    int rounds = 5;
    if (const char* n = std::getenv("ORV_BENCH_ROUNDS"))
        rounds = std::max(1, std::atoi(n));
    inChild([&] { seekmill::bench::generateCatalogue(p.dbPath, shape); }, [] { return PairSet{}; });

    std::vector<Side> sides = {
        {"seekmill", runSeekmill, seekmillPairs, {}},
        {"fts5", runFts5, fts5Pairs, {}},
        {"xapian", runXapian, xapianPairs, {}},
    };
    // ORV_BENCH_SIDES=seekmill (say) runs one side alone, for a profile;
    // no ratio is printed then.
    if (const char* only = std::getenv("ORV_BENCH_SIDES"))
        std::erase_if(sides, [&](const Side& s) { return std::string(only).find(s.name) == std::string::npos; });
    if (sides.empty())
        stop("ORV_BENCH_SIDES names no side");
    // ORV_BENCH_KEEP=<folder>: the catalogue and the search files of the
    // last search build are copied there (to compare two builds' files).
    const char* keep = std::getenv("ORV_BENCH_KEEP");
    std::uintmax_t searchBytes = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round)
            for (std::size_t k = 0; k < sides.size(); ++k) {
                Side& s = sides[(k + std::size_t(round)) % sides.size()];
                clearOutputs(p);
                s.runs.push_back(inChild([&] { s.run(p); }, [&] { return s.pairs(p); }));
                if (&s == &sides[0])
                    searchBytes = directoryBytes(p.searchDir());
                if (keep != nullptr && std::string(s.name) == "seekmill") {
                    fs::remove_all(fs::path(keep));
                    fs::create_directories(fs::path(keep));
                    fs::copy(p.searchDir(), fs::path(keep) / "FlatFileDb", fs::copy_options::recursive);
                    fs::copy_file(p.native(), fs::path(keep) / "catalogue.mdb");
                }
            }
    }
    clearOutputs(p);
    fs::remove_all(p.dir);

    // The same work done by every side before any ratio.
    for (const Side& s : sides)
        for (const Run& r : s.runs)
            if (!(r.pairs == sides[0].runs[0].pairs) || r.pairs.count == 0)
                stop(std::string(s.name) + " indexed " + std::to_string(r.pairs.count) + " (item, word) pairs of " +
                     std::to_string(r.pairs.items) + " items, seekmill " + std::to_string(sides[0].runs[0].pairs.count) +
                     " of " + std::to_string(sides[0].runs[0].pairs.items));
    long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        cpus = CPU_COUNT(&set);
    double load[1] = {0};
    ::getloadavg(load, 1);
    std::fprintf(stderr,
                 "%d items, %ju (item, word) pairs in every index; %d rounds interleaved; %ld core(s) allowed; "
                 "load average %.1f\n",
                 shape.items, sides[0].runs[0].pairs.count, rounds, cpus, load[0]);
    std::vector<double> medians, cpuMedians, peaks;
    for (Side& s : sides) {
        std::vector<double> t, c, m;
        for (const Run& r : s.runs) {
            t.push_back(r.seconds);
            c.push_back(r.cpuSeconds);
            m.push_back(double(r.peakKiB) / 1024.0);
        }
        medians.push_back(median(t));
        cpuMedians.push_back(median(c));
        peaks.push_back(median(m));
        std::fprintf(stderr,
                     "  %-9s real median %7.3f s (min %7.3f, max %7.3f); cpu median %7.3f s (min %7.3f, max %7.3f); "
                     "peak memory median %7.1f MiB\n",
                     s.name, medians.back(), *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()),
                     cpuMedians.back(), *std::min_element(c.begin(), c.end()), *std::max_element(c.begin(), c.end()),
                     peaks.back());
        state.counters[std::string(s.name) + "_s"] = medians.back();
        state.counters[std::string(s.name) + "_MiB"] = peaks.back();
    }
    if (sides.size() < 3)
        return;
    const double searchMiB = double(searchBytes) / (1024.0 * 1024.0);
    std::fprintf(stderr, "  ratio of real-time medians: seekmill / fts5 %.2f, seekmill / xapian %.2f\n",
                 medians[0] / medians[1], medians[0] / medians[2]);
    std::fprintf(stderr, "  ratio of cpu-time medians:  seekmill / fts5 %.2f, seekmill / xapian %.2f\n",
                 cpuMedians[0] / cpuMedians[1], cpuMedians[0] / cpuMedians[2]);
    std::fprintf(stderr, "  search files written %.1f MiB; peak memory seekmill %.1f MiB against "
                 "2 x fts5 + search files = %.1f MiB\n",
                 searchMiB, peaks[0], 2 * peaks[1] + searchMiB);
}

BENCHMARK(BM_SearchBuildAgainstAnchors)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
