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

}  // namespace orv::keywords
