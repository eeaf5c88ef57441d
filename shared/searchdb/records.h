#pragma once

// The fixed-size records of the search database and of the category tables
// beside it. Every record is written and read field by field at the offsets
// given here; integers are 32-bit in the file's byte order, texts are
// Windows-1252 in fixed fields (UTF-8 in memory).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "shared/searchdb/byteorder.h"

namespace orv::searchdb {

// Text fields. A text is converted to Windows-1252 (a character outside the
// code page becomes '?') and cut to the field's width.
namespace textfield {
// The text, then blanks (0x20) up to the width; no terminator.
void putBlankPadded(char* out, std::size_t width, std::string_view utf8);
// The text, then one NUL when it is shorter than the width, then blanks.
void putNulBlankPadded(char* out, std::size_t width, std::string_view utf8);
// The field's text up to its first NUL with trailing blanks cut, as UTF-8
// (the one way a stored text is read: names built from it match the files
// the build named in UTF-8).
std::string get(const char* in, std::size_t width);
}  // namespace textfield

// "tblkeyword.tbl": one dictionary word.
struct KeywordRecord {
    static constexpr std::size_t Size = 58;
    static constexpr std::size_t WordNumAt = 0;
    static constexpr std::size_t FlagsAt = 4;
    static constexpr std::size_t KeyWordAt = 8;
    static constexpr std::size_t KeyWordWidth = 50;

    std::int32_t WordNum = 0;  // meaning number, shared by synonyms
    std::int32_t Flags = 0;    // word type bits
    std::string KeyWord;       // spelling, letter case kept; padded with blanks in the file

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static KeywordRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const KeywordRecord&) const = default;
};

// "tblWordNumIndex.tbl": where a word of a meaning number lies in the keyword file.
struct WordNumIndexRecord {
    static constexpr std::size_t Size = 8;
    static constexpr std::size_t WordNumAt = 0;
    static constexpr std::size_t RecordNumberAt = 4;

    std::int32_t WordNum = 0;
    std::int32_t recordNumber = 0;  // 0-based position in "tblkeyword.tbl"

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static WordNumIndexRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const WordNumIndexRecord&) const = default;
};

// "tbltables.tbl": one search table.
struct SearchTableEntry {
    static constexpr std::size_t Size = 59;
    static constexpr std::size_t TableKeyAt = 0;
    static constexpr std::size_t NounWordNumAt = 4;
    static constexpr std::size_t FileNameAt = 8;
    static constexpr std::size_t FileNameWidth = 50;
    static constexpr std::size_t FlagByteAt = 58;

    // Flag byte bits.
    static constexpr std::uint8_t FlagSet = 0x01;             // always set
    static constexpr std::uint8_t FlagCrossRefsPending = 0x40;
    static constexpr std::uint8_t FlagToDelete = 0x80;

    enum class State { Ready, CrossRefsPending, ToDelete };

    std::int32_t tableKey = 0;     // 1, 2, ... in the order the tables were created
    std::int32_t nounWordNum = 0;  // the noun whose items the table holds
    std::string fileName;          // the search table's file name
    std::uint8_t flagByte = FlagSet;

    // To be deleted when bit 7 is set, else cross references pending when
    // bit 6 is set, else ready.
    State state() const;

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static SearchTableEntry decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const SearchTableEntry&) const = default;
};

// "tblsearch<noun>.tbl": one descriptive word of one item.
struct SearchTableRecord {
    static constexpr std::size_t Size = 20;
    static constexpr std::size_t HeadWordAt = 0;
    static constexpr std::size_t CatalogueIdAt = 4;
    static constexpr std::size_t RangeIdAt = 8;
    static constexpr std::size_t ProductIdAt = 12;
    static constexpr std::size_t WordAt = 16;

    std::int32_t headWord = 0;     // the table's noun, or a component word
    std::int32_t catalogueId = 0;  // 0 in a catalogue's own files
    std::int32_t RangeID = 0;
    std::int32_t ProductID = 0;
    std::int32_t word = 0;         // a word that describes the item (or component)

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static SearchTableRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const SearchTableRecord&) const = default;
};

// "tblwordtotable.tbl": a word occurs in a search table.
struct WordToTableRecord {
    static constexpr std::size_t Size = 9;
    static constexpr std::size_t WordAt = 0;
    static constexpr std::size_t TableKeyAt = 4;
    static constexpr std::size_t FlagAt = 8;

    std::int32_t word = 0;
    std::int32_t tableKey = 0;
    // In a catalogue's files 1 when the word is the table's own noun, 0 for an
    // area word of the table; the master searches carry the opposite values.
    std::uint8_t flag = 0;

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static WordToTableRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const WordToTableRecord&) const = default;
};

// "tblareaxproduct.tbl", "tblproductxarea.tbl" (area word, noun word) and
// "tblstyleintable.tbl" (table key, style word).
struct WordPairRecord {
    static constexpr std::size_t Size = 8;
    static constexpr std::size_t FirstAt = 0;
    static constexpr std::size_t SecondAt = 4;

    std::int32_t first = 0;
    std::int32_t second = 0;

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static WordPairRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const WordPairRecord&) const = default;
};

// "tblProductPrice.tbl".
struct PriceRecord {
    static constexpr std::size_t Size = 20;
    static constexpr std::size_t CatalogueIdAt = 0;
    static constexpr std::size_t RangeIdAt = 4;
    static constexpr std::size_t ProductIdAt = 8;
    static constexpr std::size_t PriceAt = 12;
    static constexpr std::size_t UnitsIdAt = 16;

    std::int32_t catalogueId = 0;
    std::int32_t RangeID = 0;
    std::int32_t ProductID = 0;
    float Price = 0.0f;  // IEEE single, stored in the byte order of the 32-bit fields
    std::int32_t UnitsID = 0;

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static PriceRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const PriceRecord&) const = default;
};

// "tblProductSize.tbl".
struct SizeRecord {
    static constexpr std::size_t Size = 24;
    static constexpr std::size_t CatalogueIdAt = 0;
    static constexpr std::size_t RangeIdAt = 4;
    static constexpr std::size_t ProductIdAt = 8;
    static constexpr std::size_t XAt = 12;
    static constexpr std::size_t YAt = 16;
    static constexpr std::size_t ZAt = 20;

    std::int32_t catalogueId = 0;
    std::int32_t RangeID = 0;
    std::int32_t ProductID = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Z = 0;

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static SizeRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const SizeRecord&) const = default;
};

// "tblProductDate.tbl"; packed, no padding between fields.
struct DateRecord {
    static constexpr std::size_t Size = 25;
    static constexpr std::size_t CatalogueIdAt = 0;
    static constexpr std::size_t RangeIdAt = 4;
    static constexpr std::size_t ProductIdAt = 8;
    static constexpr std::size_t SYearAt = 12;
    static constexpr std::size_t SMonthAt = 16;
    static constexpr std::size_t SDayAt = 17;
    static constexpr std::size_t EYearAt = 18;
    static constexpr std::size_t EMonthAt = 22;
    static constexpr std::size_t EDayAt = 23;
    static constexpr std::size_t ResolutionAt = 24;

    std::int32_t catalogueId = 0;
    std::int32_t RangeID = 0;
    std::int32_t ProductID = 0;
    std::int32_t S_Year = 0;  // negative years are BC
    std::uint8_t S_Month = 0;
    std::uint8_t S_Day = 0;
    std::int32_t E_Year = 0;
    std::uint8_t E_Month = 0;
    std::uint8_t E_Day = 0;
    std::uint8_t Resolution = 0;

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static DateRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const DateRecord&) const = default;
};

// "tblrangetableforkwdsearch.tbl" (after its marker): a category's item list page.
struct RangeTableRecord {
    static constexpr std::size_t Size = 54;
    static constexpr std::size_t RangeIdAt = 0;
    static constexpr std::size_t PageNameAt = 4;
    static constexpr std::size_t PageNameWidth = 50;

    std::int32_t RangeID = 0;
    std::string pageName;  // "p12.htm"; padded with blanks in the file

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static RangeTableRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const RangeTableRecord&) const = default;
};

// "rangedirmap.tbl" (after its marker): a category's place in the tree and on disk.
struct RangeDirRecord {
    static constexpr std::size_t Size = 216;
    static constexpr std::size_t RangeIdAt = 0;
    static constexpr std::size_t ParentIdAt = 4;
    static constexpr std::size_t SubRangeCountAt = 8;
    static constexpr std::size_t ProductCountAt = 12;
    static constexpr std::size_t DirectoryAt = 16;
    static constexpr std::size_t DirectoryWidth = 200;

    std::int32_t RangeID = 0;
    std::int32_t ParentID = 0;  // 0 for a top-level category
    std::int32_t SubRangeCount = 0;
    std::int32_t ProductCount = 0;
    std::string directory;  // relative to the catalogue root ("lamps\desk"); padded with blanks

    std::array<char, Size> encode(ByteOrder order = NativeByteOrder) const;
    static RangeDirRecord decode(std::span<const char, Size> in, const ByteOrderMap& map = ByteOrderMap());
    bool operator==(const RangeDirRecord&) const = default;
};

// ---- Whole images --------------------------------------------------------

// A file's record count: its size divided by the record size (a partial
// record at the end does not count).
template <class R>
std::size_t recordCount(std::string_view image)
{
    return image.size() / R::Size;
}

// Record `index` of an image (the caller checks the index).
template <class R>
R decodeAt(std::string_view image, std::size_t index, const ByteOrderMap& map = ByteOrderMap())
{
    return R::decode(std::span<const char, R::Size>(image.data() + index * R::Size, R::Size), map);
}

template <class R>
std::vector<R> decodeAll(std::string_view image, const ByteOrderMap& map = ByteOrderMap())
{
    std::vector<R> out;
    const std::size_t n = recordCount<R>(image);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(decodeAt<R>(image, i, map));
    return out;
}

template <class R>
std::string encodeAll(const std::vector<R>& records, ByteOrder order = NativeByteOrder)
{
    std::string out;
    out.reserve(records.size() * R::Size);
    for (const R& r : records) {
        const auto bytes = r.encode(order);
        out.append(bytes.data(), bytes.size());
    }
    return out;
}

// ---- Sort keys -----------------------------------------------------------

// The item key that the search, price, size and date files are ordered and
// searched by: catalogue id, then RangeID, then ProductID.
template <class R>
std::tuple<std::int32_t, std::int32_t, std::int32_t> itemKey(const R& r)
{
    return {r.catalogueId, r.RangeID, r.ProductID};
}

}  // namespace orv::searchdb
