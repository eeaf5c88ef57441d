/*
 * Puts a fake main window, a fake clock and a scripted prompter in place of the real ones around
 * each core test, and builds the databases the tests open. The window and the clock reach each
 * other through two static pointers, which SetUp fills and TearDown clears. Time moves only when
 * the fake clock is read or paused, so splash timing can be checked without waiting.
 */
#include "corefixture.h"

#include <QApplication>

#include "authoring/core/appstate.h"
#include "authoring/core/frmsplash.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/schema/tables.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"

namespace orv::core::testing {

namespace {
FakeMainWindow*& currentFake()
{
    static FakeMainWindow* fake = nullptr;
    return fake;
}
FakeClock*& currentClock()
{
    static FakeClock* clock = nullptr;
    return clock;
}
}  // namespace

// Records how much fake time has passed since SetUp; a second call overwrites the first value,
// while shows keeps counting.
void FakeMainWindow::ShowWindow()
{
    ++shows;
    if (FakeClock* c = currentClock())
        shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(c->t - c->start);
    show();
}

void FakeMainWindow::SetUpCatlogueTitle(const std::string& Title)
{
    titles.push_back(Title);
    globals().CatTitle = Title;
}

// The splash flag is only ever cleared here, so one pause without a visible splash leaves it false
// for the rest of the test.
void FakeClock::pause(std::chrono::milliseconds d)
{
    ++pauses;
    FrmSplash* splash = LoadedForm<FrmSplash>();
    if (!splash || !splash->isVisible())
        splashUpAtEveryPause = false;
    t += d;
}

void CoreTest::SetUp()
{
    // Settings are removed here as well as in TearDown, so values left by a run that ended early
    // cannot reach this test.
    resetAppState();
    settings::removeKey(settings::DataEntryKey);
    usePrompter = std::make_unique<ui::ScopedPrompter>(prompter);
    clock.start = clock.t = std::chrono::steady_clock::time_point(std::chrono::hours(1000));
    currentClock() = &clock;
    setStartUpClock(&clock);
    currentFake() = nullptr;
    setMainWindowFactory([] {
        currentFake() = new FakeMainWindow();
        return currentFake();
    });
}

void CoreTest::TearDown()
{
    // Windows are unloaded while the fake clock and prompter are still installed, so closing them
    // cannot reach the real ones. The clock is a member of the fixture and must be unregistered
    // before the fixture is destroyed.
    UnloadMainWindow();
    UnloadForm<FrmSplash>();
    UnloadForm<FrmSystemUtils>();
    setMainWindowFactory({});
    setStartUpClock(nullptr);
    currentClock() = nullptr;
    currentFake() = nullptr;
    resetAppState();
    usePrompter.reset();
    settings::removeKey(settings::DataEntryKey);
}

FakeMainWindow* CoreTest::mainWindow() const
{
    // The pointer is not cleared when a test unloads the window, so it is used only while a main
    // window is loaded.
    return LoadedMainWindow() ? currentFake() : nullptr;
}

void CoreTest::registerDatabase(const std::string& name, const std::string& folder)
{
    // folder is a Windows-form path "Z:\tmp\..."; the settings hold it
    // without drive, colon and leading backslash.
    settings::setValue(settings::DataEntryKey, "dbDrive", folder.substr(0, 1));
    // "Z:\tmp\a" is stored as drive "Z" and path "tmp\a"; a bare root "Z:\" has nothing after its
    // three characters and gives an empty path.
    settings::setValue(settings::DataEntryKey, "dbPath", folder.size() > 3 ? folder.substr(3) : std::string());
    settings::setValue(settings::DataEntryKey, "dbName", name);
}

void makeCatalogueDatabase(const std::string& path)
{
    using schema::Table;
    dao::Database db = dao::Database::create(path, dao::defaultConnect());
    for (Table t : {Table::tblParams, Table::tblKeyword, Table::tblCatlogueData, Table::tblSubRange,
                    Table::tblPublishingSets, Table::tblRangeXPubset})
        db.execute(schema::createText(t));
    db.execute(schema::statementText(schema::Statement::CreateWideDocument));
    db.execute(schema::statementText(schema::Statement::CreateWideDownloadFiles));
    dao::Recordset rs = db.openRecordset("tblParams");
    rs.addNew();
    rs.setField("Parameter", "DBversion");
    rs.setField("IntVal", 2);
    rs.update();
}

dao::Database CoreTest::open(const std::string& path)
{
    return dao::Database::open(path, false, false, dao::defaultConnect());
}

std::vector<QWidget*> CoreTest::visibleWindows()
{
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown.push_back(w);
    }
    return shown;
}

}  // namespace orv::core::testing
