#pragma once

// The files of a search database: names, record sizes, markers and sort
// orders. Writers create the names exactly as given; readers find them in
// any letter case (findFile).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orv::searchdb {

// What a file's records are sorted by.
enum class FileOrder {
    KeywordText,       // KeyWord in CharOrder's order (the database's keyword order)
    WordNum,           // WordNum; synonyms adjacent
    CharacterOrder,    // the file is the character order itself
    TableKey,          // table key
    BuildOrder,        // not sorted: the order the build wrote
    WordThenTableKey,  // word, then table key
    FirstThenSecond,   // first field, then second field
    SecondThenFirst,   // second field, then first field
    ItemKey,           // catalogue id, then RangeID, then ProductID
    RangeId,           // RangeID
};

struct SearchFile {
    std::string_view name;
    std::size_t recordSize;  // 1 for the character order
    bool marker;             // starts with a ByteOrderMarker
    FileOrder order;
};

// Files of a catalogue build. Files without a marker are in the byte order
// of "tblCharSortTable.tbl"'s marker.
inline constexpr SearchFile KeywordFile{"tblkeyword.tbl", 58, false, FileOrder::KeywordText};
inline constexpr SearchFile WordNumIndexFile{"tblWordNumIndex.tbl", 8, false, FileOrder::WordNum};
inline constexpr SearchFile CharSortTableFile{"tblCharSortTable.tbl", 1, true, FileOrder::CharacterOrder};
inline constexpr SearchFile TablesFile{"tbltables.tbl", 59, false, FileOrder::TableKey};
inline constexpr SearchFile WordToTableFile{"tblwordtotable.tbl", 9, false, FileOrder::WordThenTableKey};
// Pairs (area word, noun word).
inline constexpr SearchFile AreaXProductFile{"tblareaxproduct.tbl", 8, false, FileOrder::FirstThenSecond};
inline constexpr SearchFile ProductXAreaFile{"tblproductxarea.tbl", 8, false, FileOrder::SecondThenFirst};
// Pairs (table key, style word).
inline constexpr SearchFile StyleInTableFile{"tblstyleintable.tbl", 8, false, FileOrder::FirstThenSecond};
inline constexpr SearchFile PriceFile{"tblProductPrice.tbl", 20, false, FileOrder::ItemKey};
inline constexpr SearchFile SizeFile{"tblProductSize.tbl", 24, false, FileOrder::ItemKey};
inline constexpr SearchFile DateFile{"tblProductDate.tbl", 25, false, FileOrder::ItemKey};

// Only in the master searches.
inline constexpr std::string_view ManuInTablesFileName = "tblmanuintables.tbl";

// The category tables written beside the search database.
inline constexpr SearchFile RangeTableFile{"tblrangetableforkwdsearch.tbl", 54, true, FileOrder::RangeId};
inline constexpr SearchFile RangeDirFile{"rangedirmap.tbl", 216, true, FileOrder::RangeId};

// ---- Search tables ---------------------------------------------------------

inline constexpr std::string_view SearchTablePrefix = "tblsearch";
inline constexpr std::size_t SearchTableRecordSize = 20;
inline constexpr std::size_t SearchTableNounLength = 37;

// The file name of a noun's search table: "tblsearch" + the spelling + ".tbl".
// The spelling is normalised (blank runs reduced, trailing blanks dropped),
// its letters A to Z become lower case, each of blank, '*', '/' and '\'
// becomes '_', and it is cut to 37 characters, so the name has at most 50.
// ':' and NUL, which no file name may hold, become '_' as well: the name is
// always one that findFile accepts, whatever the spelling.
// "Oak / Pine Table" gives "tblsearchoak___pine_table.tbl". The name is
// formed on the Windows-1252 form of the spelling (a character outside the
// code page is '?', as in the stored name) and returned as UTF-8.
std::string searchTableFileName(std::string_view nounSpelling);

// The four cross-reference files of a search table: the prefix followed by
// the table's file name without "tblsearch".
enum class CrossReference { AndArea, AndStyle, AreaStyle, StyleArea };
std::string crossReferenceFileName(CrossReference kind, std::string_view searchTableFileName);

// A file of a search database directory by its name in any letter case (the
// exact spelling first). Nothing when the directory holds no such file.
std::optional<std::filesystem::path> findFile(const std::filesystem::path& directory, std::string_view name);

}  // namespace orv::searchdb
