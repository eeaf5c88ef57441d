#pragma once

#include <cstdint>
#include <optional>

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

// The words of type f linked to one entity, plain, in KeyWord order. With a
// ComponentID other than 0, the component keywords (tblComponentKeywords) of
// that entity and component, whatever the link table; with 0, the distinct
// words linked through the link table.
core::ListEntries EntityKeywordEntries(dao::Database& db, std::int32_t EntityID, std::int16_t Flags,
                                       KeywordLink LinkTable, std::int32_t ComponentID);

// The link table the dictionary's word-use walk is on; -1 while the walk is
// idle. Only the walk sets it.
std::int32_t& WordUseTable();

}  // namespace orv::keywords
