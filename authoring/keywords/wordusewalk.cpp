/*
 * Steps through the links of one word, one per call, and has the windows show the owner of each.
 * The open recordset holds the links left in the current table, and the shared WordUseTable()
 * holds that table's index; when the rows run out, the search resumes at the following table. The
 * windows are reached only through the interface passed in with each call. Start must come first,
 * as it sets the word and resets both pieces of state.
 */
#include "authoring/keywords/wordusewalk.h"

#include <array>
#include <string>

#include "authoring/base/fieldvalues.h"
#include "authoring/keywords/keywordlists.h"

namespace orv::keywords {

namespace {

// The index is the walk state: the window choice and the switch in NextWordUse rely on this order,
// which differs from the one used by the in-use test.
constexpr std::array<const char*, 6> WalkTables{
    "tblKeywordRange", "TblRangeCompStyle", "tblKeywordDescribes", "TblProdCompStyle", "tblComponentKeywords",
    "tblMaterialKwds",
};

void hideStateWindow(std::int32_t state, WordUseWindows& windows)
{
    switch (state) {
    case -1: windows.hideWindow(WordUseWindow::Utilities); break;
    case 0:
    case 1: windows.hideWindow(WordUseWindow::MainWindow); break;
    case 2:
    case 3: windows.hideWindow(WordUseWindow::ItemEditor); break;
    default:
        // States 4 and 5 hide the item editor along with the components window.
        windows.hideWindow(WordUseWindow::Components);
        windows.hideWindow(WordUseWindow::ItemEditor);
        break;
    }
}

WordUseWindow stateWindow(std::int32_t state)
{
    if (state <= 1)
        return WordUseWindow::MainWindow;
    return state <= 3 ? WordUseWindow::ItemEditor : WordUseWindow::Components;
}

}  // namespace

void WordUseWalk::Start(dao::Database& db, std::int32_t WordID, WordUseWindows& windows)
{
    WordUseRecordset = {};
    // The search begins one past this value, so -1 makes it start at table 0.
    WordUseTable() = -1;
    WordUseWordID = WordID;
    SetUpForLinkTable(db, windows);
    NextWordUse(db, windows);
}

void WordUseWalk::SetUpForLinkTable(dao::Database& db, WordUseWindows& windows)
{
    const std::int32_t previous = WordUseTable();
    std::int32_t found = -1;
    // Tables without a link are skipped: from state 1, with nothing in table 2, the walk goes
    // straight to 3.
    for (std::int32_t t = previous + 1; t < static_cast<std::int32_t>(WalkTables.size()); ++t) {
        auto rs = db.openRecordset(std::string("SELECT * FROM ") + WalkTables[static_cast<std::size_t>(t)] +
                                       " WHERE WordID = ?",
                                   {dao::Value(WordUseWordID)}, dao::RecordsetType::Snapshot);
        if (!rs.eof()) {
            WordUseRecordset = std::move(rs);
            found = t;
            break;
        }
    }
    // Hiding uses the old state and comes before any showing; from table 0 to 1 the main window is
    // hidden and then shown again.
    hideStateWindow(previous, windows);
    if (found < 0) {
        DoCancelChecks();
        WordUseTable() = -1;
        windows.showWindow(WordUseWindow::Utilities);
        return;
    }
    WordUseTable() = found;
    windows.showWindow(stateWindow(found));
}

void WordUseWalk::NextWordUse(dao::Database& db, WordUseWindows& windows)
{
    // This is a loop because opening a table and checking its rows are separate steps. The -1 set
    // at the end of the walk is what stops it.
    while (!WordUseRecordset.isOpen() || WordUseRecordset.eof()) {
        SetUpForLinkTable(db, windows);
        if (WordUseTable() == -1)
            return;
    }
    // Items and component keywords need two calls: the first sets the ranges, the second opens the
    // keywords of the owner.
    const dao::Recordset& rs = WordUseRecordset;
    switch (WordUseTable()) {
    case 0: windows.SetRangesForRangeKeywords(core::intOf(rs, "EntityID")); break;
    case 1: windows.SetRangesForRangeCompKeywords(core::intOf(rs, "RangeID"), core::intOf(rs, "ComponentID")); break;
    case 2:
        windows.SetRangesForProduct(core::intOf(rs, "EntityID"));
        windows.SetUpForProductKwds(core::intOf(rs, "EntityID"));
        break;
    case 3:
        windows.SetRangesForProduct(core::intOf(rs, "ProductID"));
        windows.SetUpForPCSkwds(core::intOf(rs, "ProductID"), core::intOf(rs, "ComponentID"));
        break;
    case 4:
        windows.SetRangesForMaterialsKwds(core::intOf(rs, "EntityID"));
        windows.SetUpCompKwd(core::intOf(rs, "ComponentID"));
        break;
    case 5:
        windows.SetDefaultRangeForMatKeywords();
        windows.SetUpMatKwd(core::intOf(rs, "EntityID"));
        break;
    default: return;
    }
    // The positioning may have ended the walk (a cancel from a window).
    if (WordUseRecordset.isOpen())
        WordUseRecordset.moveNext();
}

void WordUseWalk::DoCancelChecks()
{
    try {
        WordUseRecordset.close();
    } catch (...) {
        // An already closed recordset is as good as a closed one.
    }
}

}  // namespace orv::keywords
