/*
 * Checks comparison without regard to case, and that UTF-8 and Windows-1252 texts sort into the
 * same order.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/text/collate.h"

using namespace orv::text;

TEST(Collate, IgnoresCaseIncludingAccentedLetters)
{
    EXPECT_EQ(compareNoCase("Lamp", "lamp"), 0);
    EXPECT_EQ(compareNoCase("\xC3\x89TAGE", "\xC3\xA9tage"), 0);  // ÉTAGE / étage
    EXPECT_TRUE(equalNoCase("AcadR13", "acadr13"));
    EXPECT_FALSE(equalNoCase("lamp", "lamps"));
}

TEST(Collate, OrdersByFoldedCodePoint)
{
    EXPECT_LT(compareNoCase("apple", "Banana"), 0);
    // Folded é is U+00E9 and z is U+007A: the order is by code point, not by dictionary.
    EXPECT_LT(compareNoCase("Zebra", "\xC3\xA9tage"), 0);  // é sorts after z
    EXPECT_LT(compareNoCase("oak", "oak table"), 0);
    EXPECT_GT(compareNoCase("oak_", "OAK"), 0);
}

TEST(Collate, Cp1252OrderMatchesUtf8Order)
{
    // Œ is byte 0x8C in Windows-1252 but U+0152 in Unicode, so comparing raw bytes would put it
    // before É instead of after it.
    std::vector<std::string> words = {"Pine", "oak", "\xC3\x89tag\xC3\xA8re", "OAK table", "ash", "\xC5\x92uvre",
                                      "zinc", "_x", "1lamp", "Lamp", "lamp"};
    auto utf8 = words;
    // "Lamp" and "lamp" compare equal; only a stable sort keeps them in the given order in both
    // lists, which the comparison by position needs.
    std::stable_sort(utf8.begin(), utf8.end(), [](auto& a, auto& b) { return compareNoCase(a, b) < 0; });
    std::vector<std::string> cp;
    for (auto& w : words)
        cp.push_back(toCp1252(w));
    std::stable_sort(cp.begin(), cp.end(), [](auto& a, auto& b) { return compareNoCaseCp1252(a, b) < 0; });
    ASSERT_EQ(cp.size(), utf8.size());
    for (std::size_t i = 0; i < cp.size(); ++i)
        EXPECT_EQ(fromCp1252(cp[i]), utf8[i]) << i;
}

TEST(Collate, CaseConversion)
{
    EXPECT_EQ(toUpper("caf\xC3\xA9 a1"), "CAF\xC3\x89 A1");
    EXPECT_EQ(toLower("\xC3\x89TAGE"), "\xC3\xA9tage");
}
