/*
 * Runs the program's start-up on databases made in a temporary folder and checks the state,
 * windows and messages it leaves. A test usually prepares a database, registers it in the settings
 * and then calls StartUp, or Main where the start mode or the outer error handling matters. A
 * database that is missing, cannot be opened or lacks the keyword table leads to the system
 * settings window, while one held exclusively elsewhere ends the program with a message. The
 * fixture's clock lets the tests check the splash time. The last tests call ReadRegistrySettings
 * directly, to fix which values may be missing.
 */
#include "authoring/core/startup.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>

#include "authoring/core/appstate.h"
#include "authoring/core/frmsplash.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/schema/tables.h"
#include "corefixture.h"
#include "platform/settings/settings.h"
#include "platform/ui/units.h"

namespace orv::core::testing {
namespace {

using namespace std::chrono_literals;

// Start-up takes the database from the settings, so a test has to register one before it calls
// StartUp or Main.
class StartUpTest : public CoreTest {
protected:
    std::string folder() const { return temp.windowsPath(); }
    std::string path(const std::string& file) const { return folder() + "\\" + file; }

    // A registered, working catalogue database cat.mdb.
    void registerWorkingDatabase()
    {
        makeCatalogue(path("cat.mdb"));
        // The name is registered without its extension; start-up adds ".mdb" itself.
        registerDatabase("cat", folder());
    }

    // Describes the one end state shared by the failures that the author can mend in the settings:
    // the window is open with the reason, and there is neither a main window nor a message box.
    void expectSystemSettingsWith(const std::string& text)
    {
        EXPECT_TRUE(globals().NoDatabase);
        FrmSystemUtils* settingsWindow = LoadedForm<FrmSystemUtils>();
        // A failed ASSERT leaves just this helper and not the calling test, but it does keep the
        // null pointer from being used below.
        ASSERT_NE(settingsWindow, nullptr);
        EXPECT_TRUE(settingsWindow->isVisible());
        EXPECT_EQ(settingsWindow->lblDbName->text().toStdString(), text);
        EXPECT_TRUE(settingsWindow->lblDbName->autoFillBackground());
        // The colour is given as blue, green, red from the high byte down, so 0x0000FF is pure
        // red.
        EXPECT_EQ(settingsWindow->lblDbName->palette().color(QPalette::Window), ui::colorFromBgr(0x0000FF));
        FrmSplash* splash = LoadedForm<FrmSplash>();
        // The splash window may be either unloaded or merely hidden.
        EXPECT_TRUE(splash == nullptr || !splash->isVisible());
        EXPECT_EQ(mainWindow(), nullptr);
        EXPECT_TRUE(prompter.calls().empty());
    }
};

// Each way start-up can fail short of a usable database.
struct Failure {
    // It becomes part of the test's name, so it may hold no spaces or punctuation.
    const char* name;
    // A plain function pointer accepts only lambdas without captures. The folder is therefore an
    // argument, which also suits the order of events: the cases are built before any fixture has a
    // folder.
    void (*prepare)(const std::string& folder);
    const char* text;
};

class StartUpFailure : public StartUpTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(StartUpFailure, ShowsSystemSettingsWithTheReasonInRed)
{
    GetParam().prepare(folder());
    StartUp();
    expectSystemSettingsWith(GetParam().text);
}

void registerAt(const std::string& folder, const std::string& name)
{
    // Cuts off the drive letter, the colon and the backslash: "Z:\Cat" is stored as drive "Z" and
    // path "Cat". The folder must therefore be a full path with a drive.
    const std::string rest = folder.substr(3);
    settings::setValue(settings::DataEntryKey, "dbDrive", folder.substr(0, 1));
    settings::setValue(settings::DataEntryKey, "dbPath", rest);
    settings::setValue(settings::DataEntryKey, "dbName", name);
}

// Without any settings the reason is that no database was specified. Once a name is registered the
// reason names the file, even when the drive is missing or the path is too long.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpFailure,
    ::testing::Values(
        Failure{"NoSettings", [](const std::string&) {}, "No Database Specified in the registry"},
        Failure{"MissingFile", [](const std::string& f) { registerAt(f, "cat"); },
                "Couldn't open cat.mdb"},
        Failure{"NoDrive",
                [](const std::string& f) {
                    // The file really exists here, so the missing drive value is what makes
                    // start-up fail.
                    makeCatalogueDatabase(f + "\\cat.mdb");
                    registerAt(f, "cat");
                    // This has to follow registerAt, which writes the drive along with the path
                    // and the name.
                    settings::removeValue(settings::DataEntryKey, "dbDrive");
                },
                "Couldn't open cat.mdb"},
        Failure{"PathOf255Characters",
                [](const std::string& f) {
                    makeCatalogueDatabase(f + "\\cat.mdb");
                    registerAt(f, "cat");
                    // A text of 255 characters counts as missing, while 254 are still accepted;
                    // ValuesAndWhatCountsAsMissing checks both sides of this limit.
                    settings::setValue(settings::DataEntryKey, "dbPath", std::string(255, 'a'));
                },
                "Couldn't open cat.mdb"},
        Failure{"NoKeywordTable",
                [](const std::string& f) {
                    // This database opens without trouble and is refused for its content: it has
                    // the parameter table but no keyword table.
                    dao::Database db = dao::Database::create(f + "\\cat.mdb", dao::defaultConnect());
                    db.execute(schema::createText(schema::Table::tblParams));
                    registerAt(f, "cat");
                },
                "Sibbon database found; Can't be edited by this program"}),
    [](const ::testing::TestParamInfo<Failure>& p) { return std::string(p.param.name); });

TEST_F(StartUpTest, OpensTheSystemDatabaseAndShowsTheMainWindowAfterTheSplashTime)
{
    registerWorkingDatabase();
    StartUp();

    EXPECT_FALSE(globals().NoDatabase);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->loads, 1);
    EXPECT_EQ(mainWindow()->shows, 1);
    // The splash time is five seconds; the upper bound catches a wait that runs on much longer.
    EXPECT_GE(mainWindow()->shownAfter, 5000ms);
    EXPECT_LT(mainWindow()->shownAfter, 6000ms);
    EXPECT_GT(clock.pauses, 0);
    EXPECT_TRUE(clock.splashUpAtEveryPause);
    // Here the splash window must be unloaded, not just hidden.
    EXPECT_EQ(LoadedForm<FrmSplash>(), nullptr);
    EXPECT_EQ(LoadedForm<FrmSystemUtils>(), nullptr);
    EXPECT_TRUE(prompter.calls().empty());

    const CatalogueState& c = appState().CurrentCatalogue;
    EXPECT_EQ(c.CatIdent, "00_");  // the blank database has no FilePrefix row
    EXPECT_EQ(c.CatDrive, "Z");
    EXPECT_EQ(c.CatDir, folder().substr(3));
    EXPECT_EQ(c.CatDbName, "cat.mdb");
    EXPECT_EQ(c.CatDbFullPath, path("cat.mdb"));
    EXPECT_EQ(c.CatMapsPath, path("maps"));
    EXPECT_EQ(c.CatManufacturerID, 0);
    EXPECT_TRUE(c.CatDb.isOpen());
    EXPECT_TRUE(appState().MasterDb.isOpen());
    EXPECT_EQ(globals().JunkDwgPath, path("junk.dwg"));
}

TEST_F(StartUpTest, RefusedReducedEditionDatabaseLeavesTheOpenCatalogueInPlace)
{
    registerWorkingDatabase();
    StartUp();
    ASSERT_FALSE(globals().NoDatabase);

    // The settings now name a database without the keyword table.
    const std::string other = path("other.mdb");
    // The database is a temporary object, closed at the end of this statement, so it does not hold
    // the file when StartUp opens it.
    dao::Database::create(other, dao::defaultConnect()).execute(schema::createText(schema::Table::tblParams));
    registerAt(folder(), "other");
    StartUp();

    EXPECT_TRUE(globals().NoDatabase);
    const CatalogueState& c = appState().CurrentCatalogue;
    // The check for the keyword table must come before the current catalogue is replaced, or the
    // refused database would show up here.
    EXPECT_EQ(c.CatDbFullPath, path("cat.mdb"));
    // other.mdb has no tblKeyword, so a query that succeeds proves that the handle still belongs
    // to cat.mdb.
    EXPECT_NO_THROW(appState().CurrentCatalogue.CatDb.openRecordset("SELECT * FROM tblKeyword", dao::RecordsetType::Snapshot));
}

TEST_F(StartUpTest, SlowStartUpShowsTheMainWindowWithoutWaiting)
{
    registerWorkingDatabase();
    // Six seconds in a single call already exceed the five of the splash time, so no pause is due.
    clock.perCall = 6s;
    StartUp();
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->shows, 1);
    EXPECT_EQ(clock.pauses, 0);
}

TEST_F(StartUpTest, FilePrefixRowGivesTheIdent)
{
    makeCatalogue(path("cat.mdb"));
    {
        // The inner block closes the recordset and the database before start-up opens the same
        // file.
        dao::Database db = open(path("cat.mdb"));
        dao::Recordset rs = db.openRecordset("tblParams");
        rs.addNew();
        rs.setField("Parameter", "FilePrefix");
        rs.setField("StrVal", "LMP");
        rs.update();
    }
    registerDatabase("cat", folder());
    StartUp();
    // The stored text is taken as it is: no underscore is added, although the default "00_" ends
    // in one.
    EXPECT_EQ(appState().CurrentCatalogue.CatIdent, "LMP");
}

// The part after the inner point must not be taken for an extension: "cat.old" becomes
// "cat.old.mdb".
TEST_F(StartUpTest, NameWithAnInnerPointOpensItsMdbFile)
{
    makeCatalogue(path("cat.old.mdb"));
    registerDatabase("cat.old", folder());
    StartUp();
    EXPECT_FALSE(globals().NoDatabase);
    EXPECT_EQ(appState().CurrentCatalogue.CatDbName, "cat.old.mdb");
    EXPECT_EQ(appState().CurrentCatalogue.CatDb.name(), path("cat.old.mdb"));
}

TEST_F(StartUpTest, DatabaseHeldExclusivelyElsewhereEndsTheProgram)
{
    registerWorkingDatabase();
    // The database is held by a separate process, as another user's program would hold it.
    QProcess holder;
    holder.start(QStringLiteral(ORV_HOLD_EXCLUSIVE), {QString::fromStdString(path("cat.mdb"))});
    // Start-up may run only after the helper has reported "held"; otherwise it could open the file
    // first and the test would check nothing.
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readLine().trimmed().toStdString(), "held");

    StartUp();

    // The helper's input is closed and its end awaited before the checks, so that a failing ASSERT
    // cannot skip this and leave the file in use.
    holder.closeWriteChannel();
    holder.waitForFinished(30000);

    ASSERT_EQ(prompter.messages().size(), 1u);
    const ui::MessageRequest& box = prompter.lastMessage();
    EXPECT_EQ(box.title, "Opendatabase");
    EXPECT_EQ(box.text, "Another user has exclusive use of the database.\r\nTry again later.");
    EXPECT_EQ(box.icon, ui::Icon::Critical);
    EXPECT_EQ(box.buttons, ui::Buttons::OK);
    // The author cannot mend this in the settings, so the program ends instead of opening the
    // system settings window.
    EXPECT_TRUE(prompter.endRequested());
    EXPECT_TRUE(visibleWindows().empty());
    EXPECT_EQ(LoadedForm<FrmSystemUtils>(), nullptr);
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(StartUpTest, RunAgainAfterASwitchMakesTheSystemDatabaseCurrentAgain)
{
    registerWorkingDatabase();
    StartUp();

    // The author switched to another catalogue.
    orv::testing::TempDir otherFolder;
    makeCatalogue(otherFolder.windowsPath() + "\\other.mdb");
    CatalogueState& c = appState().CurrentCatalogue;
    // From here the state is set by hand as a switch would leave it. Apart from the drive, the
    // values checked below differ from those of cat.mdb, so one that StartUp forgets to set shows
    // up.
    c.CatDb = open(otherFolder.windowsPath() + "\\other.mdb");
    c.CatManufacturerID = 7;
    c.CatName = "Other";
    c.CatIdent = "OT_";
    c.CatDrive = "Z";
    c.CatDir = otherFolder.windowsPath().substr(3);
    c.CatDbName = "other.mdb";
    c.CatDbFullPath = otherFolder.windowsPath() + "\\other.mdb";
    c.CatMapsPath = otherFolder.windowsPath() + "\\maps";
    globals().CatDbOpen = true;

    // Time is counted from the second run. Counted from the first, the five seconds would already
    // be over and the check of shownAfter would prove nothing.
    clock.start = clock.t;
    StartUp();

    // c refers to the application state itself, so it shows what the second run has stored.
    EXPECT_EQ(c.CatDb.name(), path("cat.mdb"));
    EXPECT_EQ(c.CatDbFullPath, path("cat.mdb"));
    EXPECT_EQ(c.CatDir, folder().substr(3));
    EXPECT_EQ(c.CatDbName, "cat.mdb");
    EXPECT_EQ(c.CatMapsPath, path("maps"));
    EXPECT_EQ(c.CatIdent, "00_");
    EXPECT_EQ(c.CatManufacturerID, 0);
    EXPECT_FALSE(globals().CatDbOpen);
    ASSERT_NE(mainWindow(), nullptr);
    // The window of the first run is used again: it is shown a second time but not loaded a second
    // time.
    EXPECT_EQ(mainWindow()->loads, 1);
    EXPECT_EQ(mainWindow()->startUpCatalogueShown, 1);
    EXPECT_EQ(mainWindow()->shows, 2);
    EXPECT_GE(mainWindow()->shownAfter, 5000ms);
}

TEST_F(StartUpTest, AutomationStartWaitsForTheFirstRequest)
{
    registerWorkingDatabase();
    // In this mode Main fills the fixed tables and options but leaves StartUp pending, so no
    // window appears yet.
    Main(StartMode::Automation);

    const Globals& g = globals();
    const CadLinkState& link = cadLink();
    EXPECT_EQ(link.AutomationMode, 1);
    EXPECT_EQ(link.StartUpPending, 1);
    EXPECT_EQ(appState().CurrentItem.ImageFileOption, 3);
    EXPECT_EQ(g.WordTypeFlags[5], 4096);
    EXPECT_EQ(g.WordTypeFlags[8], 0);
    EXPECT_EQ(g.WordTypeNames[4], "Appearance");
    EXPECT_EQ(g.WordTypeNames[8], "OOPS");
    EXPECT_EQ(LoadedForm<FrmSplash>(), nullptr);
    EXPECT_EQ(mainWindow(), nullptr);

    RunPendingStartUp();
    EXPECT_EQ(link.StartUpPending, 0);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->shows, 1);
    // The first request has cleared the pending mark, so a second one must not show the window
    // again.
    RunPendingStartUp();
    EXPECT_EQ(mainWindow()->shows, 1);
}

TEST_F(StartUpTest, OrdinaryStartDoesNotRunStartUpAgainAtTheFirstRequest)
{
    registerWorkingDatabase();
    Main(StartMode::Ordinary);
    EXPECT_EQ(cadLink().AutomationMode, 0);
    EXPECT_EQ(cadLink().StartUpPending, 0);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->shows, 1);

    // A client attaching to this instance keeps the author's catalogue.
    RunPendingStartUp();
    EXPECT_EQ(mainWindow()->shows, 1);
}

TEST_F(StartUpTest, ErrorAfterTheDatabaseWasAcceptedEndsInMainWithNoWindowLeft)
{
    {
        // A dictionary but no parameter table: the image settings cannot be read.
        dao::Database db = dao::Database::create(path("cat.mdb"), dao::defaultConnect());
        // The keyword table alone gets the database accepted, so the failure comes later than in
        // the NoKeywordTable case and reaches the handler in Main.
        db.execute(schema::createText(schema::Table::tblKeyword));
    }
    registerDatabase("cat", folder());
    Main(StartMode::Ordinary);

    ASSERT_EQ(prompter.messages().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix; the next check wants some error text after it without fixing the wording.
    EXPECT_EQ(prompter.lastMessage().text.rfind("Main Caught Error ", 0), 0u) << prompter.lastMessage().text;
    EXPECT_GT(prompter.lastMessage().text.size(), std::string("Main Caught Error ").size());
    EXPECT_TRUE(prompter.endRequested());
    EXPECT_TRUE(visibleWindows().empty());
}

class ReadRegistrySettingsTest : public CoreTest {};

TEST_F(ReadRegistrySettingsTest, MissingKeyChangesNothing)
{
    appState().RegPaths.RegDbName = "earlier";
    // A and B are swapped so that a reset to the identity map would be noticed.
    processDriveMaps().LocalDriveMap = "BACDEFGHIJKLMNOPQRSTUVWXYZ";
    EXPECT_FALSE(ReadRegistrySettings("TvkDataEntry"));
    EXPECT_EQ(appState().RegPaths.RegDbName, "earlier");
    EXPECT_EQ(processDriveMaps().LocalDriveMap, "BACDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST_F(ReadRegistrySettingsTest, ValuesAndWhatCountsAsMissing)
{
    // dbDrive D, dbPath Cat, dbName lamps, BlankDb and MapStorePath set; each
    // row changes one value.
    const std::string long254(254, 'p');
    // The two lengths lie on either side of the limit: 254 characters are kept, 255 are treated as
    // if the value were missing.
    const std::string long255(255, 'p');
    const struct {
        const char* value;
        std::string name;
        std::string text;  // "" with present=false: removed
        bool present;
        // The drive, the path and the name are required, so a missing one gives false. BlankDb and
        // MapStorePath are optional and merely end up empty. An empty path that is present counts
        // as given.
        bool result;
        std::string expected;
    } rows[] = {
        {"dbPath empty", "dbPath", "", true, true, ""},
        {"dbPath 254", "dbPath", long254, true, true, long254},
        {"dbPath 255", "dbPath", long255, true, false, ""},
        {"dbPath missing", "dbPath", "", false, false, ""},
        {"dbDrive missing", "dbDrive", "", false, false, ""},
        {"dbName missing", "dbName", "", false, false, ""},
        {"BlankDb missing", "BlankDb", "", false, true, ""},
        {"BlankDb 255", "BlankDb", long255, true, true, ""},
        {"MapStorePath missing", "MapStorePath", "", false, true, ""},
    };
    auto fieldOf = [](const std::string& name) -> std::string {
        const RegistryPaths& r = appState().RegPaths;
        if (name == "dbPath") return r.RegDbPath;
        if (name == "dbDrive") return r.RegDbDrive;
        if (name == "dbName") return r.RegDbName;
        if (name == "BlankDb") return r.RegBlankDb;
        // Any other name means MapStorePath, which is kept in the globals and not with the
        // registry paths.
        return globals().CadMapDir;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // Each row starts from a full set of values, so what the previous row removed or
        // lengthened has no effect.
        settings::removeKey(settings::DataEntryKey);
        settings::setValue(settings::DataEntryKey, "dbDrive", "D");
        settings::setValue(settings::DataEntryKey, "dbPath", "Cat");
        settings::setValue(settings::DataEntryKey, "dbName", "lamps");
        settings::setValue(settings::DataEntryKey, "BlankDb", "D:\\Cat\\standard.mdb");
        settings::setValue(settings::DataEntryKey, "MapStorePath", "D:\\Maps");
        if (row.present)
            settings::setValue(settings::DataEntryKey, row.name, row.text);
        else
            settings::removeValue(settings::DataEntryKey, row.name);
        // Once the key exists the drive maps go back to identity, even in rows where the result is
        // false; with no key at all they stay as they were.
        processDriveMaps().LocalDriveMap = "BACDEFGHIJKLMNOPQRSTUVWXYZ";

        EXPECT_EQ(ReadRegistrySettings("TvkDataEntry"), row.result);
        EXPECT_EQ(fieldOf(row.name), row.expected);
        // One missing value must not stop the others from being read, so the name and the map
        // folder are checked in every row that does not change them.
        if (row.name != "dbName") {
            EXPECT_EQ(appState().RegPaths.RegDbName, "lamps");
        }
        if (row.name != "MapStorePath") {
            EXPECT_EQ(globals().CadMapDir, "D:\\Maps");
        }
        EXPECT_EQ(processDriveMaps().LocalDriveMap, IdentityDriveMap);
        EXPECT_EQ(processDriveMaps().MasterDriveMap, IdentityDriveMap);
    }
}

}  // namespace
}  // namespace orv::core::testing
