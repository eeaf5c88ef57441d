#include "authoring/core/startup.h"

#include <optional>
#include <string>
#include <thread>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

#include "authoring/core/appstate.h"
#include "authoring/core/databasebrowse.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsplash.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/core/imageparams.h"
#include "authoring/schema/owners.h"
#include "authoring/schema/params.h"
#include "platform/dao/database.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace orv::core {

namespace {

class RealClock final : public StartUpClock {
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void pause(std::chrono::milliseconds duration) override
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(duration);
    }
};

StartUpClock*& installedClock()
{
    static StartUpClock* clock = nullptr;
    return clock;
}

StartUpClock& clock()
{
    static RealClock real;
    StartUpClock* installed = installedClock();
    return installed ? *installed : real;
}

// Lets the window system paint what was just shown.
void paintOnce()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

constexpr std::size_t MaxValueLength = 254;

std::size_t characterCount(std::string_view text)
{
    std::size_t n = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

// A settings value, or nothing when it is missing, unreadable or too long.
std::optional<std::string> readValue(std::string_view subkey, std::string_view name)
{
    try {
        std::optional<std::string> v = settings::value(subkey, name);
        if (v && characterCount(*v) > MaxValueLength)
            return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool keyReadable(std::string_view subkey)
{
    try {
        return settings::keyExists(subkey);
    } catch (const std::exception&) {
        return false;
    }
}

void fillWordTypes(Globals& g)
{
    static constexpr std::int16_t flags[] = {1, 2, 4, 8, 16, 4096, 8192, 16384};
    static constexpr const char* names[] = {"Area",       "Product",    "Component", "Style", "Appearance",
                                            "Part Phrase", "Connective", "Ignorable", "OOPS"};
    for (int i = 0; i < 8; ++i)
        g.WordTypeFlags[i] = flags[i];
    for (int i = 0; i < WordTypeCount; ++i)
        g.WordTypeNames[i] = names[i];
}

// Start-up could not open or accept the system database: System Settings
// shows why.
void showStartUpFailure(const std::string& text)
{
    globals().NoDatabase = true;
    if (FrmSplash* splash = LoadedForm<FrmSplash>())
        splash->hide();
    FrmSystemUtils& settingsWindow = Form<FrmSystemUtils>();
    settingsWindow.ShowDbNameFailure(text);
    settingsWindow.show();
    paintOnce();
}

std::string openFailureText()
{
    const std::string& name = appState().RegPaths.RegDbName;
    if (name.empty())
        return "No Database Specified in the registry";
    return "Couldn't open " + name + ".mdb";
}

// The system database becomes the current catalogue again, every field
// together with the handle.
void makeSystemDatabaseCurrent(dao::Database catDb)
{
    AppState& s = appState();
    CatalogueState& c = s.CurrentCatalogue;
    CloseCadCursors();
    c.CatDb = std::move(catDb);
    c.CatManufacturerID = 0;
    c.CatName.clear();
    SetUpSingleManu();
    globals().CatDbOpen = false;
}

std::string filePrefix(dao::Database& db)
{
    return schema::Params(db).read(schema::params::FilePrefix);
}

// An error reached the start procedure. Start-up stopped half-way, so unless
// it left a window to work in, the program ends instead of idling behind the
// splash.
void mainCaughtError(const std::string& description)
{
    ui::msgBox("Main Caught Error " + description, ui::mb::OKOnly);
    UnloadForm<FrmSplash>();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            return;
    }
    EndProgram(1);
}

}  // namespace

StartUpClock* setStartUpClock(StartUpClock* c)
{
    StartUpClock* previous = installedClock();
    installedClock() = c;
    return previous;
}

bool ReadRegistrySettings(std::string_view subkey)
{
    if (!keyReadable(subkey))
        return false;

    AppState& s = appState();
    Globals& g = globals();
    bool result = true;
    auto readInto = [&](std::string_view name, std::string& target, bool required) {
        std::optional<std::string> v = readValue(subkey, name);
        target = v ? *v : std::string();
        if (!v && required)
            result = false;
    };
    readInto("dbDrive", s.RegPaths.RegDbDrive, true);
    readInto("dbName", s.RegPaths.RegDbName, true);
    readInto("dbPath", s.RegPaths.RegDbPath, true);
    readInto("BlankDb", s.RegPaths.RegBlankDb, false);
    processDriveMaps() = DriveMaps{};
    readInto("MapStorePath", g.CadMapDir, false);
    return result;
}

StartUpOutcome StartUp()
{
    Globals& g = globals();
    AppState& s = appState();
    g.NoDatabase = false;
    const auto started = clock().now();

    FrmSplash& splash = Form<FrmSplash>();
    splash.show();
    paintOnce();

    if (!ReadRegistrySettings(settings::DataEntryKey)) {
        showStartUpFailure(openFailureText());
        return StartUpOutcome::Failed;
    }

    dao::Database catDb;
    dao::Database masterDb;
    std::string path;
    try {
        path = registryDatabasePath();
        catDb = dao::Database::open(path, false, false, dao::defaultConnect());
        masterDb = dao::Database::open(path, false, false, dao::defaultConnect());
    } catch (const dao::Error& e) {
        if (e.number() == dao::errc::InUseExclusively) {
            UnloadForm<FrmSplash>();
            // A catalogue the author works on is kept: the held one is
            // refused, not the program ended.
            const MainWindowLink* main = LoadedMainWindow();
            if (main != nullptr && main->DbOpen() && s.CurrentCatalogue.CatDb.isOpen()) {
                RefuseHeldDatabase(e);
                return StartUpOutcome::Refused;
            }
            ui::msgBox("Another user has exclusive use of the database.\r\nTry again later.", ui::mb::Critical,
                       "Opendatabase");
            EndProgram(0);
            return StartUpOutcome::Failed;
        }
        // What uses the catalogue from now on (the automation members, the
        // windows) meets the open's own error, not a closed handle's.
        if (!s.CurrentCatalogue.CatDb.isOpen())
            s.CurrentCatalogue.CatDb = dao::Database::failedOpen(path, e);
        if (!s.MasterDb.isOpen())
            s.MasterDb = dao::Database::failedOpen(path, e);
        showStartUpFailure(openFailureText());
        // A file that is there but cannot be used as the catalogue (not a
        // catalogue, not a file, no lock to be had) is named with the cause.
        if (e.number() != dao::errc::FileNotFound && e.number() != dao::errc::InvalidPath)
            ui::msgBox(openFailureText() + "\r\n\r\n" + e.description(), ui::mb::Critical, "Opendatabase");
        return StartUpOutcome::Failed;
    }
    // A reduced-edition database is refused before it replaces the handles,
    // so a main window that is already loaded keeps working on the database
    // it shows.
    try {
        catDb.openRecordset("SELECT * FROM tblKeyword", dao::RecordsetType::Snapshot);
    } catch (const dao::Error&) {
        showStartUpFailure("Sibbon database found; Can't be edited by this program");
        return StartUpOutcome::Failed;
    }
    makeSystemDatabaseCurrent(catDb);
    s.MasterDb = std::move(masterDb);

    ReadImageParams(s.CurrentCatalogue.CatDb);
    s.CurrentCatalogue.CatIdent = filePrefix(s.CurrentCatalogue.CatDb);
    const RegistryPaths& r = s.RegPaths;
    g.JunkDwgPath = r.RegDbPath.empty() ? r.RegDbDrive + ":\\junk.dwg" : r.RegDbDrive + ":\\" + r.RegDbPath + "\\junk.dwg";

    while (std::chrono::floor<std::chrono::seconds>(clock().now() - started) < SplashTime)
        clock().pause(std::chrono::milliseconds(50));
    UnloadForm<FrmSplash>();

    if (MainWindowLink* loaded = LoadedMainWindow())
        loaded->ShowStartUpCatalogue();
    MainWindow().ShowWindow();
    return StartUpOutcome::Started;
}

void Main(StartMode mode)
{
    // Nothing is stored under a category, an item or a company that is
    // gone, by any window or routine: the rule of every catalogue the
    // program opens.
    schema::KeepOwnerRules();
    try {
        Globals& g = globals();
        CadLinkState& link = cadLink();
        g.StepListsSet = 0;
        g.CadLinkActive = 0;
        g.BatchReportOpen = 0;
        g.PublishExclusive = 0;
        g.KeywordCheckRunning = 0;
        link.CadApplyFormActive = 0;
        link.CadInsertPhase = 0;
        link.CadQueueActive = 0;
        link.DdeLinkOpen = 0;
        appState().CurrentItem.ImageFileOption = 3;
        link.StartUpPending = 1;
        link.AutomationMode = 1;
        fillWordTypes(g);

        if (mode == StartMode::Ordinary) {
            // Start-up runs here, so a client that attaches to this
            // instance later must not run it again (it would drop the
            // catalogue the author works on).
            link.StartUpPending = 0;
            StartUp();
            link.AutomationMode = 0;
        }
    } catch (const dao::Error& e) {
        mainCaughtError(e.description());
    } catch (const std::exception& e) {
        mainCaughtError(e.what());
    }
}

void RunPendingStartUp()
{
    CadLinkState& link = cadLink();
    if (link.StartUpPending == 1) {
        StartUp();
        link.StartUpPending = 0;
    }
}

}  // namespace orv::core
