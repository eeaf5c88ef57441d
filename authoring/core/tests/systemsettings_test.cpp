// System Settings driven on the real window, its database browse and the
// location update that re-runs start-up, with the author's answers scripted.

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "authoring/core/appstate.h"
#include "authoring/core/databaselocation.h"
#include "authoring/core/drivemapsettings.h"
#include "authoring/core/frmrenamecatloguedir.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/mastersearches.h"
#include "authoring/schema/tables.h"
#include "corefixture.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/rows.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/ui/units.h"
#include "shared/searchdb/fileio.h"
#include "shared/searchdb/files.h"

namespace orv::core::testing {
namespace {

using ui::Answer;
using Texts = std::vector<std::string>;

// The event goes straight to the widget and is handled before the call returns, so neither focus
// nor a running event loop is needed. The text is given apart from the key because a handler may
// read either.
void press(QWidget* target, Qt::Key key, const QString& text)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
}

void pressEscape(QWidget* target)
{
    press(target, Qt::Key_Escape, QStringLiteral("\x1b"));
}

// An empty box adds nothing to the string and the letters after it move up by one, so a result
// shorter than 26 means that a box is empty.
std::string boxes(const FrmSystemUtils& w)
{
    std::string joined;
    for (const QLineEdit* box : w.txtLocal)
        joined += box->text().toStdString();
    return joined;
}

// A database with the category table but no keyword dictionary, as the
// reduced edition makes them.
void makeReducedEditionDatabase(const std::string& path)
{
    dao::Database db = dao::Database::create(path, dao::defaultConnect());
    db.execute(schema::createText(schema::Table::tblParams));
    db.execute(schema::createText(schema::Table::tblSubRange));
}

// Lacking tblSubRange, this file is refused by both browses as not the correct type.
void makeDatabaseWithoutCategories(const std::string& path)
{
    dao::Database db = dao::Database::create(path, dao::defaultConnect());
    db.execute(schema::createText(schema::Table::tblParams));
}

// The system database cat.mdb in the temp folder is open, the main window
// loaded and System Settings shown from it.
class SystemSettingsTest : public CoreTest {
protected:
    // The database has to exist and be registered before StartUp looks for it. Prompts recorded on
    // the way are dropped, so a test that expects no call, or exactly one, counts only its own.
    void SetUp() override
    {
        CoreTest::SetUp();
        makeCatalogue(path("cat.mdb"));
        registerDatabase("cat", temp.windowsPath());
        StartUp();
        ASSERT_FALSE(globals().NoDatabase);
        prompter.clear();
        showWindow();
    }
    // Undoes what a test may leave in process-wide state: a rename prompt still loaded, an e-mail
    // editor whose lambda refers to locals of the finished test, and the mapping of drive C. The
    // base fixture is torn down last.
    void TearDown() override
    {
        UnloadForm<FrmRenameCatlogueDir>();
        FrmSystemUtils::InstallEmailEditor({});
        if (driveMapped)
            paths::removeDriveRoot('C');
        CoreTest::TearDown();
    }

    std::string path(const std::string& file) const { return temp.windowsPath() + "\\" + file; }

    // Shows the window afresh (each showing refreshes it), the main window
    // hidden as its System Settings button does.
    void showWindow()
    {
        // A test may have unloaded the main window, and then there is nothing to hide.
        if (mainWindow())
            mainWindow()->hide();
        w = &Form<FrmSystemUtils>();
        // Qt sends no show event to a window that is already visible. Without hiding it first, a
        // second showing within a test would refresh nothing.
        w->hide();
        w->show();
    }

    // Drive C: maps to the folder "c" of the temp folder.
    void mapDriveC()
    {
        std::filesystem::create_directories(temp.path() / "c");
        paths::setDriveRoot('C', (temp.path() / "c").string());
        // The mapping is not tied to the fixture's lifetime, so the flag set after it tells
        // TearDown to take it away again.
        driveMapped = true;
    }

    // The state with no edit open in a panel. EditPanel is not looked at here; only expectEditing
    // ties it to a panel.
    void expectIdle(QToolButton* update, QToolButton* cancel)
    {
        EXPECT_FALSE(update->isEnabled());
        EXPECT_FALSE(cancel->isEnabled());
        EXPECT_FALSE(w->KeyPreview);
    }
    // The counterpart of expectIdle. KeyPreview goes on together with the two buttons, and in this
    // state Escape cancels the edit.
    void expectEditing(QToolButton* update, QToolButton* cancel, int panel)
    {
        EXPECT_TRUE(update->isEnabled());
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_TRUE(w->KeyPreview);
        EXPECT_EQ(w->EditPanel, panel);
    }

    // Set by showWindow and not owned here. Leaving the window hides it without destroying it, so
    // tests go on reading the controls through this pointer afterwards.
    FrmSystemUtils* w = nullptr;
    bool driveMapped = false;
};

TEST_F(SystemSettingsTest, ShowingRefreshesFromTheSharedStateWithEveryPanelIdle)
{
    globals().CatTitle = "Lamps";
    appState().RegPaths.RegBlankDb = "Z:\\blank\\standard.mdb";
    // SetUp has already shown the window, so the values set above reach it only through a fresh
    // showing.
    showWindow();

    // The file was made as cat.mdb. The box shows the text rebuilt from the registered parts,
    // where the name is kept without its extension and .MDB is added.
    EXPECT_EQ(w->txtDbPathAndName->text().toStdString(), path("cat.MDB"));
    EXPECT_TRUE(w->txtDbPathAndName->isReadOnly());
    EXPECT_EQ(w->txtManuTitle->text(), "Lamps");
    EXPECT_EQ(w->windowTitle(), "Lamps");
    EXPECT_EQ(w->txtBlankDatabase->text(), "Z:\\blank\\standard.mdb");
    EXPECT_EQ(w->lblMast[0]->text(), "A");
    EXPECT_EQ(w->lblMast[25]->text(), "Z");
    EXPECT_EQ(boxes(*w), IdentityDriveMap);
    for (QToolButton* b : {w->CmdUpDateTitle, w->cmdCancelTitle, w->cmdUpdateRegistry, w->cmdUpdateDriveMappings,
                           w->cmdCancelDriveMappings, w->cmdBlankUpdate, w->cmdCancelBlank})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(w->KeyPreview);

    // What the window keeps off the screen.
    for (QWidget* hidden : std::initializer_list<QWidget*>{w->grpBlankDatabase, w->grpDriveMap,
                                                           w->cmdDeleteCatalogue, w->cmdEmailSetUp})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_FALSE(w->lblOrgTitle->isHidden());
    // The boxes carry object names in array form, counted from 0, and a lookup by such a name has
    // to lead to the same widget as txtLocal.
    EXPECT_EQ(w->findChild<QLineEdit*>("txtLocal(25)"), w->txtLocal[25]);

    // A catalogue without a title shows an empty box; the caption stays.
    globals().CatTitle = "Not Set Up";
    showWindow();
    // The words Not Set Up mark a missing title and must not turn up in the box as if they were
    // one.
    EXPECT_TRUE(w->txtManuTitle->text().isEmpty());
    EXPECT_EQ(w->windowTitle(), "Lamps");
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

TEST_F(SystemSettingsTest, ReadableInEachPanelState)
{
    // At 41 characters the title comes near the limit of 50, so the box and the caption are
    // checked with a long text.
    globals().CatTitle = "Lamps and Lights of the Northern Counties";
    showWindow();
    orv::testing::expectReadable(*w, "idle");
    w->txtManuTitle->setText("Lamps and Lights of the Southern Counties");
    orv::testing::expectReadable(*w, "title typed");
    // Cancelling first closes the title edit, so the last state shows the failure without an open
    // panel beside it.
    w->cmdCancelTitle->click();
    w->ShowDbNameFailure("Could not open " + path("missing.mdb"));
    orv::testing::expectReadable(*w, "database failure shown");
}

TEST_F(SystemSettingsTest, TitleEditIsStoredOrDroppedAndEscapeCancelsOnlyAnOpenEdit)
{
    globals().CatTitle = "Lamps";
    showWindow();

    // Typing into the blank-database box starts no edit, so Escape with no
    // edit open leaves it (and everything else) alone.
    w->txtBlankDatabase->setText("typed");
    // In this panel it is a browse that opens an edit, not a change of the text.
    EXPECT_FALSE(w->cmdBlankUpdate->isEnabled());
    pressEscape(w->txtManuTitle);
    EXPECT_EQ(w->txtBlankDatabase->text(), "typed");
    EXPECT_EQ(w->txtManuTitle->text(), "Lamps");

    w->txtManuTitle->setText("Lamps 2");
    // Here a change of the text is enough to open the edit, even when it is made by code and not
    // by keys.
    expectEditing(w->CmdUpDateTitle, w->cmdCancelTitle, FrmSystemUtils::TitlePanel);
    pressEscape(w->txtManuTitle);
    EXPECT_EQ(w->txtManuTitle->text(), "Lamps");
    expectIdle(w->CmdUpDateTitle, w->cmdCancelTitle);

    // The box is cleaned when the focus leaves it; Update stores it.
    w->txtManuTitle->setText("  Lamps  and\tLights ");
    // The outer blanks go, and each inner run becomes one space: the two spaces after Lamps and
    // the tab before Lights. True means that the text is acceptable.
    EXPECT_TRUE(w->txtManuTitle_LostFocus());
    w->CmdUpDateTitle->click();
    // Titles handed to the main window for storing are collected in titles, so one entry means
    // that Update stored once.
    EXPECT_EQ(mainWindow()->titles, Texts{"Lamps and Lights"});
    EXPECT_EQ(w->windowTitle(), "Lamps and Lights");
    expectIdle(w->CmdUpDateTitle, w->cmdCancelTitle);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

TEST_F(SystemSettingsTest, TitleRefusals)
{
    // 50 characters are the longest title accepted and 51 the first refused; the message gives the
    // length that was typed.
    w->txtManuTitle->setText(QString(50, QChar('T')));
    EXPECT_TRUE(w->txtManuTitle_LostFocus());
    w->txtManuTitle->setText(QString(51, QChar('T')));
    EXPECT_FALSE(w->txtManuTitle_LostFocus());
    EXPECT_EQ(prompter.messageTexts(), Texts{"Entry Too Long at 51 ; Max Length = 50 chars"});

    // A click on Update right after the box lost the focus checks the box
    // first and stores nothing too long.
    prompter.clear();
    // Losing the focus only defers the check until the event loop runs. The click has to run it at
    // once, before storing, and the deferred call must then find it done: the count is still one
    // message after processEvents.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(w->txtManuTitle, &focusOut);
    w->CmdUpDateTitle->click();
    EXPECT_EQ(prompter.messageTexts(), Texts{"Entry Too Long at 51 ; Max Length = 50 chars"});
    EXPECT_TRUE(mainWindow()->titles.empty());
    QApplication::processEvents();  // the deferred check has nothing left to do
    EXPECT_EQ(prompter.messages().size(), 1u);

    prompter.clear();
    w->txtManuTitle->clear();
    // An empty title is refused at Update, so clearing the box does not wipe the stored title.
    w->CmdUpDateTitle->click();
    EXPECT_EQ(prompter.messageTexts(), Texts{"Catalogue Name Required"});

    // Without the main window no database is open; its load is not forced.
    UnloadMainWindow();
    prompter.clear();
    w->txtManuTitle->setText("Lamps");
    w->CmdUpDateTitle->click();
    // An ASSERT, because the checks after it read the last message and need one to exist.
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Find the database first");
    EXPECT_EQ(prompter.lastMessage().title, "Set up Catalogue Title");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(mainWindow(), nullptr);
    // The edit stays open after the refusal, so the typed title can still be stored later.
    EXPECT_TRUE(w->CmdUpDateTitle->isEnabled());
}

// Each box stands for one position of the local map, box 0 for master drive A. A key in one box
// opens a single edit for the whole map, so Escape and Update act on all boxes together.
TEST_F(SystemSettingsTest, DriveBoxesTakeOneUpperCaseLetterAndEscapeRestoresAll26)
{
    // M stands at index 10, the place of K, and again at index 12: two master drives may lead to
    // the same local drive.
    const std::string local = "ABCDEFGHIJMLMNOPQRSTUVWXYZ";
    processDriveMaps().LocalDriveMap = local;
    showWindow();
    EXPECT_EQ(boxes(*w), local);

    // Box 3 already shows D, so its text ends up as it was. The key press alone opens the edit,
    // and the lower-case d is raised.
    press(w->txtLocal[3], Qt::Key_D, "d");
    EXPECT_EQ(w->txtLocal[3]->text(), "D");
    expectEditing(w->cmdUpdateDriveMappings, w->cmdCancelDriveMappings, FrmSystemUtils::DriveMapPanel);
    press(w->txtLocal[0], Qt::Key_Q, "q");
    press(w->txtLocal[1], Qt::Key_Backspace, "\b");
    // The joined text is down to 25 letters: Q, nothing for box 1, then C and D.
    EXPECT_EQ(boxes(*w).substr(0, 3), "QCD");  // box 1 emptied

    pressEscape(w->txtLocal[0]);
    EXPECT_EQ(boxes(*w), local);
    expectIdle(w->cmdUpdateDriveMappings, w->cmdCancelDriveMappings);

    // Update: empty and over-full boxes keep the map at 26 letters.
    press(w->txtLocal[10], Qt::Key_K, "k");
    // The key press has turned index 10 from M back to K. The emptied box 1 falls back on B from
    // the map in force, and xyz in box 2 gives its first letter, raised to X. Together they make
    // the map expected below.
    w->txtLocal[1]->clear();
    w->txtLocal[2]->setText("xyz");
    w->cmdUpdateDriveMappings->click();
    const std::string saved = "ABXDEFGHIJKLMNOPQRSTUVWXYZ";
    EXPECT_EQ(processDriveMaps().LocalDriveMap, saved);
    EXPECT_EQ(settings::value(settings::DataEntryKey, "LocalView"), saved);
    // Update writes the master map too, although the window shows its letters only as labels, so
    // the two stored maps belong to the same moment.
    EXPECT_EQ(settings::value(settings::DataEntryKey, "MasterView"), std::string(IdentityDriveMap));
    expectIdle(w->cmdUpdateDriveMappings, w->cmdCancelDriveMappings);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

// An edit not stored is asked about when the window is left, by its return
// button or its close box ("Save Changes", as the item editor asks): Cancel
// stays with what was typed, No drops it, Yes stores it as its Update does.
TEST_F(SystemSettingsTest, LeavingAsksAboutAnEditNotStored)
{
    globals().CatTitle = "Lamps";
    // One way of leaving with an edit open: by which exit, with which answer, what must have been
    // stored afterwards and whether the window stays up.
    struct Row {
        bool closeBox;
        Answer answer;
        Texts stored;
        bool stays;
    };
    // The order matters to the loop. The first three rows share one open edit, because Cancel
    // keeps it; No in the third drops it and hides the window, so the fourth has to show the
    // window and type again.
    const Row rows_[] = {
        {false, Answer::Cancel, {}, true},        {true, Answer::Cancel, {}, true},
        {true, Answer::No, {}, false},            {false, Answer::Yes, {"Lamps 2"}, false},
    };
    for (const Row& r : rows_) {
        SCOPED_TRACE(std::string(r.closeBox ? "close box, " : "return, ") + std::string(ui::answerName(r.answer)));
        // Done only when the row before left the window. Showing it in the other rows would
        // refresh the box and lose the edit that Cancel kept.
        if (w->isHidden())
            showWindow();
        // A text equal to the one in the box would be no change and open nothing, so the typing is
        // left out while an edit is still open.
        if (!w->CmdUpDateTitle->isEnabled())
            w->txtManuTitle->setText("Lamps 2");
        mainWindow()->titles.clear();
        prompter.clear();
        // The answer is queued before the exit, since leaving asks the question and acts on the
        // answer before it returns.
        prompter.answerMessage(r.answer);
        if (r.closeBox)
            w->close();
        else
            w->cmdReturnToRangeSelect_Click();
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
        EXPECT_EQ(prompter.lastMessage().title, "Set up Catalogue Title");
        EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::YesNoCancel);
        // The third button is Cancel, so Enter alone neither stores nor drops the edit.
        EXPECT_EQ(prompter.lastMessage().defaultButton, 3);
        EXPECT_EQ(mainWindow()->titles, r.stored);
        EXPECT_EQ(w->isHidden(), !r.stays);
        if (r.stays) {
            EXPECT_EQ(w->txtManuTitle->text(), "Lamps 2");
            expectEditing(w->CmdUpDateTitle, w->cmdCancelTitle, FrmSystemUtils::TitlePanel);
        }
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }

    // A drive map typed, then the close box: Yes stores it.
    processDriveMaps().LocalDriveMap = std::string(IdentityDriveMap);
    showWindow();
    // Index 3 goes from D to E, so E occurs twice in the map stored below; a repeated letter is
    // accepted.
    press(w->txtLocal[3], Qt::Key_E, "e");
    prompter.clear();
    prompter.answerMessage(Answer::Yes);
    w->close();
    EXPECT_EQ(prompter.lastMessage().title, "Drive Map Edit");
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(settings::value(settings::DataEntryKey, "LocalView"), "ABCEEFGHIJKLMNOPQRSTUVWXYZ");
    // Nothing pending: no question.
    showWindow();
    prompter.clear();
    w->close();
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
    EXPECT_TRUE(w->isHidden());
}

// Rows another program left under a category or item that is gone (the
// sqlite3 tool writes them beside the open catalogue): "Remove Orphan Rows"
// lists them and removes nothing on No; on Yes it removes them with what is
// stored under them (the item of an orphan category), and the live
// category's rows stay; a second click finds none.
TEST_F(SystemSettingsTest, RemoveOrphanRowsListsThemAndRemovesThemOnYes)
{
    dao::Database& db = catDb();
    // The rows added below need these tables to exist, and each of them holds rows that name a
    // category.
    for (schema::Table t : {schema::Table::tblProduct, schema::Table::tblRangePrice, schema::Table::tblRangeSize})
        db.execute(schema::createText(t));
    orv::testing::addRow(db, "tblSubRange", {{"ParentID", 0}, {"Structure", "0A"}, {"Description", "Lamps"}});
    // Lamps is the only category so far, so the first row read is the one just added. Its
    // generated id is needed for the live price and for the check at the end.
    const std::int32_t lamps = db.openRecordset("SELECT RangeID FROM tblSubRange").field("RangeID").toInt();
    orv::testing::addRow(db, "tblRangePrice", {{"RangeID", lamps}, {"UnitsID", 1}, {"Price", 12.5}});
    // Categories 4711 and 4712 do not exist. Category 90 does, although its own parent 4711 is
    // missing, and stool is stored under it; ghost lamp names a missing category directly.
    ASSERT_TRUE(orv::testing::sqliteTool(
        temp.path() / "cat.mdb",
        "INSERT INTO tblRangePrice (RangeID, UnitsID, Price) VALUES (4711, 1, 45);"
        "INSERT INTO tblRangeSize (RangeID, X, Y, Z) VALUES (4711, 10, 20, 30);"
        "INSERT INTO tblSubRange (RangeID, ParentID, Structure, Description) VALUES (90, 4711, '0Z.01', 'Shed');"
        "INSERT INTO tblProduct (ProductID, RangeID, PartNo) VALUES (5, 90, 'stool');"
        "INSERT INTO tblProduct (ProductID, RangeID, PartNo) VALUES (6, 4712, 'ghost lamp');",
        ORVTEXT_EXTENSION))
        << "the sqlite3 tool";
    // Four rows are listed though five will go: stool still has its category 90, so it is no
    // orphan itself and belongs to the rows stored under them. The list goes table by table, and a
    // category or item is shown with its name and id.
    const std::string listed =
        "4 rows are stored under a category, item or company that is gone:\r\n"
        "tblSubRange \"Shed\" (RangeID 90): category 4711 is gone\r\n"
        "tblProduct \"ghost lamp\" (ProductID 6): category 4712 is gone\r\n"
        "tblRangePrice (RangeID 4711): category 4711 is gone\r\n"
        "tblRangeSize (RangeID 4711): category 4711 is gone\r\n\r\n"
        "Remove them, and the rows stored under them?";
    // The count is queried again at each call, so the same lambda serves before and after the
    // removal.
    const auto rows = [&db](const char* table) {
        return db.openRecordset(std::string("SELECT COUNT(*) AS n FROM ") + table).field("n").toInt();
    };

    prompter.answerMessage(Answer::No);
    w->cmdRemoveOrphanRows->click();
    EXPECT_EQ(prompter.messageTexts(), Texts{listed});
    // Seven rows in all: two categories, two items, two prices and one size.
    EXPECT_EQ(rows("tblSubRange") + rows("tblProduct") + rows("tblRangePrice") + rows("tblRangeSize"), 7);

    prompter.clear();
    prompter.answerMessage(Answer::Yes);
    // The second answer is for the box that reports how many rows went.
    prompter.answerMessage(Answer::OK);
    w->cmdRemoveOrphanRows->click();
    // Five are the four listed rows and stool, which goes with category 90.
    EXPECT_EQ(prompter.messageTexts(), (Texts{listed, "5 rows removed."}));
    EXPECT_EQ(rows("tblSubRange"), 1);
    EXPECT_EQ(rows("tblProduct"), 0);
    EXPECT_EQ(rows("tblRangeSize"), 0);
    // The one price left must be that of Lamps; the count alone would not tell it from the orphan.
    EXPECT_EQ(db.openRecordset("SELECT RangeID FROM tblRangePrice").field("RangeID").toInt(), lamps);
    EXPECT_EQ(rows("tblRangePrice"), 1);

    prompter.clear();
    prompter.answerMessage(Answer::OK);
    w->cmdRemoveOrphanRows->click();
    EXPECT_EQ(prompter.messageTexts(), Texts{"No row is stored under a category, item or company that is gone."});
    orv::testing::expectReadable(*w, "System Settings");
    // An unscripted prompt would mean a box beyond the ones answered above.
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST(LocalDriveMapFromBoxes, EveryPositionKeepsOneLetter)
{
    std::array<std::string, DriveLetterCount> typed;
    // Each box first holds its own letter in lower case, so the boxes not changed below show that
    // typed letters are raised.
    for (int k = 0; k < DriveLetterCount; ++k)
        typed[static_cast<std::size_t>(k)] = std::string(1, static_cast<char>('a' + k));
    typed[0] = "";     // emptied: keeps the map's letter
    typed[1] = "mno";  // pasted: its first letter
    typed[2] = "7";    // no letter: keeps the map's letter
    typed[3] = "\xC3\xA9";  // a non-ASCII character: keeps the map's letter
    // The kept letters come from the map passed in, not from the alphabet: boxes 0, 2 and 3 fall
    // back on its Q, S and T. Box 1 gives M from mno, and from box 4 on the typed e to z become E
    // to Z.
    EXPECT_EQ(localDriveMapFromBoxes(typed, "QRSTUVWXYZABCDEFGHIJKLMNOP"), "QMSTEFGHIJKLMNOPQRSTUVWXYZ");
}

// ---- The blank database

struct BlankCase {
    const char* name;
    // A plain function pointer, so a case can name one of the helpers or give a lambda that
    // captures nothing.
    void (*make)(const std::string& path);
    const char* message;  // empty: accepted
};

// Joins the window fixture with gtest's parameter, so each case runs through the same SetUp and
// starts with a freshly shown window.
class BlankBrowse : public SystemSettingsTest, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(BlankBrowse, AcceptsOnlyAnEmptyCatalogueDatabase)
{
    const std::string file = path("blank.mdb");
    GetParam().make(file);
    // An old path to start from, so that it shows whether the browse replaced the text in the box
    // or left it alone.
    appState().RegPaths.RegBlankDb = "Z:\\old\\standard.mdb";
    showWindow();

    prompter.answerFile(file);
    w->cmdBrowseBlank->click();
    const ui::FileRequest& dialog = prompter.lastFileDialog();
    EXPECT_EQ(dialog.filter, "Database Files (*.mdb)|*.mdb");
    // The dialog starts without a file name although a path is already set.
    EXPECT_TRUE(dialog.fileName.empty());

    if (std::string(GetParam().message).empty()) {
        EXPECT_TRUE(prompter.messages().empty());
        EXPECT_EQ(w->txtBlankDatabase->text().toStdString(), file);
        expectEditing(w->cmdBlankUpdate, w->cmdCancelBlank, FrmSystemUtils::BlankDatabasePanel);
    } else {
        EXPECT_EQ(prompter.messageTexts(), Texts{GetParam().message});
        EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);
        EXPECT_EQ(w->txtBlankDatabase->text(), "Z:\\old\\standard.mdb");
        expectIdle(w->cmdBlankUpdate, w->cmdCancelBlank);
    }
    // This holds for both outcomes: a browse changes the box at most, while the shared state and
    // the settings wait for Update.
    EXPECT_EQ(appState().RegPaths.RegBlankDb, "Z:\\old\\standard.mdb");
    EXPECT_FALSE(settings::value(settings::DataEntryKey, "BlankDb").has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankBrowse,
    ::testing::Values(BlankCase{"Empty", makeCatalogueDatabase, ""},
                      BlankCase{"WithACategory",
                                [](const std::string& p) {
                                    // A single row in tblSubRange is enough for the database to
                                    // count as not empty. The file is made complete first, so that
                                    // nothing else can be the reason for the refusal.
                                    makeCatalogueDatabase(p);
                                    dao::Database db = dao::Database::open(p, false, false, dao::defaultConnect());
                                    dao::Recordset rs = db.openRecordset("tblSubRange");
                                    rs.addNew();
                                    rs.setField("Structure", "0A");
                                    rs.update();
                                },
                                "Not an empty database"},
                      BlankCase{"NoCategoryTable", makeDatabaseWithoutCategories, "NOT CORRECT DATABASE TYPE"}),
    [](const ::testing::TestParamInfo<BlankCase>& p) { return std::string(p.param.name); });

TEST_F(SystemSettingsTest, BlankDatabaseUpdateStoresTheBoxAndCancelRestoresIt)
{
    makeCatalogue(path("blank.mdb"));
    prompter.answerFile(path("blank.mdb"));
    w->cmdBrowseBlank->click();
    // Escape puts back the value from the shared state, which is empty here, and not the path just
    // chosen.
    pressEscape(w->txtBlankDatabase);
    EXPECT_TRUE(w->txtBlankDatabase->text().isEmpty());
    expectIdle(w->cmdBlankUpdate, w->cmdCancelBlank);

    prompter.answerFile(path("blank.mdb"));
    w->cmdBrowseBlank->click();
    w->cmdBlankUpdate->click();
    // Update has to write both places: the shared state serves the running program and the
    // settings keep the path beyond it.
    EXPECT_EQ(appState().RegPaths.RegBlankDb, path("blank.mdb"));
    EXPECT_EQ(settings::value(settings::DataEntryKey, "BlankDb"), path("blank.mdb"));
    expectIdle(w->cmdBlankUpdate, w->cmdCancelBlank);

    // A cancelled dialog changes nothing and says nothing.
    prompter.cancelFile();
    w->cmdBrowseBlank->click();
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_EQ(w->txtBlankDatabase->text().toStdString(), path("blank.mdb"));
}

// ---- Browsing for the system database

struct BrowseCase {
    // Like BlankCase, with a title and an icon added because the refusals of this browse differ in
    // both.
    const char* name;
    void (*make)(const std::string& path);
    const char* message;  // empty: accepted
    const char* title;    // empty: the program's title
    ui::Icon icon;
};

class DatabaseBrowse : public SystemSettingsTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(DatabaseBrowse, OffersOnlyAFullCatalogueDatabase)
{
    const std::string file = path("other.mdb");
    GetParam().make(file);
    // Kept to show that a refused file leaves the box as it was.
    const QString before = w->txtDbPathAndName->text();

    prompter.answerFile(file);
    w->cmdBrowseDatabase->click();
    EXPECT_EQ(prompter.lastFileDialog().filter, "Database Files (*.mdb)|*.mdb");
    EXPECT_EQ(prompter.lastFileDialog().flags, ui::fd::ShareAware);

    const std::string message = GetParam().message;
    if (message.empty()) {
        EXPECT_TRUE(prompter.messages().empty());
        EXPECT_EQ(w->txtDbPathAndName->text().toStdString(), file);
        // Accepting a file fills the box and enables Update; the change of database itself is left
        // to that button.
        EXPECT_TRUE(w->cmdUpdateRegistry->isEnabled());
    } else {
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.lastMessage().text, message);
        EXPECT_EQ(prompter.lastMessage().title, GetParam().title);
        EXPECT_EQ(prompter.lastMessage().icon, GetParam().icon);
        EXPECT_EQ(w->txtDbPathAndName->text(), before);
        EXPECT_FALSE(w->cmdUpdateRegistry->isEnabled());
    }
    // A file that cannot be used is refused without asking the program to end.
    EXPECT_FALSE(prompter.endRequested());
}

// A file is refused in three ways: it does not open with the program's password, it has no
// category table, or it has that table but no keyword dictionary. The names become part of the
// test names, so they have to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseBrowse,
    ::testing::Values(
        BrowseCase{"Catalogue", makeCatalogueDatabase, "", "", ui::Icon::None},
        BrowseCase{"ReducedEdition", makeReducedEditionDatabase,
                   "This is a OV Sibbon database and can't be edited by this program", "Find database",
                   ui::Icon::Critical},
        BrowseCase{"NoCategoryTable", makeDatabaseWithoutCategories, "NOT CORRECT DATABASE TYPE", "",
                   ui::Icon::None},
        BrowseCase{"OtherPassword",
                   [](const std::string& p) { dao::Database::create(p, ";pwd=SOMETHINGELSE;"); },
                   "Not a valid password. 3031", "", ui::Icon::None}),
    [](const ::testing::TestParamInfo<BrowseCase>& p) { return std::string(p.param.name); });

TEST_F(SystemSettingsTest, CancelledDatabaseBrowseChangesNothing)
{
    const QString before = w->txtDbPathAndName->text();
    prompter.cancelFile();
    w->cmdBrowseDatabase->click();
    EXPECT_EQ(w->txtDbPathAndName->text(), before);
    EXPECT_FALSE(w->cmdUpdateRegistry->isEnabled());
    EXPECT_TRUE(prompter.messages().empty());
}

// ---- The location update

TEST(SplitDatabasePath, DriveDirectoryAndNameWithoutItsExtension)
{
    // Only the last dot ends the name, so cat.old.mdb gives cat.old. What follows that dot is
    // dropped whether it is mdb, MDB or db, and a name without a dot is kept whole. The directory
    // has no separator at either end and is empty for a file in the root of a drive.
    struct Case {
        const char* path;
        DatabaseLocation expected;
    };
    for (const Case& c : {
             Case{"C:\\My Cats\\cat.old.mdb", {"C", "My Cats", "cat.old"}},
             Case{"D:\\a\\b\\c\\CAT.MDB", {"D", "a\\b\\c", "CAT"}},
             Case{"E:\\cat.mdb", {"E", "", "cat"}},
             Case{"F:\\dir\\catalogue", {"F", "dir", "catalogue"}},
             Case{"G:\\dir\\lamps.db", {"G", "dir", "lamps"}},
         })
        EXPECT_EQ(splitDatabasePath(c.path), c.expected) << c.path;

    // The way back to a full path. With an empty directory there must be one separator after the
    // drive and not two, and .MDB is added to the name.
    RegistryPaths root{"E", "", "cat", ""};
    EXPECT_EQ(registeredDatabaseText(root), "E:\\cat.MDB");
}

// Follows a change of database from start to end: browse, Update, rename prompt, settings,
// start-up, and the main window loaded again and shown in place of this one.
TEST_F(SystemSettingsTest, LocationUpdateWithTheRenamePromptRunsStartUpAndReloadsTheMainWindow)
{
    // The folder has to lie directly under a drive root for the stored directory to be just My
    // Cats; the temp folder's own path would bring its parent folders along.
    mapDriveC();
    std::filesystem::create_directories(temp.path() / "c" / "My Cats");
    makeCatalogue("C:\\My Cats\\cat.old.mdb");
    prompter.answerFile("C:\\My Cats\\cat.old.mdb");
    w->cmdBrowseDatabase->click();
    ASSERT_TRUE(w->cmdUpdateRegistry->isEnabled()) << prompter.transcript();
    // A failure is put on the label first, so that the checks of its text and colour at the end
    // prove that a successful update clears it.
    w->ShowDbNameFailure("Couldn't open cat.mdb");
    const int loadsBefore = mainWindow()->loads;

    // The prompt is modal: the author reads it and presses OK.
    std::string shownName;
    std::string shownPath;
    // The click on Update does not return until the prompt is closed, so the answer is queued
    // beforehand and runs inside the prompt's event loop. Without it the click would go on
    // waiting.
    QTimer::singleShot(0, [&] {
        FrmRenameCatlogueDir* prompt = LoadedForm<FrmRenameCatlogueDir>();
        // A failed ASSERT leaves only this lambda, not the test; shownName then stays empty and
        // fails its own check after the click.
        ASSERT_NE(prompt, nullptr);
        shownName = prompt->txtOldPath->text().toStdString();
        shownPath = prompt->OldPath;
        // Ignore closes the prompt and leaves the folder's name alone, as the directory check
        // further down confirms.
        prompt->cmdIgnore->click();
    });
    w->cmdUpdateRegistry->click();

    EXPECT_EQ(shownName, "My Cats");
    EXPECT_EQ(shownPath, "C:\\My Cats");
    // The location is stored in three parts, cut as splitDatabasePath does it: drive, directory,
    // and name up to its last dot.
    EXPECT_EQ(settings::value(settings::DataEntryKey, "dbDrive"), "C");
    EXPECT_EQ(settings::value(settings::DataEntryKey, "dbPath"), "My Cats");
    EXPECT_EQ(settings::value(settings::DataEntryKey, "dbName"), "cat.old");
    EXPECT_TRUE(paths::isDirectory("C:\\My Cats"));

    // Start-up opened it and the main window was set up for it again.
    EXPECT_FALSE(globals().NoDatabase);
    // The catalogue and the master database are one file here, so both have to have moved to it.
    EXPECT_EQ(appState().CurrentCatalogue.CatDb.name(), "C:\\My Cats\\cat.old.mdb");
    EXPECT_EQ(appState().MasterDb.name(), "C:\\My Cats\\cat.old.mdb");
    // Exactly one more load: the main window is set up once for the new database.
    EXPECT_EQ(mainWindow()->loads, loadsBefore + 1);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->lblDbName->text(), "Database Name");
    EXPECT_EQ(w->lblDbName->palette().color(QPalette::Window), ui::colorFromBgr(0x8000000F));
    EXPECT_FALSE(w->cmdUpdateRegistry->isEnabled());
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
}

// A missing file ends differently from one that another program holds: the new name stays
// registered, no database is open afterwards and the reason is put on the label.
TEST_F(SystemSettingsTest, FailedLocationUpdateKeepsTheReasonAndStaysOnSystemSettings)
{
    // The chosen file went away before Update.
    w->txtDbPathAndName->setText(QString::fromStdString(path("gone.mdb")));
    // No browse has run, so the button is enabled by hand.
    w->cmdUpdateRegistry->setEnabled(true);
    const int loadsBefore = mainWindow()->loads;
    const int showsBefore = mainWindow()->shows;

    w->cmdUpdateRegistry->click();

    EXPECT_EQ(settings::value(settings::DataEntryKey, "dbName"), "gone");
    EXPECT_TRUE(globals().NoDatabase);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lblDbName->text(), "Couldn't open gone.mdb");
    EXPECT_EQ(w->lblDbName->palette().color(QPalette::Window), ui::colorFromBgr(0x0000FF));
    // With no database open the main window is neither loaded nor shown, which leaves the author
    // in front of the window where the location can be changed.
    EXPECT_EQ(mainWindow()->loads, loadsBefore);
    EXPECT_EQ(mainWindow()->shows, showsBefore);
    EXPECT_FALSE(mainWindow()->isVisible());
    EXPECT_EQ(LoadedForm<FrmRenameCatlogueDir>(), nullptr);
}

// Another program holds other.mdb for its sole use, at the browse or only by
// the time of Update. Either is refused with a box that names the holder;
// the program goes on, on the catalogue it had, registered as before, and
// System Settings stays up. A refused Update can be tried again. Before an
// Update loads the main window afresh, what is typed there is asked about;
// the author's Cancel keeps everything as it is.
TEST_F(SystemSettingsTest, ADatabaseAnotherProgramHoldsIsRefusedAndTheProgramGoesOn)
{
    makeCatalogue(path("other.mdb"));
    QProcess holder;
    holder.start(QStringLiteral(ORV_HOLD_EXCLUSIVE), {QString::fromStdString(path("other.mdb"))});
    // The helper writes a line once it has the database. Going on before that would race with its
    // opening, and the browse might find the file still free.
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readLine().trimmed().toStdString(), "held");
    // The box has to name the holder by its process id, so a real second process does the holding.
    const std::string holderName = "(process " + std::to_string(holder.processId()) + ")";
    const QString registered = w->txtDbPathAndName->text();
    const int loadsBefore = mainWindow()->loads;

    // Checks what a refusal must leave untouched, then clears the recorded prompts so that the
    // next step can again expect exactly one message.
    const auto expectRefusedAndGoingOn = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        const ui::MessageRequest& box = prompter.lastMessage();
        EXPECT_EQ(box.title, "Opendatabase");
        EXPECT_EQ(box.icon, ui::Icon::Critical);
        EXPECT_TRUE(box.text.starts_with("Another user has exclusive use of the database.\r\n")) << box.text;
        EXPECT_NE(box.text.find(holderName), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("The catalogue in use is kept"), std::string::npos) << box.text;
        EXPECT_FALSE(prompter.endRequested());
        EXPECT_FALSE(globals().ProgramEnding);
        EXPECT_FALSE(globals().NoDatabase);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(mainWindow()->isVisible());
        EXPECT_EQ(mainWindow()->loads, loadsBefore);
        // The registered name is kept in the settings and in the shared state. Both are compared,
        // because a change in only one would leave the two at odds.
        EXPECT_EQ(settings::value(settings::DataEntryKey, "dbName"), "cat");
        EXPECT_EQ(appState().RegPaths.RegDbName, "cat");
        EXPECT_EQ(appState().CurrentCatalogue.CatDb.name(), path("cat.mdb"));
        EXPECT_TRUE(appState().MasterDb.isOpen());
        orv::testing::expectReadable(*w, step);
        prompter.clear();
    };

    prompter.answerFile(path("other.mdb"));
    w->cmdBrowseDatabase->click();
    expectRefusedAndGoingOn("at the browse");
    // A refusal at the browse keeps the registered path in the box and Update off. A refusal at
    // Update, further down, keeps the chosen path and the button on.
    EXPECT_EQ(w->txtDbPathAndName->text(), registered);
    EXPECT_FALSE(w->cmdUpdateRegistry->isEnabled());

    // Chosen while it was free; held by the time of Update.
    w->txtDbPathAndName->setText(QString::fromStdString(path("other.mdb")));
    w->cmdUpdateRegistry->setEnabled(true);
    // False stands for the author's Cancel when the main window asks about its own pending edits.
    mainWindow()->pendingEditsAnswer = false;
    w->cmdUpdateRegistry->click();
    EXPECT_EQ(mainWindow()->pendingEditsAsked, 1);
    // There is no refusal box although the file is held: the question about pending edits comes
    // first, and Cancel stops the update before the database is tried.
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(settings::value(settings::DataEntryKey, "dbName"), "cat");
    EXPECT_TRUE(w->cmdUpdateRegistry->isEnabled());

    mainWindow()->pendingEditsAnswer = true;
    // Run twice, because the first refusal must leave the path and the button ready for another
    // click.
    for (const char* step : {"at Update", "at Update again"}) {
        w->cmdUpdateRegistry->click();
        expectRefusedAndGoingOn(step);
        EXPECT_EQ(w->txtDbPathAndName->text().toStdString(), path("other.mdb"));
        EXPECT_TRUE(w->cmdUpdateRegistry->isEnabled());
    }

    // Closing its input lets the helper finish. Waiting for its end makes sure that the database
    // is free before the next click.
    holder.closeWriteChannel();
    holder.waitForFinished(30000);
    // The same click now goes through with nothing set up anew, since the path and the enabled
    // button outlasted the refusals.
    w->cmdUpdateRegistry->click();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(settings::value(settings::DataEntryKey, "dbName"), "other");
    EXPECT_EQ(appState().CurrentCatalogue.CatDb.name(), path("other.mdb"));
    EXPECT_EQ(mainWindow()->loads, loadsBefore + 1);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SystemSettingsTest, LocationUpdateWithoutAPathAsksForABrowse)
{
    w->txtDbPathAndName->clear();
    // Enabled by hand, so that the click reaches the check for an empty path inside Update.
    w->cmdUpdateRegistry->setEnabled(true);
    w->cmdUpdateRegistry->click();
    EXPECT_EQ(prompter.messageTexts(), Texts{"Browse for the database"});
    EXPECT_TRUE(w->isVisible());
}

// ---- Removal from the master list

class RemovalTest : public SystemSettingsTest {
protected:
    // Puts two catalogues into the master list and makes 4 the current one, so a test can tell the
    // removal of the current row from the removal of another.
    void SetUp() override
    {
        SystemSettingsTest::SetUp();
        dao::Recordset rs = appState().MasterDb.openRecordset("tblCatlogueData");
        for (int id : {4, 5}) {
            rs.addNew();
            rs.setField("ManufacturerID", id);
            rs.setField("DbName", "lamps" + std::to_string(id) + ".mdb");
            rs.update();
        }
        appState().CurrentCatalogue.CatManufacturerID = 4;
    }

    // The master searches hold catalogue `id`.
    void mergeIntoMasterSearches(std::int32_t id)
    {
        // This is the folder that masterSearchesDirectory gives, beside the system database. Each
        // record pairs the catalogue id with a table key, so one catalogue can have several
        // records.
        const auto dir = temp.path() / "_all_" / "FlatFileDb";
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(searchdb::writeRecordFile(dir / searchdb::ManuInTablesFileName,
                                              std::vector<searchdb::WordPairRecord>{{id, 1}, {id, 3}}));
    }

    // Reads the table again at each call, sorted by id so that the comparison does not depend on
    // the order in which rows are stored.
    std::vector<std::int32_t> listed()
    {
        std::vector<std::int32_t> ids;
        dao::Recordset rs = appState().MasterDb.openRecordset("SELECT * FROM tblCatlogueData ORDER BY ManufacturerID",
                                                              dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            ids.push_back(rs.field("ManufacturerID").toInt());
        return ids;
    }
};

// The current catalogue 4 is the one in the file. The refusal takes the place of the question, so
// there is one message and both rows stay.
TEST_F(RemovalTest, RefusedWhileTheCatalogueIsInTheMasterSearches)
{
    mergeIntoMasterSearches(4);
    w->cmdDeleteCatalogue->click();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Delete catalogue from searches first - in Publish form");
    EXPECT_EQ(prompter.lastMessage().title, "Delete a catalogue");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{4, 5}));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(RemovalTest, AfterYesTheRowGoesAndTheMainWindowListsAgain)
{
    // A master searches file exists but lists only 5. The removal of 4 must be decided by the id
    // and not by the presence of the file.
    mergeIntoMasterSearches(5);  // another catalogue is merged

    prompter.answerMessage(Answer::No);
    w->cmdDeleteCatalogue->click();
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{4, 5}));
    const ui::MessageRequest& question = prompter.lastMessage();
    EXPECT_EQ(question.text, "Remove this Catalogue from the list of Catalogues??\r\n"
                             "Note this does not delete the Catalogue.\r\n"
                             "It can be restored by browsing for it with Add New Catalogue");
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question.icon, ui::Icon::Question);
    // The second button is No, so Enter alone removes nothing.
    EXPECT_EQ(question.defaultButton, 2);
    EXPECT_EQ(question.title, "Delete a catalogue");

    prompter.answerMessage(Answer::Yes);
    w->cmdDeleteCatalogue->click();
    EXPECT_EQ(listed(), std::vector<std::int32_t>{5});
    // One refresh for one Yes: the click answered with No must not have listed the catalogues
    // again.
    EXPECT_EQ(mainWindow()->manuLists, 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());
    // Only the entry in the list goes; the database file stays, as the question says.
    EXPECT_TRUE(paths::isFile(path("cat.mdb")));

    // No row for the id: nothing deleted, the list still refreshed.
    showWindow();
    // The current id is still 4, whose row went with the click before.
    prompter.answerMessage(Answer::Yes);
    w->cmdDeleteCatalogue->click();
    EXPECT_EQ(listed(), std::vector<std::int32_t>{5});
    EXPECT_EQ(mainWindow()->manuLists, 2);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SystemSettingsTest, MasterSearchesFilesTellWhichCataloguesAreMerged)
{
    const std::string dir = masterSearchesDirectory();
    EXPECT_EQ(dir, path("_all_\\FlatFileDb"));
    MasterSearchesFiles files;
    // The same object is asked before and after the files are written, so its first answer must
    // not be remembered.
    files.SetMasterDir(dir);
    EXPECT_FALSE(files.DoTestManuInSearches(7));  // no master searches yet

    // Records written big-endian, as the folder's character order says.
    const auto native = temp.path() / "_all_" / "FlatFileDb";
    std::filesystem::create_directories(native);
    ASSERT_TRUE(searchdb::writeCharSortTable(native / "TBLCHARSORTTABLE.TBL", " ABC", searchdb::ByteOrder::Big));
    ASSERT_TRUE(searchdb::writeRecordFile(native / "TblManuInTables.tbl",
                                          std::vector<searchdb::WordPairRecord>{{3, 1}, {7, 1}, {7, 2}, {300, 4}},
                                          false, searchdb::ByteOrder::Big));
    // Read in the wrong byte order, these ids would not match. 7 has two records, and one is
    // enough.
    for (std::int32_t id : {3, 7, 300})
        EXPECT_TRUE(files.DoTestManuInSearches(id)) << id;
    // 0 and 8 are not in the file at all.
    for (std::int32_t id : {0, 1, 4, 8})  // 1 and 4 are table keys, not catalogue ids
        EXPECT_FALSE(files.DoTestManuInSearches(id)) << id;
    // The free function takes no folder: it finds the master searches by itself and has to agree
    // with the object.
    EXPECT_TRUE(TestManuInSearches(7));
    EXPECT_FALSE(TestManuInSearches(8));
}

// ---- E-mail layout, help, back

TEST_F(SystemSettingsTest, EmailSetUpNeedsAnOpenDatabase)
{
    // The lambda writes to this local list, so it must not be called after the test; TearDown puts
    // an empty editor in its place.
    std::vector<std::string> opened;
    FrmSystemUtils::InstallEmailEditor([&opened](const std::string& folder) { opened.push_back(folder); });
    w->cmdEmailSetUp->click();
    EXPECT_FALSE(w->isVisible());
    // The editor is given the folder of the open database, with a separator at its end so that a
    // file name can be added directly.
    EXPECT_EQ(opened, std::vector<std::string>{temp.windowsPath() + "\\"});
    w->show();

    // Without the main window no database counts as open, as with the title above. System Settings
    // then stays up and does not give way to the editor.
    UnloadMainWindow();
    w->cmdEmailSetUp->click();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Select a database first");
    EXPECT_EQ(prompter.lastMessage().title, "Set Email settings");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(SystemSettingsTest, HelpTopicsAndTheWayBack)
{
    w->cmdSystemHelp->click();
    w->cmdDrvMapHelp->click();
    ASSERT_EQ(prompter.helpRequests().size(), 2u);
    // Requests are kept in the order of the clicks, and each button has to lead to its own topic.
    EXPECT_EQ(prompter.helpRequests()[0].context, 600000000);
    EXPECT_EQ(prompter.helpRequests()[1].context, 600000050);

    // Hidden first, so that its being visible afterwards can only come from the return button.
    mainWindow()->hide();
    w->cmdReturnToRangeSelect->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());
}

}  // namespace
}  // namespace orv::core::testing
