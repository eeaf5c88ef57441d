#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "authoring/keywords/keywordlists.h"
#include "platform/dao/database.h"

namespace orv::keywords {

// The link rows that attach dictionary words to categories, items,
// components and materials, and the rules that keep them consistent down the
// category tree. Only the keyword assignment window writes these rows (the
// component style words excepted: the main window writes those at a category
// through the routines at the end, the item editor those of an item).
//
// Invariants:
//  (1) A link row exists at most once; adding an existing link changes
//      nothing.
//  (2) In an item that shows several products, every tblProductStyleLink row
//      (item, noun, adjective) has the adjective linked to the item in
//      tblKeywordDescribes, for as long as some noun of the item uses it.
//  (3) A word set on a category is not also set on the categories and items
//      below it once the author has agreed to move it up.
// Database errors are thrown; rows changed before a failure stay.

// Deletes every row of an updatable recordset; the number deleted.
int DeleteRows(dao::Recordset rows);

// Inserts the link of a word to an entity unless it exists: with a
// ComponentID other than 0 the tblComponentKeywords row (EntityID,
// ComponentID, WordID), else the (EntityID, WordID) row of LinkTable. There
// an item (tblKeywordDescribes) or category (tblKeywordRange) that another
// author or program has deleted gets no link: core::OwnerGone is thrown,
// nothing written; the look and the insert are one transaction.
void AddEntityKeywordLink(dao::Database& db, KeywordLink LinkTable, std::int32_t EntityID, std::int32_t WordID,
                          std::int32_t ComponentID);

// Deletes the link rows of one word of an entity (as AddEntityKeywordLink
// names them). Returns whether there was one.
bool RemoveEntityKeywordLink(dao::Database& db, KeywordLink LinkTable, std::int32_t EntityID, std::int32_t WordID,
                             std::int32_t ComponentID);

// Ties an adjective to one noun of an item unless the row exists; an item
// deleted meanwhile throws core::OwnerGone, as AddEntityKeywordLink.
void AddProdStyleLink(dao::Database& db, std::int32_t ProductID, std::int32_t NounID, std::int32_t StyleID);

// The adjectives tied to one noun of an item, in table order.
std::vector<std::int32_t> StyleWordsOfNoun(dao::Database& db, std::int32_t ProductID, std::int32_t NounID);

// Removes one noun's adjective links from an item; an adjective that no
// other noun of the item uses is also removed from the item
// (tblKeywordDescribes).
void DeleteNounStyleLinks(dao::Database& db, std::int32_t ProductID, std::int32_t NounID);

// Unties an adjective from the nouns given. True when another noun of the
// item still uses it (the adjective then stays on the item).
bool DeleteStyleFromNouns(dao::Database& db, std::int32_t ProductID, std::int32_t StyleID,
                          const std::vector<std::int32_t>& NounIDs);

// Removes, in the category and every category below it, the adjective links
// of the given nouns from every item (DeleteNounStyleLinks per item and
// noun).
void DeleteProdStyleLinksBelow(dao::Database& db, std::int32_t RangeID, const std::vector<std::int32_t>& NounIDs);

// Where a word is already set below a category (the category itself
// included): sub-categories (tblKeywordRange) and items (tblKeywordDescribes)
// whose category code begins with the category's. A link whose category or
// item is gone counts as outside.
struct WordBelow {
    bool inCategories = false;
    bool inItems = false;
    bool any() const { return inCategories || inItems; }
    // The question frmKwdReplace shows: 1 categories, 2 items, 3 both.
    std::int16_t msg() const { return static_cast<std::int16_t>((inCategories ? 1 : 0) + (inItems ? 2 : 0)); }
};
WordBelow FindWordBelow(dao::Database& db, std::int32_t WordID, std::int32_t RangeID);

// Moves a word up to a category: deletes its links from the categories and
// items below (as FindWordBelow finds them) and, for an adjective (WordType
// 8), every tblProductStyleLink row of it in the items below; in one
// transaction. The caller then links the word to the category.
void RemoveWordBelow(dao::Database& db, std::int32_t WordID, std::int32_t RangeID, std::int16_t WordType);

// The descriptive words of a component attached at a category
// (TblRangeCompStyle) and at an item (TblProdCompStyle), as the main
// window's component word panel keeps them.

// Where a component's word is already set below a category (the category
// itself included): rows of categories and of items whose category code
// begins with the category's. A row whose category or item is gone counts
// as outside; a category without a row (or without a code) has nothing
// below it.
struct CompStyleBelow {
    int inCategories = 0;  // TblRangeCompStyle rows
    int inItems = 0;       // TblProdCompStyle rows
    bool any() const { return inCategories > 0 || inItems > 0; }
    // The question frmKwdReplace shows: 4 categories, 5 items, 6 both.
    std::int16_t msg() const
    {
        return inCategories > 0 ? (inItems > 0 ? 6 : 4) : 5;
    }
};
CompStyleBelow FindCompStyleBelow(dao::Database& db, std::int32_t WordID, std::int32_t RangeID,
                                  std::int32_t ComponentID);

// Attaches a word to a component at a category unless the row exists. With
// moveUp the rows FindCompStyleBelow finds are deleted first. One
// transaction, which first looks for the category (core::OwnerGone, with
// `RangeName`, when another author or program deleted it): a failure leaves
// every row as it was.
void AttachRangeCompStyle(dao::Database& db, std::int32_t RangeID, std::int32_t ComponentID, std::int32_t WordID,
                          bool moveUp, std::string_view RangeName = {});

// Detaches a word from a component at a category. Returns whether there
// was a row.
bool DetachRangeCompStyle(dao::Database& db, std::int32_t RangeID, std::int32_t ComponentID, std::int32_t WordID);

}  // namespace orv::keywords
