/*
 * Answers which word has a WordID or WordNum, and marks words as in use. The mark methods go
 * through the find methods, which read direct tables once index() has built them and search the
 * sorted arrays otherwise. Tables are snapshots, so index() or dropIndex() must follow a change to
 * the keys.
 */
#include "seekmill/buildwork.h"

#include <algorithm>
#include <span>

#include "seekmill/lookup.h"

namespace orv::seekmill {

std::ptrdiff_t KeywordArrays::findWordId(std::int32_t wordId) const
{
    // Only a changed size is noticed here; keys replaced in place would still be looked up in the
    // old table. Empty positions mean the keys were too sparse for one.
    if (indexedSize_ != 0 && indexedSize_ == wordIds.size() && !byWordId_.positions.empty())
        return byWordId_.find(wordId);
    return findValue(wordIds, wordId);
}

std::ptrdiff_t KeywordArrays::findMeaning(std::int32_t wordNum) const
{
    if (indexedSize_ != 0 && indexedSize_ == meaningWordNums.size() && !byWordNum_.positions.empty())
        return byWordNum_.find(wordNum);
    return findFirstValue(meaningWordNums, wordNum);
}

void KeywordArrays::dropIndex()
{
    byWordId_ = {};
    byWordNum_ = {};
    indexedSize_ = 0;
}

void KeywordArrays::index()
{
    // Dropped first, so that each early return below leaves the finds on the search.
    dropIndex();
    if (wordIds.empty() || meaningWordNums.size() != wordIds.size())
        return;
    // A table per key order when the keys are dense enough (a dictionary
    // numbers its words from 1); the search otherwise.
    const auto build = [](const std::vector<std::int32_t>& sorted, Lookup& lookup) {
        const std::int64_t first = sorted.front();
        const std::int64_t span = std::int64_t(sorted.back()) - first + 1;
        // Bounds the table's memory: 1000 words allow a span of up to 73536 keys.
        if (span <= 0 || span > 8 * std::int64_t(sorted.size()) + 65536)
            return;
        lookup.first = first;
        lookup.positions.assign(std::size_t(span), -1);
        // Keys 3, 5, 5 give positions 0, -1, 1: going backwards, position 1 overwrites 2.
        for (std::size_t i = sorted.size(); i-- > 0;)  // the first of equal keys wins
            lookup.positions[std::size_t(sorted[i] - first)] = static_cast<std::int32_t>(i);
    };
    if (!std::is_sorted(wordIds.begin(), wordIds.end()) ||
        !std::is_sorted(meaningWordNums.begin(), meaningWordNums.end()))
        return;
    build(wordIds, byWordId_);
    build(meaningWordNums, byWordNum_);
    indexedSize_ = wordIds.size();
}

bool KeywordArrays::markWordId(std::int32_t wordId)
{
    const std::ptrdiff_t i = findWordId(wordId);
    if (i < 0)
        return false;
    markWord(static_cast<std::size_t>(i));
    return true;
}

bool KeywordArrays::markMeaning(std::int32_t wordNum)
{
    const std::ptrdiff_t first = findMeaning(wordNum);
    if (first < 0)
        return false;
    // Synonyms are adjacent in the meaning order; the one first in WordID
    // order is the one with the lowest position.
    std::int32_t lowest = meaningIndex[static_cast<std::size_t>(first)];
    // With meaningWordNums 5, 7, 7 and meaningIndex 2, 4, 1, meaning 7 marks word 1.
    for (std::size_t k = static_cast<std::size_t>(first) + 1; k < meaningWordNums.size() && meaningWordNums[k] == wordNum;
         ++k)
        lowest = std::min(lowest, meaningIndex[k]);
    markWord(static_cast<std::size_t>(lowest));
    return true;
}

std::ptrdiff_t BuildWork::findCategory(std::int32_t rangeId) const
{
    // Qualified because the member's own name hides the free function.
    return seekmill::findCategory(std::span<const CategoryRecord>(categories), rangeId);
}

}  // namespace orv::seekmill
