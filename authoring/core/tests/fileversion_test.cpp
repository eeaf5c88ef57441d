/*
 * Checks how version numbers are parsed from text and read from files, either from the version
 * resource of a program image or from the Version= line of a .dep file. The tests write small
 * files into a temporary folder and compare the four parts, or their dotted text, which is empty
 * when no version is found.
 */
#include "authoring/core/fileversion.h"
#include "authoring/core/tests/programimage.h"

#include "platform/testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv::core {
namespace {

using orv::testing::programWithVersion;

TEST(ParseVersionText, SplitsAtTheFirstThreePoints)
{
    // Only the first three points split, so "1.2.3.4.5" leaves "4.5" as its last piece, which
    // reads as 4. A piece without a leading number, such as "x", counts as 0.
    const struct {
        const char* text;
        FileVersion version;
    } cases[] = {
        {"4.00.0012", {4, 0, 12, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"1.2.3.4", {1, 2, 3, 4}},
        {"7", {7, 0, 0, 0}},
        {"2.1", {2, 1, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"3.x.5b", {3, 0, 5, 0}},
        {" 6 . 1", {6, 1, 0, 0}},
        {"1.32767", {1, 32767, 0, 0}},
        {"1.-2", {1, -2, 0, 0}},
        // A piece that does not fit 16 bits clears every part.
        {"1.2.40000", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starts from nines so that a part the parser failed to write would show; missing pieces
        // must come out as 0.
        FileVersion v{9, 9, 9, 9};
        ParseVersionText(c.text, v);
        EXPECT_EQ(v, c.version) << c.text;
    }
}


TEST(GetFileVersionText, ReadsResourcesAndDependencyFiles)
{
    testing::TempDir dir;
    // 40000 does not fit a signed 16-bit part and wraps to 40000 - 65536 = -25536. In .dep files
    // the key must match in case and begin its line, and the first match wins; the extension
    // itself may be in either case.
    const struct {
        const char* name;
        std::string content;
        const char* text;
    } cases[] = {
        {"prog.exe", programWithVersion(5, 1, 2600, 17), "5.1.2600.17"},
        {"big.dll", programWithVersion(1, 40000, 0, 2), "1.-25536.0.2"},  // parts are signed 16-bit
        {"cut.exe", programWithVersion(5, 1, 2600, 17).substr(0, 0x280), ""},
        {"plain.exe", "\x7f" "ELF and nothing else", ""},
        {"lib.dep", "[Version]\r\nVersion=2.1\r\n", "2.1.0.0"},
        {"LIB2.DEP", "x\nVersion=3.4.5.6\nVersion=9\n", "3.4.5.6"},
        {"none.dep", "[Version]\r\nversion=2.1\r\n Version=2.2\r\n", ""},
        {"empty.dep", "", ""},
        {"notes.txt", "Version=2.1\r\n", ""},
    };
    for (const auto& c : cases) {
        dir.write(c.name, c.content);
        EXPECT_EQ(GetFileVersionText(dir.windowsPath() + "\\" + c.name), c.text) << c.name;
    }
    EXPECT_EQ(GetFileVersionText(dir.windowsPath() + "\\missing.dep"), "");
    EXPECT_EQ(GetFileVersionText("Q:\\nowhere\\x.exe"), "");
}

TEST(GetFileVersion, RecordIsLeftAloneWithoutAVersion)
{
    testing::TempDir dir;
    dir.write("a.txt", "Version=1.2");
    dir.write("b.dep", "nothing here");
    FileVersion v{1, 2, 3, 4};
    EXPECT_FALSE(GetFileVersion(dir.windowsPath() + "\\a.txt", v));
    EXPECT_EQ(v, (FileVersion{1, 2, 3, 4}));
    // The dependency reader marks the major part before it reads.
    EXPECT_FALSE(GetFileVersion(dir.windowsPath() + "\\b.dep", v));
    // No Version= line was found, so the mark 32767 stays in the major part while the other three
    // keep their old values.
    EXPECT_EQ(v, (FileVersion{32767, 2, 3, 4}));
}

}  // namespace
}  // namespace orv::core
