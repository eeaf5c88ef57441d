// Writing a keyword file of 100,000 words, then finding words in it by
// binary search over the image in memory, beside the same look-ups in a
// std::map ordered by the same comparison.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "seekmill/lookup.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/tests/dbcharorder.h"

namespace {

using namespace orv;

constexpr std::size_t WordCount = 100000;

struct Corpus {
    searchdb::CharOrder order{searchdb::testing::databaseCharOrder()};
    std::vector<searchdb::KeywordRecord> records;  // in keyword order
    std::vector<std::string> queries;              // the same words, shuffled
    std::filesystem::path dir;
    std::filesystem::path file;

    Corpus()
    {
        std::mt19937 rng(20240601);
        std::uniform_int_distribution<int> length(3, 14);
        std::uniform_int_distribution<int> letter(0, 25);
        std::vector<std::string> words;
        while (words.size() < WordCount * 11 / 10) {
            std::string w;
            const int n = length(rng);
            for (int i = 0; i < n; ++i)
                w.push_back(static_cast<char>((i == 0 ? 'A' : 'a') + letter(rng)));
            // Words of nine letters or more get a blank inside: for n = 9 it falls on index 4,
            // never on an end.
            if (n > 8)
                w[n / 2] = ' ';
            words.push_back(std::move(w));
        }
        const auto less = [this](const std::string& a, const std::string& b) { return order.compare(a, b) < 0; };
        const auto same = [this](const std::string& a, const std::string& b) { return order.compare(a, b) == 0; };
        // Sorted first because std::unique removes only neighbours, and by the comparison the
        // look-ups use, because the binary search relies on the records being in this order.
        std::sort(words.begin(), words.end(), less);
        words.erase(std::unique(words.begin(), words.end(), same), words.end());
        // Cuts the surplus off the end of the order. If more than the 10,000 extra words were
        // duplicates, this would pad with empty strings instead.
        words.resize(WordCount);
        for (std::size_t i = 0; i < words.size(); ++i)
            records.push_back({static_cast<std::int32_t>(100 + i), 2, words[i]});
        queries = words;
        // Shuffled so that successive look-ups jump about in the table instead of walking through
        // it in order.
        std::shuffle(queries.begin(), queries.end(), rng);

        // The process id keeps two runs at the same time from sharing the folder, which the
        // destructor deletes.
        dir = std::filesystem::temp_directory_path() / ("orv-seekmill-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = dir / searchdb::KeywordFile.name;
    }
    ~Corpus() { std::filesystem::remove_all(dir); }
};

// Built on the first call, ahead of the timed loops, and shared by the benchmarks; the folder is
// removed when the program ends normally.
Corpus& corpus()
{
    static Corpus c;
    return c;
}

void BM_WriteKeywordFile(benchmark::State& state)
{
    Corpus& c = corpus();
    for (auto _ : state) {
        if (!searchdb::writeRecordFile(c.file, c.records)) {
            state.SkipWithError("cannot write the keyword file");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.records.size()));
}
BENCHMARK(BM_WriteKeywordFile)->Unit(benchmark::kMillisecond);

void BM_FindSpellingInKeywordFile(benchmark::State& state)
{
    Corpus& c = corpus();
    std::string image;
    // Writes the file itself, as a filter may leave BM_WriteKeywordFile out. Only the search is
    // timed.
    if (!searchdb::writeRecordFile(c.file, c.records) ||
        searchdb::readWholeFile(c.file, image) != searchdb::ReadStatus::Ok) {
        state.SkipWithError("cannot write or read the keyword file");
        return;
    }
    const searchdb::KeywordTable table(image);
    std::size_t next = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        // The 2 is the same value every record was given in Corpus.
        const std::ptrdiff_t hit = seekmill::findSpelling(c.order, table, c.queries[next], 2);
        benchmark::DoNotOptimize(hit);
        found += hit >= 0;
        next = (next + 1) % c.queries.size();
    }
    // Every query is one of the records, so hits must equal iterations; a miss turns the result
    // into an error instead of a misleading time.
    if (found != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a word was not found");
}
BENCHMARK(BM_FindSpellingInKeywordFile);

void BM_FindInStdMap(benchmark::State& state)
{
    Corpus& c = corpus();
    const auto less = [&c](const std::string& a, const std::string& b) { return c.order.compare(a, b) < 0; };
    // The map takes the corpus's order instead of std::string's own, so that both look-ups pay for
    // the same comparison.
    std::map<std::string, std::int32_t, decltype(less)> map(less);
    for (const auto& r : c.records)
        map.emplace(r.KeyWord, r.WordNum);
    std::size_t next = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const auto it = map.find(c.queries[next]);
        benchmark::DoNotOptimize(it);
        found += it != map.end();
        next = (next + 1) % c.queries.size();
    }
    if (found != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a word was not found");
}
BENCHMARK(BM_FindInStdMap);

}  // namespace
