/*
 * Keeps the seven linked category boxes in step with the database and with CurrentRange. A box
 * index is used directly as an index into the matching list in levels_, so the methods here pair
 * each entry added to or removed from a box with the same change to its list. Selecting an entry
 * sets CurrentRange first, then loads the directory, fills the next box and finally corrects the
 * stored child count; the later steps read what the earlier ones set.
 */
#include "authoring/categories/levels.h"

#include <algorithm>
#include <stdexcept>

#include "authoring/base/fieldvalues.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"

namespace orv::categories {

namespace {

constexpr std::string_view kChildrenByName = "SELECT * FROM tblSubRange WHERE Structure LIKE ? ORDER BY Description";

using core::textOf;

using core::intOf;

void checkLevel(int level)
{
    if (level < 0 || level >= LevelCount)
        throw std::out_of_range("category level " + std::to_string(level));
}

}  // namespace

std::pair<std::string, std::string> SplitRangePath(const std::string& path)
{
    // The last character is not looked at, so a closing separator stays with
    // the name.
    for (std::size_t i = path.size() >= 2 ? path.size() - 1 : 0; i-- > 0;) {
        // For "C:\Cat\" the search starts at the "t" and stops at index 2, which gives "C:\" and
        // "Cat\".
        if (path[i] == '\\' || path[i] == '/')
            return {path.substr(0, i + 1), path.substr(i + 1)};
    }
    return {std::string(), path};
}

const std::vector<RangeLevelEntry>& CategoryLevels::RangeLevels(int level) const
{
    checkLevel(level);
    return levels_[static_cast<std::size_t>(level)];
}

std::vector<RangeLevelEntry>& CategoryLevels::RangeLevels(int level)
{
    checkLevel(level);
    return levels_[static_cast<std::size_t>(level)];
}

const RangeLevelEntry* CategoryLevels::selectedEntry(int level) const
{
    const auto& list = RangeLevels(level);
    const int i = window_.boxListIndex(level);
    if (i < 0 || i >= static_cast<int>(list.size()))
        return nullptr;
    // The pointer leads into the vector and holds only until that level's list is next changed.
    return &list[static_cast<std::size_t>(i)];
}

void CategoryLevels::fillBox(int level, dao::Recordset& rows)
{
    auto& list = levels_[static_cast<std::size_t>(level)];
    // Only the list is emptied here. The caller must have cleared the box already, or the old
    // entries would shift every index against the list.
    list.clear();
    for (; !rows.eof(); rows.moveNext()) {
        list.push_back({intOf(rows.field("RangeID")), textOf(rows.field("Structure"))});
        window_.addBoxEntry(level, textOf(rows.field("Description")), intOf(rows.field("LocationID")));
    }
}

bool CategoryLevels::FillTopCategories(dao::Database& db)
{
    auto rows = db.openRecordset(kChildrenByName, {dao::Value(ChildPattern(TopLevelCode))},
                                 dao::RecordsetType::Snapshot);
    // Cleared only after the query has succeeded, so a database error leaves the old entries in
    // place.
    window_.clearBox(0);
    levels_[0].clear();
    if (rows.eof())
        return false;
    fillBox(0, rows);
    return true;
}

void CategoryLevels::ResetTopRangeCombo(dao::Database& db)
{
    const bool any = FillTopCategories(db);
    window_.setBoxShown(0, any);
    window_.setAddShown(0, true);
}

bool CategoryLevels::DropGoneCategory(std::int32_t RangeID)
{
    for (int level = 0; level < LevelCount; ++level) {
        auto& list = levels_[static_cast<std::size_t>(level)];
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const RangeLevelEntry& e) { return e.RangeID == RangeID; });
        if (it == list.end())
            continue;
        const int index = static_cast<int>(it - list.begin());
        // Read before the removal, because removing the selected entry leaves the box with no
        // selection and the test would then fail.
        const bool selected = window_.boxListIndex(level) == index;
        window_.removeBoxEntry(level, index);
        list.erase(it);
        if (selected) {
            for (int k = level + 1; k <= LastLevel; ++k) {
                window_.clearBox(k);
                levels_[static_cast<std::size_t>(k)].clear();
                window_.setBoxShown(k, false);
                window_.setAddShown(k, false);
                window_.setDeleteShown(k, false);
            }
            window_.setDeleteShown(level, false);
        }
        if (level == 0 && list.empty())
            window_.setBoxShown(0, false);
        return true;
    }
    return false;
}

void CategoryLevels::SelectCategoryAtLevel(dao::Database& db, int level)
{
    checkLevel(level);
    const RangeLevelEntry* selected = selectedEntry(level);
    if (selected == nullptr)
        return;
    // A copy, so that nothing below depends on the pointer into the list while the window is being
    // changed.
    const RangeLevelEntry entry = *selected;
    const int index = window_.boxListIndex(level);

    CurrentRangeState& current = CurrentRange();
    current.CurrentRangeID = entry.RangeID;
    current.CurrentLocationID = window_.boxItemData(level, index);
    current.CurrentRangeName = window_.boxText(level);
    current.CurrentRangeStructure = entry.Structure;
    core::appState().CurrentCatalogue.WholeCatalogueSelected = false;
    if (level == 0) {
        // Deeper selections leave TopRangeID alone, so it keeps the id last chosen in the top box.
        current.TopRangeID = entry.RangeID;
        window_.enableRangeAttachmentButtons();
    }

    if (level < LastLevel) {
        for (int k = level + 1; k <= LastLevel; ++k) {
            window_.setAddShown(k, false);
            window_.setBoxShown(k, false);
            window_.setDeleteShown(k, false);
        }
        // Shown whether or not there are sub-categories, so that a first one can be added while
        // the box itself stays hidden.
        window_.setAddShown(level + 1, true);
    }

    // The directory.
    {
        auto location = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?",
                                          {dao::Value(current.CurrentLocationID)}, dao::RecordsetType::Snapshot);
        if (location.eof()) {
            current.CurrentRangePath.clear();
            window_.showRangeDirectory({}, {}, false);
        } else {
            std::string path = textOf(location.field("Path"));
            // The path is translated in place from its stored form to the local one, so both the
            // split and CurrentRangePath work on the local path.
            core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
            const auto [parent, name] = SplitRangePath(path);
            window_.showRangeDirectory(parent, name, true);
            current.CurrentRangePath = path;
        }
    }

    // The sub-categories, listed in the box below.
    int childCount = 0;
    {
        auto children = db.openRecordset(kChildrenByName, {dao::Value(ChildPattern(entry.Structure))},
                                         dao::RecordsetType::Snapshot);
        if (level < LastLevel) {
            const int next = level + 1;
            // Emptied even when no children are found; otherwise the hidden box would keep the
            // sub-categories of the category selected before.
            window_.clearBox(next);
            levels_[static_cast<std::size_t>(next)].clear();
            if (!children.eof()) {
                fillBox(next, children);
                childCount = static_cast<int>(levels_[static_cast<std::size_t>(next)].size());
                window_.setBoxShown(next, true);
                window_.setBoxEnabled(next, true);
                window_.focusBoxIfShowing(next);
                for (int k = level + 2; k <= LastLevel; ++k) {
                    window_.setBoxShown(k, false);
                    window_.setAddShown(k, false);
                }
            }
        } else {
            // The last level has no box below it, so its children are only counted.
            for (; !children.eof(); children.moveNext())
                ++childCount;
        }
    }

    // The stored count follows the rows found.
    auto own = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(entry.RangeID)});
    if (!own.eof()) {
        const dao::Value stored = own.field("SubRangeCount");
        // The row is written only when the count is null or differs: a stored 3 with 4 children
        // found becomes 4, while a stored 4 causes no write.
        if (stored.isNull() || stored.toInt() != childCount) {
            own.edit();
            own.setField("SubRangeCount", childCount);
            own.update();
        }
    }
}

}  // namespace orv::categories
