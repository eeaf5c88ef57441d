/*
 * Moves the selection through a tree of categories held in cascading boxes and runs a check at
 * each stop. The three public loops get their categories from nextCategoryShown, which has
 * NextCheckRange make the move, gives the window a turn and writes the status line. NextCheckRange
 * reads the level and the selections back from the window on each pass, so the boxes themselves
 * are the walk's state.
 */
#include "authoring/publishing/checkwalks.h"

namespace orv::publishing {

namespace {

// The deepest level; its categories are never descended from.
constexpr int BottomLevel = 6;

enum class Step { Ended, Cancelled, Shown };

// Moves to the next category, yields and, unless cancelled, shows it: the
// part the loops share.
Step nextCategoryShown(CheckWalkWindow& w, std::string_view caption)
{
    if (!NextCheckRange(w))
        return Step::Ended;
    w.yield();
    if (w.CancelChecks())
        return Step::Cancelled;
    w.showStatus(std::string(caption) + w.GetCurrentRangeName());
    w.clearCount();
    return Step::Shown;
}

bool walkKeywords(CheckWalkWindow& w, ItemChecks& editor, bool counts)
{
    while (nextCategoryShown(w, "Checking Keywords for Range ") == Step::Shown) {
        if (counts ? editor.UtilCheckKeywordCounts() : editor.UtilCheckKeywords())
            return true;
    }
    return false;
}

}  // namespace

bool NextCheckRange(CheckWalkWindow& w)
{
    if (w.walkLevel() < 0) {
        if (w.rangeCount(0) == 0)
            return false;
        w.setRangeListIndex(0, 0);
        w.setWalkLevel(0);
        // Run directly as well: setting an index the box already has does
        // not raise its click.
        w.cmbRange_Click(0);
        return true;
    }
    // Set once a level is used up. Without it the children just walked, still in the box below,
    // would be entered again and the walk would not end. With two top entries, the first having
    // two children, the order is top 0, child 0, child 1, top 1.
    bool backingUp = false;
    for (;;) {
        const int level = w.walkLevel();
        if (!backingUp && level < BottomLevel && w.rangeCount(level + 1) > 0) {
            w.setWalkLevel(level + 1);
            w.setRangeListIndex(level + 1, 0);
            return true;
        }
        const int index = w.rangeListIndex(level);
        if (index < w.rangeCount(level) - 1) {
            w.setRangeListIndex(level, index + 1);
            return true;
        }
        if (level - 1 < 0)
            return false;
        w.setWalkLevel(level - 1);
        backingUp = true;
    }
}

bool WalkKeywordChecks(CheckWalkWindow& mainWindow, ItemChecks& itemEditor)
{
    return walkKeywords(mainWindow, itemEditor, false);
}

bool WalkKeywordCountChecks(CheckWalkWindow& mainWindow, ItemChecks& itemEditor)
{
    return walkKeywords(mainWindow, itemEditor, true);
}

bool WalkImageChecks(CheckWalkWindow& mainWindow, ItemChecks& itemEditor)
{
    bool problem = false;
    while (!problem) {
        const Step step = nextCategoryShown(mainWindow, "Checking Images for Range ");
        if (step == Step::Cancelled)
            return false;
        if (step == Step::Ended)
            break;
        // UtilCheckImages answers the other way round from the keyword checks, so its result is
        // inverted here.
        problem = !itemEditor.UtilCheckImages(1);
    }
    mainWindow.showStatus("Checks Complete");
    return problem;
}

}  // namespace orv::publishing
