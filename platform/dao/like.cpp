/*
 * Matches a text against a LIKE pattern without regard to case. The pattern is first compiled into
 * a list of items, each taking one character but for a star, which takes any run; the text is
 * decoded into folded code points. likeMatch then walks both lists with two indexes. Both sides
 * must be folded by the same foldCase, since items compare code points directly. Nothing is kept
 * between calls, so each call compiles its pattern again.
 */
#include "platform/dao/like.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/text/collate.h"

namespace orv::dao::detail {

namespace {

struct Item {
    enum Kind { Literal, One, Digit, Star, Set } kind = Literal;
    char32_t cp = 0;  // Literal: folded code point
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // Set: folded bounds

    bool matches(char32_t folded) const
    {
        switch (kind) {
        case Literal: return folded == cp;
        case One: return true;
        case Digit: return folded >= U'0' && folded <= U'9';
        case Set: {
            bool in = false;
            for (const auto& [lo, hi] : ranges)
                in = in || (folded >= lo && folded <= hi);
            // Without ranges and with negate set, as "[!]" compiles, any one character matches.
            return in != negate;
        }
        // likeMatch handles a star before it asks matches, so this case only completes the switch.
        case Star: return true;
        }
        return false;
    }
};

std::vector<char32_t> decode(std::string_view s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size())
        out.push_back(orv::text::foldCase(orv::text::nextCodePoint(s, i)));
    return out;
}

std::vector<Item> compile(std::string_view pattern)
{
    // Kept unfolded, so the special characters are recognised as written; literals and set bounds
    // are folded one by one below.
    std::vector<char32_t> p;
    std::size_t i = 0;
    while (i < pattern.size())
        p.push_back(orv::text::nextCodePoint(pattern, i));
    // The first ']' at or after each place, found in one pass from the end,
    // so a pattern of many unclosed '[' is read in linear time.
    std::vector<std::size_t> nextClose(p.size() + 1, p.size());
    for (std::size_t k = p.size(); k-- > 0;)
        nextClose[k] = p[k] == U']' ? k : nextClose[k + 1];
    std::vector<Item> items;
    for (std::size_t k = 0; k < p.size(); ++k) {
        Item it;
        const char32_t c = p[k];
        if (c == U'?') {
            it.kind = Item::One;
        } else if (c == U'*') {
            // A run of stars means the same as one: "a**b" compiles to three items, not four.
            if (!items.empty() && items.back().kind == Item::Star)
                continue;
            it.kind = Item::Star;
        } else if (c == U'#') {
            it.kind = Item::Digit;
        } else if (c == U'[') {
            std::size_t close = k + 1;
            // "[]" holds nothing; a ']' right after '[' or "[!" closes nothing.
            if (close < p.size() && p[close] == U'!')
                ++close;
            close = nextClose[std::min(close, p.size())];
            // Only the '[' becomes a literal; what follows is compiled as usual, so "[a?" is '[',
            // 'a' and any one character.
            if (close >= p.size()) {  // no closing bracket: a plain '['
                it.cp = U'[';
                items.push_back(it);
                continue;
            }
            std::size_t j = k + 1;
            it.kind = Item::Set;
            if (j < close && p[j] == U'!') {
                it.negate = true;
                ++j;
            }
            while (j < close) {
                char32_t lo = orv::text::foldCase(p[j]);
                char32_t hi = lo;
                // A '-' makes a range only with a bound on both sides before the bracket: "[a-]"
                // holds 'a' and '-'.
                if (j + 2 < close && p[j + 1] == U'-') {
                    hi = orv::text::foldCase(p[j + 2]);
                    // Ranges compare folded code points; a range written
                    // with upper-case bounds folds with them.
                    if (hi < lo)
                        std::swap(lo, hi);
                    j += 3;
                } else {
                    ++j;
                }
                it.ranges.emplace_back(lo, hi);
            }
            if (it.ranges.empty() && !it.negate) {
                // "[]" matches the empty text between characters: nothing to consume.
                continue;
            }
            k = close;
        } else {
            it.cp = orv::text::foldCase(c);
        }
        items.push_back(std::move(it));
    }
    return items;
}

}  // namespace

bool likeMatch(std::string_view text, std::string_view pattern)
{
    const std::vector<Item> items = compile(pattern);
    const std::vector<char32_t> t = decode(text);
    std::size_t ti = 0, pi = 0;
    // starP is the last star met, npos before any; starT is the text place where the items after
    // it were last tried.
    std::size_t starP = std::string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < items.size() && items[pi].kind == Item::Star) {
            starP = pi++;
            starT = ti;
        } else if (pi < items.size() && items[pi].matches(t[ti])) {
            ++pi;
            ++ti;
        } else if (starP != std::string::npos) {
            // The star takes one more character and the items after it start over: for "aab" and
            // "*ab", 'b' fails at place 1, so the retry from place 1 matches. Going back to the
            // last star is enough, as a longer run for an earlier one only leaves less text.
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // Stars left over match the empty text; any other item left means the text was too short.
    while (pi < items.size() && items[pi].kind == Item::Star)
        ++pi;
    return pi == items.size();
}

}  // namespace orv::dao::detail
