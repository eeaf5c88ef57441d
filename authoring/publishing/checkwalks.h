#pragma once

#include <string>
#include <string_view>

namespace orv::publishing {

// The category walk of the Publish tab's checks: it steps the main window's
// seven cascading category boxes (level 0 at the top, 6 at the bottom)
// through the whole tree, depth first, each category before its children,
// and runs one of the item editor's checks on each category, stopping at the
// first category with a problem so that the author can mend it.
//
// Invariants:
//  (1) The position lives in the window (its walk level and the boxes'
//      selections), never in the loops: a loop called again goes on with the
//      category after the one it stopped at.
//  (2) A loop yields exactly once per category, after moving the boxes and
//      before checking; a cancel seen right after the yield leaves the boxes
//      on a category that was not checked.
//  (3) A level-6 category is never descended from: there is no box below.
//  (4) Errors of the window or the checks pass through; the loops catch none.

// The main window's members the walk reaches.
class CheckWalkWindow {
public:
    virtual ~CheckWalkWindow() = default;

    // The level (0 to 6) of the box the walk moved last; -1 before the walk's
    // first step.
    virtual int walkLevel() const = 0;
    virtual void setWalkLevel(int level) = 0;
    // Entries in the box of a level, and its selected entry (-1: none).
    virtual int rangeCount(int level) const = 0;
    virtual int rangeListIndex(int level) const = 0;
    // Selects an entry as the author's pick would: the click handler of the
    // box makes that category current and fills the box below with its
    // children.
    virtual void setRangeListIndex(int level, int index) = 0;
    // The click handler of a box, run directly.
    virtual void cmbRange_Click(int level) = 0;
    virtual std::string GetCurrentRangeName() const = 0;
    // The cancel flag the cancel buttons set.
    virtual bool CancelChecks() const = 0;
    // The status line and the running count, each repainted at once.
    virtual void showStatus(std::string_view text) = 0;
    virtual void clearCount() = 0;
    // One turn of the message loop, so that a cancel can act.
    virtual void yield() = 0;
};

// The item editor's checks of the current category's items, in PartNo
// order. The keyword checks return true at a failing item; the image check
// returns false at one (ChkVal 1 also checks the thumbnails of material
// items).
class ItemChecks {
public:
    virtual ~ItemChecks() = default;
    virtual bool UtilCheckKeywords() = 0;
    virtual bool UtilCheckKeywordCounts() = 0;
    virtual bool UtilCheckImages(int ChkVal) = 0;
};

// Moves the boxes to the walk's next category and returns true, or returns
// false when the walk has passed its last category.
bool NextCheckRange(CheckWalkWindow& mainWindow);

// The keyword assignment and keyword count walks: "Checking Keywords for
// Range <name>" for each category. True at a category with a problem (the
// item editor has it listed); false when the walk has ended or was
// cancelled. The status lines are left alone when there is no category.
bool WalkKeywordChecks(CheckWalkWindow& mainWindow, ItemChecks& itemEditor);
bool WalkKeywordCountChecks(CheckWalkWindow& mainWindow, ItemChecks& itemEditor);

// The image walk: "Checking Images for Range <name>" for each category. True
// at a category with a missing image; false when the walk has ended or was
// cancelled. "Checks Complete" is written at the end and at a problem, not
// on a cancel.
bool WalkImageChecks(CheckWalkWindow& mainWindow, ItemChecks& itemEditor);

}  // namespace orv::publishing
