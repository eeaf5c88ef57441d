#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/dao/database.h"

namespace orv::categories {

// The seven category boxes of the main window, cmbRange(0) for the top level
// down to cmbRange(6), each with an add button CmdAddRange(L) and a delete
// button cmd_Delete_Range0(L).
inline constexpr int LevelCount = 7;
inline constexpr int LastLevel = LevelCount - 1;

// What the category procedures need of the main window. The window is the
// owner of the controls; the procedures read and change them only through
// this interface.
class CategoryWindow {
public:
    virtual ~CategoryWindow() = default;

    // ---- cmbRange(level)
    // Removes every entry; nothing selected; no Click.
    virtual void clearBox(int level) = 0;
    // Appends an entry (its text and item data); the selection and Click are
    // not touched.
    virtual void addBoxEntry(int level, const std::string& text, std::int32_t itemData) = 0;
    // Removes entry `index`; the entries after it move up, the selection
    // stays on the entry it was on (none when it was this one); no Click.
    virtual void removeBoxEntry(int level, int index) = 0;
    virtual int boxCount(int level) const = 0;
    // The selected entry, -1 when none.
    virtual int boxListIndex(int level) const = 0;
    // Selects an entry (-1: none) and raises the box's Click, just as a pick
    // by the author does.
    virtual void setBoxListIndex(int level, int index) = 0;
    // The selected entry's text; "" when none.
    virtual std::string boxText(int level) const = 0;
    virtual std::int32_t boxItemData(int level, int index) const = 0;
    virtual void setBoxShown(int level, bool shown) = 0;
    virtual void setBoxEnabled(int level, bool enabled) = 0;
    // Gives the box the focus when the window and its Categories panel are
    // showing; nothing otherwise.
    virtual void focusBoxIfShowing(int level) = 0;

    // ---- CmdAddRange(level), cmd_Delete_Range0(level)
    virtual void setAddShown(int level, bool shown) = 0;
    virtual void setDeleteShown(int level, bool shown) = 0;

    // ---- the current category's directory
    // found: the parent directory (with its closing separator) in txtPath,
    // the directory's own name in TxtRangeName, TxtRangeName disabled and
    // cmdEditDir enabled. Not found (no directory row): both texts empty,
    // TxtRangeName and cmdEditDir disabled.
    virtual void showRangeDirectory(const std::string& parent, const std::string& name, bool found) = 0;
    // cmdAddDocs and cmdAddDownload enabled (a top-level category was
    // selected).
    virtual void enableRangeAttachmentButtons() = 0;

    // Prepares the window for the current catalogue afresh: the top box
    // refilled with nothing selected, the deeper levels hidden.
    virtual void SetUpForManufacturer() = 0;
};

// One entry of a category box: the category's id and code. The box itself
// holds the name (its text) and the LocationID (its item data).
struct RangeLevelEntry {
    std::int32_t RangeID = 0;
    std::string Structure;
};

// Splits a category directory for display: the part up to and including the
// last "\" or "/" before the final character, and the rest
// ("C:\Cat\Kitchens\Lamps" -> "C:\Cat\Kitchens\", "Lamps"). Without such a
// separator the parent is empty and the name the whole path.
std::pair<std::string, std::string> SplitRangePath(const std::string& path);

// The categories listed in the boxes (RangeLevels) and the selection logic
// behind the boxes. Entry i of RangeLevels(L) belongs to entry i of
// cmbRange(L) from each refill of the box to the next.
class CategoryLevels {
public:
    explicit CategoryLevels(CategoryWindow& window) : window_(window) {}

    CategoryWindow& window() const { return window_; }

    const std::vector<RangeLevelEntry>& RangeLevels(int level) const;
    // For the flows that refill a box themselves (a new sub-category).
    std::vector<RangeLevelEntry>& RangeLevels(int level);
    // The category of the entry selected in cmbRange(level); nullptr when
    // nothing is selected.
    const RangeLevelEntry* selectedEntry(int level) const;

    // Fills cmbRange(0) with the top-level categories by name (letter case
    // aside) and rebuilds RangeLevels(0). Nothing is selected. False when
    // the catalogue has none (the box is then empty).
    bool FillTopCategories(dao::Database& db);
    // Refills cmbRange(0), shows it only when it has entries, and always
    // shows CmdAddRange(0).
    void ResetTopRangeCombo(dao::Database& db);

    // Makes the entry selected in cmbRange(level) the current category
    // (CurrentRange): shows its directory, lists its sub-categories in the
    // box below (by name, letter case aside), hides the deeper levels and
    // recounts its SubRangeCount. Nothing happens when the box has no
    // selected entry. Database errors are thrown; the boxes and CurrentRange
    // may then be partly updated.
    void SelectCategoryAtLevel(dao::Database& db, int level);

    // A category that a refusal found gone (another author or program
    // deleted it) leaves the box that lists it at once. When it was the
    // selected one, its box has no selection and the boxes below it (its
    // sub-categories) are emptied and hidden. CurrentRange is left as it
    // is: what the windows still hold for it is refused again, never stored
    // under another category. True when an entry left.
    bool DropGoneCategory(std::int32_t RangeID);

private:
    void fillBox(int level, dao::Recordset& rows);

    CategoryWindow& window_;
    std::array<std::vector<RangeLevelEntry>, LevelCount> levels_;
};

}  // namespace orv::categories
