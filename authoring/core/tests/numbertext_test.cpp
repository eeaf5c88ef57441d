/*
 * Tests the filter for number boxes and the formatting of stored numbers with thousands commas.
 * The filter is tried first as a plain function of text, caret and mode, then hooked to a line
 * edit, where it runs on each change of text, and last called directly on a box. In the plain form
 * an empty result means that the text may stand; otherwise it holds the new text and caret.
 */
#include "authoring/core/numbertext.h"
#include "authoring/core/controlhelpers.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace orv::core {
namespace {

constexpr bool Whole = true;
constexpr bool Decimals = false;

struct Keystroke {
    const char* text;
    int caret;
    bool whole;
    std::optional<NumberBoxEdit> result;  // nothing: the edit stands
};

// The character before the caret is the one judged, so "123" with the caret at 0 stands. A refused
// character is taken out and the caret steps back: "12a" at 3 becomes "12" at 2. For a doubled
// comma inside the text the caret stays, "1,,3" at 2 becoming "1,3" at 2. A lone point gains a
// zero, and a third decimal is dropped.
TEST(CommaNumberChange, FiltersTheCharacterJustTyped)
{
    const Keystroke cases[] = {
        {",", 1, Whole, NumberBoxEdit{"", 0}},
        {",", 1, Decimals, NumberBoxEdit{"", 0}},
        {",12", 1, Whole, NumberBoxEdit{"12", 0}},
        {"1,,", 3, Whole, NumberBoxEdit{"1,", 2}},
        {"1,,3", 2, Whole, NumberBoxEdit{"1,3", 2}},
        {"1,234", 2, Whole, std::nullopt},
        {"12a", 3, Whole, NumberBoxEdit{"12", 2}},
        {"12a", 3, Decimals, NumberBoxEdit{"12", 2}},
        {"-12", 1, Whole, NumberBoxEdit{"12", 0}},
        {"-12", 1, Decimals, NumberBoxEdit{"12", 0}},
        {"1 2", 2, Decimals, NumberBoxEdit{"12", 1}},
        {"12.", 3, Whole, NumberBoxEdit{"12", 2}},
        {"12.", 3, Decimals, std::nullopt},
        {".", 1, Decimals, NumberBoxEdit{"0.", 2}},
        {".", 1, Whole, NumberBoxEdit{"", 0}},
        {"12.345", 6, Decimals, NumberBoxEdit{"12.34", 5}},
        {"12.34", 5, Decimals, std::nullopt},
        {"12.3.", 5, Decimals, NumberBoxEdit{"12.3", 4}},
        {"1,234.5", 7, Decimals, std::nullopt},
        // After a comma that is no thousands mark the text is no number: a
        // point there is refused; the digits stay (Update refuses the text).
        {"12,5.", 5, Decimals, NumberBoxEdit{"12,5", 4}},
        {"12,50", 5, Decimals, std::nullopt},
        {"1\xC2\xA3" "2", 2, Decimals, NumberBoxEdit{"12", 1}},  // "£" is one character
        {"", 0, Decimals, std::nullopt},
        {"123", 0, Whole, std::nullopt},
    };
    for (const Keystroke& k : cases) {
        EXPECT_EQ(CommaNumberChange(k.text, k.caret, k.whole), k.result)
            << "\"" << k.text << "\" caret " << k.caret << (k.whole ? " whole" : " decimals");
    }
}

TEST(CommaNumberChange, RewritesTheBoxOnce)
{
    QLineEdit box;
    HookCommaNumberChange(box, Decimals);

    box.setText("12.3");
    box.insert(".");  // typed at the end: "12.3." caret 5
    EXPECT_EQ(box.text(), "12.3");
    EXPECT_EQ(box.cursorPosition(), 4);

    // The program's own assignment goes through the filter too.
    box.setText("12.345");
    // setText() leaves the caret at the end, here 6, so the last digit is the one refused.
    EXPECT_EQ(box.text(), "12.34");
    EXPECT_EQ(box.cursorPosition(), 5);

    box.setText("");
    box.insert(".");
    EXPECT_EQ(box.text(), "0.");
    EXPECT_EQ(box.cursorPosition(), 2);
}

TEST(CommaNumberChange, CaretCountsCharactersInTheBox)
{
    QLineEdit box;
    box.setText(QString::fromUtf8("\xF0\x9F\x98\x80" "1x2"));  // a character outside the BMP first
    box.setCursorPosition(4);                                  // after "x": two units + "1" + "x"
    // The box counts UTF-16 units, so removing "x" moves the caret from 4 to 3. The first
    // character stays, although it is no digit, because it was not the one just typed.
    CommaNumberChange(box, Whole);
    EXPECT_EQ(box.text().toStdString(), "\xF0\x9F\x98\x80" "12");
    EXPECT_EQ(box.cursorPosition(), 3);
}

TEST(AddThousandCommas, FormatsStoredNumbers)
{
    // A single decimal is padded to two, so 12.5 gives 12.50, while longer fractions keep their
    // digits. Exponents are written out first: 1.234567E+07 becomes 12345670 and then 12,345,670.
    // The sign is not counted as a digit, so -123 gets no comma.
    const struct {
        const char* number;
        const char* shown;
    } cases[] = {
        {"12", "12"},
        {"123", "123"},
        {"1234", "1,234"},
        {"1000", "1,000"},
        {"1234567", "1,234,567"},
        {"123456", "123,456"},
        {"12.5", "12.50"},
        {"0.5", "0.50"},
        {"12.25", "12.25"},
        {"1234.5", "1,234.50"},
        {"999999.9", "999,999.90"},
        {"1234567.125", "1,234,567.125"},
        {"0.1234", "0.1234"},
        {"1.5E+20", "150,000,000,000,000,000,000"},
        {"1.2345678901234E+15", "1,234,567,890,123,400"},
        {"1.234567E+07", "12,345,670"},
        {"1E+15", "1,000,000,000,000,000"},
        {"1.23456E+2", "123.456"},
        {"1.5E-05", "0.000015"},
        {"-1234.5", "-1,234.50"},
        {"-123", "-123"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddThousandCommas(c.number), c.shown) << c.number;
}

}  // namespace
}  // namespace orv::core
