#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

    // CAD fields of the current item: the block handed to the CAD side,
    // the model-making state (0 the open drawing is the item's model, 2 a
    // component drawing is being opened for editing, 1 it is open), and the
    // render settings the CAD lookups fill (category view point and zoom,
    // image sizes and background, the item's own view point and zoom).
    std::string CadBlockName;
    std::string CadBlockFileName;
    std::string CadCompIdText;
    std::int16_t CadCommonComp = 0;
    std::int16_t CadModelState = 0;
    double RangeVpX = 0, RangeVpY = 0, RangeVpZ = 0, RangeZoom = 0;
    std::int16_t RenderSmallX = 0, RenderSmallY = 0, RenderLargeX = 0, RenderLargeY = 0;
    std::int16_t RenderBgColour = 0;
    double ItemVpX = 0, ItemVpY = 0, ItemVpZ = 0, ItemZoom = 0;
};

struct AppState {
    RegistryPaths RegPaths;
    CatalogueState CurrentCatalogue;
    dao::Database MasterDb;  // the master-catalogue handle, open for the whole run
    ItemState CurrentItem;
};

AppState& appState();
// The current catalogue's database: appState().CurrentCatalogue.CatDb.
// Raises 3218 while a core::CatalogueRefused scope refuses it
// (cataloguelent.h).
dao::Database& catDb();
// The file of the database catDb() is open on, empty when it is closed. A
// window that keeps something of a catalogue's (a picture) between showings
// compares it to tell whether the catalogue was switched meanwhile.
std::string openCatalogueFile();

// Number of entries of the keyword type tables.
inline constexpr int WordTypeCount = 9;

// The other process-wide values.
struct Globals {
    // True when start-up could not open or accept the system database; the
    // main window then ends the program.
    bool NoDatabase = false;
    // The scratch drawing of the CAD link.
    std::string JunkDwgPath;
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
    // The local root of the catalogue or keyword upload running now
    // ("D:/dir/"), set by the upload commands.
    std::string CopyRootPath;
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
    // Stepping through a usage list: on while the step button is offered;
    // the row the next step loads; the list stepped (1 snap names, 2
    // component drawings, 3 orientation names; 0 none).
    std::int16_t StepListMode = 0;
    std::int16_t StepListIndex = 0;
    std::int16_t StepListBox = 0;
    std::int16_t CadLinkActive = 0;
    std::int16_t BatchReportOpen = 0;
    std::int16_t PublishExclusive = 0;
    std::int16_t KeywordCheckRunning = 0;
};

Globals& globals();

// The CAD link: the state the CAD-side client's requests and the CAD
// windows' buttons share. The client polls for command codes (GetInsert);
// while a request waits for the author, a button stores its code and
// releases the wait. Touched on the user-interface thread only.
//
// Invariants:
//  (1) Every release goes through ReleaseCadWait: the code, then
//      CadWaiting 0, then the resume is posted. The handler that releases
//      has ended before the waiting request goes on.
//  (2) CadQueuePos and CadQueueLast stay within 0..CadQueueSize-1 while the
//      queue is active.
inline constexpr int CadQueueSize = 11;

struct CadLinkState {
    // The command code the waiting request answers (GetInsert stores 9999 on
    // entry); 1 in CadWaiting while a request waits or is about to.
    std::int16_t CadCommand = 0;
    std::int16_t CadWaiting = 0;
    // Pending codes: slots 0..CadQueueLast, the next one at CadQueuePos,
    // drained while CadQueueActive is true (-1).
    std::array<std::int16_t, CadQueueSize> CadCommandQueue{};
    std::int16_t CadQueuePos = 0;
    std::int16_t CadQueueLast = 0;
    std::int16_t CadQueueActive = 0;
    // 0 idle; 1 an open-model or placing step is under way; 2 an open-model
    // step opened a drawing for an item with only inserted-item records.
    std::int16_t CadInsertPhase = 0;
    // 1 while the program serves the client; Exit does nothing then.
    std::int16_t AutomationMode = 0;
    // 1 until start-up has run in this process (the client's first request
    // runs it when the program was started for the client).
    std::int16_t StartUpPending = 0;
    // The CAD release the client reported (13 or 14); 0 while none.
    std::int16_t AcadVersion = 0;
    // True (-1) once the conversation with the CAD program is open.
    std::int16_t DdeLinkOpen = 0;
    // 1 while the Apply To Drawing window drives the link.
    std::int16_t CadApplyFormActive = 0;
    // The drawing code 17 opens; "" a new drawing.
    std::string CadDrawingFile;
    // The insert records (tblAutodesk) and inserted-item records
    // (tblInsertedProducts) the client walks.
    dao::Recordset CadInsertRs;
    dao::Recordset CadInsertedProductsRs;
    // The item whose model is opened or that is inserted as a component,
    // its DbName and ChoiceID, and the snap option of the insert.
    std::int32_t CadModelProductID = 0;
    std::string CadProdCompDbName;
    std::int32_t CadProdCompChoiceID = 0;
    std::int16_t CadSnapOption = 0;
    // The snap point or line name sent by the Snaps tab (with its number
    // extension), and the orientation name last found for one.
    std::string CadSnapName;
    std::string CadPointOrient;
    // The model item's snap points and lines and the destinations of a snap
    // rule, as the client walks them (opened by SetUpPoints, SetUpLines and
    // GetDestPoints, never rewound).
    dao::Recordset CadPointsRs;
    dao::Recordset CadLinesRs;
    dao::Recordset CadDestRs;
    // The map file (with its extension) the last successful GetMaterialPart
    // found.
    std::string CadMatMapFile;
};

CadLinkState& cadLink();

// Closes the CAD link's cursors (CadInsertRs, CadInsertedProductsRs,
// CadPointsRs, CadLinesRs, CadDestRs) when the catalogue they read is left:
// the catalogue switch, start-up's open and the upgrade run's opens call it.
// A handle that is replaced rather than closed stays open, its file with
// it, while a cursor of it is open, and the cursor would go on answering
// from the catalogue left. The members then answer as for a cursor that is
// gone (their boxes with 3420).
void CloseCadCursors();

// Ends the wait of the client's request with `code`: stores it in
// CadCommand, sets CadWaiting 0 and posts the resume, which runs after the
// caller's handler has returned. Every CAD button, the main window's Exit
// and the components window call this and nothing else to hand a command
// over. Harmless when nothing waits: the next request starts afresh.
void ReleaseCadWait(std::int16_t code);

// Installed by the automation service: how a release reaches the waiting
// request (posted, never run inside ReleaseCadWait). Empty: nothing posted.
void setCadResumePoster(std::function<void()> post);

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
