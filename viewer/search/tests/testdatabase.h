/*
 * Builds a throwaway folder and fills it with the flat files a search database is opened from. A
 * test keeps a TempRoot alive while it reads, sets the vectors of a TestDatabase, passes dir() to
 * write and opens the database with root(). Write derives the word-number index and both orderings
 * of the area pairs from those vectors, so a test states each fact once.
 */
#pragma once

// A small search database written file by file, in either byte order, for
// the engine's tests.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "shared/searchdb/charorder.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/records.h"

namespace orv::viewer::search::testing {

namespace sdb = orv::searchdb;

// Makes its folder when constructed and removes it with its contents when destroyed, so it must
// outlive whatever still opens files there by path.
class TempRoot {
public:
    TempRoot()
    {
        // The process number keeps test programs running side by side apart; the counter does the
        // same for several roots within one process.
        static std::atomic<int> n{0};
        path_ = std::filesystem::temp_directory_path() /
                ("orv_vsearch_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        // An earlier process with the same number may have left this folder behind; clearing it
        // keeps old files from mixing with new ones.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "flatfiledb");
    }
    ~TempRoot() { std::filesystem::remove_all(path_); }
    std::string root() const { return path_.string() + "/"; }
    std::filesystem::path dir() const { return path_ / "flatfiledb"; }

private:
    std::filesystem::path path_;
};

// The seeded system words.
inline std::vector<sdb::KeywordRecord> systemWords()
{
    // Several spellings may share one number: Width and Wide are both 20. The pound sign is held
    // as its two UTF-8 bytes.
    std::vector<sdb::KeywordRecord> w = {
        {1, 8192, "And"}, {1, 8192, "With"}, {2, 8192, "Or"}, {3, 8192, "("}, {4, 8192, ")"},
        {10, 32, "="}, {11, 32, ">"}, {12, 32, "<"}, {13, 32, ">="}, {14, 32, "<="},
        {20, 32, "Width"}, {20, 32, "Wide"}, {21, 32, "height"}, {21, 32, "High"},
        {22, 32, "Depth"}, {22, 32, "Deep"}, {23, 32, "Price"}, {23, 32, "\xC2\xA3"},
        {24, 32, "Between"}, {25, 32, "To"}, {25, 32, "-"}, {50, 64, "Year"},
        {67, 64, "C"}, {67, 64, "Cent"}, {67, 64, "Century"}, {68, 64, "AD"}, {69, 64, "BC"},
        {90, 512, "all"}, {91, 512, "every"}, {92, 512, "refinelist"}};
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months take the numbers 51 to 62: Jan is 51 + 0, Dec is 51 + 11.
    for (int i = 0; i < 12; ++i)
        w.push_back({51 + i, 64, months[i]});
    return w;
}

struct TestDatabase {
    std::vector<sdb::KeywordRecord> keywords = systemWords();
    std::vector<sdb::WordPairRecord> areaItem;   // (area, item)
    std::vector<sdb::WordPairRecord> styleInTable;
    std::vector<sdb::WordToTableRecord> wordToTable;
    std::vector<sdb::SearchTableEntry> tables;
    std::vector<std::pair<std::string, std::vector<sdb::SearchTableRecord>>> searchTables;
    std::vector<sdb::PriceRecord> prices;
    std::vector<sdb::SizeRecord> sizes;
    std::vector<sdb::DateRecord> dates;
    std::vector<std::pair<std::string, std::vector<std::array<std::int32_t, 3>>>> crossFiles;

    // Orders characters by byte value from 32 to 255, 224 entries in all; control characters below
    // 32 have no place in it.
    static std::string sortOrder()
    {
        std::string s;
        for (int c = 32; c < 256; ++c)
            s += char(c);
        return s;
    }

    // Sorting is done on copies, so the same object can be written again, after a change or in the
    // other byte order.
    void write(const std::filesystem::path& dir, sdb::ByteOrder order = sdb::NativeByteOrder) const
    {
        sdb::CharOrder co(sortOrder());
        auto kw = keywords;
        std::stable_sort(kw.begin(), kw.end(), [&](const auto& a, const auto& b) {
            return co.compare(a.KeyWord, b.KeyWord) < 0;
        });
        // Each number gets one entry, the position of its first record in the sorted keywords.
        // Wide sorts before Width, since e precedes t, so number 20 points at Wide. The index must
        // therefore be built after the keyword sort.
        std::vector<sdb::WordNumIndexRecord> index;
        for (std::size_t i = 0; i < kw.size(); ++i)
            if (std::none_of(index.begin(), index.end(), [&](auto& r) { return r.WordNum == kw[i].WordNum; }))
                index.push_back({kw[i].WordNum, std::int32_t(i)});
        std::sort(index.begin(), index.end(), [](auto& a, auto& b) { return a.WordNum < b.WordNum; });
        sdb::writeRecordFile(dir / "tblkeyword.tbl", kw, false, order);
        sdb::writeRecordFile(dir / "tblWordNumIndex.tbl", index, false, order);
        sdb::writeCharSortTable(dir / "tblCharSortTable.tbl", sortOrder(), order);
        auto byFirst = areaItem;
        std::sort(byFirst.begin(), byFirst.end(), [](auto& a, auto& b) {
            return std::pair(a.first, a.second) < std::pair(b.first, b.second);
        });
        // The same pairs ordered by item, then area. Only the order differs: first is still the
        // area in both files.
        auto bySecond = areaItem;
        std::sort(bySecond.begin(), bySecond.end(), [](auto& a, auto& b) {
            return std::pair(a.second, a.first) < std::pair(b.second, b.first);
        });
        sdb::writeRecordFile(dir / "tblareaxproduct.tbl", byFirst, false, order);
        sdb::writeRecordFile(dir / "tblproductxarea.tbl", bySecond, false, order);
        auto st = styleInTable;
        std::sort(st.begin(), st.end(), [](auto& a, auto& b) {
            return std::pair(a.first, a.second) < std::pair(b.first, b.second);
        });
        sdb::writeRecordFile(dir / "tblstyleintable.tbl", st, false, order);
        auto wt = wordToTable;
        std::sort(wt.begin(), wt.end(), [](auto& a, auto& b) {
            return std::pair(a.word, a.tableKey) < std::pair(b.word, b.tableKey);
        });
        sdb::writeRecordFile(dir / "tblwordtotable.tbl", wt, false, order);
        sdb::writeRecordFile(dir / "tbltables.tbl", tables, false, order);
        // These records are written in the order the test gives them, so a test that needs them
        // sorted must supply them sorted.
        for (const auto& [name, recs] : searchTables)
            sdb::writeRecordFile(dir / name, recs, false, order);
        // An empty vector writes no file at all, and a file left by an earlier write into the same
        // folder stays there.
        if (!prices.empty())
            sdb::writeRecordFile(dir / "tblProductPrice.tbl", prices, false, order);
        if (!sizes.empty())
            sdb::writeRecordFile(dir / "tblProductSize.tbl", sizes, false, order);
        if (!dates.empty())
            sdb::writeRecordFile(dir / "tblProductDate.tbl", dates, false, order);
        for (const auto& [name, recs] : crossFiles) {
            // Each row goes out as twelve bytes, its three numbers one after the other in the
            // chosen byte order.
            sdb::RecordFileWriter out(order);
            out.create(dir / name);
            for (const auto& r : recs)
                for (std::int32_t v : r) {
                    char b[4];
                    sdb::putInt32(b, v, order);
                    out.writeBytes({b, 4});
                }
            out.close();
        }
    }
};

}  // namespace orv::viewer::search::testing
