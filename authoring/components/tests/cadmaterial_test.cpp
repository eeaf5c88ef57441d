/*
 * Exercises picking a component's default material or alternative item, and loading a material's
 * map and colour for the CAD side. Each case fills the tables through the fixture's helpers, calls
 * a routine, then checks the shared record behind CadMaterial(), the CAD map folder and the
 * messages shown. That record outlives a call, so the fixture clears it around each case, and
 * several checks depend on a call that finds nothing leaving it as it was.
 */
#include "authoring/components/cadmaterial.h"

#include "authoring/keywords/tests/catalogue.h"

namespace orv::components {
namespace {

using Texts = std::vector<std::string>;

// The catalogue paths, the category path and the CAD map folder are shared application state, set
// here for each case. Files written through temp as "Cat/maps/..." are the ones the code under
// test sees as C:\Cat\maps\...
class CadMaterialPrep : public orv::testing::CatalogueDbTest {
protected:
    CadMaterialPrep()
    {
        CadMaterial() = {};
        core::appState().CurrentCatalogue.CatMapsPath = "C:\\Cat\\maps";
        categories::CurrentRange().CurrentRangePath = "C:\\Cat\\Lamps";
        core::globals().CadMapDir = "C:\\Acad\\maps";  // as typed, without a closing separator
        paths::createDirectories("C:\\Acad\\maps");
    }
    ~CadMaterialPrep() override { CadMaterial() = {}; }

    // The choice and the material share one number, because options name a ChoiceID and the
    // material's name is found under that same number.
    void material(std::int32_t id, const std::string& name)
    {
        addRow("tblChoices", {{"ChoiceID", id}, {"ChoiceFlag", 1}});
        addRow("tblMaterial", {{"MaterialID", id}, {"MaterialName", name}});
    }
    // One item when productId is set; with productId 0 and a rangeId the same kind of choice
    // stands for a category's items.
    void itemChoice(std::int32_t id, std::int32_t productId, std::int32_t rangeId = 0)
    {
        addRow("tblChoices", {{"ChoiceID", id}, {"ChoiceFlag", 4}, {"ProductID", productId}, {"RangeID", rangeId}});
    }
    void option(std::int32_t product, int component, std::int32_t choice, int defaultFlag = 0)
    {
        addRow("tblOptions", {{"ProductID", product},
                              {"ComponentID", component},
                              {"ChoiceID", choice},
                              {"RangeID", 0},
                              {"DefaultFlag", defaultFlag}});
    }
    // The file name is stored without its extension, which follows from fileType: "00_0001" with
    // type 3 is looked for as 00_0001.jpg.
    void part(std::int32_t id, int mapType, const std::string& file, int fileType, int x, int y)
    {
        addRow("tblMaterialPart", {{"MaterialID", id}, {"MapType", mapType}, {"FileName", file},
                                   {"FileType", fileType}, {"ImgX", x}, {"ImgY", y}});
    }
    void colour(std::int32_t id, int r, int g, int b)
    {
        addRow("tblColour", {{"MaterialID", id}, {"AmbDifSpec", 1}, {"Red", r}, {"Green", g}, {"Blue", b}});
    }
    Texts cadMaps() { return paths::listDirectory("C:\\Acad\\maps"); }
};

TEST_F(CadMaterialPrep, DefaultMaterialOfAComponent)
{
    const std::int32_t unit = item(0, "Unit"), shelf = item(0, "Shelf"), lamp = item(0, "Lamp");
    material(10, "00_0001");
    material(11, "00_0002");
    itemChoice(20, shelf);
    option(unit, 2, 10);
    // The flagged option is added second, so taking simply the first one would give 10 and fail
    // the check for 11.
    option(unit, 2, 11, 1);
    option(shelf, 2, 11);
    option(shelf, 2, 10);
    option(lamp, 2, 20, 1);  // an item choice, not a material

    ASSERT_TRUE(SelectDefaultMaterial(db, unit, 2));
    EXPECT_EQ(CadMaterial().CadMatID, 11);
    EXPECT_EQ(CadMaterial().CadMatName, "00_0002");
    EXPECT_EQ(CadMaterial().CadMatComponentID, 2);

    ASSERT_TRUE(SelectDefaultMaterial(db, shelf, 2));  // no default: the first read, in no set order
    EXPECT_TRUE(CadMaterial().CadMatID == 10 || CadMaterial().CadMatID == 11);
    EXPECT_EQ(CadMaterial().CadMatName, CadMaterial().CadMatID == 10 ? "00_0001" : "00_0002");

    const CadMaterialRecord before = CadMaterial();
    // The record already holds component 2, so 5 is put in to make any write by the two failing
    // calls visible. The lamp's flagged option is an item choice, and the unit has no option for
    // component 3.
    CadMaterial().CadMatComponentID = 5;
    EXPECT_FALSE(SelectDefaultMaterial(db, lamp, 2));
    EXPECT_FALSE(SelectDefaultMaterial(db, unit, 3));
    EXPECT_EQ(CadMaterial().CadMatID, before.CadMatID);
    EXPECT_EQ(CadMaterial().CadMatComponentID, 5);
}

TEST_F(CadMaterialPrep, DefaultAlternativeItemOfAComponent)
{
    const std::int32_t unit = item(0, "Unit"), knob = item(0, "Knob"), bar = item(0, "Bar");
    material(10, "00_0001");
    itemChoice(20, knob);
    itemChoice(21, bar);
    itemChoice(22, 0, 40);  // a category's items
    // Three of the unit's options carry the default flag: material 10, category choice 22 and item
    // choice 21. Only 21 names a single item, so the bar is expected, ahead of the unflagged item
    // choice 20.
    option(unit, 2, 10, 1);
    option(unit, 2, 22, 1);
    option(unit, 2, 20);
    option(unit, 2, 21, 1);
    option(knob, 2, 22, 1);
    option(knob, 2, 20);
    option(knob, 2, 21);

    ASSERT_TRUE(SelectDefaultProductChoice(db, unit, 2));
    EXPECT_EQ(CadMaterial().CadMatProductID, bar);
    EXPECT_EQ(CadMaterial().CadMatChoiceID, 21);
    EXPECT_EQ(CadMaterial().CadMatComponentID, 2);
    EXPECT_EQ(core::cadLink().CadProdCompChoiceID, 21);

    // No default among the item choices (the category's is not one): the
    // first read, in no set order.
    ASSERT_TRUE(SelectDefaultProductChoice(db, knob, 2));
    const std::int32_t chosen = CadMaterial().CadMatChoiceID;
    ASSERT_TRUE(chosen == 20 || chosen == 21);
    EXPECT_EQ(CadMaterial().CadMatProductID, chosen == 20 ? knob : bar);

    // The bar is offered to others through choice 21 but has no options of its own, so the call
    // fails and both the record and the CAD link keep the previous choice.
    EXPECT_FALSE(SelectDefaultProductChoice(db, bar, 2));
    EXPECT_EQ(CadMaterial().CadMatChoiceID, chosen);
    EXPECT_EQ(core::cadLink().CadProdCompChoiceID, chosen);
}

TEST_F(CadMaterialPrep, MapIsCopiedOnceFromTheMapsFolder)
{
    temp.write("Cat/maps/00_0001.jpg", "map");
    part(10, 1, "00_0001", 3, 600, 400);

    LoadMaterialForCad(10);
    EXPECT_EQ(cadMaps(), Texts{"00_0001.jpg"});
    EXPECT_EQ(temp.read("Acad/maps/00_0001.jpg"), "map");
    EXPECT_EQ(CadMaterial().CadMatKind, 1);
    EXPECT_EQ(CadMaterial().CadMatMapX, 600.0);
    EXPECT_EQ(CadMaterial().CadMatMapY, 400.0);

    // Different text in the copied file tells the two outcomes apart: a second copy would bring
    // back "map", while a file already in the CAD folder has to stay.
    temp.write("Acad/maps/00_0001.jpg", "the CAD side's own");
    LoadMaterialForCad(10);
    EXPECT_EQ(temp.read("Acad/maps/00_0001.jpg"), "the CAD side's own");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(CadMaterialPrep, MapsFromTheCategoryOrMissing)
{
    core::globals().CadMapDir = "C:\\Acad\\maps\\";  // with its separator
    temp.write("Cat/Lamps/00_1AM.gif", "item's map");
    // This map lies only in the category's folder, not in the maps folder, so finding it shows
    // that the category is searched too.
    part(12, 1, "00_1AM", 2, 30, 20);
    part(12, 2, "00_0009", 1, 5, 5);  // found nowhere; not the main map

    LoadMaterialForCad(12);
    EXPECT_EQ(cadMaps(), Texts{"00_1AM.gif"});
    EXPECT_EQ(temp.read("Acad/maps/00_1AM.gif"), "item's map");
    // The missing second map is reported with its category path, yet kind and size still come from
    // MapType 1: 30 by 20, not 5 by 5.
    EXPECT_EQ(prompter.messageTexts(), Texts{"Failed to Find Materials C:\\Cat\\Lamps\\00_0009.bmp"});
    EXPECT_EQ(CadMaterial().CadMatKind, 1);
    EXPECT_EQ(CadMaterial().CadMatMapX, 30.0);
    EXPECT_EQ(CadMaterial().CadMatMapY, 20.0);
}

TEST_F(CadMaterialPrep, ColourMaterial)
{
    struct Row { const char* what; bool withMap; };
    for (const Row& r : {Row{"colour only", false}, Row{"colour and a map", true}}) {
        SCOPED_TRACE(r.what);
        CadMaterial() = {};
        const std::int32_t id = r.withMap ? 21 : 20;
        colour(id, 200, 100, 50);
        if (r.withMap) {
            temp.write("Cat/maps/00_0003.bmp", "map");
            part(id, 1, "00_0003", 1, 600, 400);
        }
        LoadMaterialForCad(id);
        EXPECT_EQ(CadMaterial().CadMatKind, 2);
        // A colour takes precedence over a map: the kind is 2 and the size 1 by 1, even in the
        // second pass, where the part row says 600 by 400. The map file is copied all the same.
        EXPECT_EQ(CadMaterial().CadMatMapX, 1.0);
        EXPECT_EQ(CadMaterial().CadMatMapY, 1.0);
        EXPECT_EQ(CadMaterial().CadMatRed, 200);
        EXPECT_EQ(CadMaterial().CadMatGreen, 100);
        EXPECT_EQ(CadMaterial().CadMatBlue, 50);
    }
    EXPECT_EQ(cadMaps(), Texts{"00_0003.bmp"});

    // The loads above leave kind 1 or 2, so 7 can survive only if nothing is written.
    CadMaterial().CadMatKind = 7;
    LoadMaterialForCad(99);  // neither map nor colour: the record stays
    EXPECT_EQ(CadMaterial().CadMatKind, 7);
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(CadMaterialPrep, StoredNameLeavingTheFoldersFails)
{
    temp.write("Cat/secret.jpg", "not a map");
    // Two steps up from C:\Cat\Lamps and then down into Cat lead to C:\Cat\secret.jpg, which
    // exists. The refusal therefore comes from the name itself and not from a source that can't be
    // found.
    part(13, 1, "..\\..\\Cat\\secret", 3, 1, 1);

    LoadMaterialForCad(13);
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().title, "Copy Map To Acad Path");
    EXPECT_EQ(prompter.lastMessage().text,
              "Bad file name or number 52\r\nC:\\Acad\\maps\\..\\..\\Cat\\secret.jpg\r\n"
              "C:\\Cat\\Lamps\\..\\..\\Cat\\secret.jpg");
    EXPECT_EQ(cadMaps(), Texts{});
    EXPECT_FALSE(paths::exists("C:\\Acad\\Cat\\secret.jpg"));
}

}  // namespace
}  // namespace orv::components
