/*
 * Covers editing catalogue materials: which ones are listed, what an entry must hold before it is
 * saved, what a delete takes with it, whether a material's images are complete, and how a
 * thumbnail is stored. Database rows come from the helpers below, while files written through temp
 * under Cat/maps are the ones the code sees as C:\Cat\maps. The entry checks need neither and work
 * on plain MaterialEntry values. Several tests pair a row or file that must change with a near
 * match that must survive.
 */
#include "authoring/components/materialeditor.h"
#include "authoring/core/numbertext.h"

#include "authoring/keywords/tests/catalogue.h"

namespace orv::components {
namespace {

using Texts = std::vector<std::string>;

class MaterialEditor : public orv::testing::CatalogueDbTest {
protected:
    const std::string maps = "C:\\Cat\\maps";

    // Adds the material and a choice row under the same number, which is why the delete test can
    // look for one id as MaterialID in some tables and as ChoiceID in others.
    void material(std::int32_t id, const std::string& name, const std::string& desc = "d")
    {
        addRow("tblMaterial", {{"MaterialID", id}, {"MaterialName", name}, {"ShortDescription", desc},
                               {"ManuFacturersIdentifier", "n"}});
        addRow("tblChoices", {{"ChoiceID", id}, {"ChoiceFlag", 1}});
    }
    // Where the tests pair a file type with a map file, 1 goes with .bmp and 3 with .jpg.
    void bitmap(std::int32_t id, int fileType)
    {
        addRow("tblMaterialPart", {{"MaterialID", id}, {"MapType", 1}, {"FileType", fileType}, {"ImgX", 100},
                                   {"ImgY", 200}});
    }
    void colour(std::int32_t id) { addRow("tblColour", {{"MaterialID", id}, {"AmbDifSpec", 1}, {"Red", 9}}); }
    // Table and key are pasted into the SQL text, so pass fixed names only; the id travels as a
    // parameter.
    int rowsOf(const char* table, const char* key, std::int32_t id)
    {
        return rows(std::string("SELECT * FROM ") + table + " WHERE " + key + " = ?", {dao::Value(id)});
    }
};

TEST_F(MaterialEditor, OnlySevenCharacterNamesAreListedInNameOrder)
{
    // The names have 7, 6, 8 and 7 characters, so only ids 1 and 4 qualify. Their ids run against
    // their names, which tells name order from id order.
    material(1, "00_0002", "Second");
    material(2, "00_001", "Six");
    material(3, "00_00001", "Eight");
    material(4, "00_0001", "First");
    Texts listed;
    for (const MaterialListEntry& e : MaterialListEntries(db))
        listed.push_back(e.MaterialName + "/" + e.ShortDescription + "/" + std::to_string(e.MaterialID));
    EXPECT_EQ(listed, (Texts{"00_0001/First/4", "00_0002/Second/1"}));
}

TEST_F(MaterialEditor, SaveChecksStopAtTheFirstProblem)
{
    // A bitmap entry that passes as it stands; each row below spoils a copy of it. Its "1,200"
    // also shows that a comma before three digits is accepted as a thousands mark.
    const MaterialEntry good{"00_0001", true, false, "Oak", "Oak board", "1,200", "300"};
    struct Row { const char* what; MaterialEntry entry; std::string message; MaterialBox focus; };
    // Takes a fresh copy of good each time, so a change made for one row cannot leak into the
    // next.
    auto with = [&](auto change) { MaterialEntry e = good; change(e); return e; };
    // Rows that spoil two fields pin the order of the checks. With both image and name missing,
    // the image message wins; with name and description both empty, the name comes first; with
    // both sizes empty, X is reported before Y. A problem with the name puts the focus on the
    // ShortDesc box, the same box as for the description.
    const Row rows[] = {
        {"new bitmap without an image",
         with([](MaterialEntry& e) { e.LibraryName.clear(); e.ManuRef.clear(); }),
         "Select a bitmap image before saving material", MaterialBox::Browse},
        {"name empty", with([](MaterialEntry& e) { e.ManuRef.clear(); e.ShortDesc.clear(); }), "name required",
         MaterialBox::ShortDesc},
        {"name of 51", with([](MaterialEntry& e) { e.ManuRef = std::string(51, 'n'); }),
         "Max Length for catalog name = 50", MaterialBox::ShortDesc},
        {"description empty", with([](MaterialEntry& e) { e.ShortDesc.clear(); }), "Description Required",
         MaterialBox::ShortDesc},
        {"description of 26", with([](MaterialEntry& e) { e.ShortDesc = std::string(26, 'd'); }),
         "Max Length for short description = 25", MaterialBox::ShortDesc},
        {"no X", with([](MaterialEntry& e) { e.Xdim.clear(); e.Ydim.clear(); }), "Xlength Required",
         MaterialBox::Xdim},
        {"no Y", with([](MaterialEntry& e) { e.Ydim.clear(); }), "Ylength Required", MaterialBox::Ydim},
        {"X with a comma that is no thousands mark", with([](MaterialEntry& e) { e.Xdim = "1,20"; }),
         core::MisplacedCommaMessage("1,20"), MaterialBox::Xdim},
        {"Y with a comma that is no thousands mark", with([](MaterialEntry& e) { e.Ydim = "30,0"; }),
         core::MisplacedCommaMessage("30,0"), MaterialBox::Ydim},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto problem = CheckMaterialEntry(r.entry);
        // Must stop the test here, since the next lines read through the result.
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->message, r.message);
        EXPECT_EQ(problem->focus, r.focus);
    }
    struct Pass { const char* what; MaterialEntry entry; };
    // The limits are inclusive: 50 and 25 characters pass where 51 and 26 fail above. Blanks are
    // not trimmed before the empty check, and a new bitmap needs no library name once MatSaveFl is
    // set.
    const Pass passes[] = {
        {"as filled", good},
        {"50 and 25 characters", with([](MaterialEntry& e) { e.ManuRef = std::string(50, 'n');
                                                              e.ShortDesc = std::string(25, 'd'); })},
        {"blanks count as text", with([](MaterialEntry& e) { e.ManuRef = " "; e.ShortDesc = " "; })},
        {"new bitmap with a chosen image", with([](MaterialEntry& e) { e.LibraryName.clear(); e.MatSaveFl = true; })},
        {"colour needs no sizes", with([](MaterialEntry& e) { e.LibraryName.clear(); e.byBitmap = false;
                                                               e.Xdim.clear(); e.Ydim.clear(); })},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.what);
        EXPECT_FALSE(CheckMaterialEntry(p.entry));
    }
}

TEST_F(MaterialEditor, DeleteTakesUsesAndMapsButLeavesTheThumbnail)
{
    material(7, "00_0007");
    bitmap(7, 3);
    colour(7);
    addRow("tblFinish", {{"MaterialID", 7}});
    addRow("tblMaterialKwds", {{"EntityID", 7}, {"WordID", 1}});
    addRow("tblOptions", {{"ProductID", 1}, {"ComponentID", 2}, {"ChoiceID", 7}, {"RangeID", 3}});
    addRow("tblMaterialForRange", {{"RangeID", 3}, {"ComponentID", 2}, {"ChoiceID", 7}});
    material(8, "00_0008");
    // Same product, component and range as the option of material 7, so only a delete that goes by
    // ChoiceID leaves this row standing.
    addRow("tblOptions", {{"ProductID", 1}, {"ComponentID", 2}, {"ChoiceID", 8}, {"RangeID", 3}});
    temp.write("Cat/maps/00_0007.jpg", "map");
    temp.write("Cat/maps/small/00_0007.jpg", "thumb");

    DeleteMaterialRecords(db, 7, "00_0007", maps);

    // The same id sits under a different key column depending on the table, so each table is named
    // with its own key.
    for (auto [table, key] : {std::pair{"tblMaterialKwds", "EntityID"}, {"tblOptions", "ChoiceID"},
                              {"tblMaterialForRange", "ChoiceID"}, {"tblMaterialPart", "MaterialID"},
                              {"tblFinish", "MaterialID"}, {"tblColour", "MaterialID"}, {"tblMaterial", "MaterialID"},
                              {"tblChoices", "ChoiceID"}})
        EXPECT_EQ(rowsOf(table, key, 7), 0) << table;
    EXPECT_EQ(rowsOf("tblOptions", "ChoiceID", 8), 1);
    EXPECT_FALSE(paths::exists("C:\\Cat\\maps\\00_0007.jpg"));
    // Only the full-size map is deleted; the file in the small folder stays.
    EXPECT_TRUE(paths::exists("C:\\Cat\\maps\\small\\00_0007.jpg"));
}

TEST_F(MaterialEditor, ListedNameLeavingTheMapsFolderDeletesNoFile)
{
    // From C:\Cat\maps this name climbs two folders and would reach C:\a.JPG. The second file sits
    // one level up, so a path that climbs only once is caught as well.
    material(7, "..\\..\\a");
    bitmap(7, 3);
    temp.write("a.JPG", "outside");
    temp.write("Cat/a.JPG", "outside too");

    DeleteMaterialRecords(db, 7, "..\\..\\a", maps);

    // The rows are still deleted although the name is refused for file work.
    EXPECT_EQ(rowsOf("tblMaterialPart", "MaterialID", 7), 0);
    EXPECT_EQ(rowsOf("tblMaterial", "MaterialID", 7), 0);
    EXPECT_EQ(temp.read("a.JPG"), "outside");
    EXPECT_EQ(temp.read("Cat/a.JPG"), "outside too");
}

TEST_F(MaterialEditor, ImageCheck)
{
    material(1, "00_0001");
    colour(1);
    material(2, "00_0002");
    material(3, "00_0003");
    // The map is a .bmp and the thumbnail a .gif: the two need not be of the same kind.
    bitmap(3, 1);
    temp.write("Cat/maps/00_0003.bmp", "map");
    temp.write("Cat/maps/small/00_0003.gif", "thumb");
    material(4, "00_0004");
    // Has a thumbnail but no map, the reverse of material 5 below, so each half is tested alone.
    bitmap(4, 2);
    temp.write("Cat/maps/small/00_0004.jpg", "thumb");
    material(5, "00_0005");
    bitmap(5, 3);
    temp.write("Cat/maps/00_0005.JPG", "map");
    bitmap(6, 3);  // its tblMaterial row is gone
    temp.write("Cat/maps/00_0006.JPG", "map");
    temp.write("Cat/maps/small/00_0006.JPG", "thumb");

    // want is the expected result and lost the expected out flag. They are independent: id 6 has
    // no material row, yet its images count as complete because the name passed in leads to the
    // files.
    struct Row { const char* what; std::int32_t id; std::string name; bool want; bool lost; };
    const Row rows[] = {
        {"colour with a colour row", 1, "00_0001", true, false},
        {"neither part nor colour", 2, "00_0002", false, false},
        {"map and a thumbnail in another case", 3, "00_0003", true, false},
        {"map missing", 4, "00_0004", false, false},
        {"every thumbnail missing", 5, "00_0005", false, false},
        {"row lost, files by the listed name", 6, "00_0006", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Starts false for each row, so a true left by an earlier row cannot hide a call that
        // leaves the flag alone.
        bool lost = false;
        EXPECT_EQ(MaterialImagesComplete(db, r.id, r.name, maps, lost), r.want);
        EXPECT_EQ(lost, r.lost);
    }
}

// With both a .bmp and a .gif of the same name present, storing the .jpg removes the .bmp and
// leaves the .gif, so at most one older kind goes per call here.
TEST_F(MaterialEditor, ThumbnailReplacesOneOlderKind)
{
    temp.write("Cat/maps/_TempSmall_/00_0004.jpg", "new");
    temp.write("Cat/maps/small/00_0004.bmp", "old bmp");
    temp.write("Cat/maps/small/00_0004.gif", "old gif");
    StoreMaterialThumbnail(maps, "00_0004", "C:\\Cat\\maps\\_TempSmall_\\00_0004.jpg");
    EXPECT_EQ(temp.read("Cat/maps/small/00_0004.jpg"), "new");
    EXPECT_FALSE(paths::exists("C:\\Cat\\maps\\small\\00_0004.bmp"));
    EXPECT_TRUE(paths::exists("C:\\Cat\\maps\\small\\00_0004.gif"));
    // A name that climbs out of the small folder raises an error instead of being skipped, unlike
    // in the delete above.
    EXPECT_THROW(StoreMaterialThumbnail(maps, "..\\x", "C:\\Cat\\maps\\_TempSmall_\\00_0004.jpg"), paths::PathError);
}

}  // namespace
}  // namespace orv::components
