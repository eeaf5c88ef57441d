#pragma once

// The search criteria that the parser builds from a query's token list and
// the evaluation tests against the search tables: the word constraints and
// the price, size and date criteria.

#include <cstdint>
#include <vector>

#include "viewer/search/searchdatabase.h"
#include "viewer/search/tokens.h"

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

// The values one price or size criterion lets through: the comparisons of
// its phrase taken together, each narrowing the bounds. "<" and ">" leave
// the figure itself out (a customer reads "price < 200" as cheaper than
// 200); "<=", ">=", "=", "between" and "to" take it in. Two comparisons of
// one measure both hold ("width > 120 width < 160": wider than 120 and
// narrower than 160).
template <class T>
struct MeasureBounds {
    bool given = false;  // the query has a phrase for this measure
    bool hasLow = false, hasHigh = false;
    bool lowStrict = false, highStrict = false;
    T low{}, high{};

    // Narrows by one comparison (words::Equal to words::LessEqual).
    void compare(std::int32_t op, T value)
    {
        given = true;
        if (op == words::Equal || op == words::Greater || op == words::GreaterEqual)
            raiseLow(value, op == words::Greater);
        if (op == words::Equal || op == words::Less || op == words::LessEqual)
            lowerHigh(value, op == words::Less);
    }
    // Narrows to a range, both ends taken in (in either order).
    void between(T a, T b)
    {
        given = true;
        raiseLow(a < b ? a : b, false);
        lowerHigh(a < b ? b : a, false);
    }
    bool holds(T v) const
    {
        if (hasLow && (lowStrict ? !(v > low) : !(v >= low)))
            return false;
        if (hasHigh && (highStrict ? !(v < high) : !(v <= high)))
            return false;
        return true;
    }

private:
    void raiseLow(T v, bool strict)
    {
        if (!hasLow || v > low || (v == low && strict)) {
            low = v;
            lowStrict = strict;
        }
        hasLow = true;
    }
    void lowerHigh(T v, bool strict)
    {
        if (!hasHigh || v < high || (v == high && strict)) {
            high = v;
            highStrict = strict;
        }
        hasHigh = true;
    }
};

// A price is a single-precision value, as the price file holds it: the
// typed figure is read into a float the same way, so £245.99 and "245.99"
// are one value. Sizes are whole numbers.
struct PriceSizeCriteria {
    MeasureBounds<float> price;
    MeasureBounds<std::int32_t> width, depth, height;
    bool anySize() const { return width.given || depth.given || height.given; }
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
