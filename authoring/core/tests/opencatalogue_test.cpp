/*
 * Tests OpenCatalogue(), which takes a row of the master list, works out the local path of the
 * catalogue database, opens it and makes it the current catalogue, and IsRangeInPubSet(), which
 * looks up ranges in that database. The fixture opens a master database and each test adds the row
 * it needs. The answers to the boxes are queued before the call, because the prompter gives them
 * while OpenCatalogue() runs. Afterwards the tests check the catalogue state, the boxes shown and
 * the stored row, which may have been kept, changed or deleted.
 */
#include "authoring/core/opencatalogue.h"

#include <QProcess>
#include <sys/stat.h>

#include "authoring/core/appstate.h"
#include "corefixture.h"
#include "platform/paths/paths.h"

namespace orv::core::testing {
namespace {

// The master database lies in the temp folder, whose Windows path is on Z:, and Z is also the
// registered drive. A test that wants another drive letter sets up Q: itself.
class OpenCatalogueTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        makeCatalogueDatabase(temp.windowsPath() + "\\manufact.mdb");
        master = open(temp.windowsPath() + "\\manufact.mdb");
        appState().MasterDb = master;
        appState().RegPaths.RegDbDrive = "Z";
    }
    void TearDown() override
    {
        // The root of Q: belongs to the process, not to the test, so it is removed after each
        // test, whether or not that test set it.
        paths::removeDriveRoot('Q');
        master.close();
        CoreTest::TearDown();
    }

    // Adds the catalogue's row to the master list.
    void addRow(const std::string& directory, const std::string& dbName = "lamps.mdb")
    {
        dao::Recordset rs = master.openRecordset("tblCatlogueData");
        rs.addNew();
        rs.setField("ManufacturerID", 5);
        rs.setField("Ident", "LP_");
        rs.setField("DbName", dbName);
        rs.setField("CatalogueName", "Lamps");
        rs.setField("Directory", directory);
        rs.update();
    }
    // Each call opens a new recordset on the one row that addRow() makes, so a check after
    // OpenCatalogue() sees what is stored and not an earlier copy.
    dao::Recordset row() { return master.openRecordset("SELECT * FROM tblCatlogueData WHERE ManufacturerID = 5"); }
    int rowCount() { return master.openRecordset("tblCatlogueData", dao::RecordsetType::Snapshot).recordCount(); }
    std::string storedDirectory() { return row().field("Directory").toText(); }

    // A Windows-form folder below the temp folder, created.
    std::string folder(const std::string& name)
    {
        // Can be called again with the same name: it then gives the same path, which the tests use
        // to spell out the path they expect.
        const std::string f = temp.windowsPath() + "\\" + name;
        paths::createDirectories(f);
        return f;
    }

    dao::Database master;
};

TEST_F(OpenCatalogueTest, MakesTheRowTheCurrentCatalogue)
{
    // Q: is a drive whose root is a folder of the temp folder; the master
    // machine calls it K:.
    paths::setDriveRoot('Q', (temp.path() / "q").string());
    folder("q\\Cats\\Lamps");
    struct Case {
        const char* directory;
        const char* localMap;  // nullptr: identity
        const char* regDrive;
        const char* catDrive;
        const char* catDir;
        const char* fullPath;
        const char* mapsPath;
    };
    // The asterisk stands for the registered drive, Q in that case. A drive map has 26 letters,
    // one for each drive of the master machine in order: K is the 11th letter and the 11th place
    // holds Q, so K:\Cats\Lamps opens from Q:. A catalogue in the root has an empty folder, and
    // its path must not get a second backslash.
    const Case cases[] = {
        {"Q:\\Cats\\Lamps", nullptr, "Z", "Q", "Cats\\Lamps", "Q:\\Cats\\Lamps\\lamps.mdb", "Q:\\Cats\\Lamps\\maps"},
        {"Q:\\", nullptr, "Z", "Q", "", "Q:\\lamps.mdb", "Q:\\maps"},
        {"*:\\Cats\\Lamps", nullptr, "Q", "Q", "Cats\\Lamps", "Q:\\Cats\\Lamps\\lamps.mdb", "Q:\\Cats\\Lamps\\maps"},
        {"K:\\Cats\\Lamps", "ABCDEFGHIJQLMNOPQRSTUVWXYZ", "Z", "Q", "Cats\\Lamps", "Q:\\Cats\\Lamps\\lamps.mdb",
         "Q:\\Cats\\Lamps\\maps"},
    };
    // These paths go through Q:, so its root has to be set and the folder made first.
    makeCatalogueDatabase("Q:\\Cats\\Lamps\\lamps.mdb");
    makeCatalogueDatabase("Q:\\lamps.mdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        // The row of the case before has to go, as it has the same ManufacturerID.
        for (dao::Recordset all = master.openRecordset("tblCatlogueData"); !all.eof(); all.moveNext())
            all.deleteRecord();
        addRow(c.directory);
        appState().RegPaths.RegDbDrive = c.regDrive;
        processDriveMaps().LocalDriveMap = c.localMap ? c.localMap : std::string(IdentityDriveMap);
        // Lowered for each case, so that the flag seen as true further down was raised by this
        // switch.
        globals().CatDbOpen = false;

        dao::Recordset r = row();
        ASSERT_TRUE(OpenCatalogue(r));
        const CatalogueState& cat = appState().CurrentCatalogue;
        EXPECT_EQ(cat.CatManufacturerID, 5);
        EXPECT_EQ(cat.CatName, "Lamps");
        EXPECT_EQ(cat.CatIdent, "LP_");
        EXPECT_EQ(cat.CatDbName, "lamps.mdb");
        EXPECT_EQ(cat.CatDrive, c.catDrive);
        EXPECT_EQ(cat.CatDir, c.catDir);
        EXPECT_EQ(cat.CatDbFullPath, c.fullPath);
        EXPECT_EQ(cat.CatMapsPath, c.mapsPath);
        EXPECT_TRUE(cat.CatDb.isOpen());
        EXPECT_EQ(cat.CatDb.name(), c.fullPath);
        EXPECT_TRUE(globals().CatDbOpen);
    }
    // No case may have shown a box or asked for anything.
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(OpenCatalogueTest, HandleClosedElsewhereDoesNotStallTheSwitch)
{
    makeCatalogueDatabase(folder("lamps") + "\\lamps.mdb");
    addRow(folder("lamps"));
    appState().CurrentCatalogue.CatDb = open(temp.windowsPath() + "\\manufact.mdb");
    // Leaves a closed handle while the flag next set claims that a catalogue is open. The switch
    // has to get past that mismatch and still open the new database.
    appState().CurrentCatalogue.CatDb.close();
    globals().CatDbOpen = true;

    dao::Recordset r = row();
    EXPECT_TRUE(OpenCatalogue(r));
    EXPECT_EQ(appState().CurrentCatalogue.CatDb.name(), folder("lamps") + "\\lamps.mdb");
}

TEST_F(OpenCatalogueTest, DatabaseHeldExclusivelyIsRefusedOnce)
{
    makeCatalogueDatabase(folder("lamps") + "\\lamps.mdb");
    addRow(folder("lamps"));
    // Stands for a handle that was in place before any switch; CatDbOpen is not raised for it.
    appState().CurrentCatalogue.CatDb = master;
    QProcess holder;
    holder.start(QStringLiteral(ORV_HOLD_EXCLUSIVE), {QString::fromStdString(folder("lamps") + "\\lamps.mdb")});
    // The helper prints once it has the database open, so waiting for its output makes sure that
    // the exclusive hold is there before OpenCatalogue() tries.
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();

    dao::Recordset r = row();
    const bool opened = OpenCatalogue(r);
    // Closing its input ends the helper and frees the file. This comes before the checks, so that
    // an ASSERT which leaves the test early does so after the helper has been told to stop.
    holder.closeWriteChannel();
    holder.waitForFinished(30000);

    EXPECT_FALSE(opened);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().title, "Opendatabase");
    EXPECT_EQ(prompter.lastMessage().text, "Another user has exclusive use of the database.\r\nTry again later.");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_FALSE(prompter.endRequested());
    EXPECT_FALSE(globals().CatDbOpen);
    // The start-up handle was not one the switch opened: it is still there.
    EXPECT_EQ(appState().CurrentCatalogue.CatDb.name(), master.name());
}

TEST_F(OpenCatalogueTest, LostDatabaseAnswers)
{
    using ui::Answer;
    // The folder exists but holds no database, so the opening fails for the file and not for the
    // folder.
    const std::string lost = folder("gone");
    const std::string moved = folder("moved");
    makeCatalogueDatabase(moved + "\\lamps.mdb");
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::optional<std::string> chosen;  // nothing: the file dialog is cancelled
        bool opened;
        bool rowKept;
        const char* directoryAfter;  // relative to the temp folder, stored form
    };
    const std::string tempRest = temp.windowsPath().substr(1);  // ":\tmp\orv-..."
    // The first answer is to "Find It Now". After No comes the question whether to delete the row,
    // and a second Yes there is the one way of these four that removes it. After Yes comes the
    // file dialog, and cancelling it leaves the row as it was.
    const Case cases[] = {
        {"no, no", {Answer::No, Answer::No}, std::nullopt, false, true, "gone"},
        {"no, yes", {Answer::No, Answer::Yes}, std::nullopt, false, false, nullptr},
        {"yes, cancel", {Answer::Yes}, std::nullopt, false, true, "gone"},
        {"yes, found", {Answer::Yes}, moved + "\\LAMPS.MDB", true, true, "moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (dao::Recordset all = master.openRecordset("tblCatlogueData"); !all.eof(); all.moveNext())
            all.deleteRecord();
        addRow(lost);
        // A new prompter for each case starts with no recorded boxes, so the counts below belong
        // to this case alone.
        ui::ScriptedPrompter p;
        ui::ScopedPrompter use(p);
        for (Answer a : c.answers)
            p.answerMessage(a);
        if (c.chosen)
            p.answerFile(*c.chosen);
        else if (c.answers.front() == Answer::Yes)
            p.cancelFile();
        globals().CatDbOpen = false;

        dao::Recordset r = row();
        EXPECT_EQ(OpenCatalogue(r), c.opened);
        EXPECT_EQ(p.unscriptedCount(), 0u);
        // Together with the check for unscripted calls this shows that exactly the queued answers
        // were used: no question went without one, and none was left over.
        EXPECT_EQ(p.pendingAnswers(), 0u);
        ASSERT_FALSE(p.messages().empty());
        // Kept in a vector of its own, since the references below point into it.
        const std::vector<ui::MessageRequest> boxes = p.messages();
        const ui::MessageRequest& ask = boxes.front();
        EXPECT_EQ(ask.title, "Opening A database");
        EXPECT_EQ(ask.text, "Could not open the catalogue database " + lost + "\\lamps.mdb\r\nFind It Now");
        EXPECT_EQ(ask.buttons, ui::Buttons::YesNo);
        EXPECT_EQ(ask.icon, ui::Icon::Critical);
        if (c.answers.front() == Answer::No) {
            ASSERT_EQ(boxes.size(), 2u);
            const ui::MessageRequest& del = boxes.back();
            EXPECT_EQ(del.title, "Lost database");
            EXPECT_EQ(del.text, "Delete lamps.mdb from catalogue");
            EXPECT_EQ(del.defaultButton, 2);
        } else {
            ASSERT_EQ(p.fileDialogs().size(), 1u);
            EXPECT_EQ(p.lastFileDialog().filter, "Lost Database (lamps.mdb)| lamps.mdb");
            EXPECT_EQ(p.lastFileDialog().fileName, "");
        }
        EXPECT_EQ(rowCount(), c.rowKept ? 1 : 0);
        if (c.directoryAfter) {
            // A folder found by the user is stored with an asterisk in place of the drive, because
            // it lies on the registered drive Z; so "Z:\tmp\x\moved" is stored as
            // "*:\tmp\x\moved". A row that was not changed keeps its Z.
            EXPECT_EQ(storedDirectory(), (c.opened ? "*" : "Z") + tempRest + "\\" + c.directoryAfter);
        }
        if (c.opened) {
            // The user chose LAMPS.MDB, but the name opened is the row's lamps.mdb: the folder
            // comes from the choice and the file name from the row.
            EXPECT_EQ(appState().CurrentCatalogue.CatDb.name(), moved + "\\lamps.mdb");
        }
    }
}

TEST_F(OpenCatalogueTest, FolderFoundStillWithoutTheDatabaseAsksAgain)
{
    const std::string wrong = folder("wrong");
    addRow(folder("gone"));
    // Yes opens the file dialog, No turns down the second search, and the last No keeps the row.
    prompter.answerMessages({ui::Answer::Yes, ui::Answer::No, ui::Answer::No});
    prompter.answerFile(wrong + "\\other.mdb");

    dao::Recordset r = row();
    EXPECT_FALSE(OpenCatalogue(r));
    ASSERT_EQ(prompter.messages().size(), 3u);
    // The second question names the folder just chosen together with the row's lamps.mdb, not the
    // other.mdb that was picked.
    EXPECT_EQ(prompter.messages().at(1).text, "Could not open the catalogue database " + wrong + "\\lamps.mdb\r\nFind It Now");
    EXPECT_EQ(rowCount(), 1);
}

// A file the engine does not open as it was (here a FIFO at the name, 3051;
// as well a dead writer's journal set aside or played once the file was
// kept): its words are shown, the row stays, nothing offers to find it.
TEST_F(OpenCatalogueTest, AFileTheEngineRefusesShowsItsWords)
{
    folder("lamps");
    addRow(folder("lamps"));
    const std::string fifo = (temp.path() / "lamps" / "lamps.mdb").string();
    // A FIFO has the right name but is no regular file, so this is a file that is there and
    // refused, not one that is lost.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    dao::Recordset r = row();
    EXPECT_FALSE(OpenCatalogue(r));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().title, "Opening A database");
    // A check of how the text begins: rfind() with position 0 can match at the start alone. What
    // follows the quote is left open.
    EXPECT_EQ(prompter.lastMessage().text.rfind("3051 The database engine cannot open the file '", 0), 0u)
        << prompter.lastMessage().text;
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(prompter.fileDialogs().empty());
    EXPECT_EQ(rowCount(), 1);
    EXPECT_FALSE(globals().CatDbOpen);
}

TEST_F(OpenCatalogueTest, RowWithoutDatabaseNameIsRefusedQuietly)
{
    dao::Recordset rs = master.openRecordset("tblCatlogueData");
    rs.addNew();
    rs.setField("ManufacturerID", 5);
    rs.setField("Directory", folder("lamps"));
    rs.update();
    dao::Recordset r = row();
    // DbName was never set in this row. The refusal has to come before any attempt to open, as
    // there is no file name to ask about, and so no box appears.
    EXPECT_FALSE(OpenCatalogue(r));
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(OpenCatalogueTest, IsRangeInPubSet)
{
    // IsRangeInPubSet() takes no database and works on the current catalogue, so the master
    // database is put in its place here.
    dao::Database& db = appState().CurrentCatalogue.CatDb = master;
    // 1 -> 2 -> 4, 1 -> 3 -> 5, and 6 alone; excluded from set 1: 1, 2, 3, 4.
    auto addRange = [&](std::int32_t parent) {
        dao::Recordset rs = db.openRecordset("tblSubRange");
        rs.addNew();
        // The id is read between addNew() and update(), since the new record already has its
        // number by then. The tests go by these ids rather than assume that they start at 1.
        const std::int32_t id = rs.field("RangeID").toInt();
        rs.setField("ParentID", parent);
        rs.update();
        return id;
    };
    const std::int32_t r1 = addRange(0);
    const std::int32_t r2 = addRange(r1);
    const std::int32_t r3 = addRange(r1);
    const std::int32_t r4 = addRange(r2);
    const std::int32_t r5 = addRange(r3);
    const std::int32_t r6 = addRange(0);
    // A row here takes a range out of the set, so a range without a row is in it.
    for (std::int32_t excluded : {r1, r2, r3, r4}) {
        dao::Recordset rs = db.openRecordset("tblRangeXPubset");
        rs.addNew();
        rs.setField("RangeID", excluded);
        rs.setField("PubSetId", 1);
        rs.update();
    }
    // An excluded range still counts as in the set if something below it is not excluded. For r1
    // the branch r2, r4 is excluded throughout, but r3 leads to r5, which has no row, so r1 is in.
    // For r2 there is nothing but r4 below, so it is out. The search does not go upwards: r5 is in
    // although both r3 and r1 are excluded.
    const struct {
        std::int32_t range;
        std::int32_t set;
        bool in;
    } cases[] = {
        {r6, 1, true},   // no exclusion row
        {r5, 1, true},   // no exclusion row, below excluded ones
        {r2, 1, false},  // excluded down to the leaves
        {r4, 1, false},  // an excluded leaf
        {r1, 1, true},   // excluded, but grandchild r5 is not
        {r1, 2, true},   // another set
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRangeInPubSet(c.range, c.set), c.in) << "range " << c.range << " set " << c.set;
}

}  // namespace
}  // namespace orv::core::testing
