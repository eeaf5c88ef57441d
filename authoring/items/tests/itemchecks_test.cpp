// The item tests of the check walk, without a window: the image test over
// files in any letter case and the keyword assignment and count tests.

#include "authoring/items/itemchecks.h"

#include <string>

#include <gtest/gtest.h>

#include "authoring/items/tests/itemcatalogue.h"
#include "platform/paths/paths.h"

namespace orv::items {
namespace {

// The tests seed rows and files first and keep the ids, then run a table of expectations over
// them. That way one catalogue holds every case at once, and a check that mixes up items shows as
// a wrong row.
class ItemChecks : public orv::testing::ItemCatalogueTest {
protected:
    // The argument is the category's starting product count. No test in this class reads it, so
    // zero will do.
    ItemChecks() : ItemCatalogueTest(0) {}

    // An empty file below the category directory ("small\x.gif").
    static void file(const std::string& relative)
    {
        const std::string path = paths::join(Lamps, relative);
        paths::createDirectories(paths::parentPath(path));
        paths::writeFileAtomically(path, "x");
    }
    bool present(std::int32_t id, bool matThumbs = false)
    {
        // Each call makes its own probe, because a probe keeps the folder listings it has read.
        // With a shared one, files written between two calls would go unseen.
        ItemFileProbe probe;
        return ItemImagesPresent(db, id, Lamps, matThumbs, probe);
    }
    // A material item whose option leads to material `materialId`.
    std::int32_t materialItem(const std::string& dbName, std::int32_t materialId, const std::string& materialName)
    {
        // The chain runs from the item through tblOptions to tblChoices and on to tblMaterial. The
        // material's number also serves as the ChoiceID, so item 00_A with 501 reaches material
        // 501 through choice 501. Each caller therefore needs a number of its own.
        const std::int32_t id = stored(dbName, dbName, 100);
        addRow("tblChoices", {{"ChoiceID", materialId}, {"ChoiceFlag", 1}});
        addRow("tblOptions", {{"ProductID", id}, {"ComponentID", 1}, {"ChoiceID", materialId}});
        addRow("tblMaterial", {{"MaterialID", materialId}, {"MaterialName", materialName}});
        return id;
    }
    // The row gives only a file type and a location, no file name. The name comes from the
    // material: oak_m with type 1 is found as oak_m.bmp, Ash_M with type 3 as ash_m.jpg.
    void bitmapPart(std::int32_t materialId, int fileType, std::int32_t location)
    {
        addRow("tblMaterialPart",
               {{"MaterialID", materialId}, {"MapType", 1}, {"FileType", fileType}, {"LocationID", location}});
    }
    // `count` words of one type, linked to the entity through the table.
    void words(int& next, int count, int flags, const std::string& table, std::int32_t entity)
    {
        // The counter is a reference and ends one past the last word, so successive calls never
        // reuse a WordID. A caller that needs the ids reads the counter before the call.
        for (int i = 0; i < count; ++i, ++next) {
            word(next, "w" + std::to_string(next), flags);
            link(table, entity, next);
        }
    }
    void styleLinks(std::int32_t product, std::int32_t noun, int count)
    {
        // The style numbers start at 9000 for each noun, so two nouns given 11 links share the
        // styles 9000 to 9010. They have no tblKeyword rows, and the links alone are enough for
        // the count.
        for (int i = 0; i < count; ++i)
            addRow("tblProductStyleLink", {{"ProductID", product}, {"ProdKwd", noun}, {"StyleKwd", 9000 + i}});
    }

    static constexpr const char* Lamps = "C:\\Cat\\Lamps";
};

TEST_F(ItemChecks, ImagesOfEachKind)
{
    // The small and the large picture may differ in extension; only the stem 00_1 has to agree.
    file("small\\00_1.gif");
    file("large\\00_1.bmp");
    const std::int32_t both = stored("gif and bmp", "00_1", 1);
    file("small\\00_2.jpg");
    const std::int32_t thumbOnly = stored("thumbnail only", "00_2", 1);
    file("small\\00_3.JPG");
    file("large\\00_3.Jpg");
    const std::int32_t capitals = stored("capitals on disk", "00_3", 2000);
    const std::int32_t unsafeName = stored("DbName with a folder", "small\\00_1", 1);

    // A movie lies in the category directory itself and its thumbnail under small. No large
    // picture is written, and the item still passes.
    file("00_4.mpg");
    file("small\\00_4.jpg");
    const std::int32_t movie = stored("movie", "00_4", 3000);
    addRow("tblMovieFile", {{"ProductID", movie}, {"FileName", "00_4.mpg"}});
    file("small\\00_5.jpg");
    // The thumbnail is there, which leaves the missing tblMovieFile row as the reason for the
    // failure.
    const std::int32_t movieWithoutRow = stored("movie without its row", "00_5", 3000);
    file("small\\00_6.jpg");
    // Here both the row and the thumbnail exist and only the file named by the row is absent.
    const std::int32_t movieFileGone = stored("movie file gone", "00_6", 3000);
    addRow("tblMovieFile", {{"ProductID", movieFileGone}, {"FileName", "00_6.mpg"}});
    const std::int32_t movieOutside = stored("movie outside the category", "00_7", 3000);
    addRow("tblMovieFile", {{"ProductID", movieOutside}, {"FileName", "..\\cat.mdb"}});

    struct Row { const char* what; std::int32_t id; bool want; };
    const Row rows[] = {
        {"small .gif and large .bmp", both, true},
        {"only a thumbnail", thumbOnly, false},
        {"names in capitals on disk", capitals, true},
        {"DbName with a folder", unsafeName, false},
        {"movie with its thumbnail", movie, true},
        {"movie without its tblMovieFile row", movieWithoutRow, false},
        {"movie file missing", movieFileGone, false},
        {"movie named outside the category", movieOutside, false},
        {"tblProduct row vanished", 999999, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(present(r.id), r.want);
    }
}

TEST_F(ItemChecks, MaterialItems)
{
    paths::createDirectory("C:\\Cat\\Maps");
    // The leading # stands for the catalogue's root, so this location is C:\Cat\Maps, where the
    // bitmaps are written.
    addRow("tblRangeLocation", {{"Path", "#\\Maps"}});
    // The row was added without a LocationID, so the number it received is read back as the
    // highest one. This has to happen before another location is added.
    const std::int32_t maps = std::stoi(field("SELECT MAX(LocationID) AS L FROM tblRangeLocation", {}, "L"));
    paths::writeFileAtomically("C:\\Cat\\Maps\\oak_m.bmp", "x");

    // With no bitmap part there is no file to look for, so the item passes even when small images
    // are asked for. An item that reaches no material at all, like the next one, fails instead.
    const std::int32_t noPart = materialItem("00_A", 501, "plainM");
    const std::int32_t noMaterial = stored("00_B", "00_B", 100);
    const std::int32_t bitmapOnly = materialItem("00_C", 502, "oak_m");
    bitmapPart(502, 1, maps);
    // The material name, the bitmap and the small image use three different letter cases, and the
    // two files differ in extension. The small image is looked for in a Small folder below the
    // bitmap's location, not below the category.
    const std::int32_t withThumb = materialItem("00_D", 503, "Ash_M");
    bitmapPart(503, 3, maps);
    paths::writeFileAtomically("C:\\Cat\\Maps\\ash_m.jpg", "x");
    paths::createDirectory("C:\\Cat\\Maps\\Small");
    paths::writeFileAtomically("C:\\Cat\\Maps\\Small\\ASH_M.gif", "x");
    const std::int32_t bitmapMissing = materialItem("00_E", 504, "elm_m");
    bitmapPart(504, 2, maps);
    // oak_m.bmp does exist in Maps, so the failure can come only from location 7777 having no row.
    const std::int32_t locationGone = materialItem("00_F", 505, "oak_m");
    bitmapPart(505, 1, 7777);

    struct Row { const char* what; std::int32_t id; bool matThumbs; bool want; };
    // The item with only a bitmap appears twice, and asking for small images is all that turns its
    // result from true to false.
    const Row rows[] = {
        {"material without a bitmap part", noPart, true, true},
        {"no material reached through the options", noMaterial, false, false},
        {"bitmap present, small images not asked", bitmapOnly, false, true},
        {"bitmap present, its small image missing", bitmapOnly, true, false},
        {"bitmap and small image present", withThumb, true, true},
        {"bitmap missing", bitmapMissing, false, false},
        {"bitmap's location row gone", locationGone, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(present(r.id, r.matThumbs), r.want);
    }
}

// The probe lists each folder once: a file added after the first probe of
// its folder is not seen until a new probe is made.
TEST_F(ItemChecks, ProbeKeepsOneListingPerFolder)
{
    file("small\\a.jpg");
    ItemFileProbe probe;
    // This first question about the folder makes the probe read its listing. Folder and file name
    // are both matched without regard to letter case.
    EXPECT_TRUE(probe.exists("C:\\Cat\\Lamps\\SMALL", "A.JPG"));
    file("small\\b.jpg");
    // The folder is now spelled in lower case and b.jpg is on disk. The answer is still no because
    // both spellings share one listing; a listing kept per spelling would be read afresh and find
    // the file.
    EXPECT_FALSE(probe.exists("C:\\Cat\\Lamps\\small", "b.jpg"));
    EXPECT_TRUE(ItemFileProbe().exists("C:\\Cat\\Lamps\\small", "b.jpg"));
    // A folder that does not exist answers no rather than throwing.
    EXPECT_FALSE(probe.exists("C:\\Cat\\Lamps\\missing", "a.jpg"));
}

TEST_F(ItemChecks, KeywordAssignment)
{
    // Shades lies below Lamps, so words attached to Lamps reach its items by inheritance.
    const std::int32_t shades = category("Shades", "0A.01", lamps);
    int next = 6000;
    words(next, 1, 1 + 4096, "tblKeywordRange", lamps);  // an Area part phrase, inherited
    const std::int32_t withNoun = item(shades, "with its noun");
    words(next, 1, 2, "tblKeywordDescribes", withNoun);
    const std::int32_t withoutNoun = item(shades, "without a noun");
    words(next, 2, 8, "tblKeywordDescribes", withoutNoun);

    // The word's flags are 4097, yet asking for flag 1 counts it, so the flag is tested as a bit
    // and not compared as a whole.
    EXPECT_EQ(CountInheritedWords(db, shades, 1), 1);
    // The check returns true when the keywording fails. This item passes with an inherited Area
    // word and a noun of its own; the next has two Style words but no noun.
    EXPECT_FALSE(CheckProductKeywording(db, withNoun, shades));
    EXPECT_TRUE(CheckProductKeywording(db, withoutNoun, shades));
    // The item stays in Shades, but the category passed in decides what is inherited. Bare gives
    // no Area word, so the same item now fails.
    EXPECT_TRUE(CheckProductKeywording(db, withNoun, category("Bare", "0B")));
}

TEST_F(ItemChecks, KeywordCounts)
{
    int next = 6000;
    words(next, 8, 1, "tblKeywordRange", lamps);  // 8 Area words inherited
    words(next, 5, 8, "tblKeywordRange", lamps);  // 5 Style words inherited

    const std::int32_t area16 = stored("16 Area words", "a16", 1);
    // 8 inherited and 8 own words make 16, the most that passes; the next item's 9 make 17.
    words(next, 8, 1, "tblKeywordDescribes", area16);
    const std::int32_t area17 = stored("17 Area words", "a17", 1);
    words(next, 9, 1, "tblKeywordDescribes", area17);

    // 17 Style and Appearance words (5 inherited, 6 + 6 own) and two nouns.
    const auto manyStyles = [&](const std::string& name, int kind, int nouns) {
        const std::int32_t id = stored(name, name, kind);
        words(next, 6, 8, "tblKeywordDescribes", id);
        words(next, 6, 16, "tblKeywordDescribes", id);
        // Taken before the nouns are added, this is the first noun's id, and a second noun has the
        // id after it.
        const int firstNoun = next;
        words(next, nouns, 2, "tblKeywordDescribes", id);
        return std::pair{id, firstNoun};
    };
    const auto [product, productNoun] = manyStyles("kind 1", 1, 2);
    const auto [images, imagesNoun] = manyStyles("kind 2000", 2000, 2);
    // With two nouns, a kind 2000 item is counted per noun: 5 inherited and 11 linked styles make
    // 16, so it passes although its plain total is 17. Kind 1 with the same words is held to the
    // plain total and fails.
    styleLinks(images, imagesNoun, 11);
    styleLinks(images, imagesNoun + 1, 11);
    const auto [imagesOver, overNoun] = manyStyles("kind 2000 over", 2000, 2);
    // Only the second noun gets links, and 5 + 12 = 17 fails the whole item. One noun over the
    // limit is enough.
    styleLinks(imagesOver, overNoun + 1, 12);
    // With a single noun the plain total of 17 counts, so this item fails without any style links.
    const auto [oneNoun, oneNounId] = manyStyles("kind 3000, one noun", 3000, 1);

    struct Row { const char* what; std::int32_t id; bool fails; };
    const Row rows[] = {
        {"16 Area words pass", area16, false},
        {"17 Area words fail", area17, true},
        {"kind 1 with 17 styles and two nouns", product, true},
        {"kind 2000, 5 + 11 styles per noun", images, false},
        {"kind 2000, 5 + 12 styles on one noun", imagesOver, true},
        {"17 styles and a single noun", oneNoun, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(CheckProductKeywordCount(db, r.id, lamps), r.fails);
    }
    (void)oneNounId;
}

}  // namespace
}  // namespace orv::items
