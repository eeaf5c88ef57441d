/*
 * Checks the parts that a publishing build shares: the InternetFileBuilder state that startBuild()
 * resets, its file look-up and list caches, the web paths of category folders, failure reporting
 * and the number helpers. The state tests work on the fixture's database, builder and status line.
 * ColourToHex, pageCount and takeNumber are plain functions and are tested without a fixture.
 */
#include "authoring/publishing/internetfilebuilder.h"

#include <gtest/gtest.h>

#include "authoring/publishing/tests/publishingfixture.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"

namespace orv::publishing {
namespace {

using BuildState = testing::PublishingTest;

TEST(ColourToHex, Digits)
{
    EXPECT_EQ(ColourToHex(10, 0, 255), "0A00FF");
    EXPECT_EQ(ColourToHex(255, 128, 0), "FF8000");
    EXPECT_EQ(ColourToHex(0, 0, 0), "000000");
    // 256 is 100 in hex, followed by 01 and 02, hence seven digits.
    EXPECT_EQ(ColourToHex(256, 1, 2), "1000102");  // above 255: more than two digits
}

TEST_F(BuildState, StartOfBuildResetsEverything)
{
    // These fields get values that startBuild() does not give, so one left alone would show.
    builder.BuildFailed = true;
    builder.CategoryPageNumber = 4;
    builder.ComponentListNumber = 9;
    builder.MemoFileNumber = 7;
    builder.ComponentListCache.add(" 0.1: 2", "C3");
    builder.MaterialListCache.add(" 2", "M3");
    builder.MemoCache.push_back({1, 2, 0, 5, "M1"});

    // The number is added to the folder name, 12 giving "\Searches12"; the 0 further down adds
    // nothing. The counters start again at 1, apart from CategoryPageNumber, which starts at 0.
    builder.startBuild(db, status, 12);
    EXPECT_FALSE(builder.BuildFailed);
    EXPECT_EQ(builder.Status, &status);
    EXPECT_EQ(builder.CatalogueRoot, "C:\\Cat");
    EXPECT_EQ(builder.SearchesDir, "\\Searches12");
    EXPECT_EQ(builder.PublicationDir, "C:\\Cat\\Searches12");
    EXPECT_EQ(builder.CategoryPageNumber, 0);
    for (const std::int32_t counter :
         {builder.ItemListNumber, builder.ItemDocListNumber, builder.ItemDownloadListNumber,
          builder.CategoryDocListNumber, builder.CategoryDownloadListNumber, builder.ComponentListNumber,
          builder.MaterialListNumber, builder.MemoFileNumber})
        EXPECT_EQ(counter, 1);
    EXPECT_EQ(builder.ComponentListCache.size(), 0u);
    EXPECT_EQ(builder.MaterialListCache.size(), 0u);
    EXPECT_TRUE(builder.MemoCache.empty());

    builder.startBuild(db, status, 0);
    EXPECT_EQ(builder.PublicationDir, "C:\\Cat\\Searches");
}

// The picture look-ups of a build: one listing per folder, letter case
// aside, files only; a new build lists again.
TEST_F(BuildState, FilesOfAFolderAsIsFileSaysThem)
{
    paths::createDirectories("C:\\Cat\\Lamps\\small\\sub");
    paths::writeFileAtomically("C:\\Cat\\Lamps\\small\\00_1A.JPG", "x");
    builder.startBuild(db, status, 0);
    struct Row { const char* what; const char* folder; const char* name; bool want; };
    const Row rows[] = {
        {"same spelling", "C:\\Cat\\Lamps\\small", "00_1A.JPG", true},
        {"other case", "c:\\cat\\lamps\\SMALL", "00_1a.jpg", true},
        {"other type", "C:\\Cat\\Lamps\\small", "00_1A.gif", false},
        {"a folder", "C:\\Cat\\Lamps\\small", "sub", false},
        {"missing folder", "C:\\Cat\\Gone", "00_1A.JPG", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(builder.hasFile(r.folder, r.name), r.want);
        // The cached answer must match asking the disk directly, for a subfolder and a missing
        // folder too.
        EXPECT_EQ(builder.hasFile(r.folder, r.name), paths::isFile(std::string(r.folder) + "\\" + r.name));
    }
    paths::writeFileAtomically("C:\\Cat\\Lamps\\small\\00_1A.gif", "x");
    EXPECT_FALSE(builder.hasFile("C:\\Cat\\Lamps\\small", "00_1A.gif"));  // listed once per build
    builder.startBuild(db, status, 0);
    EXPECT_TRUE(builder.hasFile("C:\\Cat\\Lamps\\small", "00_1A.gif"));
}

TEST_F(BuildState, CacheKeepsTheFirstFileOfAKey)
{
    // A second add() under the same key is ignored, and find() returns null for a key that was not
    // added.
    builder.ComponentListCache.add(" 0.1: 2", "C1");
    builder.ComponentListCache.add(" 0.1: 2", "C2");
    ASSERT_NE(builder.ComponentListCache.find(" 0.1: 2"), nullptr);
    EXPECT_EQ(*builder.ComponentListCache.find(" 0.1: 2"), "C1");
    EXPECT_EQ(builder.ComponentListCache.find(" 0.1: 3"), nullptr);
}

TEST_F(BuildState, LocationWebPaths)
{
    // "#" stands for the catalogue root, and a full path below the root loses that root. Both
    // spellings thus give a path relative to C:\Cat, with forward slashes.
    const std::int32_t desk = placedCategory("Desk", "0A", "#\\Lamps\\Desk");
    EXPECT_EQ(GetLocationWebPath(builder, desk), "Lamps/Desk");
    const std::int32_t full = placedCategory("Shelves", "0B", "C:\\Cat\\Shelves\\Oak");
    EXPECT_EQ(GetLocationWebPath(builder, full), "Shelves/Oak");

    // No location row, and a folder above the catalogue root, fail in the
    // caller's handler.
    const std::int32_t lost = category("Lost", "0C");
    // The two failures differ in type: a missing row ends in dao::Error, a folder above the root
    // in BuildError. A handler has to deal with both.
    EXPECT_THROW(GetLocationWebPath(builder, lost), dao::Error);
    const std::int32_t above = placedCategory("Above", "0D", "C:\\");
    EXPECT_THROW(GetLocationWebPath(builder, above), BuildError);
}

TEST_F(BuildState, FailureGoesToTheStatusLine)
{
    failBuild(builder, BuildError("Disk trouble"));
    expectFailed();
    EXPECT_EQ(status.text, "Disk trouble");
}

TEST(PageCount, LongListFailsNamingThePage)
{
    EXPECT_EQ(pageCount(32767, "CompList\\C1.htm"), 32767);
    // Caught by hand and not with EXPECT_THROW because the text is examined too: it must name the
    // page whose list is too long.
    try {
        pageCount(40000, "CompList\\C1.htm");
        FAIL() << "no failure";
    } catch (const BuildError& e) {
        EXPECT_NE(std::string(e.what()).find("CompList\\C1.htm"), std::string::npos) << e.what();
    }
}

TEST(TakeNumber, CountsOnUntilItCannot)
{
    // takeNumber() returns the present value and then steps the counter. At the largest 32-bit
    // value it throws, as stepping on would overflow.
    std::int32_t counter = 40000;  // past the 16-bit range
    EXPECT_EQ(takeNumber(counter), 40000);
    EXPECT_EQ(counter, 40001);
    counter = std::numeric_limits<std::int32_t>::max();
    EXPECT_THROW(takeNumber(counter), BuildError);
}

}  // namespace
}  // namespace orv::publishing
