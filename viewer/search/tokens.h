#pragma once

// The query parser: a query's Windows-1252 text into a list of dictionary
// words, each settled to one word type, and the passes that check and
// rearrange that list before the criteria are built.

#include <cstdint>
#include <string_view>

#include "viewer/search/searchdatabase.h"

namespace orv::viewer::search {

// System word numbers.
namespace words {
inline constexpr std::int32_t And = 1;
inline constexpr std::int32_t Or = 2;
inline constexpr std::int32_t Open = 3;
inline constexpr std::int32_t Close = 4;
inline constexpr std::int32_t Separator = 9;
inline constexpr std::int32_t Equal = 10;
inline constexpr std::int32_t Greater = 11;
inline constexpr std::int32_t Less = 12;
inline constexpr std::int32_t GreaterEqual = 13;
inline constexpr std::int32_t LessEqual = 14;
inline constexpr std::int32_t Width = 20;
inline constexpr std::int32_t Height = 21;
inline constexpr std::int32_t Depth = 22;
inline constexpr std::int32_t Price = 23;
inline constexpr std::int32_t Between = 24;
inline constexpr std::int32_t To = 25;
inline constexpr std::int32_t Year = 50;
inline constexpr std::int32_t January = 51;
inline constexpr std::int32_t December = 62;
inline constexpr std::int32_t Century = 67;
inline constexpr std::int32_t AD = 68;
inline constexpr std::int32_t BC = 69;
inline constexpr std::int32_t All = 90;
inline constexpr std::int32_t Every = 91;
inline constexpr std::int32_t RefineList = 92;
}  // namespace words

// Query marks that SeparateUnknownWords returns.
namespace marks {
inline constexpr int All = 1;
inline constexpr int Every = 2;
inline constexpr int RefineList = 4;
}  // namespace marks

using TokenIt = WordList::iterator;

// Moves first..last to follow `after` (to the head when `after` is end()).
// Nothing happens when the run already follows `after`.
void MoveTokenRun(WordList& list, TokenIt after, TokenIt first, TokenIt last);
TokenIt RemoveToken(WordList& list, TokenIt node);
// Links a node after `after` (at the head when `after` is end()).
TokenIt InsertTokenAfter(WordList& list, TokenIt after, WordNode node);

int TokeniseQuery(const SearchDatabase& db, WordList& tokens, std::string_view query);
char IsQueryDelimiter(char c);
void TryWordVariants(WordNode& node, const SearchDatabase& db);
int SeparateUnknownWords(WordList& tokens, WordList& unknown, const SearchDatabase& db);
int ClassifyWords(const SearchDatabase& db, WordList& tokens);
int CountWordClasses(std::int32_t flags);

// 0 or 1 (unbalanced).
int CheckBrackets(WordList& tokens);
void ResolveSeparatorWord(WordList& tokens);
// 0 or 1 ("and"/"or" opening the query).
int CheckAndOr(WordList& tokens);
void GroupAreaAndItemWords(WordList& tokens);

}  // namespace orv::viewer::search
