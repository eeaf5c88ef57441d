#pragma once

// Word lookup helpers shared by the search build and the master operations:
// binary searches over sorted arrays, the writer of search table records,
// spelling look-ups in a keyword file held in memory, and the backup rename.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/searchdb/charorder.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/keywordtable.h"

namespace orv::seekmill {

// Binary search of an ascending array: the index of an element equal to the
// value (any of several equal ones), or -1.
std::ptrdiff_t findValue(std::span<const std::int32_t> values, std::int32_t value);
// The same, returning the first of several equal elements.
std::ptrdiff_t findFirstValue(std::span<const std::int32_t> values, std::int32_t value);

// Binary search of records in ascending RangeID order: the index of the
// record with that RangeID, or -1.
template <class Record>
std::ptrdiff_t findCategory(std::span<const Record> records, std::int32_t rangeId)
{
    std::ptrdiff_t lo = 0;
    std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(records.size()) - 1;
    while (lo <= hi) {
        const std::ptrdiff_t mid = lo + (hi - lo) / 2;
        const std::int32_t v = records[static_cast<std::size_t>(mid)].RangeID;
        if (v == rangeId)
            return mid;
        if (v > rangeId)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// Writes one SearchTableRecord (head word, catalogue id, RangeID, ProductID,
// word) per word. 0, or 1 when any write failed (every record is attempted).
int appendSearchRecords(searchdb::RecordFileWriter& file, std::int32_t headWord, std::int32_t catalogueId,
                        std::int32_t rangeId, std::int32_t productId, std::span<const std::int32_t> words);

// Spelling look-up in a "tblkeyword.tbl" image. Spellings are Windows-1252
// bytes, compared normalised (searchdb::normaliseSpelling) in the order of
// the character order.
//
// The record number of a word with that spelling whose Flags contain every
// bit of the mask (a mask of 0 takes any), or -1. Equal spellings are
// adjacent: when the record the search hits lacks a bit, its neighbours
// before it, nearest first, and then those after it are tried.
std::ptrdiff_t findSpelling(const searchdb::CharOrder& order, const searchdb::KeywordTable& keywords,
                            std::string_view spelling, std::int32_t mask);

// The other singular and plural forms of an English word, in the order they
// are tried after the word itself ("ladies": "ladie", "lady", "ladey").
std::vector<std::string> pluralCandidates(std::string_view word);

// findSpelling with the word itself, then with each of its candidates in
// turn; the first hit, or -1.
std::ptrdiff_t findSpellingOrPlural(const searchdb::CharOrder& order, const searchdb::KeywordTable& keywords,
                                    std::string_view spelling, std::int32_t mask);

// makeBackup's result when the rename failed.
inline constexpr int BackupFailed = 10;

// The path with its last three characters replaced by "bak"
// ("tblkeyword.tbl" -> "tblkeyword.bak").
std::filesystem::path backupPath(const std::filesystem::path& file);
// Moves a file to its backup path, never over an existing file (of any
// letter case). 0 on success and when the file does not exist; BackupFailed
// when the rename fails, for instance because the backup exists; then both
// files are left as they were.
int makeBackup(const std::filesystem::path& file);

}  // namespace orv::seekmill
