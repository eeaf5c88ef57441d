/*
 * Renames a category's directory on disk, then brings the paths stored in tblRangeLocation into
 * line. The checks come first and change nothing. The rows are rewritten in one transaction, but
 * the disk rename lies outside it, so a database error is answered by renaming the directory back.
 */
#include "authoring/categories/rangedirectory.h"

#include <utility>
#include <vector>

#include "authoring/core/errorinfo.h"
#include "authoring/categories/levels.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::categories {

namespace {

constexpr std::string_view Title = "Change directory name";

void tellFileError(const paths::PathError& e, const std::string& from, const std::string& to)
{
    const core::ErrorInfo f = core::fileErrorOf(e);
    ui::msgBox("Error " + std::to_string(f.number) + " " + f.description + "\r\nWhile renaming " + from + " to " + to,
               ui::mb::Critical, Title);
}

// The stored path with the old directory replaced by the new one; nothing
// when the path is neither the directory nor below it.
bool rewritten(const std::string& path, const std::string& oldStored, const std::string& newStored, std::string& out)
{
    if (path.compare(0, oldStored.size(), oldStored) != 0)
        return false;
    // With "#\Lamps" renamed to "#\Lights", "#\Lamps\Desk" becomes "#\Lights\Desk". "#\LampsOld"
    // passes the prefix test above but is stopped here, because its next character is no
    // separator.
    if (path.size() > oldStored.size() && path[oldStored.size()] != '\\' && path[oldStored.size()] != '/')
        return false;
    out = newStored + path.substr(oldStored.size());
    return true;
}

}  // namespace

DirectoryRename RenameCategoryDirectory(dao::Database& db, const std::string& currentPath, const std::string& newName)
{
    const auto [parent, oldName] = SplitRangePath(currentPath);
    if (newName == oldName)
        return DirectoryRename::Unchanged;
    const std::string target = parent + newName;
    // Stored paths come from the database: one that leads out of the
    // catalogue ("#\..\x", another drive, a link) renames nothing.
    const std::string catalogue = core::catalogueDirectory();
    // Both ends are tested, since newName could lead out of the catalogue even when the current
    // path lies inside it.
    if (!paths::liesInside(catalogue, currentPath) || !paths::liesInside(catalogue, target)) {
        tellFileError(paths::PathError(paths::PathError::Kind::UnsafeName,
                                       "outside the catalogue directory " + catalogue),
                      currentPath, target);
        return DirectoryRename::Failed;
    }
    // When only letter case changes, as from "lamps" to "Lamps", a file system that ignores case
    // would find the directory itself, so the existence test is skipped.
    if (!text::equalNoCase(newName, oldName) && paths::exists(target)) {
        ui::msgBox("Directory already exists with name\r\n" + target, ui::mb::Critical, Title);
        return DirectoryRename::NameTaken;
    }

    // Only the parent is translated to its stored form; the names are appended afterwards, so the
    // two prefixes differ in nothing but the last component.
    std::string stored = parent;
    core::TranslateStoredPath(stored, false, false, core::currentStoredPathRoots());
    const std::string oldStored = stored + oldName;
    const std::string newStored = stored + newName;

    try {
        // The disk goes first: if it refuses, no row has been touched and there is nothing to
        // undo.
        paths::renamePath(currentPath, target);
    } catch (const paths::PathError& e) {
        tellFileError(e, currentPath, target);
        return DirectoryRename::Failed;
    }

    try {
        // Declared inside the try, so an error destroys the uncommitted transaction before the
        // handler renames the directory back.
        dao::Transaction transaction(db);
        for (auto rows = db.openRecordset("tblRangeLocation"); !rows.eof(); rows.moveNext()) {
            const dao::Value path = rows.field("Path");
            std::string changed;
            if (path.isNull() || !rewritten(path.toText(), oldStored, newStored, changed))
                continue;
            rows.edit();
            rows.setField("Path", changed);
            rows.update();
        }
        transaction.commit();
    } catch (const dao::Error& e) {
        // The directory goes back to its name, so that the rows still name it.
        try {
            paths::renamePath(target, currentPath);
        } catch (const paths::PathError& back) {
            // A failed rename back gets its own box, with the two paths swapped, ahead of the box
            // for the database error.
            tellFileError(back, target, currentPath);
        }
        ui::msgBox("Error " + std::to_string(e.number()) + " " + e.description(), ui::mb::Critical, Title);
        return DirectoryRename::Failed;
    }
    return DirectoryRename::Renamed;
}

}  // namespace orv::categories
