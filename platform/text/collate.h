#pragma once

#include <string>
#include <string_view>

namespace orv::text {

// The one case-insensitive collation of the system. It is Unicode-aware:
// both texts are compared character by character after simple case folding,
// by code point. The database, the search index builder and the viewer all
// use it, because sort order ends up in the bytes of published files.

// UTF-8 texts: <0, 0 or >0.
int compareNoCase(std::string_view a, std::string_view b);
bool equalNoCase(std::string_view a, std::string_view b);

// Windows-1252 byte texts, with the same order as their UTF-8 forms.
int compareNoCaseCp1252(std::string_view a, std::string_view b);

// The folded (lower-case) form of one code point; the key the collation
// compares.
char32_t foldCase(char32_t cp);

// Whole-text case conversion of UTF-8, Unicode-aware.
std::string toUpper(std::string_view utf8);
std::string toLower(std::string_view utf8);

// A functor for ordered containers keyed by text without regard to case.
struct LessNoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareNoCase(a, b) < 0; }
};

}  // namespace orv::text
