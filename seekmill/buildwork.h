#pragma once

// The work data of one search build: what the stages leave for the stages
// after them. It lives for one build; the driver creates it empty, hands it
// to the stages in their order and drops it at the end. The stages of this
// folder, in the order the driver runs them (each after the abort flag was
// found clear):
//   writeKeywordFiles (KeywordPass::AllWords)    keywordfiles.h
//   (the driver reads "tblkeyword.tbl" into keywordImage)
//   setUpCategories                               categorysetup.h
//   writeItemSearchTables, the pair files         itemtables.h
//   writeCharSortTable                            keywordfiles.h
//   addTableNouns, writeWordToTable               itemtables.h
//   loadCategoryDefaults, writePriceSizeDateFiles pricesizedate.h
//   BuildCrossReferenceTables                     crossrefs.h
//   writeTableList ("tbltables.tbl")              itemtables.h
//   completeWordsInUse, then writeKeywordFiles (KeywordPass::WordsInUse)
// A stage reports its own failures (BuildReport::ReportError); an exception
// other than a failed open (a read that fails midway) leaves the stage for
// the driver to report.
//
// Invariants:
//  (1) The keyword arrays are in ascending WordID order and parallel: entry i
//      of every WordID-order array belongs to the same word. The meaning
//      order lists every word once, in ascending WordNum.
//  (2) In-use entries only ever go from false to true during a build.
//  (3) The category records are in ascending RangeID order; record 0 is the
//      root (RangeID 0, ParentID 0).
//  (4) The three word sections of a category keep WordNum and WordID in
//      parallel, in the order of the category's keyword rows.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seekmill/recordsets.h"

namespace orv::seekmill {

// Keyword type bits (tblKeyword.Flags) the build sorts words by.
namespace wordtype {
inline constexpr std::int32_t Area = 1;
inline constexpr std::int32_t Product = 2;  // a noun
inline constexpr std::int32_t Component = 4;
inline constexpr std::int32_t Style = 8;
inline constexpr std::int32_t Appearance = 16;
inline constexpr std::int32_t PartPhrase = 4096;
// Comparison, measure and price words (32), date words (64), connectives
// (8192) and ignorable words (16384): always kept in the dictionary.
inline constexpr std::int32_t AlwaysInUse = 0x6060;
}  // namespace wordtype

// Words with a WordNum at most this (signed) are system words, always kept.
inline constexpr std::int32_t LastSystemWordNum = 100;

// The dictionary as the build knows it: one entry per tblKeyword row.
struct KeywordArrays {
    // In ascending WordID order.
    std::vector<std::int32_t> wordIds;
    std::vector<std::int32_t> flags;
    std::vector<std::int32_t> wordNums;
    std::vector<std::int32_t> recordNumbers;  // position in the current "tblkeyword.tbl"
    std::vector<bool> inUse;
    // Meaning order: ascending WordNum, with each word's position in the
    // WordID order.
    std::vector<std::int32_t> meaningWordNums;
    std::vector<std::int32_t> meaningIndex;

    std::size_t size() const { return wordIds.size(); }
    // The position of a WordID in the WordID order, or -1.
    std::ptrdiff_t findWordId(std::int32_t wordId) const;
    // The first position of a WordNum in the meaning order, or -1.
    std::ptrdiff_t findMeaning(std::int32_t wordNum) const;

    // Marks the word at a position of the WordID order.
    void markWord(std::size_t index) { inUse[index] = true; }
    // Marks the word with that WordID; false when the dictionary lacks it.
    bool markWordId(std::int32_t wordId);
    // Marks the first word, in WordID order, that has the meaning; false when
    // no word has it.
    bool markMeaning(std::int32_t wordNum);

    // Builds tables indexed by WordID and by WordNum for findWordId and
    // findMeaning (the item pass asks them millions of times) from the
    // arrays as they are now. Without them, or once the arrays have another
    // size, the two search the arrays.
    void index();
    void dropIndex();

private:
    struct Lookup {
        std::int64_t first = 0;               // the smallest key
        std::vector<std::int32_t> positions;  // of key first + k; -1 for none
        std::ptrdiff_t find(std::int32_t key) const
        {
            const std::int64_t k = std::int64_t(key) - first;
            return k < 0 || k >= std::int64_t(positions.size()) ? -1 : positions[std::size_t(k)];
        }
    };
    Lookup byWordId_;
    Lookup byWordNum_;
    std::size_t indexedSize_ = 0;  // the size of the arrays when indexed; 0: not indexed
};

// Words of one kind, WordNum and WordID in parallel.
struct WordSection {
    std::vector<std::int32_t> wordNums;
    std::vector<std::int32_t> wordIds;

    std::size_t size() const { return wordNums.size(); }
    bool empty() const { return wordNums.empty(); }
    void add(std::int32_t wordNum, std::int32_t wordId)
    {
        wordNums.push_back(wordNum);
        wordIds.push_back(wordId);
    }
};

// A category's keywords, by kind.
struct CategoryWords {
    WordSection area;   // type bit Area
    WordSection nouns;  // type bit Product without Area
    WordSection other;  // every other word

    bool empty() const { return area.empty() && nouns.empty() && other.empty(); }
};

// A component a category defines (tblComponentRange).
struct ComponentRecord {
    std::int32_t ComponentID = 0;
    // WordNum of the component's keyword with type bit Component; 0 when the
    // component has no keyword rows.
    std::int32_t componentWord = 0;
    // WordNums: the keywords of every material offered for the component in
    // this category, then the component's other keywords.
    std::vector<std::int32_t> words;
};

// The words a category gives one component (TblRangeCompStyle).
struct ComponentDescription {
    std::int32_t ComponentID = 0;
    std::vector<std::int32_t> words;  // WordNums
};

// The price, size and date defaults a category passes down.
struct CategoryDefaults {
    static constexpr std::int32_t NoUnits = -1;
    static constexpr std::int32_t NoSize = -1;
    static constexpr std::uint8_t NoDates = 255;

    std::int32_t UnitsID = NoUnits;
    float Price = 0;
    std::int32_t sizeFlag = NoSize;  // 1 when the category has a size row
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Z = 0;
    DateColumns dates{.Resolution = NoDates};

    bool hasPrice() const { return UnitsID != NoUnits; }
    // A size row whose dimensions add up to more than 0.
    bool hasSize() const { return sizeFlag != NoSize && std::int64_t{X} + Y + Z > 0; }
    bool hasDates() const { return dates.Resolution != NoDates; }
};

struct CategoryRecord {
    std::int32_t RangeID = 0;
    std::int32_t ParentID = 0;  // 0 for a top-level category and for the root
    CategoryWords words;
    std::vector<ComponentRecord> components;
    std::vector<ComponentDescription> descriptions;
    CategoryDefaults defaults;
};

struct BuildWork {
    // The directory that receives the search database (native path).
    std::filesystem::path searchDirectory;
    // PubSetId of the publishing set to build; -1 for the whole catalogue.
    std::int32_t pubSetId = -1;

    KeywordArrays keywords;
    // "tblkeyword.tbl" of the first keyword pass, read back whole.
    std::string keywordImage;
    std::vector<CategoryRecord> categories;
    // Whether tblRangePrice, tblRangeSize and tblRangeDates had any row.
    bool anyRangePrice = false;
    bool anyRangeSize = false;
    bool anyRangeDates = false;
    // Every item of tblProduct in RangeID, PartNo order, once the item pass
    // has read them (the price, size and date files read them themselves
    // otherwise).
    std::optional<std::vector<ItemRecord>> items;

    // A file of the search directory.
    std::filesystem::path file(std::string_view name) const { return searchDirectory / name; }
    // The index of a category record, or -1.
    std::ptrdiff_t findCategory(std::int32_t rangeId) const;

    // Moves a category pointer forward to the record of `rangeId`, passing
    // each new position to `onStep`. False when it passes the last record
    // (the category is missing, or the rows come out of RangeID order).
    template <class OnStep>
    bool advanceCategory(std::size_t& at, std::int32_t rangeId, OnStep onStep) const
    {
        while (at < categories.size() && categories[at].RangeID != rangeId) {
            if (++at >= categories.size())
                return false;
            onStep(at);
        }
        return at < categories.size();
    }
};

}  // namespace orv::seekmill
