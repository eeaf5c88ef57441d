#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::searchdb {

// The spelling comparison of the search database: the order in which the
// catalogue database sorted the keywords, reproduced from the character
// order stored in "tblCharSortTable.tbl". The build, the master merge and
// the viewer's binary searches all compare spellings through this class, so
// a list sorted by one is searchable by the others.
//
// Texts are Windows-1252 bytes. Two characters are equal when they are the
// same letter in either case (Windows-1252-aware: "é" equals "É"). At the
// first unequal character: two letters A to Z compare alphabetically; any
// other pair by the characters' positions in the stored order (a character
// missing from the order sorts before every listed one; two missing ones by
// byte value). A text that ends first sorts first.
//
// With the order the database gives the characters 32 to 255 this agrees
// with the system's collation (orv::text::compareNoCaseCp1252).
class CharOrder {
public:
    // An empty order: characters compare by the byte value of their
    // upper-case form.
    CharOrder();
    // The bytes stored after the marker of "tblCharSortTable.tbl". The order
    // ends at the first NUL byte; the first occurrence of a character (in
    // either case) counts.
    explicit CharOrder(std::string_view storedOrder);

    // Negative, 0 or positive as a sorts before, equal to or after b.
    int compare(std::string_view a, std::string_view b) const;
    bool equal(std::string_view a, std::string_view b) const { return compare(a, b) == 0; }

    // The order as stored (up to its first NUL).
    const std::string& bytes() const { return bytes_; }

    // The upper-case form of a Windows-1252 character within the code page
    // (the character itself when it has none); the key the comparison uses
    // for "equal without regard to case".
    static unsigned char upper(unsigned char c);

private:
    std::string bytes_;
    std::array<std::int16_t, 256> rank_;  // position in the order, -1 when missing
};

}  // namespace orv::searchdb
