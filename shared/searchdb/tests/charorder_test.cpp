#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/text/collate.h"
#include "shared/searchdb/charorder.h"
#include "shared/searchdb/tests/dbcharorder.h"

using namespace orv::searchdb;

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

}  // namespace

// Keywords are written in the database's order and searched with the stored
// character order: the two must agree on every pair of texts.
TEST(CharOrderTest, AgreesWithTheDatabaseCollation)
{
    const CharOrder order(orv::searchdb::testing::databaseCharOrder());
    for (int x = 1; x < 256; ++x) {
        for (int y = 1; y < 256; ++y) {
            const std::string a(1, char(x));
            const std::string b(1, char(y));
            // Characters 1 to 31 are not in the stored order; they sort first.
            ASSERT_EQ(sign(order.compare(a, b)), sign(orv::text::compareNoCaseCp1252(a, b))) << x << " " << y;
        }
    }
    std::vector<std::string> words;
    for (const char* w : {"oak", "OAK", "oaks", "oak table", "oak-table", "oak_table", "oakt", "Oak2", "oak\xE9",
                          "OAK\xC9S", "\xC9tag\xE8re", "etagere", "Zebra", "zebra ", "\xDF", "ss", "\x9Aka", "\x8A",
                          "a-b", "a b", "a\xFF", "A\x9F", "\xB5m", "mu", "'quote", "1st", "10", "9"})
        words.emplace_back(w);
    for (const std::string& a : words) {
        for (const std::string& b : words)
            EXPECT_EQ(sign(order.compare(a, b)), sign(orv::text::compareNoCaseCp1252(a, b))) << a << " / " << b;
    }
}

TEST(CharOrderTest, ComparesLikeTheDatabaseSorts)
{
    const CharOrder order(orv::searchdb::testing::databaseCharOrder());
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"oak", "OAK", 0},
        {"oak", "oaks", -1},
        {"oak", "oak\xE9", -1},  // a text that ends first sorts first, whatever follows in the other
        {"caf\xE9", "CAF\xC9", 0},
        {"a b", "a-b", -1},      // decided by the positions of ' ' and '-'
        {"a1", "aa", -1},        // a digit against a letter by their positions
        {"Zebra", "\xC9tag\xE8re", -1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(order.compare(c.a, c.b)), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(sign(order.compare(c.b, c.a)), -c.expected) << c.b << " / " << c.a;
    }
}

TEST(CharOrderTest, StoredOrderDecidesCharactersOtherThanLetters)
{
    // A stored order that puts '-' before ' ', as another database might.
    const CharOrder reversed(std::string("-") + " 0123456789");
    EXPECT_LT(reversed.compare("a-b", "a b"), 0);
    EXPECT_LT(reversed.compare("a b", "a1"), 0);
    // Missing characters sort before listed ones, and among themselves by
    // byte value, in either argument order.
    EXPECT_LT(reversed.compare("a+", "a-"), 0);
    EXPECT_GT(reversed.compare("a-", "a+"), 0);
    EXPECT_LT(reversed.compare("a+", "a/"), 0);
    EXPECT_GT(reversed.compare("a/", "a+"), 0);
    // Letters A to Z compare alphabetically even when the order lacks them.
    EXPECT_LT(reversed.compare("ab", "AC"), 0);
}

TEST(CharOrderTest, StoredOrderEndsAtItsFirstNul)
{
    // The master searches store a 256-byte area padded with zeros.
    std::string area = " -0";
    area.resize(256, '\0');
    area[200] = '+';
    const CharOrder order(area);
    EXPECT_EQ(order.bytes(), " -0");
    EXPECT_LT(order.compare("a+", "a "), 0);  // '+' lies beyond the end: missing
}
