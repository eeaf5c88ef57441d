// A catalogue's search build against two general-purpose full-text indexes,
// each from the same catalogue database (made by the catalogue generator
// with its default shape: 100,000 items, 200 categories three levels deep,
// 2,000 words; per item one noun, two area and two style words of its own
// plus one area word from its top category; a tenth of the items of Kind 1
// with two components) to a finished index on disk:
//   seekmill  DoSeekmill, the whole build (every search file and cross
//             reference), reading the catalogue through platform/dao;
//   fts5      SQLite FTS5 with its default detail (every token's position
//             kept, as full-text indexes keep them), one row per item
//             holding the same words (own, inherited, component) as tokens
//             (each WordNum as text);
//   xapian    Xapian, one document per item with the same words as terms.
// The anchors read the catalogue with raw prepared SQLite statements (one
// whole-table SELECT per table, as the build's item pass reads its
// per-item tables) and sync as the build does: never (FTS5 with
// synchronous=OFF, Xapian with DB_NO_SYNC; the build closes its files
// without fsync).
//
// Every run of a side is a program of its own: this benchmark started again
// in its one-run mode (ORV_BENCH_ONE_RUN), so that its peak resident memory
// (ru_maxrss of the child) and its code are its own; ORV_BENCH_BEFORE names
// the same benchmark built against the search build before a change, run as
// a fourth side ("before"). The catalogue is made in a forked child, which
// keeps the parent small. The sides run interleaved, round after round (the
// order rotating), ORV_BENCH_ROUNDS rounds (7 unless set); the time of a run
// is the work alone, from the open of the catalogue to the closed index, as
// real time and as the program's processor time (user and system; the
// steadier figure on a machine shared with other work), a search build's
// also per stage (from one stage text it reports to the next). After each
// timed run, untimed, the program reads its index back into the set of
// (item, word) pairs it holds and a search build hashes its files (SHA-256
// over every file in name order: name, size, bytes); the parent stops before
// printing any ratio unless every side indexed every item, the sets of all
// sides are the same and every search build's hash is the first's. Printed:
// per side the median, min and max time and the median peak memory, a
// search build's stages, the ratios of the medians with the per-round
// ratios' min and max, and the size of the search files written.
//
// ORV_BENCH_ITEMS overrides the number of items (for a quick run);
// ORV_BENCH_KEEP names a folder that receives the catalogue and the search
// files of the last search build.
//
// Measured on the 15-core development machine shared with other builds and
// tests (the whole program pinned to one core with taskset): see README.md
// beside this file for the figures of the last runs.

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <openssl/evp.h>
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

// ---- the sides ---------------------------------------------------------------

// The stages of a search build, as it reports them (ReportStringOne); the
// time of a stage runs from its text to the next one.
constexpr int StageCount = 8;
constexpr const char* StageNames[StageCount] = {
    "open the catalogue", "clear the folder", "keyword files (both passes)", "category keywords",
    "item tables and word lists", "price, size and date", "cross references", "close the catalogue",
};

int stageOf(std::string_view text)
{
    if (text.starts_with("Deleting old searches"))
        return 1;
    if (text.starts_with("Writing Out Keywords") || text.starts_with("Writing Out In Use Keywords"))
        return 2;
    if (text.starts_with("Setting Up Category Keywords"))
        return 3;
    if (text.starts_with("Building Item Search Tables"))
        return 4;
    if (text.starts_with("Setting up Category Price") || text.starts_with("Building Price Size"))
        return 5;
    if (text.starts_with("Building crossref tables"))
        return 6;
    if (text.starts_with("Finished Building Searches"))
        return 7;
    return -1;
}

// One search build; its stages' seconds go to `stages`.
void runSeekmill(const Paths& p, double* stages)
{
    std::string error;
    seekmill::BuildReport report;
    report.error = [&](std::string_view t) {
        if (error.empty())
            error = t;
    };
    using Clock = std::chrono::steady_clock;
    auto since = Clock::now();
    int stage = 0;
    report.stringOne = [&](std::string_view t) {
        const int next = stageOf(t);
        if (next < 0 || next == stage)
            return;
        const auto now = Clock::now();
        stages[stage] += std::chrono::duration<double>(now - since).count();
        since = now;
        stage = next;
    };
    seekmill::DoSeekmill({p.dbPath, p.searchDir().string(), -1}, report);
    stages[stage] += std::chrono::duration<double>(Clock::now() - since).count();
    if (!error.empty())
        stop("the search build failed: " + error);
}


void runFts5(const Paths& p, double*)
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

void runXapian(const Paths& p, double*)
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
    double cpuSeconds = 0;  // user + system time of the run's program
    long peakKiB = 0;
    PairSet pairs;
    double stages[StageCount] = {};  // a search build's stages
    unsigned char sha256[32] = {};   // of a search build's whole output
};

double processorSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// SHA-256 over the whole search database: every file in name order, each as
// its name, a 0 byte, its size (8 bytes, little-endian) and its bytes.
void hashSearchFiles(const fs::path& dir, unsigned char* digest)
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    std::vector<char> buffer(std::size_t(1) << 20);
    for (const fs::path& f : files) {
        const std::string name = f.filename().string();
        EVP_DigestUpdate(ctx, name.c_str(), name.size() + 1);
        const std::uint64_t size = fs::file_size(f);
        unsigned char le[8];
        for (int i = 0; i < 8; ++i)
            le[i] = static_cast<unsigned char>(size >> (8 * i));
        EVP_DigestUpdate(ctx, le, 8);
        std::FILE* in = std::fopen(f.c_str(), "rb");
        if (!in)
            stop("cannot read " + f.string());
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
            EVP_DigestUpdate(ctx, buffer.data(), n);
        std::fclose(in);
    }
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
}

std::string hex(const unsigned char* digest)
{
    std::string out;
    char two[3];
    for (int i = 0; i < 32; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        out += two;
    }
    return out;
}

// The one-run mode (ORV_BENCH_ONE_RUN=<side>, ORV_BENCH_DIR=<folder holding
// catalogue.mdb>, ORV_BENCH_FD=<descriptor>): one timed run of the side,
// then, untimed, its index read back (and a search build's files hashed);
// the Run goes to the descriptor.
[[noreturn]] void oneRun(const std::string& side, const char* dir, int fd)
{
    Paths p;
    p.dir = dir;
    p.dbPath = paths::fromNative(p.native().string());
    Run r;
    const double cpuStart = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (side == "seekmill")
        runSeekmill(p, r.stages);
    else if (side == "fts5")
        runFts5(p, r.stages);
    else if (side == "xapian")
        runXapian(p, r.stages);
    else
        stop("no side " + side);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpuSeconds = processorSeconds() - cpuStart;
    if (side == "seekmill") {
        r.pairs = seekmillPairs(p);
        hashSearchFiles(p.searchDir(), r.sha256);
    } else {
        r.pairs = side == "fts5" ? fts5Pairs(p) : xapianPairs(p);
    }
    ::_exit(::write(fd, &r, sizeof r) == sizeof r ? 0 : 2);
}

// One run of a side as a program of its own (`program` in its one-run
// mode): its time, pairs and hash come back through a pipe, its peak memory
// from wait4. Its messages (the benchmark library's banner) wait in a file,
// shown when it fails.
Run runProgram(const std::string& program, const std::string& side, const Paths& p)
{
    int fds[2];
    if (::pipe(fds) != 0)
        stop("pipe");
    const fs::path messages = p.dir / "run-messages.txt";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        stop("fork");
    if (child == 0) {
        ::close(fds[0]);
        if (std::FILE* m = std::fopen(messages.c_str(), "w")) {
            ::dup2(::fileno(m), 1);
            ::dup2(::fileno(m), 2);
        }
        ::setenv("ORV_BENCH_ONE_RUN", side.c_str(), 1);
        ::setenv("ORV_BENCH_DIR", p.dir.c_str(), 1);
        ::setenv("ORV_BENCH_FD", std::to_string(fds[1]).c_str(), 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    Run r;
    const bool got = ::read(fds[0], &r, sizeof r) == sizeof r;
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string text;
        searchdb::readWholeFile(messages, text);
        stop("a run of " + side + " (" + program + ") failed:\n" + text);
    }
    fs::remove(messages);
    r.peakKiB = usage.ru_maxrss;
    return r;
}

// Runs `work` in a forked child; false when it failed.
bool inChild(const std::function<void()>& work)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        stop("fork");
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Side {
    std::string name;
    std::string program;  // run in its one-run mode
    std::string runs_as;  // the side name it is given
    bool searchFiles = false;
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
    if (const char* side = std::getenv("ORV_BENCH_ONE_RUN")) {
        const char* dir = std::getenv("ORV_BENCH_DIR");
        const char* fd = std::getenv("ORV_BENCH_FD");
        if (!dir || !fd)
            stop("ORV_BENCH_ONE_RUN needs ORV_BENCH_DIR and ORV_BENCH_FD");
        oneRun(side, dir, std::atoi(fd));
    }
    Paths p;
    p.dir = fs::temp_directory_path() / ("orv-searchbuild-bench-" + std::to_string(::getpid()));
    fs::remove_all(p.dir);
    fs::create_directories(p.dir);
    p.dbPath = paths::fromNative(p.native().string());
    seekmill::bench::CatalogueShape shape;
    if (const char* n = std::getenv("ORV_BENCH_ITEMS"))
        shape.items = std::atoi(n);
    int rounds = 7;
    if (const char* n = std::getenv("ORV_BENCH_ROUNDS"))
        rounds = std::max(1, std::atoi(n));
    if (!inChild([&] { seekmill::bench::generateCatalogue(p.dbPath, shape); }))
        stop("the catalogue generator failed");

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<Side> sides = {
        {"seekmill", self, "seekmill", true, {}},
        {"fts5", self, "fts5", false, {}},
        {"xapian", self, "xapian", false, {}},
    };
    // ORV_BENCH_BEFORE=<program>: the build before as a fourth side, the
    // same benchmark built against the search build before a change, run
    // in its one-run mode as the others are.
    if (const char* before = std::getenv("ORV_BENCH_BEFORE"))
        sides.push_back({"before", before, "seekmill", true, {}});
    // ORV_BENCH_SIDES=seekmill (say) runs those sides alone, for a profile;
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
                s.runs.push_back(runProgram(s.program, s.runs_as, p));
                if (s.searchFiles)
                    searchBytes = directoryBytes(p.searchDir());
                if (keep != nullptr && s.name == "seekmill") {
                    fs::remove_all(fs::path(keep));
                    fs::create_directories(fs::path(keep));
                    fs::copy(p.searchDir(), fs::path(keep) / "FlatFileDb", fs::copy_options::recursive);
                    fs::copy_file(p.native(), fs::path(keep) / "catalogue.mdb");
                }
            }
    }
    clearOutputs(p);
    fs::remove_all(p.dir);

    // The same work done by every side before any ratio: every item indexed,
    // the same pairs, and the build's files byte for byte those of the
    // build before.
    const Run& first = sides[0].runs[0];
    if (first.pairs.items != std::uint64_t(shape.items))
        stop(std::string(sides[0].name) + " indexed " + std::to_string(first.pairs.items) + " items of " +
             std::to_string(shape.items));
    for (const Side& s : sides)
        for (const Run& r : s.runs) {
            if (s.searchFiles && std::memcmp(r.sha256, first.sha256, 32) != 0)
                stop(s.name + " wrote other search files: SHA-256 " + hex(r.sha256) + " against " +
                     hex(first.sha256));
            if (!(r.pairs == sides[0].runs[0].pairs) || r.pairs.count == 0)
                stop(s.name + " indexed " + std::to_string(r.pairs.count) + " (item, word) pairs of " +
                     std::to_string(r.pairs.items) + " items, seekmill " + std::to_string(sides[0].runs[0].pairs.count) +
                     " of " + std::to_string(sides[0].runs[0].pairs.items));
        }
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
                     s.name.c_str(), medians.back(), *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()),
                     cpuMedians.back(), *std::min_element(c.begin(), c.end()), *std::max_element(c.begin(), c.end()),
                     peaks.back());
        state.counters[s.name + "_s"] = medians.back();
        state.counters[s.name + "_MiB"] = peaks.back();
    }
    for (const Side& s : sides) {
        if (!s.searchFiles)
            continue;
        std::fprintf(stderr, "  %s stages (median s):", s.name.c_str());
        for (int k = 0; k < StageCount; ++k) {
            std::vector<double> v;
            for (const Run& r : s.runs)
                v.push_back(r.stages[k]);
            std::fprintf(stderr, "%s %s %.3f", k ? ";" : "", StageNames[k], median(v));
        }
        std::fprintf(stderr, "\n");
    }
    std::fprintf(stderr, "  search files SHA-256 %s%s\n", hex(first.sha256).c_str(),
                 sides.size() > 3 ? " (the build before's the same, every run)" : "");
    if (sides.size() < 3 || sides[1].name != "fts5" || sides[2].name != "xapian")
        return;
    // The ratio of the two sides' runs of each round, min to max.
    const auto spread = [&](std::size_t a, std::size_t b, bool cpu) {
        std::vector<double> v;
        for (std::size_t i = 0; i < sides[a].runs.size() && i < sides[b].runs.size(); ++i) {
            const Run& x = sides[a].runs[i];
            const Run& y = sides[b].runs[i];
            v.push_back(cpu ? x.cpuSeconds / y.cpuSeconds : x.seconds / y.seconds);
        }
        std::sort(v.begin(), v.end());
        char text[64];
        std::snprintf(text, sizeof text, "%.2f [%.2f..%.2f]", (cpu ? cpuMedians : medians)[a] / (cpu ? cpuMedians : medians)[b],
                      v.front(), v.back());
        return std::string(text);
    };
    for (const bool cpu : {false, true}) {
        std::fprintf(stderr, "  ratio of %s medians [per-round min..max]: seekmill / fts5 %s, seekmill / xapian %s",
                     cpu ? "cpu-time " : "real-time", spread(0, 1, cpu).c_str(), spread(0, 2, cpu).c_str());
        if (sides.size() > 3)
            std::fprintf(stderr, ", before / fts5 %s, seekmill / before %s", spread(3, 1, cpu).c_str(),
                         spread(0, 3, cpu).c_str());
        std::fprintf(stderr, "\n");
    }
    const double searchMiB = double(searchBytes) / (1024.0 * 1024.0);
    std::fprintf(stderr, "  search files written %.1f MiB; peak memory seekmill %.1f MiB, fts5 %.1f MiB, xapian %.1f MiB; "
                 "seekmill / fts5 %.2f\n",
                 searchMiB, peaks[0], peaks[1], peaks[2], peaks[0] / peaks[1]);
    if (sides.size() > 3)
        std::fprintf(stderr, "  peak memory before %.1f MiB\n", peaks[3]);
}

BENCHMARK(BM_SearchBuildAgainstAnchors)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
