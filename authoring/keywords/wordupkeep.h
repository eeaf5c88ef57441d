#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/keywords/dictionary.h"
#include "platform/dao/database.h"

namespace orv::keywords {

// The upkeep of the dictionary on the Utilities window's dictionary tab:
// listing the words of some types, deleting words, telling whether a word is
// in use, moving a meaning to another type and moving links from one word
// onto another.
//
// The six link tables are always visited in this order: tblKeywordDescribes,
// tblKeywordRange, tblComponentKeywords, tblMaterialKwds, TblRangeCompStyle,
// TblProdCompStyle. tblProductStyleLink is not one of them.
//
// Invariants:
//  (1) A deleted dictionary row takes its tblProductStyleLink rows (as noun
//      or adjective) with it and, when its meaning keeps no spelling, the
//      meaning's group membership, in one transaction: no link names a
//      WordID that is gone.
//  (2) Links are only moved onto a word that remains in the dictionary.
//  (3) A change of several rows runs in one transaction; a failure leaves
//      every row as it was.
// Messages go through the Prompter with the texts the author knows; database
// errors are thrown.

// The dictionary rows whose Flags share a bit with Mask, in KeyWord order
// (letter case aside).
std::vector<DictionaryRow> DictionaryWords(dao::Database& db, std::int32_t Mask);

// Deletes the dictionary row with that WordID (invariant 1); nothing when
// there is none.
void DeleteWordByID(dao::Database& db, std::int32_t WordID);

// Whether a row of the six link tables carries the word. Forgets any
// word-use walk first (WordUseTable -1).
bool IsWordInUse(dao::Database& db, std::int32_t WordID);

// Moves every link of the word From onto the word To, table by table: a row
// whose owner already carries To is deleted, any other is changed to carry
// To. The two differ.
void RepointWordLinks(dao::Database& db, std::int32_t From, std::int32_t To);

// Whether the word may leave the type ShownType (0: yes). Refused, after the
// critical box titled "Change word group": a noun (2) that describes an item
// showing several products (Kind 1000, 2000 or 3000), and an adjective of
// any other type that is the StyleKwd of a tblProductStyleLink row.
bool CanSwitchWordType(dao::Database& db, std::int32_t WordID, std::int16_t ShownType);

// The five switch targets, by button index: type bit and the name the
// question gives it.
struct SwitchTarget {
    std::int16_t type;
    const char* name;
};
inline constexpr int SwitchTargetCount = 5;
SwitchTarget SwitchTargetAt(int index);

// Moves a meaning (its every synonym) from type ShownType to the target of
// button TargetIndex. Where no spelling of the meaning exists in the target
// type the synonyms change type and keep their meaning. Otherwise, when a
// synonym is in use, the author is asked "A word with same spelling exist as
// " target CR LF "Switch to this Use" (No the default): on Yes, a synonym
// whose spelling exists in the target type hands its links on and is
// deleted, the others join the target meaning; without any use such
// synonyms are simply deleted and the others keep their meaning. Synonyms
// that CanSwitchWordType refuses keep their type. The Part Phrase bit stays.
// False when the author declined (nothing changed); true otherwise.
bool SwitchWordType(dao::Database& db, std::int32_t WordNum, std::int16_t ShownType, int TargetIndex);

// Makes one spelling carry the links of the others: every word of Others
// other than Chosen has its links moved onto Chosen (RepointWordLinks). The
// other words stay in the dictionary.
void ForceLinksToWord(dao::Database& db, std::int32_t Chosen, const std::vector<std::int32_t>& Others);

// Removes adjectives from items that show several products where no noun of
// the item uses them: each tblKeywordDescribes row whose word has the Style
// bit, whose item's Kind is 1000 or more and which no tblProductStyleLink row
// (item, any noun, that word) backs. Rows whose word or item is gone stay.
void DeleteUnlinkedProductStyles(dao::Database& db);

// The words of the Other Words sub-tab.
enum class SpecialWord { And, Or, Null };
// Adds a connective meaning and (type 8192, WordNum 1), or (8192, 2) or a
// null word (16384, 0). A spelling the dictionary has under any type is
// refused with the exclamation box "Word allready defined in dictionary",
// titled "Add special word". True when the word was added.
bool AddSpecialWord(dao::Database& db, std::string Word, SpecialWord kind);

}  // namespace orv::keywords
