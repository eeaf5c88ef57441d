/*
 * Moves and deletes categories and items by keeping two things in step: the database rows and the
 * directories and files they point to. A row lookup yields a category with its local directory;
 * checks run on that, then files or a directory are renamed, then the rows change in one
 * transaction, and a list of finished renames is replayed backwards when that transaction fails.
 * Merging one category into another is recursive: it moves the sub-categories and items one by one
 * and then deletes the emptied source. The caller's WorkerState carries the answers already given
 * and the keyword list through these calls; nothing here fills that list.
 */
#include "authoring/organiser/moveworker.h"

#include <algorithm>
#include <set>

#include "authoring/base/fieldvalues.h"
#include "authoring/base/ownergone.h"
#include "authoring/categories/deleterange.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/components/componentnames.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/storedpaths.h"
#include "authoring/items/itemdelete.h"
#include "authoring/organiser/categorytree.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::organiser {

namespace {

using core::intOf;
using core::textOf;
using dao::Value;

// An error with this number gets the same sharing-violation text as a PathError; see
// tellItemFailure.
constexpr int FileAccessError = 75;

// A snapshot is a static copy that cannot be edited, so it serves lookups and the gathering of
// ids. Code that changes or deletes rows calls openRecordset without a type instead.
dao::Recordset snapshot(dao::Database& db, std::string_view select, const std::vector<Value>& params)
{
    return db.openRecordset(select, params, dao::RecordsetType::Snapshot);
}

bool contains(const std::vector<std::int32_t>& words, std::int32_t word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// `select` must take the entity as its single parameter and return whole rows with a WordID. Rows
// are deleted in place while the recordset steps on: with words 4 and 9, an entity holding 4, 7
// and 9 keeps only 7.
void deleteWords(dao::Database& db, std::string_view select, std::int32_t entity,
                 const std::vector<std::int32_t>& words)
{
    // Nothing to match, so the query is spared.
    if (words.empty())
        return;
    for (auto rs = db.openRecordset(select, {Value(entity)}); !rs.eof(); rs.moveNext()) {
        if (contains(words, intOf(rs, "WordID")))
            rs.deleteRecord();
    }
}

// Adds `step` to a count column of a category row, when the row exists.
void stepCount(dao::Database& db, std::int32_t RangeID, const char* column, int step)
{
    auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {Value(RangeID)});
    if (rs.eof())
        return;
    rs.edit();
    // Works from the value in the row at this moment, not from one read earlier: a count of 5 with
    // step -1 becomes 4. Callers run this inside their transaction, so a rollback also restores
    // the count.
    rs.setField(column, intOf(rs, column) + step);
    rs.update();
}

// A category row with its directory.
struct CategoryPlace {
    std::int32_t RangeID = 0;
    // 0 for a top-level category, which therefore has no parent row whose count needs changing.
    std::int32_t ParentID = 0;
    // Key of the tblRangeLocation row that holds the directory. MoveCategory allows for several
    // categories sharing one.
    std::int32_t LocationID = 0;
    // Dotted code of the place in the tree. A descendant's code is this code, a dot and more, so a
    // branch is found by prefix, and moving one means rewriting the prefix in each of its rows.
    std::string Structure;
    std::string Description;
    std::string StoredPath;
    std::string Path;  // local
};

// The current tblSubRange row, without its directory.
CategoryPlace placeOf(const dao::Recordset& rs)
{
    // Path stays empty until withLocation fills it; branchOf relies on that to mark a category
    // without a location row.
    CategoryPlace c;
    c.RangeID = intOf(rs, "RangeID");
    c.ParentID = intOf(rs, "ParentID");
    c.LocationID = intOf(rs, "LocationID");
    c.Structure = textOf(rs, "Structure");
    c.Description = textOf(rs, "Description");
    return c;
}

// Gives the row alone, so that MoveCategory can tell a lost category row from a lost location row
// with separate messages.
std::optional<CategoryPlace> categoryRow(dao::Database& db, std::int32_t RangeID)
{
    auto rs = snapshot(db, "SELECT * FROM tblSubRange WHERE RangeID = ?", {Value(RangeID)});
    if (rs.eof())
        return std::nullopt;
    return placeOf(rs);
}

// Fills the directory of a category row; false without its location row.
bool withLocation(dao::Database& db, CategoryPlace& c)
{
    auto rs = snapshot(db, "SELECT * FROM tblRangeLocation WHERE LocationID = ?", {Value(c.LocationID)});
    if (rs.eof())
        return false;
    c.StoredPath = textOf(rs, "Path");
    c.Path = c.StoredPath;
    // Translates in place from the stored form to a local path; storedForm goes the other way with
    // the first flag false.
    core::TranslateStoredPath(c.Path, true, false, core::currentStoredPathRoots());
    return true;
}

// Empty when either row is missing; for callers that need not know which one.
std::optional<CategoryPlace> categoryPlace(dao::Database& db, std::int32_t RangeID)
{
    std::optional<CategoryPlace> c = categoryRow(db, RangeID);
    if (c && !withLocation(db, *c))
        return std::nullopt;
    return c;
}

// Inverse of the translation in withLocation. Paths must pass through here before they are written
// to tblRangeLocation. The argument is taken by value because the translation changes it in place.
std::string storedForm(std::string local)
{
    core::TranslateStoredPath(local, false, false, core::currentStoredPathRoots());
    return local;
}

// The last component of a path.
std::string directoryName(std::string_view path)
{
    // Trailing separators go first, otherwise "Rings\" would yield an empty name instead of
    // "Rings". A path of separators alone still gives an empty string.
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    const std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Compares plain text and knows nothing of levels. Callers add the separator to the prefix
// themselves: "Rings\" does not match "Rings2\Gold", while "Rings" would.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text::equalNoCase(text.substr(0, prefix.size()), prefix);
}

// ---- the renames of one item

struct Rename {
    // Both are full paths. The same type serves for the plan and for the record of what was done,
    // which putBack reads from `to` back to `from`.
    std::string from;
    std::string to;
};

// Only lists and records; no file is touched. Each file keeps its name, so "K12.jpg" in the one
// directory is planned as "K12.jpg" in the other.
void planMatching(std::vector<Rename>& plan, const std::string& from, const std::string& to,
                  const std::string& pattern)
{
    for (const std::string& name : paths::listDirectory(from, pattern, paths::Files))
        plan.push_back({paths::join(from, name), paths::join(to, name)});
}

// Puts the files back, the last moved first; a file that cannot go back
// stays where it is (nothing better can be done).
void putBack(const std::vector<Rename>& done)
{
    for (auto r = done.rbegin(); r != done.rend(); ++r) {
        // The try sits inside the loop so that one file that is stuck does not keep the others
        // from going back.
        try {
            paths::renamePath(r->to, r->from);
        } catch (const paths::PathError&) {
        }
    }
}

// A DbName usable as a file stem: one plain name without wildcards.
bool usableStem(const std::string& DbName)
{
    // The stem becomes part of a search pattern. A DbName of "K*" would give "K*.*" and carry off
    // the files of other items such as "K12.jpg".
    return !DbName.empty() && paths::isSafeComponent(DbName) && DbName.find_first_of("*?") == std::string::npos;
}

// Returned without the dot: "clip.old.avi" gives "avi", and a name without a dot gives an empty
// string.
std::string extensionOf(std::string_view name)
{
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

void tellItemFailure(const std::exception& e, const std::string& ShortDescription)
{
    // Turns whatever was thrown into a number and a description, so that database errors and
    // others can share one text. ShortDescription is still empty when the failure came before the
    // item's row was read.
    const core::ErrorInfo info = core::errorInfoOf(e);
    std::string text;
    if (dynamic_cast<const paths::PathError*>(&e) != nullptr || info.number == FileAccessError)
        text = "Failed to rename File for item\r\nProbably due to a sharing violation\r\nMove Cancelled for ";
    else
        text = std::to_string(info.number) + " " + info.description + "\r\nMove Cancelled for ";
    ui::msgBox(text + ShortDescription, ui::mb::Exclamation, "Move Item");
}

// Thrown inside a transaction when a step has already told the author.
struct AlreadyTold {};

}  // namespace

// ---- checks -------------------------------------------------------------------

bool ItemKeepsComponents(dao::Database& db, std::int32_t ProductID)
{
    auto item = snapshot(db, "SELECT * FROM tblProduct WHERE ProductID = ?", {Value(ProductID)});
    if (item.eof() || intOf(item, "Kind") == MaterialKind)
        return true;
    for (auto rs = snapshot(db, "SELECT * FROM tblOPtions WHERE ProductID = ?", {Value(ProductID)}); !rs.eof();
         rs.moveNext()) {
        if (intOf(rs, "RangeID") != 0)
            return false;
    }
    return true;
}

bool BranchKeepsComponents(dao::Database& db, const std::string& Structure)
{
    // The pattern is the code followed directly by "*", so it takes in the category itself as well
    // as what lies below. branchOf uses ".*" to leave the category out.
    for (auto rs = snapshot(db,
                            "SELECT tblOptions.RangeID FROM tblOptions INNER JOIN (tblProduct INNER JOIN tblSubRange "
                            "ON tblProduct.RangeID = tblSubRange.RangeID) ON tblProduct.ProductID = "
                            "tblOptions.ProductID WHERE tblSubRange.Structure LIKE ?",
                            {Value(LikeLiteral(Structure) + "*")});
         !rs.eof(); rs.moveNext()) {
        if (intOf(rs, "RangeID") != 0)
            return false;
    }
    return true;
}

bool HasCategoryComponents(dao::Database& db, std::int32_t RangeID)
{
    return !snapshot(db, "SELECT * FROM tblComponentRange WHERE RangeID = ?", {Value(RangeID)}).eof();
}

// ---- keyword pruning ---------------------------------------------------------

std::vector<std::int32_t> CollectInheritedKeywords(dao::Database& db, std::int32_t DestRangeID)
{
    std::vector<std::int32_t> words;
    std::set<std::int32_t> seen;  // a damaged tree whose parents run in a circle ends
    // Climbs from the destination to the top. With 12 under 5 and 5 at the top level, it reads the
    // words of 12, then those of 5, and stops at 0. A word carried by two levels is listed twice,
    // which does no harm because the list is only searched for membership.
    for (std::int32_t id = DestRangeID; id != 0 && seen.insert(id).second;) {
        for (auto rs = snapshot(db, "SELECT * FROM tblKeywordRange WHERE EntityID = ?", {Value(id)}); !rs.eof();
             rs.moveNext())
            words.push_back(intOf(rs, "WordID"));
        // A category whose parent cannot be found ends the climb just as a top-level one does.
        const std::optional<std::int32_t> parent = ParentOf(db, id);
        id = parent.value_or(0);
    }
    return words;
}

void RemoveInheritedCategoryKeywords(dao::Database& db, std::int32_t RangeID, const std::vector<std::int32_t>& words)
{
    // EntityID holds a RangeID in this table, but a ProductID in tblKeyWordDescribes, so the two
    // removals must not swap their queries.
    deleteWords(db, "SELECT * FROM tblKeywordRange WHERE EntityID = ?", RangeID, words);
}

void RemoveInheritedItemKeywords(dao::Database& db, std::int32_t ProductID, const std::vector<std::int32_t>& words)
{
    deleteWords(db, "SELECT * FROM tblKeyWordDescribes WHERE EntityID = ?", ProductID, words);
}

// Finds the items through the category code, so during a category move it has to run while the
// rows still carry the old code.
void CheckItemsForMoveRange(dao::Database& db, const std::string& Structure, const std::vector<std::int32_t>& words)
{
    if (words.empty())
        return;
    // The ids are gathered first and the deletes follow, so no query on the items is open while
    // keyword rows go.
    std::vector<std::int32_t> items;
    for (auto rs = snapshot(db,
                            "SELECT tblProduct.ProductID FROM tblProduct INNER JOIN tblSubRange ON "
                            "tblProduct.RangeID = tblSubRange.RangeID WHERE tblSubRange.Structure LIKE ?",
                            {Value(LikeLiteral(Structure) + "*")});
         !rs.eof(); rs.moveNext())
        items.push_back(intOf(rs, "ProductID"));
    for (std::int32_t id : items)
        RemoveInheritedItemKeywords(db, id, words);
}

// ---- items ---------------------------------------------------------------------

bool MoveItem(dao::Database& db, WorkerHost& host, WorkerState& state, std::int32_t ProductID,
              std::int32_t SourceRangeID, std::int32_t DestRangeID)
{
    // Cleared on entry, so a failure of the item before does not count against this one.
    state.MoveFailed = false;
    // This and `done` are declared outside the try block because the handlers below need them: one
    // names the item in the message, the other says which files must go back.
    std::string shortDescription;
    std::vector<Rename> done;
    // Called from a catch clause, when the transaction object is already destroyed; the rows are
    // thus rolled back before the files return. In category mode no result is reported, since the
    // host expects one only for single item moves. The false it returns is MoveItem's own result.
    auto fail = [&](const std::exception& e) {
        state.MoveFailed = true;
        if (!state.CategoryMode)
            host.SetMoveResult(0);
        tellItemFailure(e, shortDescription);
        putBack(done);
        return false;
    };
    // The target is gone: every file goes back before the author is told.
    auto refused = [&](const core::OwnerGone& gone) {
        state.MoveFailed = true;
        putBack(done);
        if (!state.CategoryMode)
            host.SetMoveResult(0);
        ui::msgBox(gone.refusal("move"), ui::mb::Exclamation, "Move Item");
        return false;
    };
    try {
        auto item = snapshot(db, "SELECT * FROM tblProduct WHERE ProductID = ?", {Value(ProductID)});
        if (item.eof()) {
            ui::msgBox("Lost Product record");
            return false;
        }
        shortDescription = textOf(item, "ShortDescription");
        const std::string DbName = textOf(item, "DbName");
        const std::int32_t Kind = intOf(item, "Kind");
        // The needed values are copied out, so the snapshot can be closed before the same row is
        // opened for editing further down.
        item.close();
        // Gives the directory to take files from and also the LocationID that the material parts
        // are matched by.
        const std::optional<CategoryPlace> source = categoryPlace(db, SourceRangeID);
        if (!source) {
            ui::msgBox("Lost Source Rangepath Info");
            return false;
        }
        const std::optional<CategoryPlace> dest = categoryPlace(db, DestRangeID);
        if (!dest) {
            ui::msgBox("Lost Dest Rangepath Info");
            return false;
        }

        // Plan the renames.
        std::vector<Rename> plan;
        // Set only when the movie file exists and gets a different name; otherwise the
        // tblMovieFile row is left alone.
        std::optional<std::string> movieName;
        // With an unusable stem the plan stays empty and the move consists of row changes only.
        if (usableStem(DbName)) {
            // A rename needs its target directory to exist, so these are made before any file is
            // moved.
            for (const char* sub : {"Large", "Small", "ExtraLge"})
                paths::createDirectories(dest->Path + "\\" + sub);
            if (Kind != MaterialKind) {
                // The dot closes the stem: "K12.*" takes "K12.jpg" but not "K123.jpg".
                const std::string pattern = DbName + ".*";
                planMatching(plan, source->Path + "\\Large", dest->Path + "\\Large", pattern);
                if (Kind == MovieKind) {
                    auto movie =
                        snapshot(db, "SELECT * FROM tblMovieFile WHERE ProductID = ?", {Value(ProductID)});
                    const std::string FileName = movie.eof() ? std::string() : textOf(movie, "FileName");
                    if (!FileName.empty()) {
                        const std::string from = paths::containedPath(source->Path, FileName);
                        // The movie takes the item's stem and keeps its extension: DbName "K12"
                        // with "Clip.avi" becomes "K12.avi".
                        const std::string NewName = DbName + "." + extensionOf(FileName);
                        // A movie row whose file is not there does not stop the move; nothing is
                        // planned and FileName keeps its value.
                        if (paths::isFile(from)) {
                            plan.push_back({from, paths::join(dest->Path, NewName)});
                            // A difference in case alone does not count as a new name, so
                            // "k12.AVI" for "K12.avi" causes no row change.
                            if (!text::equalNoCase(NewName, FileName))
                                movieName = NewName;
                        }
                    }
                }
                planMatching(plan, source->Path + "\\Small", dest->Path + "\\Small", pattern);
                planMatching(plan, source->Path + "\\ExtraLge", dest->Path + "\\ExtraLge", pattern);
            } else {
                // The "m" after the stem sets these files apart from "K12.*". The same mark, as a
                // capital, ends the MaterialName looked up further down: "K12M".
                const std::string pattern = DbName + "m.*";
                planMatching(plan, source->Path, dest->Path, pattern);
                planMatching(plan, source->Path + "\\Small", dest->Path + "\\Small", pattern);
                planMatching(plan, source->Path + "\\ExtraLge", dest->Path + "\\ExtraLge", pattern);
            }
        }
        // Check them all before the first.
        for (const Rename& r : plan) {
            // When both categories use the same directory, a target exists because it is the
            // source itself; sameFile lets that pass. A real clash throws while `done` is still
            // empty, so there is nothing to put back.
            if (paths::exists(r.to) && !paths::sameFile(r.from, r.to))
                throw paths::PathError(paths::PathError::Kind::AlreadyExists, "Target in the way: " + r.to);
        }
        for (const Rename& r : plan) {
            paths::renamePath(r.from, r.to);
            // Recorded only after the rename succeeded. If the third of five renames throws,
            // `done` holds two entries and only those are reversed.
            done.push_back(r);
        }

        // Every row change in one transaction; its boxes wait until it ends.
        // The target is looked for again inside it: another author or
        // program may have deleted it since the look above.
        ui::HoldNotices notices;
        // Declared after `notices` and so destroyed before it: a rollback is finished by the time
        // held boxes can appear. Leaving the block by an exception, without commit, undoes every
        // row change below.
        dao::Transaction trans(db);
        core::RequireCategoryRow(db, DestRangeID, dest->Description);
        if (movieName) {
            auto movie = db.openRecordset("SELECT * FROM tblMovieFile WHERE ProductID = ?", {Value(ProductID)});
            movie.edit();
            movie.setField("FileName", *movieName);
            movie.update();
        }
        if (Kind == MaterialKind) {
            auto material = snapshot(db, "SELECT * FROM tblMaterial WHERE MaterialName = ?", {Value(DbName + "M")});
            if (!material.eof()) {
                // Only parts recorded at the source category's location are pointed to the new
                // one; parts of this material kept at another location stay as they are.
                for (auto part =
                         db.openRecordset("SELECT * FROM tblMaterialPart WHERE MaterialID = ? AND LocationID = ?",
                                          {material.field("MaterialID"), Value(source->LocationID)});
                     !part.eof(); part.moveNext()) {
                    part.edit();
                    part.setField("LocationID", dest->LocationID);
                    part.update();
                }
            }
        }
        {
            auto options = db.openRecordset("SELECT * FROM tblOPtions WHERE ProductID = ?", {Value(ProductID)});
            // RangeID in tblOPtions is treated in two ways. For a component item, rows with a
            // RangeID other than 0 are choices that go when the author agreed, and rows with 0
            // stay. For other kinds it follows the item's category, and the first row found is
            // updated.
            if (Kind == ComponentKind) {
                if (state.DoCompRemove) {
                    for (; !options.eof(); options.moveNext()) {
                        if (intOf(options, "RangeID") != 0)
                            options.deleteRecord();
                    }
                }
            } else if (!options.eof()) {
                options.edit();
                options.setField("RangeID", DestRangeID);
                options.update();
            }
        }
        {
            auto row = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {Value(ProductID)});
            row.edit();
            row.setField("RangeID", DestRangeID);
            row.update();
        }
        // The list has to be filled by the caller before the move; when it is empty, the item
        // keeps its keywords.
        RemoveInheritedItemKeywords(db, ProductID, state.InheritedWordIDs);
        // Both counts change in the same transaction as the item's RangeID. Should source and
        // destination be the same category, the steps cancel out: 5, then 4, then 5 again.
        stepCount(db, SourceRangeID, "ProductCount", -1);
        stepCount(db, DestRangeID, "ProductCount", 1);
        trans.commit();
    } catch (const core::OwnerGone& gone) {
        return refused(gone);
    } catch (const std::exception& e) {
        return fail(e);
    }
    // Reached only after the commit, so the window never hears of a success that could still be
    // rolled back.
    if (!state.CategoryMode)
        host.SetMoveResult(-1);
    return true;
}

void MoveCategoryItems(dao::Database& db, WorkerHost& host, WorkerState& state, std::int32_t SourceRangeID,
                       std::int32_t DestRangeID)
{
    // Each move changes the RangeID this query selects on, so the ids are collected before the
    // first one.
    std::vector<std::int32_t> items;
    for (auto rs = snapshot(db, "SELECT * FROM tblProduct WHERE RangeID = ?", {Value(SourceRangeID)}); !rs.eof();
         rs.moveNext())
        items.push_back(intOf(rs, "ProductID"));
    // The result is not looked at: one failed item does not stop the rest. It simply remains in
    // the source category, where MoveCategory finds it through hasContent.
    for (std::int32_t id : items)
        MoveItem(db, host, state, id, SourceRangeID, DestRangeID);
}

// ---- categories ----------------------------------------------------------------

namespace {

// Stands for depth in the tree: each further level adds one dot, so "01.02.03" gives 2.
int dots(std::string_view code)
{
    return static_cast<int>(std::count(code.begin(), code.end(), '.'));
}

// The categories below `code`, without the category itself, because the pattern demands a dot
// after the code.
std::vector<CategoryPlace> branchOf(dao::Database& db, const std::string& code)
{
    std::vector<CategoryPlace> branch;
    for (auto rs = snapshot(db, "SELECT * FROM tblSubRange WHERE Structure LIKE ?", {Value(LikeLiteral(code) + ".*")});
         !rs.eof(); rs.moveNext())
        branch.push_back(placeOf(rs));
    // The result is ignored on purpose of the list staying complete: a category without a location
    // row keeps an empty Path, and MoveCategory then rewrites its code but no directory.
    for (CategoryPlace& c : branch)
        withLocation(db, c);
    return branch;
}

void tellDirectoryFailure(const std::exception& e)
{
    if (dynamic_cast<const paths::PathError*>(&e) != nullptr) {
        ui::msgBox("Failed to rename Category Directory\r\nProbably due to a sharing violation\r\nMove Cancelled",
                   ui::mb::Exclamation, "Move Categegory");
        return;
    }
    const core::ErrorInfo info = core::errorInfoOf(e);
    ui::msgBox(std::to_string(info.number) + " " + info.description);
}

// The counter row "R" + newCode takes the counter part of "R" + oldCode,
// which goes. A category without its counter row gets a fresh one.
void rekeyCounter(dao::Database& db, const std::string& oldCode, const std::string& newCode)
{
    // Used when the old row is missing or its value is shorter than three characters.
    std::string counter = ".01";
    {
        auto old = snapshot(db, "SELECT * FROM tblParams WHERE Parameter = ?", {Value("R" + oldCode)});
        if (!old.eof()) {
            const std::string value = textOf(old, "StrVal");
            // The counter is the last three characters, dot included. With old code "01.02", value
            // "01.02.07" and new code "03.05", the part kept is ".07" and the new row gets
            // "03.05.07".
            if (value.size() >= 3)
                counter = value.substr(value.size() - 3);
        }
    }
    // Must come after the old value was read above, as this removes its row.
    categories::DeleteRangeCodeParam(db, oldCode);
    auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {Value("R" + newCode)});
    // A row for the new code may already be there; it is then overwritten instead of added a
    // second time, and its IntVal is left as it is.
    if (rs.eof()) {
        rs.addNew();
        rs.setField("Parameter", "R" + newCode);
        rs.setField("IntVal", 0);
    } else {
        rs.edit();
    }
    rs.setField("StrVal", newCode + counter);
    rs.update();
}

// Expects the stored form of the path, not a local one. Without a location row it does nothing.
void setLocationPath(dao::Database& db, std::int32_t LocationID, const std::string& stored)
{
    auto rs = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {Value(LocationID)});
    if (rs.eof())
        return;
    rs.edit();
    rs.setField("Path", stored);
    rs.update();
}

// Asked after a merge to see whether anything stayed behind. Items are looked for in the category
// itself only; a sub-category that remains counts as content whether or not it has items.
bool hasContent(dao::Database& db, const CategoryPlace& c)
{
    return !snapshot(db, "SELECT * FROM tblProduct WHERE RangeID = ?", {Value(c.RangeID)}).eof() ||
           !snapshot(db, "SELECT * FROM tblSubRange WHERE Structure LIKE ?", {Value(LikeLiteral(c.Structure) + ".*")})
                .eof();
}

}  // namespace

// Runs in three stages: checks that change nothing, one directory rename, then the rows in one
// transaction. A same-named child at the destination leaves this path before the rename: the
// content is merged by calling this function for each sub-category and MoveItem for each item,
// each with its own transaction. The order inside the row stage matters, since several queries
// there find rows by the old code.
bool MoveCategory(dao::Database& db, WorkerHost& host, WorkerState& state, std::int32_t SourceRangeID,
                  std::int32_t DestRangeID)
{
    std::optional<CategoryPlace> source;
    std::optional<CategoryPlace> dest;
    std::string newPath;
    // Tells the handlers whether the directory has to be renamed back; a failure during the checks
    // must not touch it.
    bool renamed = false;
    try {
        source = categoryRow(db, SourceRangeID);
        if (!source) {
            ui::msgBox("Lost category record of category to move");
            return false;
        }
        if (!withLocation(db, *source)) {
            ui::msgBox("Lost location record of Category to move");
            return false;
        }
        // Read before any row changes, so it holds the old codes and paths. It serves the depth
        // check here and the rewriting of the branch later.
        const std::vector<CategoryPlace> branch = branchOf(db, source->Structure);
        // These two hold for a move to the top level; a destination category replaces both below.
        std::string parentCode(categories::TopLevelCode);
        std::string parentPath = core::catalogueDirectory();
        if (DestRangeID != 0) {
            dest = categoryRow(db, DestRangeID);
            if (!dest) {
                ui::msgBox("Lost category record of target category");
                return false;
            }
            if (!withLocation(db, *dest)) {
                ui::msgBox("Lost location record of category to move");
                return false;
            }
            // A move into its own branch is refused by the organiser; here
            // it does nothing.
            if (dest->RangeID == SourceRangeID || startsWithNoCase(dest->Structure, source->Structure + "."))
                return false;
            int deepest = 0;
            for (const CategoryPlace& c : branch)
                deepest = std::max(deepest, dots(std::string_view(c.Structure).substr(source->Structure.size())));
            // The 2 stands for the destination's own level and that of the moved category, as a
            // code has one dot fewer than levels. Destination "01.02" with deepest 2 gives 2 + 1 +
            // 2 = 5 and is allowed; a destination with four dots gives 8 and is refused.
            if (2 + dots(dest->Structure) + deepest > MaxCategoryDepth) {
                ui::msgBox("Can't Add to selected category as it would exceed maximum category depth",
                           ui::mb::Critical, "Move Categories");
                return false;
            }
            parentCode = dest->Structure;
            parentPath = dest->Path;
        }

        // Same names and directories among the destination's children.
        std::vector<CategoryPlace> children;
        for (const CategoryNodeRow& row : ChildCategories(db, DestRangeID == 0 ? "" : dest->Structure)) {
            // When the category already lies under this destination, it would otherwise be found
            // as its own namesake.
            if (row.RangeID == SourceRangeID)
                continue;
            if (std::optional<CategoryPlace> c = categoryPlace(db, row.RangeID))
                children.push_back(*c);
        }
        std::string sourceDir = directoryName(source->Path);
        // A new directory name may clash with a child already passed, so each change starts the
        // comparison again from the first child. The loop ends after a full pass without a clash.
        bool rescan = true;
        while (rescan) {
            rescan = false;
            for (const CategoryPlace& child : children) {
                if (text::equalNoCase(child.Description, source->Description)) {
                    // The answer is kept in `state`, which the recursive calls share, so merges
                    // further down do not ask again. No is the default button.
                    if (!state.MergeConfirmed &&
                        ui::msgBox("Child categories of same name as categories to move exists.\r\nMerge items",
                                   ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                                   "Move category") == ui::Answer::Yes)
                        state.MergeConfirmed = true;
                    if (!state.MergeConfirmed)
                        return false;
                    // A sub-category may meet a namesake below `child` and is then merged in turn.
                    // The results are not checked here; hasContent below decides from what is
                    // left.
                    for (const CategoryNodeRow& below : ChildCategories(db, source->Structure))
                        MoveCategory(db, host, state, below.RangeID, child.RangeID);
                    MoveCategoryItems(db, host, state, SourceRangeID, child.RangeID);
                    // Something could not be moved, so the source category must stay to hold it.
                    if (hasContent(db, *source))
                        return false;
                    categories::DeleteCategoryRecords(db, SourceRangeID);
                    host.UpDateForRangeMove(SourceRangeID, DestRangeID);
                    return true;
                }
                if (text::equalNoCase(directoryName(child.Path), sourceDir)) {
                    const std::optional<std::string> name =
                        host.ChangeDirName(child.Description, directoryName(child.Path), source->Description);
                    // Cancelling the dialog ends the move before anything was renamed.
                    if (!name)
                        return false;
                    sourceDir = *name;
                    rescan = true;
                    break;
                }
            }
        }
        // The name may have been typed by the author, so it must prove to be a single plain
        // component before it is joined to a path.
        if (!paths::isSafeComponent(sourceDir))
            throw paths::PathError(paths::PathError::Kind::UnsafeName, "Not a directory name: " + sourceDir);
        newPath = parentPath + "\\" + sourceDir;
        // Catches a directory on disk that belongs to none of the children compared above.
        if (paths::exists(newPath)) {
            ui::msgBox("Old Dir Exists");
            return false;
        }

        // The one directory rename.
        try {
            // Has its own handler because nothing needs undoing yet: the failure is told and
            // `renamed` is still false.
            paths::renamePath(source->Path, newPath);
        } catch (const paths::PathError& e) {
            tellDirectoryFailure(e);
            return false;
        }
        renamed = true;

        // All rows in one transaction; its boxes wait until it ends.
        // The target is looked for again inside it: another author or
        // program may have deleted it since the look above.
        ui::HoldNotices notices;
        dao::Transaction trans(db);
        if (DestRangeID != 0)
            core::RequireCategoryRow(db, DestRangeID, dest->Description);
        // An empty code means the author has been told why. AlreadyTold then unwinds the
        // transaction and has the directory renamed back without a second box.
        const std::string NewCode = categories::AllocateRangeCode(db, parentCode);
        if (NewCode.empty())
            throw AlreadyTold{};
        const std::string newStored = storedForm(newPath);
        rekeyCounter(db, source->Structure, NewCode);
        // At the top level there are no ancestors to inherit keywords from, so nothing is pruned.
        if (DestRangeID != 0) {
            RemoveInheritedCategoryKeywords(db, SourceRangeID, state.InheritedWordIDs);
            CheckItemsForMoveRange(db, source->Structure, state.InheritedWordIDs);
        }
        // Uses the parent read at the start; the row itself gets its new ParentID only further
        // down.
        if (source->ParentID != 0)
            stepCount(db, source->ParentID, "SubRangeCount", -1);
        if (state.RemoveTopComponents && source->ParentID == 0) {
            // The ids are listed first, so the deletes do not disturb the query that finds them.
            std::vector<std::int32_t> components;
            for (auto rs = snapshot(db, "SELECT * FROM tblComponentRange WHERE RangeID = ?", {Value(SourceRangeID)});
                 !rs.eof(); rs.moveNext())
                components.push_back(intOf(rs, "ComponentID"));
            for (std::int32_t id : components)
                components::DeleteComponentRecords(db, id, SourceRangeID);
        }
        // The counterpart of the component step in MoveItem, for the whole branch at once. It too
        // searches by the old code and so has to precede the change of Structure.
        if (state.DoCompRemove) {
            std::vector<std::int32_t> items;
            for (auto rs = snapshot(db,
                                    "SELECT tblProduct.ProductID FROM tblProduct INNER JOIN tblSubRange ON "
                                    "tblProduct.RangeID = tblSubRange.RangeID WHERE tblSubRange.Structure LIKE ? "
                                    "AND tblProduct.Kind = ?",
                                    {Value(LikeLiteral(source->Structure) + "*"), Value(ComponentKind)});
                 !rs.eof(); rs.moveNext())
                items.push_back(intOf(rs, "ProductID"));
            for (std::int32_t id : items) {
                for (auto rs = db.openRecordset("SELECT * FROM tblOPtions WHERE ProductID = ?", {Value(id)}); !rs.eof();
                     rs.moveNext()) {
                    if (intOf(rs, "RangeID") != 0)
                        rs.deleteRecord();
                }
            }
        }
        {
            // Only this row gets a new ParentID. The rows below refer to their parents by RangeID,
            // which does not change, so they need just the new code.
            auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {Value(SourceRangeID)});
            rs.edit();
            rs.setField("Structure", NewCode);
            rs.setField("ParentID", DestRangeID);
            rs.update();
        }
        // Locations already dealt with. The insert in the loop fails for a known id, so a location
        // shared by several categories is rewritten once. With "Rings" moved to "New\Rings", a
        // path "Rings\Gold" becomes "New\Rings\Gold".
        std::set<std::int32_t> located{source->LocationID};
        setLocationPath(db, source->LocationID, newStored);
        if (DestRangeID != 0)
            stepCount(db, DestRangeID, "SubRangeCount", 1);
        for (const CategoryPlace& c : branch) {
            // Swaps the prefix and keeps the rest: source "01.02", new code "03.05" and branch
            // code "01.02.04" give "03.05.04".
            const std::string code = NewCode + c.Structure.substr(source->Structure.size());
            rekeyCounter(db, c.Structure, code);
            // A directory inside the moved one follows it; a branch
            // category kept elsewhere keeps its path.
            if (located.insert(c.LocationID).second && !c.Path.empty() &&
                startsWithNoCase(c.Path, source->Path + "\\"))
                setLocationPath(db, c.LocationID, storedForm(newPath + c.Path.substr(source->Path.size())));
            auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {Value(c.RangeID)});
            rs.edit();
            rs.setField("Structure", code);
            rs.update();
            // Covers the keywords of the categories below; those of their items were pruned for
            // the whole branch before the codes changed.
            if (DestRangeID != 0)
                RemoveInheritedCategoryKeywords(db, c.RangeID, state.InheritedWordIDs);
        }
        trans.commit();
    } catch (const AlreadyTold&) {
        // The transaction has been rolled back by now, so the rows name the old directory again
        // and the directory has to follow them.
        if (renamed)
            putBack({{source->Path, newPath}});
        return false;
    } catch (const core::OwnerGone& gone) {
        if (renamed)
            putBack({{source->Path, newPath}});
        ui::msgBox(gone.refusal("move"), ui::mb::Exclamation, "Move Categegory");
        return false;
    } catch (const std::exception& e) {
        if (renamed)
            putBack({{source->Path, newPath}});
        tellDirectoryFailure(e);
        return false;
    }
    // Outside the try block, so an exception from the window cannot set off a rename back after
    // the commit.
    host.UpDateForRangeMove(SourceRangeID, DestRangeID);
    return true;
}

// Each call clears the sub-categories, then the items, then the category's own records, so a
// category is removed only once nothing is left in it. A cancel anywhere returns false through all
// levels, which leaves every category above the stopping point in place.
bool DeleteCategoryTree(dao::Database& db, WorkerHost& host, std::int32_t RangeID, std::int32_t ParentID)
{
    std::string code;
    if (RangeID != 0) {
        // A row that is already gone counts as deleted and does not stop the rest.
        const std::optional<CategoryPlace> c = categoryRow(db, RangeID);
        if (!c)
            return true;
        code = c->Structure;
    }
    for (const CategoryNodeRow& child : ChildCategories(db, code)) {
        if (!DeleteCategoryTree(db, host, child.RangeID, RangeID))
            return false;
        // Asked after the child is gone, so a cancel here takes effect before the next one.
        if (host.CategoryDeleted(child.Description))
            return false;
    }
    // RangeID 0 also takes the items of no category.
    std::vector<std::pair<std::int32_t, std::string>> products;
    // Listed in full before the first delete, with the names the window shows.
    for (auto rs = snapshot(db, "SELECT * FROM tblProduct WHERE RangeID = ?", {Value(RangeID)}); !rs.eof();
         rs.moveNext())
        products.emplace_back(intOf(rs, "ProductID"), textOf(rs, "ShortDescription"));
    for (const auto& [id, name] : products) {
        // Asked before the delete, so the item named when the author cancels is kept.
        if (host.DeletingItem(name))
            return false;
        items::DeleteItem(db, id, [&](const std::string& step) { host.Trace(step); });
    }
    // 0 stands for no category row, so there is no record to delete and no move to report.
    if (RangeID == 0)
        return true;
    categories::DeleteCategoryRecords(db, RangeID);
    host.UpDateForRangeMove(RangeID, ParentID);
    return true;
}

}  // namespace orv::organiser
