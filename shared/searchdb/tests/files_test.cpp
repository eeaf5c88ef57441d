/*
 * Checks how a noun becomes the file name of a search table and how a name is looked up again in a
 * folder. Results of searchTableFileName are compared with literal names, then used to write files
 * in a temporary folder that findFile must find, so naming and lookup are held to the same rules.
 * Cross-reference names are derived from a table's name, and findFile is also tried with names it
 * must refuse.
 */
#include <gtest/gtest.h>

#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"
#include "platform/text/codepage.h"
#include "shared/searchdb/files.h"

using namespace orv::searchdb;

TEST(SearchTableNameTest, FollowsTheNamingRule)
{
    const std::string sixty(60, 'W');
    struct Case {
        std::string noun;  // UTF-8
        std::string name;
    };
    // Each replaced character gives its own underscore, and only runs of blanks shrink: in "Oak /
    // Pine Table" the blank, the slash and the blank become three.
    const Case cases[] = {
        {"Oak / Pine Table", "tblsearchoak___pine_table.tbl"},
        {"Lamp*Shade\\Base", "tblsearchlamp_shade_base.tbl"},
        {"Oak   Table  ", "tblsearchoak_table.tbl"},         // blank runs reduced, trailing dropped
        {"  Oak", "tblsearch_oak.tbl"},                       // a leading run becomes one blank
        {sixty, "tblsearch" + std::string(37, 'w') + ".tbl"},  // cut to 37: 50 in all
        {"\xC3\x89tag\xC3\xA8re", "tblsearch\xC3\x89tag\xC3\xA8re.tbl"},  // only A to Z are lowered
        {std::string(36, 'a') + "\xC3\xA9xyz", "tblsearch" + std::string(36, 'a') + "\xC3\xA9.tbl"},  // characters count
        {"\xCE\xA9mega", "tblsearch?mega.tbl"},  // outside the code page, as stored
        {"Chair:2?", "tblsearchchair_2?.tbl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchTableFileName(c.noun), c.name) << c.noun;
    // 9 characters of prefix, 37 of noun and 4 of extension make 50, which exactly fills the name
    // field of a SearchTableEntry.
    EXPECT_EQ(searchTableFileName(sixty).size(), 50u);
}

// The table a build writes under the name must be found again by that name.
void expectFound(const orv::testing::TempDir& dir, const std::string& noun)
{
    const std::string name = searchTableFileName(noun);
    // The assertion returns from this helper before the write, so a name that fails it is never
    // used as a path; the caller's loop still goes on to its next noun.
    ASSERT_TRUE(orv::paths::isSafeComponent(name)) << name;
    dir.write(name, "x");
    EXPECT_EQ(findFile(dir.path(), name), dir.path() / name) << name;
}

TEST(SearchTableNameTest, EveryNameIsOneFindFileAccepts)
{
    // All rows share this folder, so each lookup must pick its own file among those left by
    // earlier rows.
    orv::testing::TempDir dir;
    struct Row {
        const char* what;
        std::string noun;
        std::string name;  // empty: only that it is found
    };
    // The NUL row passes its length of 9, since the literal would otherwise end after "Oak". In
    // the row cut at the colon, 36 letters and the replaced colon fill the 37 places and the "b"
    // is dropped.
    const Row rows[] = {
        {"colon", "Oak: Table", "tblsearchoak__table.tbl"},
        {"drive letter", "C:\\Windows", "tblsearchc__windows.tbl"},
        {"dot dot", "..", "tblsearch...tbl"},
        {"climbing out", "../../etc/passwd", "tblsearch.._.._etc_passwd.tbl"},
        {"NUL inside", std::string("Oak\0Table", 9), "tblsearchoak_table.tbl"},
        {"only blanks", "   ", "tblsearch.tbl"},
        {"empty", "", "tblsearch.tbl"},
        {"line break", "Oak\r\nTable", ""},
        {"characters other systems refuse", "<>|\"?*", ""},
        {"colon at the cut", std::string(36, 'a') + ":b", "tblsearch" + std::string(36, 'a') + "_.tbl"},
        {"malformed UTF-8", "Oak\xFF\xFE:", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (!r.name.empty()) {
            EXPECT_EQ(searchTableFileName(r.noun), r.name);
        }
        expectFound(dir, r.noun);
    }
}

TEST(SearchTableNameTest, AnySingleCharacterGivesAFindableName)
{
    orv::testing::TempDir dir;
    // Byte 0xE9, for example, is tried as the two-byte UTF-8 character, then as a lone byte that
    // is not valid UTF-8, then as the whole noun.
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::string raw(1, static_cast<char>(byte));
        expectFound(dir, "Oak" + orv::text::fromCp1252(raw) + "Table");  // the character of the code page
        expectFound(dir, "Oak" + raw + "Table");                          // the byte as given
        expectFound(dir, raw);
    }
}

TEST(SearchTableNameTest, CrossReferenceFilesShareTheTablesSuffix)
{
    EXPECT_EQ(crossReferenceFileName(CrossReference::AndArea, "tblsearchoak.tbl"), "tblxandareaoak.tbl");
    EXPECT_EQ(crossReferenceFileName(CrossReference::AndStyle, "tblsearchoak.tbl"), "tblxandstyleoak.tbl");
    EXPECT_EQ(crossReferenceFileName(CrossReference::AreaStyle, "tblsearchoak.tbl"), "tblxareastyleoak.tbl");
    EXPECT_EQ(crossReferenceFileName(CrossReference::StyleArea, "tblsearchoak.tbl"), "tblxstyleareaoak.tbl");
}

TEST(FindFileTest, FindsNamesInAnyCaseAndRefusesOthers)
{
    orv::testing::TempDir dir;
    dir.write("TBLKEYWORD.TBL", "x");
    dir.write("tblProductPrice.tbl", "y");
    dir.write("sub/tblsearchoak.tbl", "z");

    // The result carries the name as it is spelled on disk, not as it was asked for.
    EXPECT_EQ(findFile(dir.path(), KeywordFile.name), dir.path() / "TBLKEYWORD.TBL");
    EXPECT_EQ(findFile(dir.path(), "tblproductprice.tbl"), dir.path() / "tblProductPrice.tbl");
    EXPECT_FALSE(findFile(dir.path(), DateFile.name));
    EXPECT_FALSE(findFile(dir.path(), "sub"));                   // a folder is no file
    EXPECT_FALSE(findFile(dir.path(), "sub/tblsearchoak.tbl"));  // names from a file are one component
    // Seen from "sub" this path leads to an existing file, so the empty result comes from refusing
    // the name, not from a missing file.
    EXPECT_FALSE(findFile(dir.path() / "sub", "../TBLKEYWORD.TBL"));
}
