#pragma once

#include <cstdint>

#include "platform/dao/database.h"

namespace orv::keywords {

// The word-use walk: leads the author through every link that carries one
// word, in the walk order category keywords (tblKeywordRange), category
// component styles (TblRangeCompStyle), item keywords (tblKeywordDescribes),
// item component styles (TblProdCompStyle), component keywords
// (tblComponentKeywords), material keywords (tblMaterialKwds). For each link
// the window that edits it is positioned on the owner and shown; its next
// button goes on, its cancel button stops.
//
// Invariants:
//  (1) WordUseTable() (keywordlists.h) is -1 while no walk is under way, else
//      the index in walk order of the table being walked.
//  (2) One window of the walk is shown at a time: leaving a table hides the
//      window of the previous state before the next one is shown.
//  (3) The rows of a table are fixed when the walk reaches it; a link the
//      author removes meanwhile does not disturb the walk.

// The windows the walk shows and positions. They live above the keyword
// routines; the Utilities window hands them in.
enum class WordUseWindow { Utilities, MainWindow, ItemEditor, Components };
class WordUseWindows {
public:
    virtual ~WordUseWindows() = default;
    // The components window, once shown, is given a turn of the event loop.
    virtual void showWindow(WordUseWindow window) = 0;
    virtual void hideWindow(WordUseWindow window) = 0;

    // The main window.
    virtual void SetRangesForRangeKeywords(std::int32_t RangeID) = 0;
    virtual void SetRangesForRangeCompKeywords(std::int32_t RangeID, std::int32_t ComponentID) = 0;
    virtual void SetRangesForProduct(std::int32_t ProductID) = 0;
    virtual void SetRangesForMaterialsKwds(std::int32_t RangeID) = 0;
    virtual void SetDefaultRangeForMatKeywords() = 0;
    // The item editor.
    virtual void SetUpForProductKwds(std::int32_t ProductID) = 0;
    virtual void SetUpForPCSkwds(std::int32_t ProductID, std::int32_t ComponentID) = 0;
    // The components and materials window.
    virtual void SetUpCompKwd(std::int32_t ComponentID) = 0;
    virtual void SetUpMatKwd(std::int32_t MaterialID) = 0;
};

class WordUseWalk {
public:
    // Starts the walk on a word (the caller has found it in use): the first
    // table with a link comes up, positioned on its first link.
    void Start(dao::Database& db, std::int32_t WordID, WordUseWindows& windows);

    // Moves on to the next table, from the current one, that carries the
    // word and shows its window; after the last one the walk ends and the
    // Utilities window is shown.
    void SetUpForLinkTable(dao::Database& db, WordUseWindows& windows);

    // Shows the next link of the walk.
    void NextWordUse(dao::Database& db, WordUseWindows& windows);

    // Stops the walk: the rows are let go. WordUseTable() stays as it is
    // until the next in-use test or word choice on the dictionary tab.
    void DoCancelChecks();

    std::int32_t WordUseWordID = 0;

private:
    dao::Recordset WordUseRecordset;
};

}  // namespace orv::keywords
