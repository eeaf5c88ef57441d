#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "authoring/core/storedpaths.h"
#include "platform/dao/database.h"

namespace orv::core {

// The process-wide state of ovmaker. Everything here is used from the
// user-interface thread only. Other parts of the program read and write it
// through appState() and globals(); the two database handles belong to
// start-up and the catalogue switch, which open and replace them.

// Where the system database (the master catalogue, also the catalogue opened
// at start-up) lies, as the settings name it.
struct RegistryPaths {
    std::string RegDbDrive;  // drive letter; empty when the value is missing
    std::string RegDbPath;   // folder without drive, colon and leading backslash; empty for a root
    std::string RegDbName;   // file name without ".mdb"
    std::string RegBlankDb;  // full path of the blank database new catalogues are copied from
};

// The catalogue the author works on.
struct CatalogueState {
    std::int32_t CatManufacturerID = 0;  // its row of tblCatlogueData; 0 for the system database
    std::string CatName;
    std::string CatIdent;                // file-name prefix of its items
    std::string CatDrive;
    std::string CatDir;                  // without drive, colon and leading backslash
    std::string CatDbName;               // file name with its extension
    std::string CatDbFullPath;
    std::string CatMapsPath;
    dao::Database CatDb;                 // the current-catalogue handle
    bool WholeCatalogueSelected = false;
};

// The current item. The item editor and the CAD tools fill it.
struct ItemState {
    std::string ItemDbName;
    std::string ItemCode;
    std::int32_t ItemProductID = 0;
    std::string ItemShortDesc;
    std::string ItemLongDesc;
    std::int16_t ImageFileOption = 0;  // render files: 1 BMP, 2 TGA, 3 GIF
};

struct AppState {
    RegistryPaths RegPaths;
    CatalogueState CurrentCatalogue;
    dao::Database MasterDb;  // the master-catalogue handle, open for the whole run
    ItemState CurrentItem;
};

AppState& appState();
// The current catalogue's database: appState().CurrentCatalogue.CatDb.
dao::Database& catDb();

// Number of entries of the keyword type tables.
inline constexpr int WordTypeCount = 9;

// The other process-wide values.
struct Globals {
    // True when start-up could not open or accept the system database; the
    // main window then ends the program.
    bool NoDatabase = false;
    // The scratch drawing of the CAD link.
    std::string JunkDwgPath;
    // 1 until the CAD client's first request has run start-up.
    std::int16_t StartUpPending = 0;
    // 1 while the program serves the CAD client; Exit does nothing then.
    std::int16_t AutomationMode = 0;
    // Set while the CAD client waits for a command; the wait ends when it
    // is 0 and hands the client CadCommand (0: control back, no command).
    std::int16_t CadWaiting = 0;
    std::int16_t CadCommand = 0;
    // The full path of the drawing the command 17 opens.
    std::string CadDrawingFile;
    // The ChoiceID of the alternative item last chosen for a component,
    // handed to the CAD client.
    std::int32_t CadProdCompChoiceID = 0;
    // Where material maps are copied for the CAD side (setting MapStorePath).
    std::string CadMapDir;

    // True when the catalogue switch opened CatDb (start-up's handle does not count).
    bool CatDbOpen = false;
    // The title of the open catalogue.
    std::string CatTitle;
    // True while a catalogue is open on the main window.
    bool CatalogueOpen = false;
    // Set by every catalogue switch: the organiser reloads its tree when it
    // is next activated, and clears it.
    bool OrganiserReload = false;
    // The publishing state the Publish tab works with, and whose state it
    // is: 0 the whole catalogue, otherwise the publishing set's PubSetId.
    std::int16_t CurSeekmillState = 0;
    std::int32_t CurSeekmillPubSetId = 0;
    // Set once the program has been asked to end (EndProgram): windows then
    // close without leading anywhere and nothing is shown any more.
    bool ProgramEnding = false;
    // The help file the main window shows help from (set when it loads).
    std::string HelpFile;

    // Keyword types: the flag bits and the names the keyword screens show.
    std::array<std::int16_t, WordTypeCount> WordTypeFlags{};
    std::array<std::string, WordTypeCount> WordTypeNames{};

    // State flags of the main window, publishing and CAD parts; the start
    // procedure clears them.
    std::int16_t StepListsSet = 0;
    // The other step lists of the Apply To Drawing window: set once filled,
    // cleared by a catalogue switch.
    std::int16_t StepUsedInSet = 0;
    std::int16_t StepSnapSet = 0;
    std::int16_t StepOrientSet = 0;
    std::int16_t CadApplyFormActive = 0;
    std::int16_t CadLinkActive = 0;
    std::int16_t CadInsertPhase = 0;
    std::int16_t BatchReportOpen = 0;
    std::int16_t PublishExclusive = 0;
    std::int16_t KeywordCheckRunning = 0;
    std::int16_t CadQueueActive = 0;
    std::int16_t DdeLinkOpen = 0;
};

Globals& globals();

// Ends the program: marks it as ending and asks the Prompter to end it.
// The caller returns right after it, doing nothing more.
void EndProgram(int exitCode = 0);

// Puts AppState and Globals back to their state at program start, closing
// the open handles (at the program's end, and between tests).
void resetAppState();

// The places stored paths are relative to, from the current state.
StoredPathRoots currentStoredPathRoots();

// Makes the system database the current catalogue: CatDrive, CatDir,
// CatDbName, CatDbFullPath and CatMapsPath from RegPaths (the database file
// is RegDbName + ".mdb"). A system database in a drive's root gives
// "D:\name.mdb" and "D:\maps".
void SetUpSingleManu();

// The full Windows-form path of the system database file:
// RegDbDrive:\RegDbPath\RegDbName.mdb (RegDbDrive:\RegDbName.mdb for a root).
std::string registryDatabasePath();

// The catalogue directory "CatDrive:\CatDir" ("CatDrive:\" for a root).
std::string catalogueDirectory();

}  // namespace orv::core
