/*
 * Compares Windows-1252 texts without regard to case, by a character order given at construction.
 * A table shared by all objects maps each byte to its upper-case form; each object adds the
 * position of every such form in its own order. Both the positions and the comparison go through
 * that table, so the two cases of a letter cannot differ in rank.
 */
#include "shared/searchdb/charorder.h"

#include <algorithm>

#include "platform/text/codepage.h"
#include "platform/text/collate.h"

namespace orv::searchdb {

namespace {

// For each byte, the smallest byte with the same case-folded character; in
// Windows-1252 that is always the upper-case letter of a pair.
struct UpperTable {
    std::array<unsigned char, 256> upper{};
    UpperTable()
    {
        std::array<char32_t, 256> fold{};
        for (int b = 0; b < 256; ++b)
            fold[b] = text::foldCase(text::cp1252ToUnicode(static_cast<unsigned char>(b)));
        // The search runs upwards and stops at the first match: for "a" (0x61) it finds "A"
        // (0x41).
        for (int b = 0; b < 256; ++b) {
            int first = b;
            for (int c = 0; c < b; ++c) {
                if (fold[c] == fold[b]) {
                    first = c;
                    break;
                }
            }
            upper[b] = static_cast<unsigned char>(first);
        }
    }
};

const UpperTable& upperTable()
{
    // Built on the first call and then only read.
    static const UpperTable table;
    return table;
}

bool isAsciiUpperLetter(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}

}  // namespace

CharOrder::CharOrder() : CharOrder(std::string_view()) {}

// Without a NUL, find gives npos and substr keeps the whole text.
CharOrder::CharOrder(std::string_view storedOrder)
    : bytes_(storedOrder.substr(0, storedOrder.find('\0')))
{
    rank_.fill(-1);
    const std::size_t n = std::min<std::size_t>(bytes_.size(), 256);
    bytes_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        auto& r = rank_[upper(static_cast<unsigned char>(bytes_[k]))];
        if (r < 0)
            r = static_cast<std::int16_t>(k);
    }
}

unsigned char CharOrder::upper(unsigned char c)
{
    return upperTable().upper[c];
}

int CharOrder::compare(std::string_view a, std::string_view b) const
{
    const auto& up = upperTable().upper;
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && up[static_cast<unsigned char>(a[i])] == up[static_cast<unsigned char>(b[i])])
        ++i;
    if (i == n) {
        if (a.size() == b.size())
            return 0;
        return a.size() < b.size() ? -1 : 1;
    }
    const unsigned char ca = up[static_cast<unsigned char>(a[i])];
    const unsigned char cb = up[static_cast<unsigned char>(b[i])];
    if (isAsciiUpperLetter(ca) && isAsciiUpperLetter(cb))
        return int(ca) - int(cb);
    const int ra = rank_[ca];
    const int rb = rank_[cb];
    if (ra < 0 && rb < 0)
        return int(ca) - int(cb);
    if (ra < 0)
        return -1;
    if (rb < 0)
        return 1;
    // Never 0: the two forms differ, and each position in the order gives its rank to one form at
    // most.
    return ra - rb;
}

}  // namespace orv::searchdb
