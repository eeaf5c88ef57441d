#pragma once

// The cross-reference files of the search tables: for each table, which sets
// of Area words and of Style/Appearance words occur together on one item of
// the table's noun, and which further word of either kind occurs with a
// given pair of sets. Four files per table, named after the table's file
// (tblsearchchair.tbl -> tblxandareachair.tbl, tblxandstylechair.tbl,
// tblxareastylechair.tbl, tblxstyleareachair.tbl), records of three 32-bit
// integers in ascending order:
//   tblxandarea   (parent area set, word, set): the area-set numbering
//   tblxandstyle  (parent style set, word, set): the style-set numbering
//   tblxareastyle (area set, style set, further style word)
//   tblxstylearea (style set, area set, further area word)
// Set numbers are per table, from 1 in order of first occurrence; 0 is the
// empty set. A set is numbered through its largest word and the set of its
// other words.
//
// Invariants:
//  (1) At most 16 distinct words of each kind per item group (the work per
//      group grows with 2^nA x 2^nS); more is failure 3 or 4, never a silent
//      cut. A word repeated in a group counts once.
//  (2) Each file is rewritten through its backup name; a failure leaves the
//      backup and the files written before it.
//  (3) A file whose map or set is empty is not written, and an older file of
//      that name is deleted, so the directory never mixes two builds' files
//      of one table.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "seekmill/buildreport.h"
#include "seekmill/itemtables.h"
#include "seekmill/keytree.h"

namespace orv::seekmill {

// The failures of a table; 0 is success.
namespace xref {
inline constexpr int OpenTable = 1;
inline constexpr int LostWordNum = 2;
inline constexpr int TooManyAreaWords = 3;
inline constexpr int TooManyStyleWords = 4;
inline constexpr int NoMemory = 5;
inline constexpr int SuperBlockLookup = 6;  // reserved; nothing returns it
inline constexpr int OpenXrefFile = 7;
inline constexpr int WriteXrefFile = 8;
inline constexpr int BackupXrefFile = 10;

inline constexpr std::size_t MaxWords = 16;

// The error text of a code; empty for codes without one.
std::string_view text(int code);
}  // namespace xref

// The flags of a word number (those of the first entry of the number in the
// word index in use); nothing when the number has no entry.
using WordFlags = std::function<std::optional<std::int32_t>(std::int32_t wordNum)>;

// Walks the table list: a table in a state above 0 gets its cross
// references (ReportStringOne "Building crossref tables for " + its file
// name) and state 0 whatever the result; a table in state -2 or -1 loses its
// file and its four cross-reference files and gets state -1. The first
// failure is sent to ReportError and ends the walk with its code.
int BuildCrossReferenceTables(BuildReport& report, TableList& tables, const WordFlags& flags,
                              const std::filesystem::path& directory);

// One table. 0 or a code of xref.
int BuildTableCrossReferences(std::int32_t noun, const WordFlags& flags, std::string_view tableFileName,
                              const std::filesystem::path& directory, BuildReport& report);

// Numbers every non-empty subset of `words` (sorted ascending in place)
// into `numbers[mask]` (bit k = the k-th smallest word), adding new sets to
// `numbering` as (number of the set without its largest word, largest word,
// number) with the next value of `counter`. 0, or -1 when memory fails.
int NumberWordSets(std::int32_t* words, int count, std::int32_t& counter, std::int32_t* numbers,
                   KeyTree& numbering);

// For every mask of the one kind (numbers[0 .. maxMask]) and every mask of the
// other kind (otherNumbers[0 .. otherMaxMask]) and every word of the other
// kind outside the other mask: adds (number, other number, word). 0, or 5
// when memory fails.
int AddWordSetPairs(const std::int32_t* numbers, std::uint32_t maxMask, const std::int32_t* otherNumbers,
                    std::uint32_t otherMaxMask, const std::int32_t* otherWords, int otherCount, KeyTree& pairs);

}  // namespace orv::seekmill
