/*
 * Tests the members that write numbered insert records for a catalogue item, read them back, and
 * hand drawings to the CAD program. Members are reached through call, which yields the reply as a
 * list, or directly as fixture methods; both work on the same state: sixteen insert points, a
 * name, a choice, an open recordset and the global cadLink and appState. The tests check that
 * state together with catalogue rows, prompter messages and recorded host steps. Order matters
 * throughout: points and name are set before a record is created, and a recordset is opened before
 * it is stepped.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "authoring/cad/batchqueues.h"
#include "authoring/cad/cadcodes.h"
#include "authoring/cad/insertrecords.h"
#include "authoring/cad/tests/cadclienttest.h"
#include "platform/dao/writelock.h"
#include "platform/testsupport/rows.h"
#include "platform/testsupport/secondauthor.h"

namespace orv::cad {
namespace {

using Texts = std::vector<std::string>;
using testing::answered;
using testing::Call;
using testing::n;
using testing::spinUntil;

// Helpers that look at the catalogue directly through db, so what a member stored is checked
// without relying on another member to read it back.
class InsertMembers : public testing::CadClientTest {
protected:
    // Every row of a table as "PartID:field" in PartID order.
    std::vector<std::string> rows(const std::string& table, const char* field)
    {
        // The ORDER BY makes the result comparable to a fixed list, whatever order the rows were
        // added in.
        auto rs = db.openRecordset("SELECT * FROM " + table + " ORDER BY PartID", dao::RecordsetType::Snapshot);
        std::vector<std::string> out;
        for (; !rs.eof(); rs.moveNext())
            out.push_back(rs.field("PartID").toText() + ":" + rs.field(field).toText());
        return out;
    }
    std::string counter()
    {
        auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = '00_1A'", dao::RecordsetType::Snapshot);
        return rs.eof() ? "<none>" : rs.field("IntVal").toText() + " '" + rs.field("StrVal").toText() + "'";
    }
    void insertRow(int part, const std::string& file)
    {
        // Adds a record without touching the item's counter, which lets a test put a row where the
        // next numbered record would go.
        addRow("tblAutodesk", {{"ProductID", itemId}, {"PartID", part}, {"FileName", file}});
    }
};

TEST_F(InsertMembers, RecordsNumberedFromTheItemsCounter)
{
    // Gives the sixteen points distinct values, 10 to 25, so a swapped or shifted matrix field
    // would show up.
    for (int k = 0; k < 16; ++k)
        call("SetInsertPoint", {n(k), QVariant::fromValue(10.0 + k)});
    // The name is set once and serves both records below, so creating a record does not use it up.
    call("SetInsertName", {QStringLiteral("X")});
    call("CreateInsertRecord");
    call("CreateInsertRecord");
    call("SetInsertChoiceID", {QVariant::fromValue(7)});
    call("CreateInsertProduct");
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // further macro arguments.
    EXPECT_EQ(rows("tblAutodesk", "FileName"), (Texts{"1:X", "2:X"}));
    // The two tables share one counter: the records above took 1 and 2, so the first product row
    // gets PartID 3.
    EXPECT_EQ(rows("tblInsertedProducts", "ChoiceId"), Texts{"3:7"});
    // The counter holds the next free number, here 4 after three rows, with a single blank as its
    // text.
    EXPECT_EQ(counter(), "4 ' '");
    auto rs = db.openRecordset("SELECT * FROM tblInsertedProducts", dao::RecordsetType::Snapshot);
    // The points fill the matrix row by row, from zero-based index to one-based field names.
    // Array2_3 is index (2 - 1) * 4 + (3 - 1) = 6 and holds 10 + 6 = 16.
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            const std::string f = "Array" + std::to_string(r) + "_" + std::to_string(c);
            EXPECT_EQ(rs.field(f).toDouble(), 10.0 + (r - 1) * 4 + (c - 1)) << f;
        }
    }

    // Outside the matrix: a message, nothing stored, 0 read.
    call("SetInsertPoint", {n(16), QVariant::fromValue(1.5)});
    // The trailing 9 is the error number, appended to the text with no separator; the other
    // trapped errors checked here end the same way.
    EXPECT_EQ(prompter.messageTexts(), Texts{"SetInsertPoint Error Subscript out of range9"});
    EXPECT_EQ(call("GetInsertPoint", {n(16)}),
              (QVariantList{QVariant::fromValue(0.0), n(16)}));
    // The failed write to index 16 must not have disturbed a neighbouring point.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(GetInsertPoint(static_cast<std::int16_t>(k)), 10.0 + k);

    // In-out arguments echo after the result.
    EXPECT_EQ(call("GetInsertPoint", {n(2)}),
              (QVariantList{QVariant::fromValue(12.0), n(2)}));
    // The reply holds just the echoed argument, as this member has no result to put in front of
    // it.
    EXPECT_EQ(call("CheckSetMap", {n(3)}), QVariantList{n(3)});
}

TEST_F(InsertMembers, AFailedRowLeavesTheCounterAlone)
{
    // With no counter row yet, numbering starts at 1, so this row occupies the very PartID the new
    // record will ask for.
    insertRow(1, "taken");
    SetInsertName("Y");
    CreateInsertRecord();
    // ASSERT, not EXPECT: the next line indexes the first message, which must exist.
    ASSERT_EQ(prompter.messageTexts().size(), 1u);
    // rfind with position 0 matches at the start alone, so this is a prefix test that leaves the
    // rest of the error text open.
    EXPECT_EQ(prompter.messageTexts()[0].rfind(" CreateInsertRecord ", 0), 0u) << prompter.messageTexts()[0];
    EXPECT_EQ(counter(), "<none>");
    EXPECT_EQ(rows("tblAutodesk", "FileName"), Texts{"1:taken"});
}

// A matrix field the table lacks is told, and the row is kept; the box
// comes once the row is committed, not while the catalogue is locked.
TEST_F(InsertMembers, AFieldThatCannotBeStoredIsToldAfterTheCommit)
{
    db.execute("ALTER TABLE tblAutodesk DROP COLUMN [Array4_4]");
    std::vector<bool> locked;
    // Notes at the moment a box comes up whether a write transaction is open; checking after the
    // call returned would prove nothing.
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) { locked.push_back(dao::writeTransactionOpen()); });
    SetInsertName("Z");
    CreateInsertRecord();
    ASSERT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_EQ(prompter.messageTexts()[0].rfind("SaveInsertRecord ", 0), 0u) << prompter.messageTexts()[0];
    // One entry that is false: a single box was shown, and no write transaction was open at that
    // time.
    EXPECT_EQ(locked, std::vector<bool>{false});
    EXPECT_EQ(rows("tblAutodesk", "FileName"), Texts{"1:Z"});
    EXPECT_EQ(counter(), "2 ' '");
}

// The box of a member called by the CAD program is up while a second
// author's process commits to the same catalogue: the caller has its answer
// and the member's transaction has ended before the box shows.
TEST_F(InsertMembers, AnotherProcessCommitsWhileTheMembersBoxIsUp)
{
    db.execute("ALTER TABLE tblAutodesk DROP COLUMN [Array4_4]");
    orv::testing::SecondAuthor other("C:\\Cat\\cat.mdb");
    ASSERT_TRUE(other.opened());
    // Must be armed before the member is called, since the box that triggers the commit comes out
    // of that call.
    other.commitWhenABoxComesUp(prompter);
    call("SetInsertName", {QStringLiteral("Z")});
    EXPECT_EQ(call("CreateInsertRecord"), QVariantList{});
    // The reply precedes the box, so the other process may not have committed yet when call
    // returns.
    ASSERT_TRUE(spinUntil([&] { return other.committed().has_value(); }));
    EXPECT_EQ(other.committed(), 2);
    EXPECT_TRUE(other.finish());
    ASSERT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_EQ(prompter.messageTexts()[0].rfind("SaveInsertRecord ", 0), 0u) << prompter.messageTexts()[0];
    EXPECT_EQ(rows("tblAutodesk", "FileName"), Texts{"1:Z"});
    auto second = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = 'SecondAuthor'",
                                   dao::RecordsetType::Snapshot);
    EXPECT_FALSE(second.eof());
}

TEST_F(InsertMembers, MatrixLoadedFromTheRecords)
{
    // Two records with different matrices are stored: P1 holds 0 to -15, P2 holds 99 throughout.
    for (int k = 0; k < 16; ++k)
        SetInsertPoint(static_cast<std::int16_t>(k), -1.0 * k);
    SetInsertName("P1");
    CreateInsertRecord();
    for (int k = 0; k < 16; ++k)
        SetInsertPoint(static_cast<std::int16_t>(k), 99);
    SetInsertName("P2");
    CreateInsertRecord();
    // Overwrites the points in memory with a third value, so the values read below can come from
    // nowhere but the records.
    for (int k = 0; k < 16; ++k)
        SetInsertPoint(static_cast<std::int16_t>(k), 0.25);

    // Finding records also places the recordset on the first one; SetUpInsert then loads the
    // matrix from the current record.
    EXPECT_EQ(call("GetCompsForInsertProduct", {QVariant::fromValue(itemId)}), QVariantList{n(1)});
    call("SetUpInsert");
    EXPECT_EQ(GetInsertPoint(15), -15.0);
    EXPECT_EQ(call("GetBuildBlockName"), QVariantList{QStringLiteral("P1")});
    EXPECT_EQ(call("MoveNextComp"), QVariantList{n(1)});
    call("SetUpInsert");
    EXPECT_EQ(GetInsertPoint(3), 99.0);
    // 1 means the step reached another record, 0 that the records have run out.
    EXPECT_EQ(call("MoveNextComp"), QVariantList{n(0)});
    EXPECT_EQ(core::cadLink().CadModelProductID, itemId);
    EXPECT_EQ(call("GetProdCompDbName"), QVariantList{QStringLiteral("00_1A")});
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

TEST_F(InsertMembers, BuildFileNameMakesTheRecordsItemCurrentForTheBatchWindow)
{
    core::appState().CurrentCatalogue.CatDrive = "C";
    core::appState().CurrentCatalogue.CatDir = "Cat";
    auto loc = db.openRecordset("tblRangeLocation");
    loc.addNew();
    // The new row's ID is read before update, while the row is still being added, because the
    // range row below has to point to it.
    const std::int32_t location = loc.field("LocationID").toInt();
    loc.setField("Path", "C:\\Cat\\Lamps");
    loc.update();
    auto range = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps});
    range.edit();
    range.setField("LocationID", location);
    range.update();
    const std::int32_t other = item(lamps, "2B");
    setDbName(other, "00_2B");
    // The spelling differs in case from the tblCompDrawings row below, yet the two must match; the
    // path returned keeps this record's spelling.
    addRow("tblAutodesk", {{"ProductID", other}, {"PartID", 1}, {"FileName", "00_w.dwg"}});
    addRow("tblAutodesk", {{"ProductID", other}, {"PartID", 2}, {"FileName", "gone.dwg"}});
    addRow("tblCompDrawings", {{"RangeID", 0}, {"ComponentID", 1}, {"Version", 1}, {"File", "00_W.DWG"},
                               {"MapFlg", 1}, {"RangeFl", 1}});
    ASSERT_EQ(GetCompsForInsertProduct(other), 1);
    // While this flag is set the file name is still found, but the current item stays as it was.
    // With the flag at 0 the same call makes the record's item, 00_2B, current.
    core::cadLink().CadApplyFormActive = 1;
    EXPECT_EQ(GetBuildFilename(), "C:\\Cat\\AcadR13\\00_w.dwg");
    EXPECT_EQ(core::appState().CurrentItem.ItemProductID, itemId);
    core::cadLink().CadApplyFormActive = 0;
    EXPECT_EQ(GetBuildFilename(), "C:\\Cat\\AcadR13\\00_w.dwg");
    EXPECT_EQ(core::appState().CurrentItem.ItemDbName, "00_2B");
    ASSERT_EQ(MoveNextComp(), 1);
    // The second record's file has no tblCompDrawings row, so the answer is an empty name and a
    // message naming the file.
    EXPECT_EQ(GetBuildFilename(), "");
    EXPECT_EQ(prompter.messageTexts(), Texts{"Lost the file for Component gone.dwg"});
}

TEST_F(InsertMembers, RowsDeletedUnderTheOpenRecordsetAreAnError)
{
    insertRow(1, "A");
    insertRow(2, "B");
    EXPECT_EQ(call("GetCompsForInsertProduct", {QVariant::fromValue(itemId)}), QVariantList{n(1)});
    // The model check deletes the item's records while CadInsertRs is open.
    EXPECT_EQ(call("CheckMap"), QVariantList{n(2)});
    // The failure answers 0, the same as running out of records; the message is what tells the two
    // apart.
    EXPECT_EQ(call("MoveNextComp"), QVariantList{n(0)});
    EXPECT_EQ(prompter.messageTexts(), Texts{"MoveNextComp Error Record is deleted.3167"});
    // The program runs on.
    EXPECT_EQ(call("GetProdName"), QVariantList{QStringLiteral("00_1A")});
}

TEST_F(InsertMembers, InsertedItemRecords)
{
    addRow("tblChoices", {{"ChoiceID", 5}, {"ProductID", itemId}});
    addRow("tblInsertedProducts", {{"ProductID", itemId}, {"PartID", 1}, {"ChoiceId", 5}});
    addRow("tblInsertedProducts", {{"ProductID", itemId}, {"PartID", 2}, {"ChoiceId", 6}});

    // No recordset open yet: an error reply, and the service goes on.
    QString error;
    EXPECT_EQ(call("MoveNextProduct", {}, &error), QVariantList{});
    EXPECT_EQ(error, QStringLiteral("DataEntry.DataInterface.Error"));

    EXPECT_EQ(call("GetProdsForInsertProduct", {QVariant::fromValue(5)}), QVariantList{n(1)});
    EXPECT_EQ(call("GetInsertProductID"), QVariantList{QVariant::fromValue(itemId)});
    // The search was by choice 5, yet the next record carries choice 6: the choice leads to its
    // item, and the stepping then covers that item's records.
    EXPECT_EQ(call("MoveNextProduct"), QVariantList{n(1)});
    // Choice 6 has no row: -1 without a message, the choice taken all the same.
    EXPECT_EQ(call("GetInsertProductID"), QVariantList{QVariant::fromValue(-1)});
    EXPECT_EQ(call("GetProdCompChoiceId"), QVariantList{QVariant::fromValue(6)});
    EXPECT_EQ(call("MoveNextProduct"), QVariantList{n(0)});
    EXPECT_EQ(call("GetProdsForInsertProduct", {QVariant::fromValue(77)}), QVariantList{n(0)});

    // An item without insert records is still made the source.
    const std::int32_t other = item(lamps, "2B");
    setDbName(other, "00_2B");
    EXPECT_EQ(call("GetCompsForInsertProduct", {QVariant::fromValue(other)}), QVariantList{n(0)});
    // The result 0 does not mean nothing happened: the source item and its name have moved to the
    // new item.
    EXPECT_EQ(core::cadLink().CadModelProductID, other);
    EXPECT_EQ(core::cadLink().CadProdCompDbName, "00_2B");
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

TEST_F(InsertMembers, DataMembersAndTheirFailures)
{
    core::ItemState& item = core::appState().CurrentItem;
    item.ImageFileOption = 3;  // as the start procedure leaves it
    EXPECT_EQ(call("GetOption"), QVariantList{n(3)});

    core::cadLink().CadDrawingFile = "";
    EXPECT_EQ(call("GetLoadFileName"), QVariantList{QString()});
    paths::writeFileAtomically("C:\\Cat\\Lamps\\AcadR13\\00_1A.dwg", "x");
    core::cadLink().CadDrawingFile = "C:\\Cat\\Lamps\\AcadR13\\00_1A.dwg";
    EXPECT_EQ(call("GetLoadFileName"), QVariantList{QStringLiteral("C:\\Cat\\Lamps\\AcadR13\\00_1A.dwg")});
    // The same path with its file deleted answers an empty name, so the stored name counts only
    // while the file exists.
    paths::deleteFile("C:\\Cat\\Lamps\\AcadR13\\00_1A.dwg");
    EXPECT_EQ(call("GetLoadFileName"), QVariantList{QString()});

    item.ItemZoom = std::numeric_limits<double>::quiet_NaN();
    // A zoom that is not a number falls back to 1 and leaves the Overflow message checked below.
    EXPECT_EQ(call("GetZf"), QVariantList{QVariant::fromValue(1.0)});
    item.ItemZoom = 0.5;
    EXPECT_EQ(call("GetZf"), QVariantList{QVariant::fromValue(0.5)});
    EXPECT_EQ(call("Get_X"), QVariantList{QVariant::fromValue(0.0)});
    EXPECT_EQ(call("CompInBlock", {QStringLiteral("blk")}),
              (QVariantList{n(100), QStringLiteral("blk")}));
    EXPECT_EQ(item.CadBlockName, "blk");
    call("SetUpMapForComp", {n(4)});
    // Messages are compared in call order; GetZf with the valid 0.5 and CompInBlock add none.
    EXPECT_EQ(prompter.messageTexts(), (Texts{"GetZf Error Overflow6", "Get_X Error Control 'txt_X' not found730",
                                              "SetUpMapForComp: Failed to  Read Default Material"}));

    // The members without a trap answer a failure as an error reply (here
    // the host has no Insert Point dialog).
    QString error;
    EXPECT_EQ(call("GetTgaOpt"), QVariantList{n(0)});
    EXPECT_EQ(call("GetLinePointFromUser", {QStringLiteral("p"), 0.0, 10.0, 100.0}, &error), QVariantList{});
    EXPECT_EQ(error, QStringLiteral("DataEntry.DataInterface.Error"));
}

// The batch window as the builders see it.
class BatchWindow : public BatchQueueWindow {
public:
    std::string zoom = "1.5";
    std::vector<std::string> shown;
    std::string ZoomText() override { return zoom; }
    void HideCadButtonsShowing(const char* button) override { shown.emplace_back(button); }
};

TEST_F(InsertMembers, ExportQueueThroughTheClient)
{
    core::appState().RegPaths.RegDbDrive = "C";
    core::appState().RegPaths.RegDbPath = "Cat";
    paths::writeFileAtomically("C:\\Cat\\Lights.dwg", "scene");
    paths::createDirectory("C:\\Cat\\Lamps\\3DSFILES");
    BatchWindow window;

    // GetInsert does not answer until there is work, so it is sent without blocking the test. The
    // pointer lets a later request take this one's place.
    auto waiting = std::make_unique<Call>(bus->address(), QStringLiteral("GetInsert"));
    // The queue is started once the service holds the waiting request, so that this request
    // receives the first code.
    ASSERT_TRUE(spinUntil([&] { return service->waiting(); }));
    QueueBatch3dsExport(window);
    // One export takes three requests in turn: open the drawing, inserts ready, export. The file
    // name to load is fetched between the first and second.
    EXPECT_EQ(answered(*waiting), code::OpenDrawing);
    EXPECT_EQ(call("GetLoadFileName"), QVariantList{QStringLiteral("C:\\Cat\\Lights.dwg")});
    Call second(bus->address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(second), code::InsertsReady);
    Call third(bus->address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(third), code::Export3ds);
    // A fourth request finds the queue finished and waits again, which is the state the checks
    // below look at.
    waiting = std::make_unique<Call>(bus->address(), QStringLiteral("GetInsert"));
    ASSERT_TRUE(spinUntil([&] { return service->waiting(); }));
    EXPECT_EQ(window.shown, Texts{"cmdExport"});
    EXPECT_EQ(host.steps, (Texts{"ShowCadButtons", "DoFileLoad", "SetUpInsert", "ShowCadButtons"}));
    Texts folders = paths::listDirectory("C:\\Cat\\Lamps", "*", paths::Directories);
    // Sorted so the comparison does not depend on the order in which the directory is listed.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (Texts{"3DSFILES", "AcadR13"}));
    // Ends the outstanding wait, which answers 0, so no request is left hanging when the test
    // finishes.
    core::ReleaseCadWait(code::ReturnToCad);
    EXPECT_EQ(answered(*waiting), 0);
}

}  // namespace
}  // namespace orv::cad
