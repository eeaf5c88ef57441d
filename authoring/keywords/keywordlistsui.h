#pragma once

#include <cstdint>

#include "authoring/keywords/keywordlists.h"

class QListWidget;

namespace orv::keywords {

// The keyword lists of keywordlists.h put into a list box of a window, read
// from the current catalogue (CatDb). Database errors reach the caller.

// Clears the list and fills it with the dictionary words of type Flags.
void FillKeywordList(QListWidget& list, int Flags);
// Adds, without clearing, the words a category inherits ("(" word ")").
void FillInheritedRangeKeywords(std::int32_t RangeID, QListWidget& list, int Flags);
// Adds, without clearing, the words linked to one entity, plain.
void FillEntityKeywordList(std::int32_t EntityID, QListWidget& list, int Flags, KeywordLink LinkTable,
                           std::int32_t ComponentID);

// Clears the list and fills it with every spelling of one meaning.
void ListWordsOfMeaning(QListWidget& list, std::int32_t WordNum);
// Adds the style words of a component in a category and above, then the
// component's description words (of the current top-level category).
void FillRangeCompStyleWords(std::int32_t RangeID, std::int32_t ComponentID, QListWidget& list, bool OwnPlain);
// Adds the component's description words "<" word ">" of the current
// top-level category.
void AddProductCompStyleWords(std::int32_t ComponentID, QListWidget& list);
// Adds the style words of a component of one item.
void FillProductCompStyleWords(std::int32_t ProductID, std::int32_t ComponentID, QListWidget& list);

}  // namespace orv::keywords
