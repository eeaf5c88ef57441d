/*
 * Checks which file names count as an item's own, then deletes whole items from a test catalogue
 * and looks at what goes and what stays. Each delete test seeds rows and files, calls DeleteItem
 * and reads the tables, the folders, the category's product count and, in some tests, the reported
 * captions back. Neighbouring items and shared records are seeded beside the deleted item, so that
 * a delete reaching too far is seen as well as one that leaves something behind. The failure test
 * holds the category row from another user, finds everything still in place, then frees the row
 * and repeats the delete.
 */
#include "authoring/items/itemdelete.h"

#include "authoring/items/itemfiles.h"
#include "authoring/items/tests/itemcatalogue.h"
#include "platform/dao/error.h"
#include "authoring/items/tests/categoryrowheld.h"

namespace orv::items {
namespace {

TEST(ItemFileNames, StemRules)
{
    struct Row { const char* what; const char* name; bool stem; bool withSuffix; };
    // The suffix form allows no extra character or exactly one between the stem and the dot. So
    // 00_0007.jpg and 00_0007d.dwg match and 00_0007ab.dwg does not. A digit counts as a suffix
    // too, which is why 00_00071.dwg matches. Without a dot neither form matches.
    const Row rows[] = {
        {"plain", "00_0007.jpg", true, true},
        {"other case", "00_0007.JPG", true, true},
        {"letter case of the stem", "00_0007D.dwg", false, true},
        {"one suffix", "00_0007d.dwg", false, true},
        {"material bitmap", "00_0007M.bmp", false, true},
        {"two more characters", "00_0007ab.dwg", false, false},
        {"another item", "00_0070.jpg", false, false},
        {"a longer number", "00_00071.dwg", false, true},
        {"no extension", "00_0007", false, false},
        {"suffix without a dot", "00_0007m", false, false},
        {"another stem", "00_0008.jpg", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(MatchesStem(r.name, "00_0007"), r.stem);
        EXPECT_EQ(MatchesStemWithSuffix(r.name, "00_0007"), r.withSuffix);
    }
    // A DbName that could reach beyond its own files names none.
    for (const char* dbName : {"", "..", "00*", "a b", "x\\y", "00.1"}) {
        // Each file name is built from the very DbName it is tested against, so plain text
        // comparison would accept it. The refusal comes from the characters in the name.
        SCOPED_TRACE(dbName);
        EXPECT_FALSE(IsSafeDbName(dbName));
        EXPECT_FALSE(MatchesStem(std::string(dbName) + ".jpg", dbName));
        EXPECT_FALSE(MatchesStemWithSuffix(std::string(dbName) + ".jpg", dbName));
    }
    // Letters of both cases, digits, the hyphen and the underscore are accepted.
    EXPECT_TRUE(IsSafeDbName("KW-00_Az9"));
}

class ItemDelete : public orv::testing::ItemCatalogueTest {
protected:
    // The category starts with a product count of 5, whatever number of items a test stores, so a
    // changed count can be told from a recount. The tests name these folders in lower case, which
    // must reach the same directories.
    ItemDelete() : ItemCatalogueTest(5)
    {
        // The folders as other parts of the system spell them.
        for (const char* sub : {"Small", "Large", "ExtraLge", "AcadR13", "DownLoad", "Documents"})
            paths::createDirectories(std::string("C:\\Cat\\Lamps\\") + sub);
    }

    std::int32_t product(const std::string& dbName, int kind) { return stored(dbName, dbName, kind); }
    // Unlike a directory-creating helper, this relies on the folders made in the constructor.
    static void file(const std::string& relative)
    {
        paths::writeFileAtomically("C:\\Cat\\Lamps\\" + relative, "x");
    }
    static bool has(const std::string& relative) { return paths::isFile("C:\\Cat\\Lamps\\" + relative); }
    std::string productCount()
    {
        return field("SELECT ProductCount FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)}, "ProductCount");
    }

    std::vector<std::string> captions;
    // Captions are gathered in the order they are reported and are not cleared between deletes
    // within one test.
    DeleteProgress progress = [this](const std::string& caption) { captions.push_back(caption); };
};

TEST_F(ItemDelete, AnItemWithItsRowsFilesAndLinks)
{
    const std::int32_t lamp = product("00_0007", 1);
    const std::int32_t other = product("00_0009", 1);
    addRow("tblKeywordDescribes", {{"EntityID", lamp}, {"WordID", 3}});
    // Both items use the same word, so the delete has to go by the entity and not by the word. The
    // shared memo below works the same way.
    addRow("tblKeywordDescribes", {{"EntityID", other}, {"WordID", 3}});
    addRow("tblPoductPrice", {{"ProductID", lamp}, {"UnitsID", 1}, {"Price", 2.5f}});
    addRow("tblDownloadFiles", {{"FileNo", 5}, {"FileName", "lamp.zip"}});
    addRow("tblProductDownloads", {{"FileNo", 5}, {"ProductID", lamp}});
    addRow("tblDocument", {{"DocID", 2}, {"FileName", "lamp.htm"}});
    addRow("tblDocumentRef", {{"DocID", 2}, {"ProductID", lamp}});
    addRow("tblXmemo", {{"ProductID", lamp}, {"MemoId", 4}});
    addRow("tblXmemo", {{"ProductID", other}, {"MemoId", 4}});
    addRow("tblMemo", {{"MemoID", 4}, {"MemoTitle", "shared"}});
    addRow("tblLongDescription", {{"ProductID", lamp}, {"LongDescription", "brass"}});
    addRow("tblProductDates", {{"ProductID", lamp}, {"S_Year", 1990}});
    addRow("tblProductCopyright", {{"ProductID", lamp}, {"CopyRight", "mine"}});
    addRow("tblMatKind", {{"ProductID", lamp}, {"mattype", 2}});
    // The drawings in acadr13 go with a one-letter suffix as well, here d and z. In the large
    // folder the file with the suffix m stays, since this item is not a material.
    for (const char* f : {"small\\00_0007.jpg", "large\\00_0007.gif", "extralge\\00_0007.jpg", "acadr13\\00_0007.dwg",
                          "acadr13\\00_0007d.dwg", "acadr13\\00_0007z.dwg", "large\\00_0007m.jpg",
                          "small\\00_0009.jpg", "DownLoad\\lamp.zip", "Documents\\lamp.htm"})
        file(f);

    DeleteItem(db, lamp, progress);

    // The texts are compared letter by letter and in order. Steps without rows report nothing: the
    // material item in the next test yields only the last caption.
    EXPECT_EQ(captions, (std::vector<std::string>{"deleteing keywords", "deleteing Priceing", "Deleting Documents",
                                                  "Deleting Downloads", "Deleting Product"}));
    for (const char* f : {"small\\00_0007.jpg", "large\\00_0007.gif", "extralge\\00_0007.jpg", "acadr13\\00_0007.dwg",
                          "acadr13\\00_0007d.dwg", "acadr13\\00_0007z.dwg"}) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(has(f));
    }
    // The download and the document are files that other items may refer to, so only the links to
    // them are removed.
    for (const char* f : {"large\\00_0007m.jpg", "small\\00_0009.jpg", "DownLoad\\lamp.zip", "Documents\\lamp.htm"}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(has(f));
    }
    // The stored count goes from 5 to 4. It is lowered by one and not recounted, as only one item
    // is left in the table.
    EXPECT_EQ(productCount(), "4");
    const dao::Value id(lamp);
    for (const char* table : {"tblProduct", "tblPoductPrice", "tblProductDownloads", "tblDocumentRef", "tblXmemo",
                              "tblLongDescription", "tblProductDates", "tblProductCopyright"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(rows(std::string("SELECT * FROM ") + table + " WHERE ProductID = ?", {id}), 0);
    }
    // The single rows left here belong to the other item, while the memo, the download and the
    // document are the shared records themselves.
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblXmemo"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblMemo"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblDownloadFiles"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblDocument"), 1);
    // Rows outside the cascade stay.
    EXPECT_EQ(rows("SELECT * FROM tblMatKind"), 1);
}

TEST_F(ItemDelete, AMaterialItemTakesItsOwnMaterial)
{
    const std::int32_t tile = product("00_0008", 100);
    // No option links the item to this material. It is found by name, the DbName 00_0008 followed
    // by an m in either case, so 00_0009M must survive.
    addRow("tblMaterial", {{"MaterialID", 11}, {"MaterialName", "00_0008m"}});
    addRow("tblMaterial", {{"MaterialID", 12}, {"MaterialName", "00_0009M"}});
    for (std::int32_t material : {11, 12}) {
        addRow("tblMaterialKwds", {{"EntityID", material}, {"WordID", 1}});
        addRow("tblMaterialPart", {{"MaterialID", material}, {"MapType", 1}});
        addRow("tblColour", {{"MaterialID", material}, {"AmbDifSpec", 1}});
        addRow("tblFinish", {{"MaterialID", material}});
    }
    // For a material item the files with the m suffix go too, from the category directory as well
    // as the picture folders, and so does the plain 00_0008.jpg.
    for (const char* f : {"00_0008M.bmp", "small\\00_0008M.jpg", "large\\00_0008.jpg", "extralge\\00_0008m.jpg",
                          "00_0009M.bmp", "small\\00_0009M.jpg"})
        file(f);

    DeleteItem(db, tile, progress);

    for (const char* f : {"00_0008M.bmp", "small\\00_0008M.jpg", "large\\00_0008.jpg", "extralge\\00_0008m.jpg"}) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(has(f));
    }
    EXPECT_TRUE(has("00_0009M.bmp"));
    EXPECT_TRUE(has("small\\00_0009M.jpg"));
    for (const char* table : {"tblMaterial", "tblMaterialPart", "tblColour", "tblFinish"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(rows(std::string("SELECT * FROM ") + table + " WHERE MaterialID = 11"), 0);
        EXPECT_EQ(rows(std::string("SELECT * FROM ") + table + " WHERE MaterialID = 12"), 1);
    }
    // This table is keyed by EntityID, so it is counted as a whole: one of its two rows is left.
    EXPECT_EQ(rows("SELECT * FROM tblMaterialKwds"), 1);
    EXPECT_EQ(captions, (std::vector<std::string>{"Deleting Product"}));
}

// Another user holds the category row in edit: the count cannot be
// lowered, so nothing of the item may go.
TEST_F(ItemDelete, AFailureMidCascadeLeavesEveryRowAndFile)
{
    const std::int32_t lamp = product("00_0007", 1);
    addRow("tblKeywordDescribes", {{"EntityID", lamp}, {"WordID", 3}});
    addRow("tblOptions", {{"ProductID", lamp}, {"ComponentID", 1}, {"ChoiceID", 9}});
    addRow("tblMovieFile", {{"ProductID", lamp}, {"FileName", "00_0007.avi"}});
    file("small\\00_0007.jpg");
    file("00_0007.avi");
    orv::testing::CategoryRowHeld other(lamps);
    // Without the lock the delete would succeed and the test would prove nothing, so it stops here
    // if the row is not held.
    ASSERT_TRUE(other.held());

    try {
        DeleteItem(db, lamp, progress);
        // Reaching this line means nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "the delete went through";
    } catch (const dao::Error& e) {
        // 3260 is the database engine's error for a record locked by another user.
        EXPECT_EQ(e.number(), 3260);
    }
    ASSERT_TRUE(other.release());

    // The rows are all back or were never removed. The files must be intact too: a file cannot be
    // rolled back, so none may go before the count has been lowered.
    EXPECT_EQ(rows("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(lamp)}), 1);
    EXPECT_EQ(rows("SELECT * FROM tblKeywordDescribes"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblOptions"), 1);
    EXPECT_EQ(rows("SELECT * FROM tblMovieFile"), 1);
    EXPECT_EQ(productCount(), "5");
    EXPECT_TRUE(has("small\\00_0007.jpg"));
    EXPECT_TRUE(has("00_0007.avi"));

    // Once the row is free the same delete goes through.
    DeleteItem(db, lamp, progress);
    // The failed attempt left nothing behind that blocks a second one.
    EXPECT_EQ(rows("SELECT * FROM tblProduct"), 0);
    EXPECT_FALSE(has("small\\00_0007.jpg"));
    EXPECT_FALSE(has("00_0007.avi"));
}

// Names read from the database decide which files go: an unsafe DbName
// deletes none, and a movie name must be one file of the directory.
TEST_F(ItemDelete, StoredNamesThatWouldReachOtherFilesDeleteNothing)
{
    // These two files lie where the stored names lead. From C:\Cat\Lamps, the name
    // ..\Other\small\a with .jpg added ends at the second one.
    paths::createDirectories("C:\\Cat\\Other\\small");
    paths::writeFileAtomically("C:\\Cat\\Other\\x.avi", "x");
    paths::writeFileAtomically("C:\\Cat\\Other\\small\\a.jpg", "x");
    struct Row { const char* what; const char* dbName; const char* movie; };
    // The last name goes up to C:\Cat, into Lamps, up again and into Other. It mentions the item's
    // own directory on the way, so looking for that name in the text would not be enough to judge
    // it.
    const Row cases[] = {
        {"empty DbName", "", "..\\Other\\x.avi"},
        {"DbName climbing out", "..\\Other\\small\\a", "..\\Other\\x.avi"},
        {"DbName with a wildcard", "*", "\\Cat\\Other\\x.avi"},
        {"movie name climbing out and back", "00_000A", "..\\Lamps\\..\\Other\\x.avi"},
    };
    // A wildcard taken literally from the DbName would sweep up this file.
    file("small\\keep.jpg");
    file("small\\.jpg");
    for (const Row& r : cases) {
        SCOPED_TRACE(r.what);
        const std::int32_t id = product(r.dbName, 1);
        addRow("tblMovieFile", {{"ProductID", id}, {"FileName", r.movie}});
        DeleteItem(db, id);
        // Only the files are spared: the item and its movie row still go, which also leaves the
        // movie table empty for the next case.
        EXPECT_EQ(rows("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(id)}), 0);
        EXPECT_EQ(rows("SELECT * FROM tblMovieFile"), 0);
        EXPECT_TRUE(paths::isFile("C:\\Cat\\Other\\x.avi"));
        EXPECT_TRUE(paths::isFile("C:\\Cat\\Other\\small\\a.jpg"));
        EXPECT_TRUE(has("small\\keep.jpg"));
        EXPECT_TRUE(has("small\\.jpg"));
    }
}

TEST_F(ItemDelete, WithoutItsProductRowNoFileOrCountChanges)
{
    file("small\\00_0007.jpg");
    // A price row is left for item 77, which has no tblProduct row. The delete still clears it,
    // but without the product there is no DbName to find files by and no category count to lower,
    // and the final caption is not reported.
    addRow("tblPoductPrice", {{"ProductID", 77}, {"UnitsID", 1}, {"Price", 2.5f}});
    DeleteItem(db, 77, progress);
    EXPECT_EQ(captions, (std::vector<std::string>{"deleteing Priceing"}));
    EXPECT_EQ(rows("SELECT * FROM tblPoductPrice"), 0);
    EXPECT_EQ(productCount(), "5");
    EXPECT_TRUE(has("small\\00_0007.jpg"));
}

}  // namespace
}  // namespace orv::items
