#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dao/database.h"

namespace orv::organiser {

// The work behind the organiser's moves and deletes: items moved with their
// files, categories moved (or merged into a same-named category) with their
// directory and branch, and categories deleted with everything below them.
// The progress window FrmMoveDelReports runs these; they tell the author
// about failures themselves (ui::msgBox) and reach the window only through
// WorkerHost.
//
// Invariants:
//  (1) An item move is all or nothing. Every file rename is planned and
//      checked (source names safe, no target in the way) before the first
//      one; the renames come next, then every row change of the item in one
//      transaction. A failed rename or a failed transaction puts every moved
//      file back, rolls the rows back, and the item stays where it was. The
//      transaction looks for the target category first (core::OwnerGone):
//      one another author or program deleted since the checks is refused
//      there, the files go back, and the box comes after.
//  (2) A category move is all or nothing. Every check (rows, depth, names,
//      directory clashes, a folder already at the target) comes before the
//      one directory rename to the final path; all row changes of the
//      branch follow in one transaction, which first looks for the target
//      category (core::OwnerGone, as in (1)). When that fails the directory
//      is renamed back.
//  (3) A category delete goes step by step, so that a cancel stops between
//      steps: each item (DeleteItem) and each category
//      (DeleteCategoryRecords) is removed whole or not at all.
//  (4) The receiving category's ProductCount rises for every item it gets,
//      also when a merge brings it.

// What the routines need of the window that runs them.
class WorkerHost {
public:
    virtual ~WorkerHost() = default;
    // After each item move outside a category operation: -1 moved, 0 failed.
    virtual void SetMoveResult(int Success) = 0;
    // After each category moved, merged or deleted (after a delete the
    // parent of the deleted category).
    virtual void UpDateForRangeMove(std::int32_t SourceRangeID, std::int32_t DestRangeID) = 0;
    // Asks for another directory name for the category being moved
    // (frmChangeDirName); nothing when the author cancels.
    virtual std::optional<std::string> ChangeDirName(const std::string& destCategory,
                                                     const std::string& destDirectory,
                                                     const std::string& sourceCategory) = 0;
    // Shows what a category delete has reached, lets pending window
    // messages run and returns true when a cancel was asked for.
    virtual bool CategoryDeleted(const std::string& Description) = 0;
    virtual bool DeletingItem(const std::string& ShortDescription) = 0;
    // The step names of DeleteItem.
    virtual void Trace(const std::string& step) = 0;
};

// The state of one run of the worker.
struct WorkerState {
    // A category operation: item moves do not report to SetMoveResult.
    bool CategoryMode = false;
    // The author agreed that component choices which no longer hold are
    // deleted by the move.
    bool DoCompRemove = false;
    // The author agreed to merge same-named categories (asked once per
    // operation).
    bool MergeConfirmed = false;
    // Set by the last MoveItem when it failed.
    bool MoveFailed = false;
    // The moved top-level category's components are deleted with the move
    // (inside its transaction), once the author agreed.
    bool RemoveTopComponents = false;
    // The keywords the destination and its ancestors carry.
    std::vector<std::int32_t> InheritedWordIDs;
};

inline constexpr int MaxCategoryDepth = 7;
inline constexpr std::int32_t MovieKind = 3000;
inline constexpr std::int32_t ComponentKind = 1;

// ---- the organiser's checks before a move (reads only)

// True when the item keeps every component choice under another top-level
// category: it is missing, a material item, or has no tblOPtions row with a
// RangeID other than 0.
bool ItemKeepsComponents(dao::Database& db, std::int32_t ProductID);
// The same for every item of the category with that code and below it.
bool BranchKeepsComponents(dao::Database& db, const std::string& Structure);
// True when a top-level category has components (tblComponentRange rows).
bool HasCategoryComponents(dao::Database& db, std::int32_t RangeID);

// ---- keyword pruning

// The WordIDs of the tblKeywordRange rows of DestRangeID and of each of its
// ancestors (none for 0).
std::vector<std::int32_t> CollectInheritedKeywords(dao::Database& db, std::int32_t DestRangeID);
// Deletes the category's (item's) keyword rows whose word is in the list.
void RemoveInheritedCategoryKeywords(dao::Database& db, std::int32_t RangeID, const std::vector<std::int32_t>& words);
void RemoveInheritedItemKeywords(dao::Database& db, std::int32_t ProductID, const std::vector<std::int32_t>& words);
// The same for every item of the category with that code and below it.
void CheckItemsForMoveRange(dao::Database& db, const std::string& Structure, const std::vector<std::int32_t>& words);

// ---- items

// Moves one item with its files from SourceRangeID to DestRangeID (see
// invariant 1). Its files: for any kind but 100, DbName + ".*" in Large and
// Small and ExtraLge, and for kind 3000 its movie in the category directory
// (renamed to DbName + its extension); for a material item (kind 100)
// DbName + "m.*" in the category directory, Small and ExtraLge. An item
// without a DbName that is one plain name moves no files.
// Returns true when moved; a failure has been told and sets MoveFailed.
bool MoveItem(dao::Database& db, WorkerHost& host, WorkerState& state, std::int32_t ProductID,
              std::int32_t SourceRangeID, std::int32_t DestRangeID);
// Moves every item of SourceRangeID (as it was before the first move).
void MoveCategoryItems(dao::Database& db, WorkerHost& host, WorkerState& state, std::int32_t SourceRangeID,
                       std::int32_t DestRangeID);

// ---- categories

// Moves the category with its branch under DestRangeID (0: the top level),
// or merges it into a same-named child there (see invariant 2). Returns true
// when the category was moved or merged away.
bool MoveCategory(dao::Database& db, WorkerHost& host, WorkerState& state, std::int32_t SourceRangeID,
                  std::int32_t DestRangeID);

// Deletes the category RangeID (0: every category of the catalogue) with its
// branch and items, depth first; ParentID is the parent reported to the
// window. Returns false when a cancel stopped it. Database and file errors
// are thrown (what was deleted before them stays deleted).
bool DeleteCategoryTree(dao::Database& db, WorkerHost& host, std::int32_t RangeID, std::int32_t ParentID);

}  // namespace orv::organiser
