/*
 * Table-driven checks of the text helpers that clean, measure, split and validate what the user
 * types. The pure helpers are compared case by case with expected results, while those that can
 * complain run under a ScriptedPrompter, which ScopedPrompter puts in place and which records the
 * message boxes. Tests then read the recorded text, title, icon and buttons, so the exact wording
 * counts as behaviour. The length check builds on the cleaning, so a change to CleanText also
 * shifts what CheckTextLength accepts.
 */
#include "authoring/base/textchecks.h"
#include "authoring/core/controlhelpers.h"

#include "platform/ui/scripted_prompter.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace orv::core {
namespace {

using ui::ScriptedPrompter;

// Control characters count as blanks, runs shrink to one blank and the ends are trimmed, whereas a
// quote vanishes without leaving a gap. So a"b becomes ab, but a " b first leaves two blanks,
// which then collapse to one. Code 127 is kept, and because it follows \x1f, the blank made from
// \x1f is not at the end and survives.
TEST(CleanText, CollapsesWhiteSpaceAndDropsQuotes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  Red   lamp  ", "Red lamp"},
        {"Red\r\nlamp", "Red lamp"},
        {"The \"best\" lamp", "The best lamp"},
        {"a\"b", "ab"},
        {"  \"\" \" ", ""},
        {"\t\x01Red\x1f\x7f", "Red \x7f"},
        {"\xC2\xA3 5  \xC3\xA9t\xC3\xA9", "\xC2\xA3 5 \xC3\xA9t\xC3\xA9"},  // "£ 5 été": above 127 stays
        {"a \" b", "a b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanText(std::string_view(c.in)), c.out) << c.in;

    // The overload taking a std::string both rewrites its argument and returns the cleaned text;
    // callers may rely on either.
    std::string text = "  x  y ";
    EXPECT_EQ(CleanText(text), "x y");
    EXPECT_EQ(text, "x y");
}

// The limit is inclusive and applies after cleaning. The third case has 2 + 25 + 6 + 24 + 3 = 60
// characters as typed, but 25 + 1 + 24 = 50 once cleaned, so it fits.
TEST(CheckTextLength, MeasuresTheCleanedTextInCharacters)
{
    const struct {
        std::string in;
        int max;
        bool fits;
        std::string message;
    } cases[] = {
        {std::string(51, 'a'), 50, false, "Entry Too Long at 51 ; Max Length = 50 chars"},
        {std::string(50, 'a'), 50, true, ""},
        // Too long only because of surplus blanks: accepted.
        {"  " + std::string(25, 'a') + "      " + std::string(24, 'b') + "   ", 50, true, ""},
        // Characters, not bytes: 50 two-byte letters fit.
        {[] { std::string s; for (int i = 0; i < 50; ++i) s += "\xC3\xA9"; return s; }(), 50, true, ""},
        {"abc", 2, false, "Entry Too Long at 3 ; Max Length = 2 chars"},
    };
    for (const auto& c : cases) {
        ScriptedPrompter p;
        ui::ScopedPrompter use(p);
        std::string text = c.in;
        EXPECT_EQ(CheckTextLength(text, c.max), c.fits) << c.in;
        // The caller's string is replaced by the cleaned text even when the check fails.
        EXPECT_EQ(text, CleanText(std::string_view(c.in)));
        if (c.fits) {
            EXPECT_TRUE(p.messages().empty()) << c.in;
        } else {
            // ASSERT rather than EXPECT, as lastMessage() has nothing to return when no box was
            // recorded.
            ASSERT_EQ(p.messages().size(), 1u) << c.in;
            const ui::MessageRequest& m = p.lastMessage();
            EXPECT_EQ(m.text, c.message);
            EXPECT_EQ(m.title, "");  // the program's title
            EXPECT_EQ(m.buttons, ui::Buttons::OK);
            EXPECT_EQ(m.icon, ui::Icon::None);
        }
    }
}

TEST(CheckTextLength, BoxesReceiveTheCleanedText)
{
    ScriptedPrompter p;
    ui::ScopedPrompter use(p);
    QLineEdit line;
    // 56 characters go in and 51 remain after cleaning, one over the limit. The box is still
    // rewritten, so the user sees the text that was measured.
    line.setText(QString::fromStdString("  \"" + std::string(51, 'x') + "\" "));
    EXPECT_FALSE(CheckTextLength(line, 50));
    EXPECT_EQ(line.text().toStdString(), std::string(51, 'x'));
    EXPECT_EQ(p.lastMessage().text, "Entry Too Long at 51 ; Max Length = 50 chars");

    QPlainTextEdit memo;
    memo.setPlainText("Red\nlamp  ");
    // The line break turns into a blank and the trailing blanks go, leaving exactly 8 characters.
    // The message count stays at 1, the one from the line edit above.
    EXPECT_TRUE(CheckTextLength(memo, 8));
    EXPECT_EQ(memo.toPlainText().toStdString(), "Red lamp");
    EXPECT_EQ(p.messages().size(), 1u);
}

// The count starts at 1 and grows with each separator that directly follows a word. Hence an empty
// text gives 1, "one two " gives 3, and a leading or doubled blank adds nothing. Blank and line
// break separate words, a tab does not.
TEST(CountWords, CountsWordEndsFollowedByASeparator)
{
    const struct {
        const char* text;
        int count;
    } cases[] = {
        {"", 1}, {"one", 1}, {"one two", 2}, {"one  two", 2}, {"one two ", 3}, {" one", 1}, {"a\r\nb", 2}, {"a\tb", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountWords(c.text), c.count) << "\"" << c.text << "\"";
}

// A point in a folder name must not count, so a.b\readme has no extension, with either slash. A
// leading point does count: .profile yields "profile".
TEST(GetExtension, TakesWhatFollowsTheLastPointOfTheLastComponent)
{
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {
        {"file.tar.gz", "gz"}, {"C:\\a.b\\readme", ""}, {"C:/a.b/readme", ""}, {"noext", ""},
        {"archive.", ""},      {"x.JPG", "JPG"},        {".profile", "profile"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetExtension(c.name), c.ext) << c.name;
}

// Fields are numbered from 0. An index out of range, a negative one and an empty delimiter all
// give an empty field, which a caller cannot tell from a field that is really empty, such as
// number 2 of a,b,,c.
TEST(GetField, SplitsAtTheWholeDelimiter)
{
    const struct {
        const char* text;
        const char* delimiter;
        int index;
        const char* field;
    } cases[] = {
        {"a,b,,c", ",", 0, "a"}, {"a,b,,c", ",", 1, "b"}, {"a,b,,c", ",", 2, ""}, {"a,b,,c", ",", 3, "c"},
        {"a,b,,c", ",", 4, ""},  {"a; b; c", "; ", 2, "c"}, {"a;b; c", "; ", 0, "a;b"}, {"abc", "", 0, ""},
        {"", ",", 0, ""},        {",x", ",", 0, ""},        {"a,b", ",", -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetField(c.text, c.delimiter, c.index), c.field) << c.text << " [" << c.index << "]";
}

// Both slashes pass, so a relative path is accepted, but the colon of a drive is not. An empty
// name is valid here; callers that need a name must test for that themselves.
TEST(IsValidFileName, AcceptsOnlyLettersDigitsAndFewMarks)
{
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Kitchen_Units-2.htm", true}, {"a/b\\c", true}, {"", true},
        {"my file", false}, {"file(1)", false}, {"\xC3\x84rger", false}, {"C:\\x", false}, {"a~b", false},
    };
    for (const auto& c : cases) {
        ScriptedPrompter p;
        ui::ScopedPrompter use(p);
        EXPECT_EQ(IsValidFileName(c.name, false), c.valid) << c.name;
        EXPECT_TRUE(p.messages().empty());
    }
}

TEST(IsValidFileName, ExplainsTheRuleWhenAsked)
{
    ScriptedPrompter p;
    ui::ScopedPrompter use(p);
    EXPECT_FALSE(IsValidFileName("my file", true));
    EXPECT_TRUE(IsValidFileName("ok", true));
    ASSERT_EQ(p.messages().size(), 1u);
    const ui::MessageRequest& m = p.lastMessage();
    EXPECT_EQ(m.text,
              "File and directory names should only contain \r\n"
              "a to z A to Z 0 to 9 and \\ / - _ . \r\n"
              "Spaces not allowed in names as they cause troubles on some servers");
    EXPECT_EQ(m.title, "Check for Valid File and Directory Name");
    EXPECT_EQ(m.icon, ui::Icon::Critical);
    EXPECT_EQ(m.buttons, ui::Buttons::OK);
}

// Only the part after the last separator is judged, ignoring one trailing separator: "My Docs" as
// a parent passes, "My Lamps" as the last name fails. Text without any separator is accepted even
// with blanks in it.
TEST(IsValidDirName, ChecksTheLastNameQuietly)
{
    ScriptedPrompter p;
    ui::ScopedPrompter use(p);
    const struct {
        const char* path;
        bool valid;
    } cases[] = {
        {"C:\\Catalogues\\Lamps", true}, {"C:\\Catalogues\\Lamps\\", true}, {"C:\\My Docs\\Lamps", true},
        {"C:\\Catalogues\\My Lamps", false}, {"C:\\Catalogues\\My Lamps/", false}, {"C:/x y", false},
        {"no separator at all", true}, {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidDirName(c.path), c.valid) << c.path;
    EXPECT_TRUE(p.messages().empty());
}

TEST(IsValidKeyword, RefusesSearchOperators)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"Lamp - brass, 40W", true}, {"", true}, {"R&D", false}, {"a(b", false},
        {"b)", false}, {"<x", false}, {"x>", false},
    };
    // A new prompter for each case keeps the count at 0 or 1 instead of adding up over the table.
    for (const auto& c : cases) {
        ScriptedPrompter p;
        ui::ScopedPrompter use(p);
        EXPECT_EQ(IsValidKeyword(c.text), c.valid) << c.text;
        EXPECT_EQ(p.messages().size(), c.valid ? 0u : 1u) << c.text;
    }
    ScriptedPrompter p;
    ui::ScopedPrompter use(p);
    IsValidKeyword("R&D");
    const ui::MessageRequest& m = p.lastMessage();
    EXPECT_EQ(m.text, "Keywords and phrases  should not contain :-\r\n\r\n( ) < > &\r\n\r\nas these characters cause search failures");
    EXPECT_EQ(m.title, "Keywords");
    EXPECT_EQ(m.icon, ui::Icon::Critical);
}

}  // namespace
}  // namespace orv::core
