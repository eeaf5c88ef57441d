#pragma once

// The engine's one entry: a query's text against an open search database.

#include <string_view>

#include "viewer/search/criteria.h"
#include "viewer/search/searchdatabase.h"

namespace orv::viewer::search {

inline constexpr std::string_view SeparatorText = "********";

// Fills `outcome` (Code, Detail, Count, Words, Items). `query` is
// Windows-1252 text. Besides the codes of the search, -18: a search table
// to be scanned is damaged (SearchTableFault, in the outcome's Damage); no
// items are given then, rather than those a damaged table still holds.
void RunKeywordSearch(const SearchDatabase& db, std::string_view query, SearchOutcome& outcome);

// 0, -1, -14, -15, -16 or -17; appends the hits and sets Count.
int FilterTableItems(const SearchDatabase& db, const TableList& tables, SearchCriteria& criteria,
                     SearchOutcome& outcome);

void PushWordNumberNode(WordList& list, std::int32_t wordNum);
void AppendSeparatorNode(WordList& list);
// The WordNums of the tokens with Mark 1 and one of `classBits`, ascending.
int CollectMarkedWordNumbers(std::vector<std::int32_t>& out, std::int32_t classBits, const WordList& tokens);
void SortRefineList(WordList& list);

}  // namespace orv::viewer::search
