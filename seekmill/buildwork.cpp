#include "seekmill/buildwork.h"

#include <algorithm>
#include <span>

#include "seekmill/lookup.h"

namespace orv::seekmill {

std::ptrdiff_t KeywordArrays::findWordId(std::int32_t wordId) const
{
    return findValue(wordIds, wordId);
}

std::ptrdiff_t KeywordArrays::findMeaning(std::int32_t wordNum) const
{
    return findFirstValue(meaningWordNums, wordNum);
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
    for (std::size_t k = static_cast<std::size_t>(first) + 1; k < meaningWordNums.size() && meaningWordNums[k] == wordNum;
         ++k)
        lowest = std::min(lowest, meaningIndex[k]);
    markWord(static_cast<std::size_t>(lowest));
    return true;
}

std::ptrdiff_t BuildWork::findCategory(std::int32_t rangeId) const
{
    return seekmill::findCategory(std::span<const CategoryRecord>(categories), rangeId);
}

}  // namespace orv::seekmill
