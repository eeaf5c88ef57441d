// The sample's materials as the components and materials window lists and
// shows them: every finish the sample's components offer is in the window's
// material list, a colour material that passes the editor's checks.

#include <set>

#include <gtest/gtest.h>

#include "authoring/app/sample/samplecatalogue.h"
#include "authoring/components/materialeditor.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace orv::app::sample {
namespace {

// Makes a small sample, opens its database read-only and checks the materials in two passes. The
// first pass reads back each listed material, puts it through the editor's check and gathers its
// id and short description. The second collects the material ids found in the range and option
// tables and looks each up among the ids of the first, so the passes can't be swapped.
TEST(SampleMaterials, AreListedAndShownAsTheMaterialEditorMakesThem)
{
    orv::testing::TempDir folder;
    // The fixed seed makes each run check the same catalogue; the subfolder need not exist, as the
    // call creates it.
    const SampleCatalogue made = makeSampleCatalogue(folder.path() / "sample", {.items = 20, .seed = 3});
    dao::Database db = dao::Database::open(paths::fromNative(made.database.string()),
                                           {.exclusive = false, .readOnly = true}, dao::defaultConnect());

    const std::vector<components::MaterialListEntry> listed = components::MaterialListEntries(db);
    std::set<std::int32_t> listedIds;
    std::set<std::string> names;
    for (const components::MaterialListEntry& e : listed) {
        SCOPED_TRACE(e.MaterialName);
        listedIds.insert(e.MaterialID);
        names.insert(e.ShortDescription);
        const components::StoredMaterial m = components::ReadMaterial(db, e.MaterialID);
        // Ends the whole test, not just this turn of the loop, so the fields below are read only
        // from a material that was found.
        ASSERT_TRUE(m.found);
        EXPECT_TRUE(m.colour.has_value());
        EXPECT_FALSE(m.map.has_value());
        components::MaterialEntry shown{.LibraryName = m.MaterialName, .byBitmap = false,
                                        .ManuRef = m.ManuFacturersIdentifier, .ShortDesc = m.ShortDescription,
                                        .Xdim = "", .Ydim = ""};
        // The check returns a value when it objects, so an empty result means the entry is
        // accepted.
        EXPECT_FALSE(components::CheckMaterialEntry(shown).has_value()) << "an edit and update would be refused";
    }
    // Comparing sets ignores list order, but a missing or an extra description fails.
    EXPECT_EQ(names, (std::set<std::string>{"Natural oak", "Dark walnut", "Brushed steel", "Polished brass",
                                            "Chalk white", "Charcoal", "Sage green", "Navy blue"}));

    // Every material the components offer or the items take is one of them.
    std::set<std::int32_t> offered;
    // Both queries name their column ChoiceID, so one loop reads either, and the set merges ids
    // found in both.
    for (const char* query : {"SELECT tblMaterialForRange.ChoiceID FROM tblMaterialForRange INNER JOIN tblChoices "
                              "ON tblMaterialForRange.ChoiceID = tblChoices.ChoiceID WHERE tblChoices.ChoiceFlag = 1",
                              "SELECT tblOptions.ChoiceID FROM tblOptions INNER JOIN tblChoices "
                              "ON tblOptions.ChoiceID = tblChoices.ChoiceID WHERE tblChoices.ChoiceFlag = 1"})
        for (dao::Recordset rs = db.openRecordset(query, dao::RecordsetType::Snapshot); !rs.eof(); rs.moveNext())
            offered.insert(rs.field("ChoiceID").toInt());
    // With no ids the loop below would pass without checking anything.
    EXPECT_FALSE(offered.empty());
    for (const std::int32_t id : offered)
        EXPECT_TRUE(listedIds.count(id)) << "material " << id << " is offered but not listed";
}

}  // namespace
}  // namespace orv::app::sample
