/*
 * Pins the conversion between UTF-8 and Windows-1252 in both directions, and the repair of
 * malformed UTF-8. Texts are spelled as byte escapes, so the expected results do not hang on this
 * source's own encoding.
 */
#include <gtest/gtest.h>

#include "platform/text/codepage.h"

using namespace orv::text;

TEST(Codepage, RoundTripsEveryByte)
{
    // Zero is left out. The 255 others include codes Windows-1252 leaves undefined, such as 0x81,
    // and these must come back unchanged too.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);
}

TEST(Codepage, KnownCharacters)
{
    struct Case {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"\xC2\xA3", "\xA3"},          // pound sign
        {"\xE2\x82\xAC", "\x80"},      // euro sign
        {"\xE2\x80\x9C" "a" "\xE2\x80\x9D", "\x93" "a" "\x94"},  // curly quotes
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE4\xB8\xAD", "?"},         // outside the code page
        {"\xF0\x9F\x98\x80x", "?x"},   // four-byte sequence
        {"\xC3", "?"},                 // truncated sequence
        {"\xFF" "a", "?a"},            // invalid lead byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(toCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Codepage, RejectsOverlongForms)
{
    // "/" written as an overlong two-byte sequence must not decode to '/'.
    EXPECT_EQ(toCp1252("\xC0\xAF"), "??");
    // Each of the two bad bytes gets its own U+FFFD (EF BF BD), just as each gave its own "?"
    // above.
    EXPECT_EQ(wellFormedUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Codepage, WellFormedUtf8KeepsEveryCharacter)
{
    EXPECT_EQ(wellFormedUtf8("caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x92\xA1"), "caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x92\xA1");
    EXPECT_EQ(wellFormedUtf8("a\xC3"), "a\xEF\xBF\xBD") << "cut inside a character";
    EXPECT_EQ(wellFormedUtf8("\xA3" "5"), "\xEF\xBF\xBD" "5") << "a Windows-1252 byte";
}
