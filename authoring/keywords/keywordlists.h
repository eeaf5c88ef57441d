#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "authoring/core/listentries.h"
#include "platform/dao/database.h"

namespace orv::keywords {

// The keyword lists every window that shows keywords is filled from. The
// routines only read; each entry's item data is the word's WordID.
//
// Type filter: a word qualifies for a type f when its Flags equal f or
// f + 4096 (the type of a word that is also a Part Phrase). A pure Part
// Phrase (4096) is never listed for a type.
//
// Marks: an inherited word is shown as "(" word ")", an own word plainly.

inline constexpr std::int16_t PartPhraseFlag = 4096;

// The dictionary words of type f in KeyWord order (case aside). A word is
// left out when its WordNum is not 0 and equals that of the word listed
// before it, so two neighbouring spellings of one meaning are offered once.
core::ListEntries KeywordListEntries(dao::Database& db, std::int16_t Flags);

// The words of type f linked (tblKeywordRange) to the category and to each
// category above it, nearest first, each level in KeyWord order, each as
// "(" word ")". The climb ends at ParentID 0, at a category without a
// tblSubRange row, or at a category met before.
core::ListEntries InheritedRangeKeywordEntries(dao::Database& db, std::int32_t RangeID, std::int16_t Flags);

// The link tables through which words are attached to an entity. Only these
// four can be named: the table reaches the query as one of these fixed
// names, never as text from elsewhere.
enum class KeywordLink { tblKeywordRange, tblKeywordDescribes, tblComponentKeywords, tblMaterialKwds };
// The table's name as stored.
std::string_view LinkTableName(KeywordLink link);

// The words of type f linked to one entity, plain, in KeyWord order. With a
// ComponentID other than 0, the component keywords (tblComponentKeywords) of
// that entity and component, whatever the link table; with 0, the distinct
// words linked through the link table.
core::ListEntries EntityKeywordEntries(dao::Database& db, std::int32_t EntityID, std::int16_t Flags,
                                       KeywordLink LinkTable, std::int32_t ComponentID);

// Every spelling of one meaning (WordNum), in table order.
core::ListEntries WordsOfMeaningEntries(dao::Database& db, std::int32_t WordNum);

// WordIDs in a growing array: Ids has room for indexes 0 to Capacity and
// holds the ids at 0 to Count - 1. Appending to a full array first grows
// Capacity by 10. Ids are 32-bit, as WordIDs are.
struct WordIdList {
    std::int16_t Capacity = 10;
    std::int16_t Count = 0;
    std::vector<std::int32_t> Ids = std::vector<std::int32_t>(11);

    void Append(std::int32_t WordID);
};

// The WordIDs of InheritedRangeKeywordEntries, in the same order.
WordIdList GetInheritedRangeWordIDs(dao::Database& db, std::int32_t RangeID, std::int16_t Flags);

// The style words of a component within a category and each category above
// it (TblRangeCompStyle, any type, table order), nearest first: plain on the
// category itself when OwnPlain is set, otherwise and above as "(" word ")";
// then ComponentDescriptionEntries of the component.
core::ListEntries RangeCompStyleEntries(dao::Database& db, std::int32_t RangeID, std::int32_t ComponentID,
                                        bool OwnPlain, std::int32_t TopRangeID);

// The component's keywords stored for the top-level category
// (tblComponentKeywords, EntityID TopRangeID) that carry the Style bit, each
// as "<" word ">".
core::ListEntries ComponentDescriptionEntries(dao::Database& db, std::int32_t ComponentID, std::int32_t TopRangeID);

// The style words of a component of one item (TblProdCompStyle, any type,
// table order), plain.
core::ListEntries ProductCompStyleEntries(dao::Database& db, std::int32_t ProductID, std::int32_t ComponentID);

// The link table the dictionary's word-use walk is on; -1 while the walk is
// idle. Only the walk sets it.
std::int32_t& WordUseTable();

}  // namespace orv::keywords
