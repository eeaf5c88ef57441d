/*
 * Checks how the command line is split into key and source, which key names are accepted, and how
 * the target path is built from settings values. The first three tests work on texts alone. The
 * TargetPath tests write real settings groups through the settings module and read them back with
 * readTargetPath(), so they depend on the fixture removing those groups afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/settings/settings.h"
#include "tables/commandline.h"
#include "tables/targetpath.h"

namespace orv::tables {
namespace {

TEST(CommandLine, SplitsKeyAndSourceByTheFixedRules)
{
    struct Case {
        const char* text;
        const char* key;
        const char* source;
    };
    const Case cases[] = {
        {"", "", ""},
        {"TvkDataEntry", "TvkDataEntry", ""},
        {"TvkDataEntry \"C:\\Old Data\\dict.mdb\"", "TvkDataEntry", "C:\\Old Data\\dict.mdb"},
        {"TvkDataEntry C:\\Old Data\\dict.mdb", "TvkDataEntry", "C:\\Old Data\\dict.mdb"},
        // a quoted first token still ends at its first blank
        {"\"My Key\"", "My", "Key"},
        {"\"TvkDataEntry\"   \"C:\\a.mdb\" ignored text", "TvkDataEntry", "C:\\a.mdb"},
        {"Key\"C:\\a.mdb", "Key", "C:\\a.mdb"},
        {"Key    ", "Key", ""},
        {"Key C:\\two  blanks.mdb", "Key", "C:\\two  blanks.mdb"},
    };
    for (const Case& c : cases) {
        // Adds the input text to a failure message, since the cases share the same two checks.
        SCOPED_TRACE(c.text);
        const CommandLine line = parseCommandLine(c.text);
        EXPECT_EQ(line.regKeyName, c.key);
        EXPECT_EQ(line.sourceDb, c.source);
    }
}

TEST(CommandLine, ArgumentsFromTheShellParseLikeTheWholeText)
{
    // The shell has removed the quotes: a quoted path arrives as one argument
    // and a quoted key with a blank still splits at the blank.
    const char* withPath[] = {"ovtables", "TvkDataEntry", "C:\\Old Data\\dict.mdb"};
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(parseCommandLine(joinArguments(3, withPath)),
              (CommandLine{"TvkDataEntry", "C:\\Old Data\\dict.mdb"}));
    const char* spaced[] = {"ovtables", "My Key"};
    EXPECT_EQ(parseCommandLine(joinArguments(2, spaced)), (CommandLine{"My", "Key"}));
    // The program's name is not part of the joined text, so a call without arguments gives an
    // empty one.
    const char* none[] = {"ovtables"};
    EXPECT_EQ(joinArguments(1, none), "");
}

TEST(KeyName, RefusesEmptySegmentsAndDots)
{
    // Dots are refused only as whole segments: "x.y" and "..a" pass.
    for (const char* good : {"TvkDataEntry", "Tvk\\Sub", "a/b", "x.y", "..a"})
        EXPECT_TRUE(isSafeKeyName(good)) << good;
    for (const char* bad : {"", ".", "..", "..\\TvkDataEntry", "a\\\\b", "TvkDataEntry\\", "\\TvkDataEntry",
                            "TvkDataEntry\\.", "a/../b", "/"})
        EXPECT_FALSE(isSafeKeyName(bad)) << bad;
}

// Gives each test the groups TpKey and TpKey\Sub to fill. Tests must keep to these two names,
// because only they are cleaned up.
class TargetPath : public ::testing::Test {
protected:
    // Runs after a failed check as well, so leftover values cannot reach the next test.
    void TearDown() override
    {
        for (const char* k : {"TpKey", "TpKey\\Sub"})
            settings::removeKey(k);
    }
    static void set(const char* key, const std::vector<std::pair<const char*, std::string>>& values)
    {
        for (const auto& [name, value] : values)
            settings::setValue(key, name, value);
    }
};

TEST_F(TargetPath, BuildsThePathFromTheKeyValues)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> values;
        std::string expected;
    };
    const std::string long254(254, 'n');
    // The last character takes two bytes in UTF-8 but one in the code page. The text is 255 bytes
    // long here, yet counts as 254 plus the zero and still fits; a limit on UTF-8 bytes would
    // refuse it.
    const std::string accented254 = std::string(253, 'n') + "\xc3\xa9";
    const Case cases[] = {
        {"drive, folder, name", {{"dbDrive", "D"}, {"dbPath", "Cat"}, {"dbName", "cat.mdb"}}, "D:\\Cat\\cat.mdb"},
        {"no extension is added", {{"dbDrive", "D"}, {"dbPath", "Cat"}, {"dbName", "cat"}}, "D:\\Cat\\cat"},
        {"drive wins over DataBase",
         {{"dbDrive", "D"}, {"dbPath", "Cat"}, {"dbName", "cat"}, {"DataBase", "E:\\x.mdb"}},
         "D:\\Cat\\cat"},
        {"drive without folder ignores DataBase", {{"dbDrive", "D"}, {"dbName", "cat"}, {"DataBase", "E:\\x.mdb"}}, ""},
        {"drive without name", {{"dbDrive", "D"}, {"dbPath", "Cat"}}, ""},
        {"DataBase alone", {{"DataBase", "E:\\Data\\x.mdb"}}, "E:\\Data\\x.mdb"},
        {"neither", {{"dbPath", "Cat"}, {"dbName", "cat"}}, ""},
        {"254 characters fit", {{"DataBase", long254}}, long254},
        {"255 characters count as missing", {{"DataBase", long254 + "n"}}, ""},
        {"a long name counts as missing",
         {{"dbDrive", "D"}, {"dbPath", "Cat"}, {"dbName", long254 + "n"}, {"DataBase", "E:\\x.mdb"}},
         ""},
        // the limit counts bytes of the system's code page: one per character
        {"code page length", {{"DataBase", accented254}}, accented254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Values of the previous case would otherwise remain: "DataBase alone" would still find
        // the dbDrive of the case before it and give an empty path.
        settings::removeKey("TpKey");
        set("TpKey", c.values);
        EXPECT_EQ(readTargetPath("TpKey"), c.expected);
    }
}

TEST_F(TargetPath, MissingOrRefusedKeysGiveNoPath)
{
    set("TpKey", {{"DataBase", "E:\\x.mdb"}});
    set("TpKey\\Sub", {{"DataBase", "E:\\sub.mdb"}});
    // These two reads show that both groups exist, so the empty results for the refused names
    // below come from the refusal and not from missing data.
    EXPECT_EQ(readTargetPath("TpKey"), "E:\\x.mdb");
    // Lower case and '/' are expected to reach the same group as "TpKey\\Sub".
    EXPECT_EQ(readTargetPath("tpkey/sub"), "E:\\sub.mdb");
    EXPECT_EQ(readTargetPath("NoSuchKey"), "");
    // Each of these would reach an existing group if it were passed on.
    for (const char* refused : {"TpKey\\", "TpKey\\.", "TpKey\\\\Sub", "TpKey\\Sub\\..", ""})
        EXPECT_EQ(readTargetPath(refused), "") << refused;
}

}  // namespace
}  // namespace orv::tables
