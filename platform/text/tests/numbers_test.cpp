/*
 * Checks how numbers are written, read and rounded, mostly through tables of cases. The reading
 * tests cover the refusal of misplaced commas as well as the values, and one of them asks for a
 * locale with a decimal comma to show that it has no effect.
 */
#include <clocale>
#include <optional>
#include <gtest/gtest.h>

#include "platform/text/numbers.h"

using namespace orv::text;

TEST(Numbers, SingleText)
{
    // 19.99f is stored as about 19.9899998, which seven digits round back to 19.99. 12345678 has
    // eight digits, so it takes the exponent form and is rounded to 1.234568.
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
    // 123456789012345 uses all 15 digits and stays plain, while 1E15 is the first value past the
    // limit. Two thirds is cut at 15 digits, which rounds the last one up to 7.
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
        // An assertion rather than an expectation, because the next line reads the value and an
        // empty optional has none.
        ASSERT_TRUE(v) << c.text;
        EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    }
    for (const char* bad : {"", "abc", "1.2.3", ",5", "1e", "12a", "-", "."})
        EXPECT_FALSE(parseNumber(bad)) << bad;
    // The locale belongs to the whole process; "C" is what a program starts with, so later tests
    // run under that.
    std::setlocale(LC_ALL, "C");
}

// A comma is a thousands mark only between groups of three whole digits;
// a text with one anywhere else is no number, and is told apart from other
// texts that are none.
TEST(Numbers, ThousandsMarksStandBetweenGroupsOfThree)
{
    // A row without a value must be refused. misplaced is not simply the opposite of having a
    // value: "12,5a" without its comma is "125a", still no number, so both are negative there,
    // while "1.250,50" becomes "1.25050" and counts as misplaced.
    struct Case {
        const char* what;
        const char* text;
        std::optional<double> value;
        bool misplaced;
    };
    const Case cases[] = {
        {"a decimal comma", "12,50", std::nullopt, true},
        {"a decimal comma, one decimal", "12,5", std::nullopt, true},
        {"two digits after the mark", "1,25", std::nullopt, true},
        {"four digits after the mark", "1,2345", std::nullopt, true},
        {"four digits before the mark", "1234,567", std::nullopt, true},
        {"a short middle group", "1,23,456", std::nullopt, true},
        {"a mark in the fraction", "1,250.5,0", std::nullopt, true},
        {"continental form", "1.250,50", std::nullopt, true},
        {"a mark before the point", "1,.5", std::nullopt, true},
        {"a mark at the start", ",250", std::nullopt, true},
        {"a mark at the end", "1250,", std::nullopt, true},
        {"two marks together", "1,,250", std::nullopt, true},
        {"a signed decimal comma", "-12,50", std::nullopt, true},
        {"a decimal comma after a zero", "0,750", std::nullopt, true},
        {"after a zero, three decimals", "0,125", std::nullopt, true},
        {"after a signed zero", "-0,250", std::nullopt, true},
        {"after two zeros", "00,500", std::nullopt, true},
        {"zeros before two groups", "0,000,001", std::nullopt, true},
        {"zeros before a group and decimals", "0,250.5", std::nullopt, true},
        {"a thousand", "1,000", 1000, false},
        {"a first group ending in zeros", "100,000", 100000, false},
        {"thousands", "1,250", 1250, false},
        {"thousands with decimals", "1,250.50", 1250.5, false},
        {"millions", "12,345,678", 12345678, false},
        {"three digits before the mark", "999,999.9", 999999.9, false},
        {"a signed number", "-1,000", -1000, false},
        {"no mark", "12.50", 12.5, false},
        {"letters", "12,5a", std::nullopt, false},
        {"a comma alone", ",", std::nullopt, false},
        {"two points", "1,250.5.0", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> v = parseNumber(c.text);
        EXPECT_EQ(v.has_value(), c.value.has_value()) << c.text;
        // The check above lets the test go on after a mismatch, so both sides are tested before
        // either is read.
        if (v && c.value) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
        // The same row drives all three functions, so they cannot come to disagree about a text
        // unnoticed.
        EXPECT_EQ(isNumeric(c.text), c.value.has_value()) << c.text;
        EXPECT_EQ(misplacedThousandsMark(c.text), c.misplaced) << c.text;
    }
}

TEST(Numbers, RoundingGoesToEvenAndClamps)
{
    // 2.5 rules out rounding halves up, 3.5 rules out rounding them down, and -2.5 rules out
    // rounding them away from zero.
    EXPECT_EQ(roundToInt32(2.5), 2);
    EXPECT_EQ(roundToInt32(3.5), 4);
    EXPECT_EQ(roundToInt32(-2.5), -2);
    // Both values lie beyond their integer type, where a plain C++ conversion would be undefined,
    // so the largest value is expected.
    EXPECT_EQ(roundToInt32(1e12), 2147483647);
    EXPECT_EQ(roundToInt16(40000), 32767);
}
