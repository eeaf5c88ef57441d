/*
 * Tests reading a value from an ini file and cutting text at a NUL. A small file is written byte
 * by byte into a temp folder and read back key by key; a missing file, section or key gives an
 * empty string.
 */
#include "authoring/core/inistring.h"

#include "platform/testsupport/tempdir.h"

#include <gtest/gtest.h>

namespace orv::core {
namespace {

TEST(ReadIniString, FindsValuesLikeThePlatformReader)
{
    testing::TempDir dir;
    const std::string longValue(300, 'v');
    std::string content =
        "; set-up list\r\n"
        "[Setup]\r\n"
        "Title = Lamps catalogue   \r\n"
        "Quoted=\"  spaced  \"\r\n"
        "Single='x'\r\n"
        "Empty=\r\n"
        "Long=" + longValue + "\r\n"
        "Cut=before" + std::string(1, '\0') + "after\r\n"
        "Blanks254=" + std::string(250, 'b') + "      z\r\n"
        "Pound=\xA3" "5\r\n"
        "Title=second\r\n"
        "[ other ]\r\n"
        "Key=value\r\n"
        "[setup]\r\n"
        "Late=not read\r\n";
    dir.write("setup.ini", content);
    const std::string ini = dir.windowsPath() + "\\setup.ini";

    // The first match wins, both for a repeated key and for a repeated section. Outer quotes go
    // before trailing blanks, and the cut to 254 bytes comes before the trim: 250 letters, six
    // blanks and "z" leave 250 letters.
    const struct {
        const char* section;
        const char* key;
        std::string value;
    } cases[] = {
        {"Setup", "Title", "Lamps catalogue"},
        {"SETUP", "title", "Lamps catalogue"},
        {"Setup", "Quoted", "  spaced"},
        {"Setup", "Single", "x"},
        {"Setup", "Empty", ""},
        {"Setup", "Long", std::string(254, 'v')},
        {"Setup", "Cut", "before"},
        {"Setup", "Blanks254", std::string(250, 'b')},
        {"Setup", "Pound", "\xC2\xA3" "5"},
        {"Other", "KEY", "value"},
        {"Setup", "Late", ""},
        {"Setup", "Missing", ""},
        {"Nowhere", "Title", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniString(ini, c.section, c.key), c.value) << c.section << "/" << c.key;

    EXPECT_EQ(ReadIniString(dir.windowsPath() + "\\missing.ini", "Setup", "Title"), "");

    // With a byte order mark the bytes are already UTF-8 and stay as they are.
    dir.write("utf8.ini", "\xEF\xBB\xBF[Setup]\nPound=\xC2\xA3" "5\n");
    EXPECT_EQ(ReadIniString(dir.windowsPath() + "\\utf8.ini", "setup", "pound"), "\xC2\xA3" "5");
}

TEST(TrimAtNul, CutsAtTheFirstNul)
{
    // The explicit length keeps the NULs, at which a plain literal would end.
    EXPECT_EQ(TrimAtNul(std::string("ab\0cd\0", 6)), "ab");
    EXPECT_EQ(TrimAtNul("abc"), "abc");
    EXPECT_EQ(TrimAtNul(std::string("\0x", 2)), "");
}

}  // namespace
}  // namespace orv::core
