#include <clocale>
#include <gtest/gtest.h>

#include "platform/text/numbers.h"

using namespace orv::text;

TEST(Numbers, SingleText)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {19.99f, "19.99"}, {0.1f, "0.1"}, {1250.5f, "1250.5"}, {-3.25f, "-3.25"},
        {1234567.f, "1234567"}, {12345678.f, "1.234568E+07"}, {0.0001f, "0.0001"},
        {0.00001f, "1E-05"}, {0.f, "0"}, {100.f, "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(singleText(c.value), c.text) << c.text;
}

TEST(Numbers, DoubleText)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1250.5, "1250.5"}, {0.1, "0.1"}, {1.5e20, "1.5E+20"}, {123456789012345., "123456789012345"},
        {1e15, "1E+15"}, {-0.5, "-0.5"}, {2.0 / 3.0, "0.666666666666667"}, {1e-7, "1E-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doubleText(c.value), c.text) << c.text;
}

TEST(Numbers, ParseIgnoresLocale)
{
    // A locale with ',' as the decimal point must not change anything.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1,250.50", 1250.5}, {" 19.99 ", 19.99}, {"-3", -3}, {"1.5E+20", 1.5e20}, {".5", 0.5}, {"1,234,567", 1234567},
    };
    for (const auto& c : cases) {
        auto v = parseNumber(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    }
    for (const char* bad : {"", "abc", "1.2.3", ",5", "1e", "12a", "-", "."})
        EXPECT_FALSE(parseNumber(bad)) << bad;
    std::setlocale(LC_ALL, "C");
}

TEST(Numbers, RoundingGoesToEvenAndClamps)
{
    EXPECT_EQ(roundToInt32(2.5), 2);
    EXPECT_EQ(roundToInt32(3.5), 4);
    EXPECT_EQ(roundToInt32(-2.5), -2);
    EXPECT_EQ(roundToInt32(1e12), 2147483647);
    EXPECT_EQ(roundToInt16(40000), 32767);
}
