/*
 * Searches sorted data for numbers and spellings, appends search records and renames files to a
 * backup name. The number and spelling searches share one binary search that is steered by a
 * comparison callback, so the data must already be sorted in the order the callback uses.
 * findSpellingOrPlural builds on findSpelling and tries the forms made by pluralCandidates when
 * the word itself gives no hit. The functions keep no state between calls.
 */
#include "seekmill/lookup.h"

#include <algorithm>

#include "platform/paths/paths.h"
#include "shared/searchdb/records.h"

namespace orv::seekmill {

namespace {

// The binary search of the lookups: lo..hi narrowed at the midpoint.
template <class Compare>
std::ptrdiff_t binarySearch(std::ptrdiff_t last, Compare compareAt)
{
    // The bounds are signed and inclusive. An empty array passes last as -1, so the loop does not
    // run and the result is -1; hi can also drop to -1 when the sought value lies before the first
    // element.
    std::ptrdiff_t lo = 0;
    std::ptrdiff_t hi = last;
    while (lo <= hi) {
        const std::ptrdiff_t mid = lo + (hi - lo) / 2;
        // compareAt gives the order of the element relative to the sought value: positive means
        // the element is too large and the search goes on to its left.
        const int c = compareAt(mid);
        if (c == 0)
            return mid;
        if (c > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// Changes A to Z alone, whatever the locale, so Windows-1252 letters above 127 keep their value.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the word is folded to lower case, so the suffix must be passed in lower case.
bool endsWith(std::string_view word, std::string_view suffix)
{
    if (word.size() < suffix.size())
        return false;
    const std::string_view tail = word.substr(word.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (lowerAscii(tail[i]) != suffix[i])
            return false;
    }
    return true;
}

bool isVowel(char c)
{
    switch (lowerAscii(c)) {
    case 'a': case 'e': case 'i': case 'o': case 'u': return true;
    default: return false;
    }
}

}  // namespace

std::ptrdiff_t findValue(std::span<const std::int32_t> values, std::int32_t value)
{
    return binarySearch(static_cast<std::ptrdiff_t>(values.size()) - 1, [&](std::ptrdiff_t i) {
        const std::int32_t v = values[static_cast<std::size_t>(i)];
        // Compares instead of subtracting, because the difference of two 32-bit values can
        // overflow.
        return v == value ? 0 : (v > value ? 1 : -1);
    });
}

std::ptrdiff_t findFirstValue(std::span<const std::int32_t> values, std::int32_t value)
{
    // The search may land anywhere in a run of equal values. In 5, 5, 5, 7 it hits index 1 for the
    // value 5 and the loop steps back to 0. A result of -1 skips the loop and is returned as it
    // is.
    std::ptrdiff_t i = findValue(values, value);
    while (i > 0 && values[static_cast<std::size_t>(i - 1)] == value)
        --i;
    return i;
}

int appendSearchRecords(searchdb::RecordFileWriter& file, std::int32_t headWord, std::int32_t catalogueId,
                        std::int32_t rangeId, std::int32_t productId, std::span<const std::int32_t> words)
{
    int result = 0;
    for (const std::int32_t word : words) {
        if (!file.write(searchdb::SearchTableRecord{headWord, catalogueId, rangeId, productId, word}))
            result = 1;
    }
    return result;
}

std::ptrdiff_t findSpelling(const searchdb::CharOrder& order, const searchdb::KeywordTable& keywords,
                            std::string_view spelling, std::int32_t mask)
{
    // The sought text is normalised once here, before the search, as the comparison in compareAt
    // expects.
    const std::string sought = searchdb::normaliseSpelling(spelling);
    const auto last = static_cast<std::ptrdiff_t>(keywords.size()) - 1;
    searchdb::KeywordTable::SpellingBuffer buffer;
    const auto compareAt = [&](std::ptrdiff_t i) {
        return order.compare(keywords.spelling(static_cast<std::size_t>(i), buffer), sought);
    };
    const auto sameSpelling = [&](std::ptrdiff_t i) { return compareAt(i) == 0; };
    const auto fits = [&](std::ptrdiff_t i) {
        return (keywords.flags(static_cast<std::size_t>(i)) & mask) == mask;
    };

    const std::ptrdiff_t hit = binarySearch(last, compareAt);
    if (hit < 0 || fits(hit))
        return hit;
    // Flags play no part in the sort order, so the neighbours must be checked one by one. With
    // equal spellings at records 4 to 7 and a hit at 5, the order tried is 5, 4, 6, 7.
    for (std::ptrdiff_t i = hit - 1; i >= 0 && sameSpelling(i); --i) {
        if (fits(i))
            return i;
    }
    for (std::ptrdiff_t i = hit + 1; i <= last && sameSpelling(i); ++i) {
        if (fits(i))
            return i;
    }
    // The spelling exists but no record has the required flags; callers get the same -1 as for an
    // unknown spelling.
    return -1;
}

// The endings are tested from the more specific to the more general, and the order matters: "sses"
// also ends in "ses" and "es", and "ey" also ends in "y". The order within a list decides which
// form findSpellingOrPlural accepts first.
std::vector<std::string> pluralCandidates(std::string_view w)
{
    const std::string word(w);
    const std::size_t n = word.size();
    const auto without = [&](std::size_t k) { return word.substr(0, n - k); };
    std::vector<std::string> c;

    if (!endsWith(word, "s")) {
        c.push_back(word + "s");
        // Words of one or two letters get the plain "s" form and nothing else.
        if (n > 2) {
            if (endsWith(word, "f"))
                c.push_back(without(1) + "ves");
            else if (endsWith(word, "ey"))
                c.push_back(without(2) + "ies");
            else if (endsWith(word, "y"))
                c.push_back(without(1) + "ies");
            else if (endsWith(word, "x") || endsWith(word, "h"))
                c.push_back(word + "es");
        }
    } else if (endsWith(word, "ves")) {
        c = {without(1), without(3) + "f"};
    } else if (endsWith(word, "ies")) {
        c = {without(1), without(3) + "y", without(3) + "ey"};
    } else if (endsWith(word, "xes") || endsWith(word, "hes")) {
        c = {without(1), without(2)};
    } else if (endsWith(word, "sses")) {
        // "glasses" gives "glasse", "glas" and "glass".
        c = {without(1), without(3), without(2)};
    } else if (endsWith(word, "ses")) {
        c = {without(1), without(2)};
    } else if (endsWith(word, "es")) {
        c = {without(1)};
    } else if (endsWith(word, "ss")) {
        // "glass" gives "glas" and, because a vowel stands before the double s, "glasses".
        c = {without(1)};
        if (n >= 3 && isVowel(word[n - 3]))
            c.push_back(word + "es");
    } else if (n >= 2 && isVowel(word[n - 2])) {
        // "bus" gives "bu", "busses" and "buses".
        c = {without(1), word + "ses", word + "es"};
    } else if (n >= 2) {
        // "cats" gives "cat". A lone "s" reaches no branch and has no candidates.
        c = {without(1)};
    }
    return c;
}

std::ptrdiff_t findSpellingOrPlural(const searchdb::CharOrder& order, const searchdb::KeywordTable& keywords,
                                    std::string_view spelling, std::int32_t mask)
{
    // A word that is present but lacks a bit of the mask counts as a miss, so its other forms are
    // tried as well.
    std::ptrdiff_t hit = findSpelling(order, keywords, spelling, mask);
    if (hit >= 0)
        return hit;
    for (const std::string& candidate : pluralCandidates(spelling)) {
        hit = findSpelling(order, keywords, candidate, mask);
        if (hit >= 0)
            return hit;
    }
    return -1;
}

std::filesystem::path backupPath(const std::filesystem::path& file)
{
    std::string s = file.string();
    // Replaces three characters, not the extension, so the name should end in a three-letter one.
    // The minimum keeps the start position from wrapping below zero for shorter paths.
    s.replace(s.size() - std::min<std::size_t>(s.size(), 3), 3, "bak");
    return s;
}

int makeBackup(const std::filesystem::path& file)
{
    if (file.string().size() < 3)
        return BackupFailed;
    try {
        const std::filesystem::path absolute = std::filesystem::absolute(file);
        const std::string from = paths::fromNative(absolute.string());
        // A missing file counts as success, so a caller can back up before the file has first been
        // written.
        if (!paths::exists(from))
            return 0;
        const std::string to = paths::fromNative(backupPath(absolute).string());
        return paths::backupRename(from, to) ? 0 : BackupFailed;
    } catch (const paths::PathError&) {
        return BackupFailed;
    } catch (const std::filesystem::filesystem_error&) {
        return BackupFailed;
    }
}

}  // namespace orv::seekmill
