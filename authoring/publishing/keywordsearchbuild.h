#pragma once

// The keyword search build of the Publish tab: the search-index builder
// control writes the search database of the whole catalogue (FlatFileDb) or
// of publishing set n (FlatFileDb<n>), and the two category tables of
// kwdsearchtables.h go beside it.
//
// Invariants:
//  (1) The control builds into a folder beside the search database
//      (SearchDatabaseDirectory + ".building"); the category tables are
//      written there too, and only when the status line is not in the error
//      state after both writers is that folder exchanged with the previous
//      one in one atomic step, and SeekmillState stepped. A failed or killed
//      build leaves the previous search database whole and the state as it
//      was; the next build removes what a killed one left.
//  (2) The catalogue database is closed from just before the control's
//      build to just after it (the control opens it exclusively itself);
//      the host re-opens it, and the category tables and the state step use
//      the re-opened handle. The catalogue is lent to the build
//      (core::CatalogueLent, "keyword build") for that time.
//  (3) The control is driven by dispatch id, as a host that knows it only by
//      its type library would: SetDbNameAndPath, SetFlatFileDir,
//      DoSetPubSetId, DoSeekmill.
//  (4) The folder's last file, written just before the exchange, is its
//      publish record (shared/publishrecord): every file of the folder with
//      its size and digest, a fresh id, and the id of the record of the
//      list pages (Searches or Searches<n>) in place at that moment, so a
//      reader tells a search database built beside other list pages.

#include <cstdint>
#include <string>

#include "authoring/publishing/internetfilebuilder.h"
#include "platform/dao/database.h"

namespace orv::seekmill {
class ISeekmill;
}

namespace orv::publishing {

// The error state of the Publish tab's status line: exactly this background.
inline constexpr std::int32_t ErrorStateColour = 255;

inline constexpr std::string_view NoKeywordsMessage = "No keywords applied";
inline constexpr std::string_view BuildKeywordsTitle = "Build keywords";
inline constexpr std::string_view SetWithoutRecordsetMessage =
    "Build Publishing Recordset before building keywords for publication subset.\r\n"
    "Local checking is not available for publication sub sets";
inline constexpr std::string_view StaleRecordsetQuestion =
    "You have modified your records but not rebuilt for publishing. Rebuilding keywords will only be valid for "
    "local checking\r\nBoth rebuilds need to be carried out before publishing\r\nContinue keyword rebuild?";
inline constexpr std::string_view BuildCompleteText = "Build Keyword searches complete";

// True when tblKeywordRange or tblKeywordDescribes holds a row (component
// and material keywords do not count).
bool HasKeywordsApplied(dao::Database& db);

// The search database folder of the current catalogue: CatDrive:\CatDir +
// "\FlatFileDb" for the whole catalogue (pubSetId 0), followed by n for set n.
std::string SearchDatabaseDirectory(std::int32_t pubSetId);
// The mark of a built Publishing Recordset: ...\Searches[n]\Ranges\TopRanges.htm.
std::string RecordsetMarkPath(std::int32_t pubSetId);

// What the build needs of the window that runs it.
class KeywordBuildHost {
public:
    virtual ~KeywordBuildHost() = default;
    // The status line (Text1) the category table writers report to.
    virtual StatusBox& status() = 0;
    // True when the status line is in the error state (ErrorStateColour).
    virtual bool inErrorState() = 0;
    // Closes the catalogue database handle (core::catDb()).
    virtual void closeCatalogue() = 0;
    // Opens it again, exclusively; throws dao::Error (3356 when another
    // process opened it in the meantime).
    virtual void reopenCatalogue() = 0;
};

enum class KeywordBuildEnd {
    Complete,        // tables exchanged, state stepped, completion text shown
    Stopped,         // the error state stopped it; nothing exchanged
    ReopenRefused,   // 3356: another user has the catalogue; nothing after the build ran
    Failed,          // any other error (error holds it); nothing exchanged
};

struct KeywordBuildResult {
    KeywordBuildEnd end = KeywordBuildEnd::Failed;
    // The number and description of a Failed build, or of ReopenRefused.
    std::int32_t number = 0;
    std::string description;
};

// Steps after the panel was locked: BuildCharSortOrder on the catalogue,
// the control's three settings and its build (the catalogue closed around
// it), the re-open, the two category tables, the exchange (1) and the state
// step: the whole catalogue (pubSetId 0) goes from 1 to 2 in tblParams, a
// set's row from 1 to 2 (CurSeekmillState follows); other states stay.
// An exception raised by a control call ends the build as Failed after the
// catalogue has been re-opened (shared when exclusive is refused). A
// complete build's status line says BuildCompleteText followed by
// schema::OrphansSkippedWords of the rows the control left out as under a
// category or item that is gone.
KeywordBuildResult RunKeywordSearchBuild(seekmill::ISeekmill& control, KeywordBuildHost& host,
                                         std::int32_t pubSetId);

}  // namespace orv::publishing
