/*
 * Checks how a reset, an edit and a keyword step move the Seekmill state in the catalogue row, in
 * the publishing sets and in the global copy. The fixture opens a new database as the current
 * catalogue, and its helpers write and read the rows directly, so the tests see what was stored
 * and not just what is in memory. With CurSeekmillPubSetId at 0 the global copy follows the
 * catalogue row; with a set's id it follows that set. The expected results stand in tables indexed
 * by the state before and by the event.
 */
#include "authoring/core/seekmillstate.h"

#include <optional>

#include "authoring/core/appstate.h"
#include "authoring/schema/tables.h"
#include "corefixture.h"

namespace orv::core::testing {
namespace {

// The order matters: the enumerators are cast to int to pick the column in the tables of expected
// states.
enum class Event { Reset, Edit, Step };

void run(Event e)
{
    switch (e) {
    case Event::Reset: SetSeekmillState(true); break;
    case Event::Edit: SetSeekmillState(false); break;
    case Event::Step: StepSeekmillState(); break;
    }
}

const char* name(Event e)
{
    switch (e) {
    case Event::Reset: return "SetSeekmillState(Reset)";
    case Event::Edit: return "SetSeekmillState(edit)";
    case Event::Step: return "StepSeekmillState";
    }
    return "";
}

class SeekmillStateTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        makeCatalogueDatabase(temp.windowsPath() + "\\cat.mdb");
        db() = open(temp.windowsPath() + "\\cat.mdb");
    }
    // This is a reference into the application state, so assigning to it changes the database that
    // the tested functions work on.
    static dao::Database& db() { return appState().CurrentCatalogue.CatDb; }

    // The catalogue row: nothing when it is missing.
    static std::optional<int> catalogueRow()
    {
        dao::Recordset rs = db().openRecordset("SELECT * FROM tblParams WHERE Parameter = 'SeekmillState'");
        if (rs.eof())
            return std::nullopt;
        return rs.field("IntVal").toInt();
    }
    static void setCatalogueRow(std::optional<int> value)
    {
        // The old row is deleted before a new one is added, so repeated calls leave no duplicate,
        // and nullopt leaves no row.
        dao::Recordset rs = db().openRecordset("SELECT * FROM tblParams WHERE Parameter = 'SeekmillState'");
        if (!rs.eof())
            rs.deleteRecord();
        if (!value)
            return;
        rs.addNew();
        rs.setField("Parameter", "SeekmillState");
        rs.setField("IntVal", *value);
        rs.update();
    }
    static void addSet(int id, const std::string& setName, std::optional<int> state)
    {
        dao::Recordset rs = db().openRecordset("tblPublishingSets");
        rs.addNew();
        rs.setField("PubSetId", id);
        rs.setField("SetName", setName);
        rs.setField("SeekmillState", state ? dao::Value(*state) : dao::Value());
        rs.update();
    }
    // The set must exist, as the end of the recordset is not checked.
    static int setState(int id)
    {
        dao::Recordset rs = db().openRecordset("SELECT * FROM tblPublishingSets WHERE PubSetId = ?", {dao::Value(id)});
        return rs.field("SeekmillState").toInt();
    }
};

// State 0 stays 0 under every event. State 2 goes to 3 on an edit but to 1 on a step; from 3 an
// edit changes nothing and a step gives 0.
TEST_F(SeekmillStateTest, CatalogueRowTransitions)
{
    // Rows: the stored state before; columns: Reset, edit, keyword step.
    const int after[4][3] = {
        {0, 0, 0},
        {0, 1, 1},
        {0, 3, 1},
        {0, 3, 0},
    };
    for (int before = 0; before < 4; ++before) {
        for (Event e : {Event::Reset, Event::Edit, Event::Step}) {
            SCOPED_TRACE(std::string(name(e)) + " from " + std::to_string(before));
            setCatalogueRow(before);
            globals().CurSeekmillState = static_cast<std::int16_t>(before);
            globals().CurSeekmillPubSetId = 0;
            run(e);
            const int expected = after[before][static_cast<int>(e)];
            EXPECT_EQ(catalogueRow(), expected);
            EXPECT_EQ(globals().CurSeekmillState, expected);
        }
    }
}

TEST_F(SeekmillStateTest, MissingCatalogueRowReadsAsZeroAndIsNotWritten)
{
    for (Event e : {Event::Reset, Event::Edit, Event::Step}) {
        SCOPED_TRACE(name(e));
        setCatalogueRow(std::nullopt);
        globals().CurSeekmillState = 2;  // out of step with the database
        run(e);
        EXPECT_EQ(catalogueRow(), std::nullopt);
        // Starting from the global 2 would give 3 on an edit and 1 on a step, so 0 shows that the
        // database decides.
        EXPECT_EQ(globals().CurSeekmillState, 0);
    }
}

TEST_F(SeekmillStateTest, PublishingSetTransitions)
{
    // Sets standing at 0, 1, 2, 3 and with no value; columns: Reset, edit,
    // keyword step.
    const std::optional<int> before[] = {0, 1, 2, 3, std::nullopt};
    // Unlike the catalogue row, a set at 1 falls to 0 on an edit or a step; only a set at 2 moves
    // on, to 3 or 1.
    const int after[5][3] = {
        {0, 0, 0},
        {0, 0, 0},
        {0, 3, 1},
        {0, 0, 0},
        {0, 0, 0},
    };
    for (Event e : {Event::Reset, Event::Edit, Event::Step}) {
        SCOPED_TRACE(name(e));
        // The same ids are used in each pass, so the sets left by the previous event have to go
        // first.
        for (dao::Recordset all = db().openRecordset("tblPublishingSets"); !all.eof(); all.moveNext())
            all.deleteRecord();
        // Names run against the ids: id 1 is "Set 5" and id 5 is "Set 1".
        for (int i = 0; i < 5; ++i)
            addSet(i + 1, "Set " + std::to_string(5 - i), before[i]);
        setCatalogueRow(1);
        globals().CurSeekmillState = 1;
        run(e);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(setState(i + 1), after[i][static_cast<int>(e)]) << "set standing at index " << i;
    }
}

TEST_F(SeekmillStateTest, SelectedSetDoesNotMoveTheCatalogueRow)
{
    // The Publish tab works on set 4, which stands at 2; the catalogue row
    // stands at 0 and must stay there.
    setCatalogueRow(0);
    addSet(4, "Showroom", 2);
    globals().CurSeekmillPubSetId = 4;
    globals().CurSeekmillState = 2;

    SetSeekmillState(false);
    EXPECT_EQ(catalogueRow(), 0);
    EXPECT_EQ(setState(4), 3);
    EXPECT_EQ(globals().CurSeekmillState, 3);

    // The step starts from the 3 that the edit has just stored in the set, and so ends at 0.
    StepSeekmillState();
    EXPECT_EQ(catalogueRow(), 0);
    EXPECT_EQ(setState(4), 0);
    EXPECT_EQ(globals().CurSeekmillState, 0);
}

TEST_F(SeekmillStateTest, DatabaseWithoutPublishingSetsChangesTheCatalogueRowOnly)
{
    db().close();
    {
        // The inner block lets go of the creating handle before the file is opened again as the
        // current catalogue.
        dao::Database bare = dao::Database::create(temp.windowsPath() + "\\bare.mdb", dao::defaultConnect());
        bare.execute(schema::createText(schema::Table::tblParams));
    }
    db() = open(temp.windowsPath() + "\\bare.mdb");
    setCatalogueRow(2);
    globals().CurSeekmillState = 2;
    EXPECT_NO_THROW(SetSeekmillState(false));
    EXPECT_EQ(catalogueRow(), 3);
    EXPECT_NO_THROW(StepSeekmillState());
    EXPECT_EQ(catalogueRow(), 0);
    // The missing table must pass silently, without a message to the author.
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(SeekmillStateTest, LoadReadsTheCatalogueRow)
{
    // A set id left from earlier work must be cleared by the load, even when the catalogue row is
    // missing.
    globals().CurSeekmillPubSetId = 3;
    setCatalogueRow(std::nullopt);
    LoadCurSeekmillState(db());
    EXPECT_EQ(globals().CurSeekmillState, 0);
    EXPECT_EQ(globals().CurSeekmillPubSetId, 0);
    setCatalogueRow(2);
    LoadCurSeekmillState(db());
    EXPECT_EQ(globals().CurSeekmillState, 2);
}

}  // namespace
}  // namespace orv::core::testing
