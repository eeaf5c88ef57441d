#include <gtest/gtest.h>

#include "platform/testsupport/tempdir.h"
#include "shared/searchdb/files.h"

using namespace orv::searchdb;

TEST(SearchTableNameTest, FollowsTheNamingRule)
{
    const std::string sixty(60, 'W');
    struct Case {
        std::string noun;  // UTF-8
        std::string name;
    };
    const Case cases[] = {
        {"Oak / Pine Table", "tblsearchoak___pine_table.tbl"},
        {"Lamp*Shade\\Base", "tblsearchlamp_shade_base.tbl"},
        {"Oak   Table  ", "tblsearchoak_table.tbl"},         // blank runs reduced, trailing dropped
        {"  Oak", "tblsearch_oak.tbl"},                       // a leading run becomes one blank
        {sixty, "tblsearch" + std::string(37, 'w') + ".tbl"},  // cut to 37: 50 in all
        {"\xC3\x89tag\xC3\xA8re", "tblsearch\xC3\x89tag\xC3\xA8re.tbl"},  // only A to Z are lowered
        {std::string(36, 'a') + "\xC3\xA9xyz", "tblsearch" + std::string(36, 'a') + "\xC3\xA9.tbl"},  // characters count
        {"\xCE\xA9mega", "tblsearch?mega.tbl"},  // outside the code page, as stored
        {"Chair:2?", "tblsearchchair:2?.tbl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchTableFileName(c.noun), c.name) << c.noun;
    EXPECT_EQ(searchTableFileName(sixty).size(), 50u);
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

    EXPECT_EQ(findFile(dir.path(), KeywordFile.name), dir.path() / "TBLKEYWORD.TBL");
    EXPECT_EQ(findFile(dir.path(), "tblproductprice.tbl"), dir.path() / "tblProductPrice.tbl");
    EXPECT_FALSE(findFile(dir.path(), DateFile.name));
    EXPECT_FALSE(findFile(dir.path(), "sub"));                   // a folder is no file
    EXPECT_FALSE(findFile(dir.path(), "sub/tblsearchoak.tbl"));  // names from a file are one component
    EXPECT_FALSE(findFile(dir.path() / "sub", "../TBLKEYWORD.TBL"));
}
