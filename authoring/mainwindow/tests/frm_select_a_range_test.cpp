/*
 * Runs the main window against real blank databases built in a temp folder and checks what it
 * shows and stores when it loads, changes catalogue, closes or hands over to the settings window.
 * SetUp puts the system database into the shared application state and registers a window factory.
 * The window reads that state while loading, so each test arranges its data before its first call
 * of window(). Messages go to a scripted prompter, which records them and gives the queued
 * answers, so no test waits for a person.
 */
#include "authoring/mainwindow/frm_select_a_range.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "authoring/core/appstate.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/imageparams.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::mainwindow {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::resetAppState();
        // In place before any window exists, because the window can already raise messages while
        // it loads.
        use = std::make_unique<ui::ScopedPrompter>(prompter);
        core::setMainWindowFactory([] { return new Frm_Select_a_Range(); });
        // The system database: a blank database in the temp folder.
        systemDb = catalogue("manufact.mdb", "Lamps and Lights");
        core::AppState& s = core::appState();
        // The temp path is split the way the application state keeps it: drive letter, folder
        // without its first three characters, and file name without extension. "Z:\tmp\x" would
        // give "Z" and "tmp\x".
        s.RegPaths = {"Z", temp.windowsPath().substr(3), "manufact", ""};
        // The system database starts out as the current catalogue as well, so a test that chooses
        // nothing sees "Lamps and Lights".
        s.CurrentCatalogue.CatDb = systemDb;
        s.MasterDb = systemDb;
    }
    void TearDown() override
    {
        // Windows go first, while the database and the state they use still exist. The prompter
        // goes last, so a message raised during unloading would still reach the script.
        core::UnloadMainWindow();
        core::UnloadForm<core::FrmSystemUtils>();
        core::setMainWindowFactory({});
        systemDb.close();
        core::resetAppState();
        use.reset();
    }

    // A blank catalogue database in the temp folder, with a title unless it
    // is empty.
    dao::Database catalogue(const std::string& file, const std::string& title)
    {
        const std::string path = temp.windowsPath() + "\\" + file;
        schema::buildStandardDatabase(path);
        dao::Database db = dao::Database::open(path, false, false, dao::defaultConnect());
        if (!title.empty())
            schema::Params(db).write(schema::params::CatalogueTitle, title);
        return db;
    }
    // The cast is unchecked. It holds because the factory registered in SetUp makes nothing but
    // this class.
    Frm_Select_a_Range& window() { return static_cast<Frm_Select_a_Range&>(core::MainWindow()); }
    // Runs the deferred work of the window (its first activation).
    static void settle()
    {
        // Handling one event can post another, so a single pass may not be enough. Five passes are
        // a fixed bound, not a wait until the queue is empty.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // Declared first and so destroyed last: the database handle below is gone before the folder
    // that holds its file.
    orv::testing::TempDir temp;
    ui::ScriptedPrompter prompter;
    std::unique_ptr<ui::ScopedPrompter> use;
    dao::Database systemDb;
};

TEST_F(MainWindowTest, WithoutADatabaseTheProgramEnds)
{
    // Has to be set before window(), since the check and its message belong to the loading of the
    // window.
    core::globals().NoDatabase = true;
    Frm_Select_a_Range& w = window();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Application requires a database\r\nExiting the appication");
    EXPECT_EQ(prompter.lastMessage().title, "No database open");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(prompter.endRequested());
    EXPECT_FALSE(w.DbOpen());
    // A later request to show the window must have no effect once loading has failed.
    w.ShowWindow();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, LoadShowsTheSystemDatabaseAsTheCatalogue)
{
    schema::Params params(systemDb);
    // Both values are read once during loading: the 2 ends up in the core globals, the 14 in the
    // window's own member.
    params.write(schema::params::SeekmillState, 2);
    params.write(schema::params::DefaultEmailContact, 14);

    Frm_Select_a_Range& w = window();
    EXPECT_TRUE(w.DbOpen());
    EXPECT_EQ(w.lblTitleOfDatabase->text(), "Lamps and Lights");
    EXPECT_EQ(w.windowTitle(), "Lamps and Lights");
    EXPECT_EQ(core::globals().CatTitle, "Lamps and Lights");
    EXPECT_EQ(core::appState().CurrentCatalogue.CatName, "Lamps and Lights");
    EXPECT_EQ(core::appState().CurrentCatalogue.CatDbFullPath, temp.windowsPath() + "\\manufact.mdb");
    EXPECT_EQ(core::globals().CurSeekmillState, 2);
    EXPECT_EQ(w.DefaultEmailContact, 14);
    EXPECT_EQ(core::globals().HelpFile, temp.windowsPath() + "\\_HlvHelp_\\ov_hlv.hlp");
    EXPECT_TRUE(w.cmbCompany->isHidden());
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(MainWindowTest, AsksForATitleUntilOneIsStored)
{
    // Replaces the titled database from SetUp. The state was filled from the old one, so the open
    // handle and the file name both have to follow.
    systemDb.close();
    systemDb = catalogue("untitled.mdb", "");
    core::appState().CurrentCatalogue.CatDb = systemDb;
    core::appState().RegPaths.RegDbName = "untitled";

    // The author first clicks Update with no title, then gives one.
    int step = 0;
    // window() does not return while the title dialog is up, so a zero-interval timer works the
    // dialog from inside its event loop.
    QTimer author;
    QObject::connect(&author, &QTimer::timeout, [&] {
        auto* dialog = QApplication::activeModalWidget()
                           ? qobject_cast<core::FrmSetUpCatalogueData*>(QApplication::activeModalWidget())
                           : nullptr;
        // Ticks that find no such dialog do nothing and leave the step where it is.
        if (!dialog)
            return;
        if (step == 0) {
            dialog->cmdExit->click();
        } else if (step == 1) {
            dialog->txtManuTitle->setPlainText("Shelving");
            dialog->txtCurrencySymbol->setText("$");
            dialog->cmdExit->click();
        }
        ++step;
    });
    author.start(0);
    Frm_Select_a_Range& w = window();
    author.stop();

    // Two ticks did something: the Update without a title and the Update with one.
    EXPECT_EQ(step, 2);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Enter catalogue title"});
    EXPECT_EQ(schema::Params(systemDb).read(schema::params::CatalogueTitle), "Shelving");
    EXPECT_EQ(schema::Params(systemDb).read(schema::params::CurrencySymbol), "$");
    EXPECT_EQ(w.windowTitle(), "Shelving");
}

TEST_F(MainWindowTest, FirstActivationGivesAFirstLayoutDatabaseItsVersion)
{
    // A database without this parameter counts as one of the first layout. The version is written
    // in the deferred work of the first activation, hence ShowWindow and settle before the check.
    schema::Params(systemDb).remove(schema::params::DBversion.name);
    Frm_Select_a_Range& w = window();
    w.ShowWindow();
    settle();
    EXPECT_EQ(schema::Params(systemDb).intValue(schema::params::DBversion.name), 2);
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(MainWindowTest, ChoosingACatalogueOpensIt)
{
    dao::Database other = catalogue("shelves.mdb", "Shelf title");
    // The stored values differ from those of the system database, so the checks below can only
    // pass if they were read from the chosen catalogue.
    schema::Params(other).remove(schema::params::DBversion.name);
    schema::Params(other).write(schema::params::SeekmillState, 1);
    schema::Params(other).setInt("JpgSmallX", 64);
    other.close();
    {
        // The block closes the recordset before the window reads the same table.
        dao::Recordset rs = systemDb.openRecordset("tblCatlogueData");
        for (const auto& [id, name, file] : {std::tuple{3, "Shelves", "shelves.mdb"}, std::tuple{4, "Gone", "gone.mdb"}}) {
            rs.addNew();
            rs.setField("ManufacturerID", id);
            rs.setField("CatalogueName", name);
            rs.setField("Ident", "SH_");
            rs.setField("DbName", file);
            rs.setField("Directory", temp.windowsPath());
            rs.update();
        }
    }
    Frm_Select_a_Range& w = window();
    w.SetUpManuList();
    ASSERT_EQ(w.cmbCompany->count(), 2);
    // The list is sorted by name: "Shelves" was added first but comes second.
    EXPECT_EQ(w.cmbCompany->itemText(0), "Gone");

    w.cmbCompany->setCurrentIndex(1);  // Shelves
    // The name from the catalogue list wins over "Shelf title", the title stored in the database
    // itself.
    EXPECT_EQ(w.windowTitle(), "Shelves");
    EXPECT_EQ(core::appState().CurrentCatalogue.CatDb.name(), temp.windowsPath() + "\\shelves.mdb");
    EXPECT_TRUE(core::globals().CatDbOpen);
    EXPECT_EQ(core::globals().CurSeekmillState, 1);
    EXPECT_EQ(core::imageSettings().SmallJpgX, 64);
    EXPECT_EQ(schema::Params(core::appState().CurrentCatalogue.CatDb).intValue("DBversion"), 2);

    // Queued in advance for the questions the missing file raises. The unscripted count at the end
    // would show a prompt that found no answer waiting.
    prompter.answerMessages({ui::Answer::No, ui::Answer::No});
    w.cmbCompany->setCurrentIndex(0);  // Gone: its database is missing
    EXPECT_EQ(w.windowTitle(), "");
    EXPECT_EQ(w.lblTitleOfDatabase->text(), "");
    EXPECT_FALSE(core::globals().CatDbOpen);
    EXPECT_EQ(prompter.unscriptedCount(), 0u);
}

// A new category's name typed for the catalogue shown; another catalogue
// chosen in the list. "Save Changes" comes first: Cancel keeps the name
// typed and the catalogue, the list back on it; No drops the name and opens
// the other.
TEST_F(MainWindowTest, ChoosingAnotherCatalogueAsksAboutWhatIsTyped)
{
    {
        dao::Recordset rs = systemDb.openRecordset("tblCatlogueData");
        for (const auto& [id, name, file] : {std::tuple{3, "Shelves", "shelves.mdb"}, std::tuple{4, "Tables", "tables.mdb"}}) {
            // Closed at once, so the window has to open the file itself through its row in the
            // list.
            catalogue(file, name).close();
            rs.addNew();
            rs.setField("ManufacturerID", id);
            rs.setField("CatalogueName", name);
            rs.setField("Ident", "SH_");
            rs.setField("DbName", file);
            rs.setField("Directory", temp.windowsPath());
            rs.update();
        }
    }
    Frm_Select_a_Range& w = window();
    w.SetUpManuList();
    ASSERT_EQ(w.cmbCompany->count(), 2);
    w.cmbCompany->setCurrentIndex(0);  // Shelves
    ASSERT_EQ(w.windowTitle(), "Shelves");
    // Opens the name box of the top level. The typed name then brings up the Create button, which
    // marks the edit as unfinished.
    w.CmdAddRange[0]->click();
    ASSERT_FALSE(w.txtNewName[0]->isHidden());
    w.txtNewName[0]->setText(QStringLiteral("Bookcases"));
    ASSERT_FALSE(w.cmdRangeCreate[0]->isHidden());

    prompter.answerMessage(ui::Answer::Cancel);
    w.cmbCompany->setCurrentIndex(1);  // Tables
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
    EXPECT_EQ(prompter.lastMessage().title, "Category Edit");
    // The index had already moved to 1 when the question came, so Cancel has to set it back.
    EXPECT_EQ(w.cmbCompany->currentIndex(), 0);
    EXPECT_EQ(w.windowTitle(), "Shelves");
    EXPECT_EQ(core::appState().CurrentCatalogue.CatDb.name(), temp.windowsPath() + "\\shelves.mdb");
    EXPECT_EQ(w.txtNewName[0]->text(), "Bookcases");
    EXPECT_FALSE(w.cmdRangeCreate[0]->isHidden());

    // Drops the first question from the record, so the list below holds only what the second
    // attempt asked.
    prompter.clear();
    prompter.answerMessage(ui::Answer::No);
    // Counts as a change only because Cancel put the index back to 0; Qt does not signal an index
    // that stays the same.
    w.cmbCompany->setCurrentIndex(1);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Save Changes"}) << prompter.transcript();
    EXPECT_EQ(w.windowTitle(), "Tables");
    EXPECT_EQ(core::appState().CurrentCatalogue.CatDb.name(), temp.windowsPath() + "\\tables.mdb");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(MainWindowTest, ExitAndTheCloseBox)
{
    Frm_Select_a_Range& w = window();
    w.ShowWindow();
    settle();

    core::cadLink().AutomationMode = 1;  // the CAD client is being served
    w.cmdExit->click();
    EXPECT_TRUE(w.isVisible());
    // Reset so that the next two attempts depend on ExitAllowed alone.
    core::cadLink().AutomationMode = 0;

    w.ExitAllowed = false;
    // A refused close must do both: keep the window on screen and not ask for the program to end.
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(prompter.endRequested());

    w.ExitAllowed = true;
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompter.endRequested());
}

TEST_F(MainWindowTest, SystemSettingsAndBack)
{
    Frm_Select_a_Range& w = window();
    w.ShowWindow();
    settle();
    w.cmdSystemUtils->click();
    EXPECT_FALSE(w.isVisible());
    core::FrmSystemUtils* settingsWindow = core::LoadedForm<core::FrmSystemUtils>();
    ASSERT_NE(settingsWindow, nullptr);
    EXPECT_TRUE(settingsWindow->isVisible());
    // Closing the settings window is what brings the main window back; the test does not show it
    // itself.
    settingsWindow->close();
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
}  // namespace orv::mainwindow
