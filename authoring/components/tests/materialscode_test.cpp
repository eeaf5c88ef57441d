/*
 * Exercises the routines behind materials: naming and copying map files, saving material rows,
 * numbering choices, and keeping item options in step with the choices offered for a component.
 * Two counters in the parameters drive the naming and the choice ids, and both hold the next value
 * to hand out. An option or offer belongs to an owner, given by its RangeID, where 0 means the
 * whole catalogue. Some routines take the owner from the shared current range rather than from an
 * argument, so tests set that first. Comparing full table and folder contents shows what was left
 * alone as well as what changed.
 */
#include "authoring/components/materialscode.h"

#include <map>

#include "authoring/keywords/tests/catalogue.h"
#include "authoring/schema/params.h"
#include "platform/dao/error.h"

namespace orv::components {
namespace {

using Files = std::map<std::string, std::string>;  // name -> content
using Texts = std::vector<std::string>;

class MaterialsCode : public orv::testing::CatalogueDbTest {
protected:
    // Sets the shared application state the code under test reads: the prefix of new map names and
    // the folder the maps are copied to.
    MaterialsCode()
    {
        core::appState().CurrentCatalogue.CatIdent = "00_";
        core::appState().CurrentCatalogue.CatMapsPath = "C:\\Cat\\maps";
    }

    schema::Params params() { return schema::Params(db); }
    std::string mapNumber() { return params().textValue(schema::params::MapNumber).value_or("<none>"); }

    // The files of the maps folder with their content.
    Files maps()
    {
        // Being a map sorted by name, the result compares equal whatever order the directory
        // listing has.
        Files out;
        for (const std::string& name : paths::listDirectory("C:\\Cat\\maps"))
            out[name] = temp.read("Cat/maps/" + name);
        return out;
    }
    void clearMaps()
    {
        for (const std::string& name : paths::listDirectory("C:\\Cat\\maps"))
            paths::deleteFile("C:\\Cat\\maps\\" + name);
    }

    // "ProductID/ComponentID/ChoiceID/RangeID/DefaultFlag" of every option, in
    // the stored order.
    Texts options()
    {
        Texts out;
        auto rs = db.openRecordset("tblOptions", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            std::string row;
            for (const char* f : {"ProductID", "ComponentID", "ChoiceID", "RangeID", "DefaultFlag"})
                row += (row.empty() ? "" : "/") + (rs.isNull(f) ? std::string("-") : rs.field(f).toText());
            out.push_back(row);
        }
        return out;
    }
    void option(std::int32_t product, int component, std::int32_t choice, std::int32_t range, int defaultFlag = 0)
    {
        addRow("tblOptions", {{"ProductID", product},
                              {"ComponentID", component},
                              {"ChoiceID", choice},
                              {"RangeID", range},
                              {"DefaultFlag", defaultFlag}});
    }
    // Offers a choice for a component of one owner. Offers are what an item can be given, while
    // tblOptions holds what items already have.
    void offer(std::int32_t range, int component, std::int32_t choice, int defaultFlag = 0)
    {
        addRow("tblMaterialForRange",
               {{"RangeID", range}, {"ComponentID", component}, {"ChoiceID", choice}, {"DefaultFlag", defaultFlag}});
    }
};

// ---- library names and map files ----------------------------------------------

TEST_F(MaterialsCode, NewMapNamesFollowEachOther)
{
    struct Row { const char* what; std::string stored; std::string first; std::string second; };
    // The counter runs through 0 to 9 and then A to Z in each place. So 0009 is followed by 000A,
    // and 00ZZ carries twice to become 0100. The first call returns the stored value itself, and
    // the step comes afterwards.
    const Row rows[] = {
        {"a digit steps to a letter", "0009", "00_0009", "00_000A"},
        {"Z carries", "00ZZ", "00_00ZZ", "00_0100"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        params().setText(schema::params::MapNumber, r.stored);
        EXPECT_EQ(NewMapName(db), r.first);
        EXPECT_EQ(NewMapName(db), r.second);
    }
    // Without a counter there is no start value to fall back on, so the call throws.
    params().remove(schema::params::MapNumber);
    EXPECT_THROW(NewMapName(db), dao::Error);
}

TEST_F(MaterialsCode, NewMaterialsMapGetsTheNextNameOnceCopied)
{
    temp.write("Src/Oak Grain.JPG", "oak");
    params().setText(schema::params::MapNumber, "0004");
    // Empty means the material has no map name yet; the call fills it in when the copy succeeds.
    std::string library;

    EXPECT_EQ(CopyMaterialMap(db, library, "C:\\Src\\", "Oak Grain.JPG"), "00_0004");
    EXPECT_EQ(library, "00_0004");
    // The source's extension is kept with its letter case, while its base name is replaced by the
    // new one.
    EXPECT_EQ(maps(), (Files{{"00_0004.JPG", "oak"}}));
    EXPECT_EQ(mapNumber(), "0005");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(MaterialsCode, ReplacedMapOfAnotherKindGoes)
{
    temp.write("Src/pic.bmp", "new");
    temp.write("Cat/maps/00_0002.jpg", "old");
    temp.write("Cat/maps/00_0002.GIF", "older");
    // Shares the beginning 00_002 with the map being replaced, so cleaning up by a loose prefix
    // would wrongly take it.
    temp.write("Cat/maps/00_0021.jpg", "another");
    std::string library = "00_0002";

    EXPECT_EQ(CopyMaterialMap(db, library, "C:\\Src\\", "pic.bmp"), "00_0002");
    // Both older kinds are gone, .GIF in capitals included, and only the new .bmp remains under
    // that name.
    EXPECT_EQ(maps(), (Files{{"00_0002.bmp", "new"}, {"00_0021.jpg", "another"}}));
    // An existing library name is reused, so no new number is drawn.
    EXPECT_EQ(mapNumber(), "0001");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(MaterialsCode, MapCopiesThatChangeNothing)
{
    // Each row sets up the folder, makes one copy and states the result. A name may be returned
    // even though library and counter stay as they were, so the return value alone does not mean
    // the copy was made.
    struct Row {
        const char* what;
        Files before;
        std::string library;  // given
        std::string dir, file;
        std::string returned;
        Texts messages;
        Files after;
        // Equal to the counter set before each call: none of these copies may use up a number.
        std::string counter = "0003";
    };
    // The first row names the target file itself in other letter case, so it must be recognised as
    // the same file rather than replaced or deleted. In the new-name rows the counter 0003 gives
    // 00_0003, which is returned while library stays empty. A missing source must be noticed
    // before the old map is removed, as the last row shows.
    const Row rows[] = {
        {"source is the target in other letters", {{"00_0002.jpg", "map"}}, "00_0002", "C:\\CAT\\MAPS\\",
         "00_0002.JPG", "00_0002", {}, {{"00_0002.jpg", "map"}}},
        {"target of another kind already there", {{"00_0002.png", "png"}, {"00_0002.jpg", "map"}}, "00_0002",
         "C:\\Src\\", "x.png", "00_0002", {"Database Error MapName Already exists 00_0002"},
         {{"00_0002.png", "png"}, {"00_0002.jpg", "map"}}},
        {"new name whose map is already there", {{"00_0003.gif", "someone's"}}, "", "C:\\Src\\", "x.jpg",
         "00_0003", {"Database Error MapName Already exists 00_0003"}, {{"00_0003.gif", "someone's"}}},
        {"stored name leaving the maps folder", {}, "..\\evil", "C:\\Src\\", "x.jpg", "..\\evil",
         {"52 Bad file name or number"}, {}},
        {"source name without an extension", {}, "", "C:\\Src\\", "x", "", {"52 Bad file name or number"}, {}},
        {"missing source for a new name", {}, "", "C:\\Src\\", "gone.jpg", "00_0003", {"76 Path not found"}, {}},
        {"missing source keeps the old map", {{"00_0002.jpg", "map"}}, "00_0002", "C:\\Src\\", "gone.jpg",
         "00_0002", {"76 Path not found"}, {{"00_0002.jpg", "map"}}},
    };
    // These sources do exist, so the refusals that use them come from the name or the target and
    // not from a missing file.
    temp.write("Src/x.jpg", "chosen");
    temp.write("Src/x.png", "chosen");
    temp.write("Src/x", "chosen");
    // The folder must be there before the first row, because clearMaps lists it before anything is
    // written.
    paths::createDirectory("C:\\Cat\\maps");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clearMaps();
        for (const auto& [name, content] : r.before)
            temp.write("Cat/maps/" + name, content);
        params().setText(schema::params::MapNumber, "0003");
        prompter.clear();
        std::string library = r.library;

        EXPECT_EQ(CopyMaterialMap(db, library, r.dir, r.file), r.returned);
        // The name handed in comes back untouched, still empty for the rows that asked for a new
        // one.
        EXPECT_EQ(library, r.library);
        EXPECT_EQ(prompter.messageTexts(), r.messages);
        EXPECT_EQ(maps(), r.after);
        EXPECT_EQ(mapNumber(), r.counter);
    }
    // This is where the name "..\evil" would have landed, one folder above the maps.
    EXPECT_FALSE(paths::exists("C:\\Cat\\evil.jpg"));
}

// ---- material rows ---------------------------------------------------------------

TEST_F(MaterialsCode, MaterialRowsAreAddedThenUpdatedInPlace)
{
    // The first saves insert. The later ones with the same ids must find these rows and change
    // them in place.
    SaveMaterialRecord(db, 5, "00_1AM", "Oak", "Oak veneer");
    SaveMaterialPart(db, 5, 1, "00_1AM", 3, 1.0, 600, 400, 12);
    SaveMaterialColour(db, 6, 1, 10, 20, 30);
    // The CAD side's columns of the same rows.
    {
        auto rs = db.openRecordset("SELECT * FROM tblMaterialPart WHERE MaterialID = 5");
        rs.edit();
        // MirrorTile and weight are not passed to the save calls, so an update that deleted and
        // reinserted the row would lose them.
        rs.setField("MirrorTile", 1);
        rs.update();
        auto c = db.openRecordset("SELECT * FROM tblColour WHERE MaterialID = 6");
        c.edit();
        c.setField("weight", 0.5);
        c.update();
    }

    SaveMaterialRecord(db, 5, "00_1AM", "Oak", "Light oak");
    SaveMaterialPart(db, 5, 1, "00_1AM", 1, 1.0, 1200, 800, 12);
    // Another map type of the same material makes a second part row; material id and map type
    // together pick the row to update.
    SaveMaterialPart(db, 5, 2, "00_1AB", 1, 0.5, 10, 10, 0);
    SaveMaterialColour(db, 6, 1, 255, 0, 7);

    EXPECT_EQ(rows("SELECT * FROM tblMaterial"), 1);
    EXPECT_EQ(field("SELECT * FROM tblMaterial WHERE MaterialID = 5", {}, "ShortDescription"), "Light oak");
    EXPECT_EQ(rows("SELECT * FROM tblMaterialPart"), 2);
    const char* part1 = "SELECT * FROM tblMaterialPart WHERE MaterialID = 5 AND MapType = 1";
    EXPECT_EQ(field(part1, {}, "FileType"), "1");
    EXPECT_EQ(field(part1, {}, "ImgX"), "1200");
    // Still 1 after the second save, although the sizes in the same row have changed.
    EXPECT_EQ(field(part1, {}, "MirrorTile"), "1");
    EXPECT_EQ(rows("SELECT * FROM tblColour"), 1);
    EXPECT_EQ(field("SELECT * FROM tblColour", {}, "Red"), "255");
    EXPECT_EQ(field("SELECT * FROM tblColour", {}, "Blue"), "7");
    EXPECT_EQ(field("SELECT * FROM tblColour", {}, "weight"), "0.5");
}

// ---- choices -----------------------------------------------------------------------

TEST_F(MaterialsCode, ChoicesOfEachKind)
{
    // The counter does not exist yet, so the first choice must get id 1 and leave 2 behind.
    ASSERT_FALSE(params().exists("ChoiceNumber"));
    struct Row {
        const char* what;
        std::int16_t flag;
        std::int32_t manufacturer, range, ref;
        std::string stored;  // ManufacturerID/RangeID/ProductID/SpecificProductKeyword
    };
    // The flag decides which arguments are stored. Flags 1 and 2 ignore all three and write zeros.
    // Flag 4 keeps manufacturer and range when ref is 0, but stores ref as the product in the row
    // where it is 77. Flag 8 keeps only ref, as the keyword, and 16 leaves all four fields null.
    const Row rows[] = {
        {"material", 1, 3, 4, 5, "0/0/0/0"},
        {"kind 2 as a material", 2, 3, 4, 5, "0/0/0/0"},
        {"a category's items", 4, 3, 40, 0, "3/40/0/0"},
        {"one item", 4, 0, 0, 77, "0/0/77/0"},
        {"a product word's items", 8, 3, 4, 912, "0/0/0/912"},
        {"another kind", 16, 3, 4, 5, "-/-/-/-"},
    };
    std::int32_t want = 1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Stops the test on a wrong id, as the query below looks up this very id.
        ASSERT_EQ(AddChoiceRecord(db, r.flag, r.manufacturer, r.range, r.ref), want);
        auto rs = db.openRecordset("SELECT * FROM tblChoices WHERE ChoiceID = ?", {want},
                                   dao::RecordsetType::Snapshot);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.field("ChoiceFlag").toInt(), r.flag);
        std::string stored;
        for (const char* f : {"ManufacturerID", "RangeID", "ProductID", "SpecificProductKeyword"})
            stored += (stored.empty() ? "" : "/") + (rs.isNull(f) ? std::string("-") : rs.field(f).toText());
        EXPECT_EQ(stored, r.stored);
        // The counter moves on by one for each row added, whatever its kind.
        EXPECT_EQ(params().intValue("ChoiceNumber"), want + 1);
        ++want;
    }
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST_F(MaterialsCode, ChoiceCounterOnAUsedIdIsRefusedUntilRepaired)
{
    // Points the counter at an id that is already taken.
    params().setInt("ChoiceNumber", 5);
    addRow("tblChoices", {{"ChoiceID", 5}, {"ChoiceFlag", 1}});

    // The second round shows that a refusal does not move the counter: it stays at 5, so the same
    // call fails the same way again.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        prompter.clear();
        EXPECT_EQ(AddChoiceRecord(db, 1, 0, 0, 0), -1);
        EXPECT_EQ(prompter.messageTexts(), Texts{"DataBase Error; Next Choice from Params Already In use"});
        EXPECT_EQ(rows("SELECT * FROM tblChoices"), 1);
        EXPECT_EQ(params().intValue("ChoiceNumber"), 5);
    }

    // Moving the counter past the used id is enough to make numbering work again.
    params().setInt("ChoiceNumber", 6);
    EXPECT_EQ(AddChoiceRecord(db, 1, 0, 0, 0), 6);
    EXPECT_EQ(params().intValue("ChoiceNumber"), 7);
}

// ---- item options -------------------------------------------------------------------

TEST_F(MaterialsCode, OfferedChoiceReachesOnlyItemsUsingTheComponent)
{
    option(1, 2, 50, 7, 1);   // uses component 2 of owner 7
    option(1, 2, 51, 7);
    option(2, 2, 50, 7);      // uses it and already has the choice
    option(2, 2, 60, 7);
    option(3, 2, 50, 8);      // component 2 of another owner
    option(4, 3, 50, 7);      // another component

    // Arguments are owner 7, choice 60, component 2. Item 1 uses that component and lacks the
    // choice, so it alone gets a row, added once although it has two options there, and not as
    // default.
    AddChoiceToItemOptions(db, 7, 60, 2);
    EXPECT_EQ(options(), (Texts{"1/2/50/7/1", "1/2/51/7/0", "2/2/50/7/0", "2/2/60/7/0", "3/2/50/8/0",
                                "4/3/50/7/0", "1/2/60/7/0"}));

    AddChoiceToItemOptions(db, 7, 61, 9);  // a component no item uses
    EXPECT_EQ(options().size(), 7u);
}

TEST_F(MaterialsCode, WithdrawnChoiceLeavesOptionsAndOffersOfItsOwner)
{
    // RemoveChoiceFromComponent takes no owner argument, so the current top range has to be set
    // before it is called.
    categories::CurrentRange().TopRangeID = 12;
    option(1, 300, 50, 0, 1);  // catalogue-wide component: owner 0
    option(1, 300, 50, 12);
    option(1, 300, 51, 0);
    option(2, 5, 50, 12, 1);
    option(2, 5, 50, 13);
    offer(0, 300, 50);
    offer(12, 300, 50);
    offer(12, 300, 51);
    offer(12, 5, 50);
    offer(13, 5, 50);
    offer(0, 5, 50);

    // Component 300 is treated as belonging to owner 0 even though 12 is passed: its RangeID 0 row
    // goes and its RangeID 12 row stays. For component 5 the passed 12 is the owner, so the row
    // under 13 survives.
    RemoveChoiceFromItemOptions(db, 300, 50, 12);
    RemoveChoiceFromItemOptions(db, 5, 50, 12);
    EXPECT_EQ(options(), (Texts{"1/300/50/12/0", "1/300/51/0/0", "2/5/50/13/0"}));

    RemoveChoiceFromComponent(db, 300, 50);  // owner 0: only RangeID 0 goes
    RemoveChoiceFromComponent(db, 5, 50);    // owner 12: RangeID 0 and 12 go
    Texts left;
    auto rs = db.openRecordset("tblMaterialForRange", dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        left.push_back(rs.field("RangeID").toText() + "/" + rs.field("ComponentID").toText() + "/" +
                       rs.field("ChoiceID").toText());
    // Gone are 0/300/50 for the first call, and 12/5/50 and 0/5/50 for the second.
    EXPECT_EQ(left, (Texts{"12/300/50", "12/300/51", "13/5/50"}));
}

TEST_F(MaterialsCode, DefaultMovesWithImageMarksAndDrawingMaps)
{
    categories::CurrentRange().TopRangeID = 7;
    option(1, 2, 50, 7, 1);
    option(1, 2, 60, 7);
    option(2, 2, 60, 7);
    // Item 3 has the old default but not choice 60, so it ends up with no default at all.
    option(3, 2, 50, 7, 1);
    option(4, 2, 60, 8);  // the same choice under another owner
    for (std::int32_t item : {1, 3, 4})
        addRow("tblProdImage",
               {{"ProductID", item}, {"Mapped", 1}, {"Smallimg", 1}, {"Largeimg", 1}, {"Incomplete", 0}});
    struct Drawing { std::int32_t range; int component, version, rangeFl; };
    // The four drawings separate the conditions: the owner's own, one of another range with
    // RangeFl set, one of another range without it, and one of another component.
    for (const Drawing& d : {Drawing{7, 2, 1, 0}, Drawing{9, 2, 1, 1}, Drawing{9, 2, 2, 0}, Drawing{7, 3, 1, 0}})
        addRow("tblCompDrawings", {{"RangeID", d.range}, {"ComponentID", d.component}, {"Version", d.version},
                                   {"MapFlg", 1}, {"RangeFl", d.rangeFl}});

    // Clearing comes first and resets the flag of choice 50 for items 1 and 3; setting then marks
    // choice 60 for items 1 and 2.
    ClearOptionDefault(db, 2, 7, 50);
    SetOptionDefault(db, 2, 7, 60);

    EXPECT_EQ(options(), (Texts{"1/2/50/7/0", "1/2/60/7/1", "2/2/60/7/1", "3/2/50/7/0", "4/2/60/8/0"}));
    auto marks = [&](std::int32_t item) {
        return field("SELECT * FROM tblProdImage WHERE ProductID = ?", {item}, "Mapped") +
               field("SELECT * FROM tblProdImage WHERE ProductID = ?", {item}, "Smallimg") +
               field("SELECT * FROM tblProdImage WHERE ProductID = ?", {item}, "Largeimg");
    };
    // Item 1 gained the new default, so its marks are reset. Item 2 gained it too but has no image
    // row, and none is created. Item 3 only lost its default and keeps its marks, so the reset
    // comes with setting and not with clearing.
    EXPECT_EQ(marks(1), "000");
    EXPECT_EQ(marks(2), "<no row><no row><no row>");
    EXPECT_EQ(marks(3), "111");
    EXPECT_EQ(marks(4), "111");
    Texts maps;
    auto rs = db.openRecordset("tblCompDrawings", dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        maps.push_back(rs.field("RangeID").toText() + "/" + rs.field("ComponentID").toText() + "/" +
                       rs.field("Version").toText() + ":" + rs.field("MapFlg").toText());
    // MapFlg is reset for component 2 where the range is 7 or RangeFl is 1, and the other two
    // drawings keep theirs.
    EXPECT_EQ(maps, (Texts{"7/2/1:0", "9/2/1:0", "9/2/2:1", "7/3/1:1"}));
}

TEST_F(MaterialsCode, ComponentOptionsOfANewItem)
{
    const std::int32_t kitchens = category("Kitchens", "0A");
    addRow("tblComponentRange", {{"RangeID", kitchens}, {"ComponentID", 2}, {"Description", "Door"}});
    offer(kitchens, 2, 50, 1);
    offer(0, 2, 51);
    offer(kitchens, 2, 52);
    offer(kitchens + 1, 2, 53);  // another category's
    offer(kitchens, 4, 54);      // another component

    AddComponentOptions(db, kitchens, 88, 2);
    const std::string k = std::to_string(kitchens);
    // Offers of the category and of the whole catalogue are both taken over. Each option keeps the
    // RangeID and default flag of its offer, so choice 51 is stored under 0 and choice 50 stays
    // the default.
    EXPECT_EQ(options(), (Texts{"88/2/50/" + k + "/1", "88/2/51/0/0", "88/2/52/" + k + "/0"}));
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();

    // Nothing is offered for component 3, so no option is added and a message appears. There is no
    // component record either, hence "Record Lost" in place of a name.
    AddComponentOptions(db, kitchens, 88, 3);
    EXPECT_EQ(options().size(), 3u);
    EXPECT_EQ(prompter.messageTexts(),
              Texts{"No Materials defined for component Record Lost\r\nDefine Materials before adding to product"});
    // A record under RangeID 0 is enough for the name to be found, and the message shows it
    // without the " **" used in the lists.
    addRow("tblComponentRange", {{"RangeID", 0}, {"ComponentID", 3}, {"Description", "Handle"}});
    // Drops the earlier message so that the next check sees only the new one.
    prompter.clear();
    AddComponentOptions(db, kitchens, 88, 3);
    EXPECT_EQ(prompter.messageTexts(),
              Texts{"No Materials defined for component Handle\r\nDefine Materials before adding to product"});
    EXPECT_EQ(prompter.lastMessage().title, "");
}

}  // namespace
}  // namespace orv::components
