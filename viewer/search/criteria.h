#pragma once

// The search criteria that the parser builds from a query's token list and
// the evaluation tests against the search tables: the word constraints and
// the price, size and date criteria.

#include <cstdint>
#include <vector>

#include "viewer/search/searchdatabase.h"

namespace orv::viewer::search {

struct Constraint;
using ConstraintChain = std::vector<Constraint>;

// A plain constraint holds when the item has a search record with its
// subject word and its word or one of the alternatives; a group holds when
// one of its chains holds in full (a group without chains holds).
struct Constraint {
    std::int32_t subject = 0;
    std::int32_t word = 0;
    std::vector<std::int32_t> alternatives;
    bool isGroup = false;
    std::vector<ConstraintChain> chains;
    bool matched = false;
};

struct PriceSizeCriteria {
    std::int32_t priceOp = 0;  // 0 none, 10, 11, 13 or 24
    float priceLow = 0;
    float priceHigh = 0;
    std::int32_t widthOp = 0, widthLow = 0, widthHigh = 0;
    std::int32_t depthOp = 0, depthLow = 0, depthHigh = 0;
    std::int32_t heightOp = 0, heightLow = 0, heightHigh = 0;
};

struct SearchCriteria {
    ConstraintChain constraints;
    bool hasPriceSize = false;
    PriceSizeCriteria priceSize;
    bool hasDate = false;
    DateRange date;
};

// 0 or the error number (7, 8, 9, 10, 11, 12, -9).
int BuildSearchCriteria(WordList& tokens, SearchCriteria& criteria);
void FreeSearchCriteria(SearchCriteria& criteria);

void MarkConstraints(ConstraintChain& constraints, std::int32_t subject, std::int32_t word);
int ConstraintsSatisfied(const ConstraintChain& constraints);
void ClearConstraintMarks(ConstraintChain& constraints);

int MatchPrice(const PriceSizeCriteria& c, float price);
int MatchSize(const PriceSizeCriteria& c, std::int32_t first, std::int32_t second, std::int32_t third);
int MatchDate(const DateRange& query, const DateRange& item);
int RangeWithin(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
int RangesOverlap(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);

// 0 (a date number), 4 (a plain number that is no four-digit year) or 11.
int CheckNumberText(std::string_view text);

// Phrase passes over the token list; 0 or their error number.
int CheckComponentPhrases(WordList& tokens);
void DistributeComponentWords(WordList& tokens);
int BracketComponentAlternatives(WordList& tokens);
void DropRedundantBrackets(WordList& tokens);
void MoveStrayDescriptiveWords(WordList& tokens);
int CheckPricePhrases(WordList& tokens);
int CheckRangePhrases(WordList& tokens);
int CheckNumericPhrases(WordList& tokens);
void PairDimensionComparisons(WordList& tokens);
int RewritePriceBelow(WordList& tokens);

}  // namespace orv::viewer::search
