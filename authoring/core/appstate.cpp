/*
 * Keeps the process-wide state in function-local statics, each built at its first use and handed
 * out by reference, so a change made through one reference is seen by every later caller. catDb()
 * puts the refusal check in front of the catalogue handle, while code that takes CatDb straight
 * from appState() passes that check by. The path functions build their texts from the current
 * state at each call, so they follow a catalogue switch without being told.
 */
#include "authoring/core/appstate.h"

#include "authoring/core/cataloguelent.h"
#include "authoring/core/imageparams.h"
#include "platform/dao/error.h"
#include "platform/ui/prompter.h"

namespace orv::core {

AppState& appState()
{
    static AppState state;
    return state;
}

dao::Database& catDb()
{
    if (const std::string* why = CatalogueRefused::now())
        throw dao::Error(dao::errc::CouldNotUpdateLocked, "Could not update; currently locked. (" + *why + ")");
    return appState().CurrentCatalogue.CatDb;
}

std::string openCatalogueFile()
{
    // Reads the handle directly, not through catDb(), so the question can be answered without
    // raising 3218 while a refusal stands.
    const dao::Database& db = appState().CurrentCatalogue.CatDb;
    return db.isOpen() ? db.name() : std::string();
}

Globals& globals()
{
    static Globals values;
    return values;
}

CadLinkState& cadLink()
{
    static CadLinkState state;
    return state;
}

void CloseCadCursors()
{
    CadLinkState& link = cadLink();
    // The list holds addresses, so the assignment empties the link's own members and not copies of
    // them.
    for (dao::Recordset* cursor :
         {&link.CadInsertRs, &link.CadInsertedProductsRs, &link.CadPointsRs, &link.CadLinesRs, &link.CadDestRs})
        *cursor = dao::Recordset();
}

namespace {

std::function<void()>& resumePoster()
{
    static std::function<void()> post;
    return post;
}

}  // namespace

void setCadResumePoster(std::function<void()> post)
{
    resumePoster() = std::move(post);
}

void ReleaseCadWait(std::int16_t code)
{
    CadLinkState& link = cadLink();
    link.CadCommand = code;
    link.CadWaiting = 0;
    // Until a poster is installed the function is empty, and calling it would throw
    // std::bad_function_call.
    if (resumePoster())
        resumePoster()();
}

void EndProgram(int exitCode)
{
    // Set before the call, so whatever runs inside ui::endProgram already sees the program as
    // ending.
    globals().ProgramEnding = true;
    ui::endProgram(exitCode);
}

void resetAppState()
{
    cadLink() = CadLinkState{};  // its recordsets go before the handles
    AppState& s = appState();
    s.CurrentCatalogue.CatDb.close();
    s.MasterDb.close();
    s = AppState{};
    globals() = Globals{};
    imageSettings() = ImageSettings{};
    processDriveMaps() = DriveMaps{};
}

StoredPathRoots currentStoredPathRoots()
{
    const AppState& s = appState();
    return StoredPathRoots{s.RegPaths.RegDbDrive, s.CurrentCatalogue.CatDrive, s.CurrentCatalogue.CatDir};
}

namespace {

// Drive + ":\" + folder + "\" + name, without a doubled separator when the
// folder is empty (a drive's root).
std::string joinOnDrive(const std::string& drive, const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return drive + ":\\" + name;
    return drive + ":\\" + folder + "\\" + name;
}

}  // namespace

std::string registryDatabasePath()
{
    const RegistryPaths& r = appState().RegPaths;
    return dao::databaseFileName(joinOnDrive(r.RegDbDrive, r.RegDbPath, r.RegDbName));
}

void SetUpSingleManu()
{
    AppState& s = appState();
    CatalogueState& c = s.CurrentCatalogue;
    c.CatDrive = s.RegPaths.RegDbDrive;
    c.CatDir = s.RegPaths.RegDbPath;
    c.CatDbName = s.RegPaths.RegDbName + ".mdb";
    // Uses the three fields just set, so it must follow them: "D", "Data" and "main" give
    // "D:\Data\main.mdb", and the maps path becomes "D:\Data\maps". CatDb and CatManufacturerID
    // are left as they were.
    c.CatDbFullPath = joinOnDrive(c.CatDrive, c.CatDir, c.CatDbName);
    c.CatMapsPath = joinOnDrive(c.CatDrive, c.CatDir, "maps");
}

std::string catalogueDirectory()
{
    const CatalogueState& c = appState().CurrentCatalogue;
    if (c.CatDir.empty())
        return c.CatDrive + ":\\";
    return c.CatDrive + ":\\" + c.CatDir;
}

}  // namespace orv::core
