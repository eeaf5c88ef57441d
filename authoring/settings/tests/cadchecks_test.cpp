/*
 * Runs the catalogue reports and StoreMapPath against a test database and files under C:\Cat, and
 * compares whole report files and messages. The constructor sets the catalogue's drive and
 * directory, lamps() fills in a small tree with one item and two components, and tests that use it
 * add their own faulty rows. The expected texts hold fixed ids such as 5 and 12, so numbered()
 * must reach exactly those keys.
 */
#include "authoring/settings/cadchecks.h"

#include "authoring/cad/tests/categorylocation.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/rows.h"

namespace orv::utilities {
namespace {

using Texts = std::vector<std::string>;

class CadChecks : public orv::testing::CatalogueDbTest {
protected:
    CadChecks()
    {
        core::appState().CurrentCatalogue.CatDrive = "C";
        core::appState().CurrentCatalogue.CatDir = "Cat";
    }
    void add(const std::string& table, std::initializer_list<std::pair<const char*, dao::Value>> fields)
    {
        orv::testing::addRow(db, table, fields);
    }
    std::string report(const char* name) { return paths::readFile(std::string("C:\\Cat\\") + name); }
    Tell collect()
    {
        // Gathers the texts in told, so a test can compare their order as well as their wording.
        return [this](const std::string& text) { told.push_back(text); };
    }
    // Rows whose engine-numbered key is the wanted one: the rows numbered
    // before it are added and removed again.
    template <class Add>
    static std::int32_t numbered(std::int32_t wanted, dao::Database& db, const char* table, const char* key, Add add)
    {
        // Ends only because the engine goes on counting after a deletion: a row that gets 1 is
        // removed, the next gets 2, and so on up to the wanted key. If the count is already past
        // it, the first key given is returned.
        for (;;) {
            const std::int32_t id = add();
            if (id >= wanted)
                return id;
            db.openRecordset(std::string("SELECT * FROM ") + table + " WHERE " + key + " = ?", {id}).deleteRecord();
        }
    }
    // Item 12 "AB1" in Lamps (RangeID 5) > Desk; component 3 Shade of
    // Lamps, component 4 Base of the whole catalogue.
    void lamps()
    {
        // Lamps must get 5 because the tests write RangeID 5 literally; Desk takes a later key and
        // hangs below it.
        lampsId = numbered(5, db, "tblSubRange", "RangeID", [this] { return category("Lamps", "AB"); });
        deskId = category("Desk", "AB.CD", lampsId);
        numbered(12, db, "tblProduct", "ProductID", [this] { return item(deskId, "AB1"); });
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = 12");
        rs.edit();
        rs.setField("ShortDescription", "Desk lamp");
        rs.update();
        add("tblComponentRange", {{"RangeID", lampsId}, {"ComponentID", 3}, {"Description", "Shade"}});
        add("tblComponentRange", {{"RangeID", 0}, {"ComponentID", 4}, {"Description", "Base"}});
    }
    std::int32_t lampsId = 0;
    std::int32_t deskId = 0;
    Texts told;
};

TEST_F(CadChecks, OptionsReportListsEachComponentWithoutADefault)
{
    lamps();
    // Component 4 has a default; 3 has none and is the last group.
    add("tblOptions", {{"ProductID", 12}, {"ComponentID", 4}, {"ChoiceID", 1}, {"DefaultFlag", 0}});
    add("tblOptions", {{"ProductID", 12}, {"ComponentID", 4}, {"ChoiceID", 2}, {"DefaultFlag", 1}});
    add("tblOptions", {{"ProductID", 12}, {"ComponentID", 3}, {"ChoiceID", 3}, {"DefaultFlag", 0}});
    add("tblOptions", {{"ProductID", 12}, {"ComponentID", 3}, {"ChoiceID", 4}, {"DefaultFlag", 0}});
    WriteOptionsReport(db, "C:\\Cat", collect());
    // Base is absent since its second choice carries the default. Shade has two choices without
    // one, yet gets a single line. The item lies in Desk, but the line names the top category
    // Lamps with its id 5.
    EXPECT_EQ(report("Options.txt"), "\r\n\r\n12 AB1 Lamps 5Shade 3\r\n");
    EXPECT_TRUE(told.empty());
}

TEST_F(CadChecks, OptionsReportTellsLostItemsAndComponents)
{
    lamps();
    add("tblOptions", {{"ProductID", 99}, {"ComponentID", 3}, {"DefaultFlag", 0}});
    add("tblOptions", {{"ProductID", 12}, {"ComponentID", 7}, {"DefaultFlag", 0}});
    add("tblOptions", {{"ProductID", 12}, {"ComponentID", 4}, {"DefaultFlag", 0}});
    WriteOptionsReport(db, "C:\\Cat", collect());
    // Component 7 has no row in tblComponentRange and item 99 none in tblProduct, so both are told
    // and stay out of the file. The message for item 12 comes first although the row of item 99
    // was added first.
    EXPECT_EQ(told, (Texts{"Lost Compnet record for 7In Range Lamps", "DefaultsError did not get product range for 99"}));
    EXPECT_EQ(report("Options.txt"), "\r\n\r\n12 AB1 Lamps 5Base 4\r\n");
}

TEST_F(CadChecks, ComponentsReportFindsLostRecordsAndMissingDrawings)
{
    lamps();
    cad::testing::placeCategory(db, lampsId, "C:\\Cat\\Lamps");
    paths::createDirectories("C:\\Cat\\Lamps\\Acadr13\\Cmpnts");
    paths::createDirectories("C:\\Cat\\Acadr13");
    // Only shade.dwg and common.dwg exist, so knob.dwg and lid.dwg are the drawings to be found
    // missing.
    paths::writeFileAtomically("C:\\Cat\\Lamps\\Acadr13\\Cmpnts\\shade.dwg", "x");
    paths::writeFileAtomically("C:\\Cat\\Acadr13\\common.dwg", "x");

    add("tblAutodesk", {{"ProductID", 12}, {"PartID", 1}, {"FileName", "shade.dwg"}});
    add("tblAutodesk", {{"ProductID", 12}, {"PartID", 2}, {"FileName", "knob.dwg"}});
    // Item 40 has no product row, which gives the lost product line.
    add("tblAutodesk", {{"ProductID", 40}, {"PartID", 1}, {"FileName", "gone.dwg"}});
    add("tblCompDrawings", {{"RangeID", 5}, {"ComponentID", 3}, {"Version", 1}, {"File", "shade.dwg"}, {"RangeFl", 0}});
    add("tblCompDrawings", {{"RangeID", 5}, {"ComponentID", 3}, {"Version", 2}, {"File", "lid.dwg"}, {"RangeFl", 0}});
    // A drawing of the whole catalogue lies below the catalogue's Acadr13.
    add("tblCompDrawings", {{"RangeID", 5}, {"ComponentID", 4}, {"Version", 1}, {"File", "common.dwg"}, {"RangeFl", 1}});
    // Range 77 was given no location, which gives the last line of the report.
    add("tblCompDrawings", {{"RangeID", 77}, {"ComponentID", 1}, {"Version", 1}, {"File", "x.dwg"}, {"RangeFl", 0}});
    WriteComponentsReport(db, "C:\\Cat", "C:\\Cat");
    EXPECT_EQ(report("Components.txt"),
              "\r\n\r\nLost Component Drawing Record for 12 AB1 Desk lamp Comp File = knob.dwg\r\n"
              "\r\n\r\nLost Product Record for 40\r\n"
              "\r\n\r\nMissing Component drawing C:\\Cat\\Lamps\\Acadr13\\Cmpnts\\lid.dwg\r\n"
              "\r\n\r\nNo Range Location Record for Range 1577\r\n");
}

TEST_F(CadChecks, UnreferencedReportNamesDrawingsNoItemUses)
{
    lamps();
    cad::testing::placeCategory(db, lampsId, "C:\\Cat\\Lamps");
    paths::createDirectories("C:\\Cat\\Lamps\\AcadR13\\Cmpnts");
    // One file for each case: used.dwg belongs to an item, spare.dwg only to a component,
    // stray.dwg to nothing, and notes.txt is no drawing and must stay out of the report.
    for (const char* f : {"used.dwg", "spare.dwg", "stray.dwg", "notes.txt"})
        paths::writeFileAtomically(std::string("C:\\Cat\\Lamps\\AcadR13\\Cmpnts\\") + f, "x");
    add("tblAutodesk", {{"ProductID", 12}, {"PartID", 1}, {"FileName", "used.dwg"}});
    add("tblCompDrawings", {{"RangeID", 5}, {"ComponentID", 3}, {"Version", 1}, {"File", "spare.dwg"},
                            {"Variant_Description", "Tall"}});
    WriteUnreferencedReport(db, "C:\\Cat");
    EXPECT_EQ(report("Unreferenced_Components.txt"),
              "Component Drawing Not Used C:\\Cat\\Lamps\\AcadR13\\Cmpnts\\spare.dwg\r\n"
              "\"Tall\" Version of  \"Shade\" in Lamps\r\n"
              "Component Drawing Not Referenced By Database C:\\Cat\\Lamps\\AcadR13\\Cmpnts\\stray.dwg\r\n");
}

// A check that fails half way leaves the old report as it was.
TEST_F(CadChecks, AFailedCheckKeepsTheOldReport)
{
    paths::writeFileAtomically("C:\\Cat\\Options.txt", "old");
    // Without the table the check cannot read its rows and throws, with the old file already in
    // place.
    db.execute("DROP TABLE tblOptions");
    EXPECT_THROW(WriteOptionsReport(db, "C:\\Cat", collect()), dao::Error);
    EXPECT_EQ(report("Options.txt"), "old");
    EXPECT_EQ(paths::listDirectory("C:\\Cat", "*.tmp*").size(), 0u);
}

TEST_F(CadChecks, MapPathIsStoredForAnExistingFolderOnly)
{
    // A value left from an earlier run would make the check below, that a refused path is not
    // stored, fail.
    settings::removeValue(settings::DataEntryKey, "MapStorePath");
    paths::createDirectory("C:\\Maps");
    EXPECT_EQ(StoreMapPath("").outcome, MapPathOutcome::Empty);
    const MapPath missing = StoreMapPath("C:\\Nowhere");
    EXPECT_EQ(missing.outcome, MapPathOutcome::NotAFolder);
    // The closing backslash is added even to a refused path, and the handler shows that text in
    // its box.
    EXPECT_EQ(missing.text, "C:\\Nowhere\\");
    EXPECT_FALSE(settings::value(settings::DataEntryKey, "MapStorePath"));
    const MapPath stored = StoreMapPath("C:\\Maps");
    EXPECT_EQ(stored.outcome, MapPathOutcome::Stored);
    EXPECT_EQ(stored.text, "C:\\Maps\\");
    EXPECT_EQ(settings::value(settings::DataEntryKey, "MapStorePath"), "C:\\Maps\\");
    // Storing has to update the saved setting and the running program's copy alike.
    EXPECT_EQ(core::globals().CadMapDir, "C:\\Maps\\");
}

}  // namespace
}  // namespace orv::utilities
