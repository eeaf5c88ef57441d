/*
 * Checks the saving rules in two layers. Table-driven tests call the pure conversion functions
 * with typed texts, selections and sizes; fixture tests run the file and movie savers on folders
 * and a database. The fixture shares one category folder and one folder of chosen files: a test
 * arranges them, calls a saver, then compares the folder's names, the bytes or the movie row.
 * Failure cases pass a missing source or a name that cannot be a file's stem, and expect the
 * stored files to stay as they were.
 */
#include "authoring/items/itemsave.h"

#include <algorithm>
#include <chrono>

#include "authoring/keywords/tests/catalogue.h"
#include "platform/paths/paths.h"

namespace orv::items {
namespace {

TEST(ItemSaveRules, MapLengths)
{
    struct Row { const char* what; const char* typed; std::optional<std::int16_t> want; };
    // The length is a std::int16_t, so 32,767 passes and 32768 gives nullopt, which is distinct
    // from the valid length 0. Thousands commas and parentheses are skipped, so "(1,200)" gives
    // 1200, and 12.6 rounds to 13 instead of being cut to 12.
    const Row rows[] = {
        {"plain", "120", 120},
        {"thousands comma", "1,200", 1200},
        {"shown from the category", "(1,200)", 1200},
        {"zero", "0", 0},
        {"largest", "32,767", 32767},
        {"one over", "32768", std::nullopt},
        {"far over", "100000", std::nullopt},
        {"negative", "-1", std::nullopt},
        {"fraction rounds", "12.6", 13},
        {"empty", "", std::nullopt},
        {"empty parentheses", "()", std::nullopt},
        {"opening parenthesis only", "(250", 250},
        {"no number", "abc", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(MapLength(r.typed), r.want);
    }
}

TEST(ItemSaveRules, KindsAndMaterialOptions)
{
    // The stored kind is not the selection itself: 2 is stored as 100 and 6 as 2000. Selections 4,
    // 8 and -1 give 0.
    const std::pair<int, std::int16_t> kinds[] = {{1, 1}, {2, 100}, {3, 3}, {4, 0}, {5, 1000},
                                                  {6, 2000}, {7, 3000}, {8, 0}, {-1, 0}};
    for (const auto& [typeSel, stored] : kinds)
        EXPECT_EQ(StoredKind(typeSel), stored) << typeSel;
    // The first flag gates the other two: without it the result is 1 whatever they say. With it,
    // the second flag wins over the third, so three trues give 8 and not 2.
    EXPECT_EQ(MaterialOptions(true, true, true), 8);
    EXPECT_EQ(MaterialOptions(true, false, true), 2);
    EXPECT_EQ(MaterialOptions(true, false, false), 1);
    EXPECT_EQ(MaterialOptions(false, true, true), 1);
}

TEST(ItemSaveRules, ExtraLargeBounds)
{
    struct Row { const char* what; int w, h, x, y; bool batch; std::optional<std::int32_t> want; };
    // The result is the length of the longer side, and nullopt means the file is copied unchanged.
    // For 1000 by 2000 against 1024 by 768 the height is the longer side, so the Y bound 768
    // applies; a bound of 0 is no bound.
    const Row rows[] = {
        {"wide, the X bound", 2000, 1000, 1024, 1024, false, 1024},
        {"tall, the Y bound", 1000, 2000, 1024, 1024, false, 1024},
        {"tall into a wide class", 1000, 2000, 1024, 768, false, 768},
        {"fits, copied", 800, 600, 1024, 1024, false, std::nullopt},
        {"fits, batch re-encodes at its size", 800, 600, 1024, 1024, true, 800},
        {"no bound, batch keeps its size", 600, 900, 0, 0, true, 900},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ExtraLargeBound(r.w, r.h, r.x, r.y, r.batch), r.want);
    }
}

class ItemFilesSave : public orv::testing::CatalogueDbTest {
protected:
    // The default initialisers of cat and source run before this body, so both paths are set here
    // although they are declared at the end of the class.
    ItemFilesSave()
    {
        paths::createDirectory(cat);
        paths::createDirectory(source);
    }
    void write(const std::string& path, const std::string& bytes) { paths::writeFileAtomically(path, bytes); }
    // The folder's names in byte order.
    std::vector<std::string> files(const std::string& folder)
    {
        // The tests compare whole vectors, so the names are sorted instead of relying on the order
        // in which the folder is listed.
        std::vector<std::string> names = paths::listDirectory(folder);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string movieRow(std::int32_t id)
    {
        return field("SELECT FileName FROM tblMovieFile WHERE ProductID = ?", {dao::Value(id)}, "FileName");
    }

    const std::string cat = "C:\\Cat\\Lamps";
    const std::string source = "C:\\Chosen";
};

TEST_F(ItemFilesSave, NewFileReplacesTheOthersOfItsKind)
{
    // The three names share the beginning "00_7". Only the one whose whole stem equals it may go;
    // a match by prefix would also delete the material's picture and the picture of item 00_70.
    paths::createDirectories(cat + "\\small");
    write(cat + "\\small\\00_7.jpg", "old jpg");
    write(cat + "\\small\\00_7m.jpg", "material's");
    write(cat + "\\small\\00_70.jpg", "another item");
    write(source + "\\thumb.gif", "new gif");
    EXPECT_EQ(ReplaceItemFile(cat + "\\small", "00_7", source + "\\thumb.gif"), cat + "\\small\\00_7.gif");
    EXPECT_EQ(files(cat + "\\small"), (std::vector<std::string>{"00_7.gif", "00_70.jpg", "00_7m.jpg"}));
    EXPECT_EQ(paths::readFile(cat + "\\small\\00_7.gif"), "new gif");

    // A missing folder is made.
    ReplaceItemFile(cat + "\\large", "00_7", source + "\\thumb.gif");
    EXPECT_EQ(files(cat + "\\large"), (std::vector<std::string>{"00_7.gif"}));
}

TEST_F(ItemFilesSave, TheStoredFileChosenAgainIsLeftAlone)
{
    paths::createDirectories(cat + "\\large");
    write(cat + "\\large\\00_7.jpg", "stored");
    // The time is compared as well as the bytes, because rewriting the file with its own contents
    // would leave the bytes equal.
    const auto before = paths::modificationTime(cat + "\\large\\00_7.jpg");
    // The chosen path differs from the stored one in letter case only. It has to be recognised as
    // the same file, or replacing would mean removing or overwriting the source itself.
    ReplaceItemFile(cat + "\\large", "00_7", cat + "\\LARGE\\00_7.JPG");
    EXPECT_EQ(files(cat + "\\large"), (std::vector<std::string>{"00_7.jpg"}));
    EXPECT_EQ(paths::modificationTime(cat + "\\large\\00_7.jpg"), before);
    EXPECT_EQ(paths::readFile(cat + "\\large\\00_7.jpg"), "stored");
}

TEST_F(ItemFilesSave, FailedCopyKeepsTheOlderFile)
{
    paths::createDirectories(cat + "\\small");
    write(cat + "\\small\\00_7.jpg", "old");
    // The missing source has another extension than the stored file, so a saver that deleted
    // before it copied would leave the folder empty here.
    EXPECT_THROW(ReplaceItemFile(cat + "\\small", "00_7", source + "\\missing.gif"), paths::PathError);
    EXPECT_EQ(files(cat + "\\small"), (std::vector<std::string>{"00_7.jpg"}));
}

TEST_F(ItemFilesSave, AnOddDbNameTouchesNoFile)
{
    paths::createDirectories(cat + "\\small");
    write(cat + "\\small\\x.jpg", "other");
    write(source + "\\thumb.jpg", "new");
    // An empty name, a parent folder, a path separator, a dot and a wildcard: replacing and
    // deleting must both refuse each of them before touching the folder. Taken as a pattern, "*"
    // would match x.jpg.
    for (const char* dbName : {"", "..", "a\\b", "a.b", "*"}) {
        SCOPED_TRACE(dbName);
        EXPECT_THROW(ReplaceItemFile(cat + "\\small", dbName, source + "\\thumb.jpg"), paths::PathError);
        EXPECT_THROW(DeleteItemFiles(cat + "\\small", dbName), paths::PathError);
    }
    EXPECT_EQ(files(cat + "\\small"), (std::vector<std::string>{"x.jpg"}));
}

TEST_F(ItemFilesSave, SecondMovieReplacesTheFirst)
{
    const std::int32_t id = item(0, "film");
    write(source + "\\first.avi", "first");
    write(source + "\\second.MPG", "second");
    SaveMovieFile(db, cat, "00_7", id, source + "\\first.avi");
    EXPECT_EQ(movieRow(id), "00_7.avi");
    EXPECT_EQ(paths::readFile(cat + "\\00_7.avi"), "first");

    SaveMovieFile(db, cat, "00_7", id, source + "\\second.MPG");
    // The second save rewrites the item's row instead of adding one, keeps the letter case of the
    // new extension and removes the .avi of the first.
    EXPECT_EQ(rows("SELECT * FROM tblMovieFile"), 1);
    EXPECT_EQ(movieRow(id), "00_7.MPG");
    EXPECT_EQ(files(cat), (std::vector<std::string>{"00_7.MPG"}));
}

TEST_F(ItemFilesSave, StoredMovieNameOutsideTheCategoryIsNotDeleted)
{
    const std::int32_t id = item(0, "film");
    // This file lies one level above the category folder. The two stored names reach it by a
    // relative and by an absolute path.
    write("C:\\Cat\\keep.avi", "not the item's");
    write(source + "\\new.avi", "new");
    for (const char* stored : {"..\\keep.avi", "C:\\Cat\\keep.avi"}) {
        SCOPED_TRACE(stored);
        // The row is planted directly, so the saver meets a stored name that leads out of the
        // folder it works in.
        addRow("tblMovieFile", {{"ProductID", id}, {"FileName", stored}});
        SaveMovieFile(db, cat, "00_7", id, source + "\\new.avi");
        EXPECT_EQ(movieRow(id), "00_7.avi");
        EXPECT_TRUE(paths::isFile("C:\\Cat\\keep.avi"));
        // The row is removed so that the next round finds only the one it plants itself.
        auto rs = db.openRecordset("SELECT * FROM tblMovieFile WHERE ProductID = ?", {dao::Value(id)});
        rs.deleteRecord();
    }
}

TEST_F(ItemFilesSave, FailedMovieCopyLeavesRowAndFile)
{
    const std::int32_t id = item(0, "film");
    write(cat + "\\00_7.avi", "first");
    addRow("tblMovieFile", {{"ProductID", id}, {"FileName", "00_7.avi"}});
    // The copy has to succeed before the row is changed or the older movie removed; otherwise the
    // row would name a file that does not exist.
    EXPECT_THROW(SaveMovieFile(db, cat, "00_7", id, source + "\\missing.mpg"), paths::PathError);
    EXPECT_EQ(movieRow(id), "00_7.avi");
    EXPECT_TRUE(paths::isFile(cat + "\\00_7.avi"));
}

}  // namespace
}  // namespace orv::items
