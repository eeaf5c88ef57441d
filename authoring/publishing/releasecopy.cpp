/*
 * Copies a catalogue folder into a release folder, either whole or limited to one publishing set.
 * CopyCatalogueForRelease checks its preconditions, then fills a Release with the database, both
 * root folders, the set number and the progress box, and runs its steps in order: category items,
 * maps, root files, whole trees, pages. Database rows decide what the item and map steps copy,
 * while the later steps copy by folder content, and a later step replaces a file of the same name
 * left by an earlier one. A database name that would leave its folder is reported and skipped
 * rather than ending the run. The remaining functions serve neighbouring jobs: setup texts, a
 * blank master database and the stored build path.
 */
#include "authoring/publishing/releasecopy.h"

#include <array>
#include <optional>

#include "authoring/core/appstate.h"
#include "authoring/core/nulltoempty.h"
#include "authoring/core/opencatalogue.h"
#include "authoring/core/storedpaths.h"
#include "authoring/core/viewerplace.h"
#include "authoring/components/cadmaterial.h"
#include "authoring/items/itemfiles.h"
#include "authoring/publishing/mastersearchupkeep.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"

namespace orv::publishing {

namespace {

using paths::PathError;

// Takes the whole path, not just the last name, so the folders above a copied file are lower-cased
// in the target as well.
std::string lower(std::string_view path)
{
    return text::toLower(path);
}

void showProgress(StatusBox& progress, std::string_view text)
{
    progress.setText(text);
    progress.refresh();
}

// A file copied to its lower-cased target, replacing one of that name.
void copyLowered(const std::string& from, const std::string& to)
{
    paths::copyFile(from, lower(to), true);
}

// A folder made ready: created lower-cased with its parents when missing.
void prepare(const std::string& folder)
{
    core::MakePath(lower(folder));
}

// The path of a name read from the database below its root, or nothing
// (with a line on the progress box) when the name would leave it (2).
std::optional<std::string> below(const std::string& root, const std::string& name, StatusBox& progress)
{
    try {
        return paths::containedPath(root, name);
    } catch (const PathError& e) {
        // Only an unsafe name turns into a skipped file; any other path error travels on and ends
        // the whole copy.
        if (e.kind() != PathError::Kind::UnsafeName)
            throw;
        showProgress(progress, "Not copied, the name leaves its folder: " + name);
        return std::nullopt;
    }
}

// The map name of a tblMaterialPart row: FileName and the extension of its
// FileType.
std::string mapName(const dao::Recordset& part)
{
    // Nothing is put between the two parts, so the dot has to come with the extension.
    return core::NullToEmpty(part.field("FileName")).toText() + components::MapFileExtension(part.field("FileType"));
}

// Copies the first of stem + extensions that exists in `from` to `to`;
// `to` is prepared only when a file goes into it when `prepareOnCopy`.
void copyFirstOf(const std::string& from, const std::string& to, const std::string& stem,
                 std::initializer_list<std::string_view> extensions, bool prepareOnCopy)
{
    const auto found = items::FindFirstFile(from, stem, extensions);
    if (!found)
        return;
    // Done only after a file was found, so no empty folder appears for items without such an
    // image. Callers passing false must have made the folder themselves.
    if (prepareOnCopy)
        prepare(to);
    // The name comes from the file found, which keeps the extension that matched: for stem "chair"
    // with only chair.gif present, the copy is chair.gif.
    copyLowered(*found, to + "\\" + paths::fileName(*found));
}

// State shared by the copy steps. The database and progress box are held by reference and must
// outlive the object. Both folders are joined with a backslash by the methods, so they are
// expected without a trailing one. A pubSetId of 1 or more limits the release to that set;
// anything lower means the whole catalogue.
struct Release {
    dao::Database& db;
    std::string root;    // R
    std::string target;  // T
    std::int32_t pubSetId;
    StatusBox& progress;

    // The download files linked to a category or an item (set releases).
    void copyDownloads(const char* join, std::int32_t id)
    {
        // `join` is pasted into the statement and has to supply the link table, its ON clause and
        // a WHERE with exactly one placeholder, which `id` fills. Pass fixed text only and keep
        // values in the parameter.
        dao::Recordset files = db.openRecordset(std::string("SELECT tblDownloadFiles.FileName FROM tblDownloadFiles "
                                                            "INNER JOIN ") +
                                                    join,
                                                {dao::Value(id)}, dao::RecordsetType::Snapshot);
        CopyListedFiles(files, root + "\\Download", target + "\\Download", progress);
    }

    // Finds the map in two hops: the item's tblOptions row gives ChoiceID, which is the MaterialID
    // of the tblMaterialPart row with MapType 1, whose FileName and FileType form the name. Only
    // the first row of each query is used, and an item without either row copies no map.
    void copyMaterialMap(const std::string& from, const std::string& to, std::int32_t productId)
    {
        dao::Recordset option = db.openRecordset("SELECT * FROM tblOptions WHERE ProductID = ?",
                                                 {dao::Value(productId)}, dao::RecordsetType::Snapshot);
        if (option.eof())
            return;
        dao::Recordset part = db.openRecordset("SELECT * from tblMaterialPart WHERE MaterialID = ? AND MapType = 1",
                                               {core::NullToEmpty(option.field("ChoiceID"))},
                                               dao::RecordsetType::Snapshot);
        if (part.eof())
            return;
        const std::string name = mapName(part);
        const auto source = below(from, name, progress);
        if (!source)
            return;
        if (paths::isFile(*source))
            copyLowered(*source, to + "\\" + name);
        // Tested apart from the full-size map, so a small version is copied even when the large
        // one does not exist.
        const std::string smallSource = from + "\\small\\" + name;
        if (paths::isFile(smallSource)) {
            prepare(to + "\\small");
            copyLowered(smallSource, to + "\\small\\" + name);
        }
    }

    void copyItem(const dao::Recordset& item, const std::string& from, const std::string& to)
    {
        // The stem becomes part of several file names below, so this one check covers the drawing,
        // the images and the extra-large image. A bad stem skips the item, not the category.
        const std::string stem = core::NullToEmpty(item.field("DbName")).toText();
        if (!paths::isSafeComponent(stem)) {
            showProgress(progress, "Not copied, the name leaves its folder: " + stem);
            return;
        }
        // A null kind becomes 0 and falls to the default branch, which copies nothing itself; the
        // extra-large image after the switch is still tried.
        const std::int32_t kind = item.field("Kind").isNull() ? 0 : item.field("Kind").toInt();
        const std::int32_t productId = item.field("ProductID").toInt();
        const std::initializer_list<std::string_view> images = {".jpg", ".gif", ".bmp"};
        switch (kind) {
        case 1:
        case 2: {
            // Made for each such item even if no file follows, which is why the image copies below
            // pass false.
            for (const char* sub : {"acadr13", "large", "small"})
                prepare(to + "\\" + sub);
            // The drawing carries a "z" after the stem: item "chair" uses acadr13\chairz.dwg.
            const std::string drawing = from + "\\acadr13\\" + stem + "z.dwg";
            if (paths::isFile(drawing))
                copyLowered(drawing, to + "\\acadr13\\" + stem + "z.dwg");
            copyFirstOf(from + "\\large", to + "\\large", stem, images, false);
            copyFirstOf(from + "\\small", to + "\\small", stem, images, false);
            break;
        }
        case 100:
            copyMaterialMap(from, to, productId);
            break;
        case 1000:
        case 2000:
            prepare(to + "\\large");
            prepare(to + "\\small");
            copyFirstOf(from + "\\large", to + "\\large", stem, images, false);
            copyFirstOf(from + "\\small", to + "\\small", stem, images, false);
            break;
        case 3000: {
            prepare(to + "\\small");
            copyFirstOf(from + "\\small", to + "\\small", stem, images, false);
            dao::Recordset movie = db.openRecordset("SELECT * FROM tblMovieFile WHERE ProductID = ?",
                                                    {dao::Value(productId)}, dao::RecordsetType::Snapshot);
            if (!movie.eof()) {
                const std::string name = core::NullToEmpty(movie.field("FileName")).toText();
                // The movie lies in the category folder itself, not in a subfolder. Its name is
                // checked against the source folder here and against the release folder when the
                // target path is formed.
                if (const auto source = below(from, name, progress); source && paths::isFile(*source))
                    copyLowered(*source, paths::containedPath(to, name));
            }
            break;
        }
        default:
            break;
        }
        // Reached for all kinds, including those the switch ignores. Kind 100 adds an "m" to the
        // stem, so "oak" looks for extralge\oakm.jpg, then oakm.gif; .bmp is not tried here.
        if (kind == 100)
            copyFirstOf(from + "\\extralge", to + "\\extralge", stem + "m", {".jpg", ".gif"}, true);
        else
            copyFirstOf(from + "\\extralge", to + "\\extralge", stem, {".jpg", ".gif"}, true);
    }

    // The category's folder and its release folder; nothing (reported) for
    // a folder that does not lie below the catalogue root (2).
    std::optional<std::pair<std::string, std::string>> folders(std::int32_t locationId)
    {
        dao::Recordset location = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?",
                                                   {dao::Value(locationId)}, dao::RecordsetType::Snapshot);
        // An unknown location is passed over without a progress line, unlike a folder outside the
        // catalogue.
        if (location.eof())
            return std::nullopt;
        std::string folder = core::NullToEmpty(location.field("Path")).toText();
        core::TranslateStoredPath(folder, true, false, core::currentStoredPathRoots());
        // The closing backslash keeps a sibling such as C:\Cat2 from passing as part of C:\Cat.
        // Both sides are lower-cased because stored paths may differ from the root in case only.
        // The length test also turns down the catalogue root itself.
        const std::string prefix = lower(root) + "\\";
        if (lower(folder).rfind(prefix, 0) != 0 || folder.size() <= prefix.size()) {
            showProgress(progress, "Category folder not below the catalogue folder, not copied: " + folder);
            return std::nullopt;
        }
        // What follows the prefix is rebuilt under the target. With root C:\Cat the prefix has 7
        // characters, so C:\Cat\Kitchens\Doors leaves Kitchens\Doors below the release folder.
        const auto released = below(target, folder.substr(prefix.size()), progress);
        if (!released)
            return std::nullopt;
        return std::make_pair(folder, *released);
    }

    // Walks the categories and, inside each, its tblProduct rows. A category whose folder cannot
    // be resolved is skipped together with its items and downloads.
    void copyCategories()
    {
        dao::Recordset categories =
            db.openRecordset("SELECT * FROM tblSubRange ORDER BY Structure", dao::RecordsetType::Snapshot);
        for (; !categories.eof(); categories.moveNext()) {
            const std::int32_t rangeId = categories.field("RangeID").toInt();
            if (pubSetId >= 1 && !core::IsRangeInPubSet(rangeId, pubSetId))
                continue;
            showProgress(progress, core::NullToEmpty(categories.field("Structure")).toText());
            const auto dirs = folders(core::NullToEmpty(categories.field("LocationID")).toInt());
            if (!dirs)
                continue;
            const auto& [from, to] = *dirs;
            // Comes before the exclusion test below, so an excluded category still gets its
            // folder, though nothing is copied into it from here.
            if (!paths::isDirectory(to))
                paths::createDirectory(lower(to));
            if (pubSetId >= 1) {
                // A row in tblRangeXPubset means exclusion: its presence drops the category's
                // items and linked downloads for this set, even though the category passed the
                // membership test above.
                dao::Recordset excluded =
                    db.openRecordset("SELECT * FROM tblRangeXPubset WHERE RangeID = ? AND PubSetId = ?",
                                     {dao::Value(rangeId), dao::Value(pubSetId)}, dao::RecordsetType::Snapshot);
                if (!excluded.eof())
                    continue;
                copyDownloads("tblRangeDownloads ON tblDownloadFiles.FileNo = tblRangeDownloads.FileNo "
                              "WHERE tblRangeDownloads.RangeID = ?",
                              rangeId);
            }
            dao::Recordset items = db.openRecordset("SELECT * FROM tblProduct WHERE RangeID = ?",
                                                    {dao::Value(rangeId)}, dao::RecordsetType::Snapshot);
            for (; !items.eof(); items.moveNext()) {
                showProgress(progress, core::NullToEmpty(items.field("DbName")).toText());
                // Linked downloads are gathered one by one only for a set; for the whole catalogue
                // copyTrees takes the complete Download folder instead.
                if (pubSetId >= 1)
                    copyDownloads("tblProductDownloads ON tblDownloadFiles.FileNo = tblProductDownloads.FileNo "
                                  "WHERE tblProductDownloads.ProductID = ?",
                                  items.field("ProductID").toInt());
                copyItem(items, from, to);
            }
        }
    }

    // Goes through all of tblMaterialPart whatever pubSetId says, so a set release receives the
    // shared maps of the whole catalogue.
    void copyMaps()
    {
        dao::Recordset parts = db.openRecordset("SELECT * from tblMaterialPart", dao::RecordsetType::Snapshot);
        for (; !parts.eof(); parts.moveNext()) {
            const std::string name = mapName(parts);
            const auto source = below(root + "\\maps", name, progress);
            if (!source || !paths::isFile(*source))
                continue;
            // Inside the loop so that the maps folder is made only once a map is known to exist.
            prepare(target + "\\maps");
            const std::string copy = paths::containedPath(target + "\\maps", name);
            // Several rows may name one map. When it is found in the target already, its small
            // version is passed over with it.
            if (paths::exists(copy))
                continue;
            showProgress(progress, core::NullToEmpty(parts.field("FileName")).toText());
            copyLowered(*source, copy);
            const std::string smallSource = paths::containedPath(root + "\\maps\\small", name);
            if (paths::isFile(smallSource)) {
                prepare(target + "\\maps\\small");
                copyLowered(smallSource, paths::containedPath(target + "\\maps\\small", name));
            }
        }
    }

    void copyRootFiles()
    {
        std::vector<std::string> names{"noimage.bmp", "Contacts.htm"};
        for (const std::string& jpeg : paths::listDirectory(root, "*.jpg", paths::Files))
            names.push_back(jpeg);
        names.emplace_back("emailcontrol.txt");
        // The fixed names are optional: one that does not exist in the catalogue folder is left
        // out without a message.
        for (const std::string& name : names)
            if (paths::isFile(root + "\\" + name))
                copyLowered(root + "\\" + name, target + "\\" + name);
    }

    void copyTrees()
    {
        CopyDirectoryTree(root + "\\Documents", target + "\\Documents", progress);
        if (pubSetId < 1)
            CopyDirectoryTree(root + "\\Download", target + "\\Download", progress);
        // The set number selects the source only and is dropped in the target, so the release has
        // the same folder names whichever set was built: set 3 reads Searches3 and writes
        // Searches, the whole catalogue reads Searches.
        const std::string set = pubSetId >= 1 ? std::to_string(pubSetId) : std::string();
        CopyDirectoryTree(root + "\\FlatFiledb" + set, target + "\\FlatFiledb", progress);
        CopyDirectoryTree(root + "\\Searches" + set, target + "\\Searches", progress);
    }

    // Order matters: files from _Release_\CD replace those of the same name from _Release_, and
    // both replace what copyRootFiles put there, such as Contacts.htm. copyViewer has to come last
    // because it looks for a viewer these copies may have brought.
    void copyPages()
    {
        CopyDirectoryFiles(root + "\\_Release_", target, progress);
        CopyDirectoryFiles(root + "\\_Release_\\CD", target, progress);
        prepare(target + "\\help");
        CopyDirectoryFiles(root + "\\_Release_\\javahelp", target + "\\help", progress);
        prepare(target + "\\_ovview_");
        CopyDirectoryFiles(root + "\\_ovview_", target + "\\_ovview_", progress);
        copyViewer();
    }

    // The viewer goes with the release (5): the catalogue folder's (usually
    // a link to the installed program), else the installed one, copied as a
    // real file. A viewer among the release pages is kept.
    void copyViewer()
    {
        const std::string released = target + "\\ovview";
        if (paths::isFile(released))
            return;
        std::string source = root + "\\ovview";
        if (!paths::isFile(source)) {
            if (core::installedViewer().empty())
                return;
            // The installed program's path is in the platform's own form and has to be converted
            // before the path functions here can use it.
            source = paths::fromNative(core::installedViewer());
            if (!paths::isFile(source))
                return;
        }
        showProgress(progress, "ovview");
        copyLowered(source, released);
    }
};

bool tableEmpty(dao::Database& db, const char* select)
{
    return db.openRecordset(select, dao::RecordsetType::Snapshot).eof();
}

}  // namespace

// Copies the files of one folder level, leaving out .bak files, and neither descends into
// subfolders nor creates the target, which the caller must have ready.
void CopyDirectoryFiles(const std::string& source, const std::string& target, StatusBox& progress)
{
    for (const std::string& name : paths::listDirectory(source, "*.*", paths::Files)) {
        // The length test comes first because for a name shorter than four characters the
        // subtraction would wrap around and substr would throw.
        if (name.size() >= 4 && lower(name.substr(name.size() - 4)) == ".bak")
            continue;
        showProgress(progress, name);
        copyLowered(source + "\\" + name, target + "\\" + name);
    }
}

void CopyDirectoryTree(const std::string& source, const std::string& target, StatusBox& progress)
{
    // Listed before the target is created, so a target newly made inside the source does not turn
    // up in this list and get copied into itself.
    const std::vector<std::string> folders = paths::listDirectory(source, "*", paths::Directories);
    if (!paths::isDirectory(target))
        prepare(target);
    CopyDirectoryFiles(source, target, progress);
    for (const std::string& folder : folders)
        CopyDirectoryTree(source + "\\" + folder, target + "\\" + folder, progress);
}

// Reads from the recordset's current row to its end and leaves it there. The target folder is
// created even when there are no rows.
void CopyListedFiles(dao::Recordset& files, const std::string& source, const std::string& target,
                     StatusBox& progress)
{
    if (!paths::isDirectory(target))
        paths::createDirectory(target);
    for (; !files.eof(); files.moveNext()) {
        const std::string name = core::NullToEmpty(files.field("FileName")).toText();
        const auto from = below(source, name, progress);
        if (!from)
            continue;
        // A listed name may include subfolders, so the parent is worked out from the finished
        // path: Sheets\Door.pdf goes to sheets\door.pdf, and sheets is made first if needed.
        const std::string to = lower(paths::containedPath(target, name));
        const std::string folder = paths::parentPath(to);
        if (!paths::isDirectory(folder))
            core::MakePath(folder);
        paths::copyFile(*from, to, true);
    }
}

void CopySetupTextFiles(const std::string& targetDirectory, StatusBox& label)
{
    const std::string target = paths::withTrailingSeparator(targetDirectory);
    const std::string source = MasterCatalogueDirectory() + "\\setuptxt";
    for (const std::string& name : paths::listDirectory(source, "*.*", paths::Files)) {
        showProgress(label, name);
        copyLowered(source + "\\" + name, target + name);
    }
    showProgress(label, "Finished Copying");
}

// True means the folder holds a database afterwards. An .mdb file of whatever name that is already
// there is left untouched and counts as success; false is returned only when the blank database
// does not exist.
bool CreateNewMasterDatabase(const std::string& releaseDirectory, StatusBox& progress)
{
    const std::string target = paths::withTrailingSeparator(releaseDirectory);
    if (!paths::listDirectory(target, "*.mdb", paths::Files).empty())
        return true;
    const std::string blank = MasterCatalogueDirectory() + "\\Blankmanufact.mdb";
    if (!paths::isFile(blank))
        return false;
    showProgress(progress, "Blankmanufact.mdb");
    paths::copyFile(blank, target + "manufact.mdb", true);
    return true;
}

void StoreDbBuildPath(dao::Database& db, std::int32_t pubSetId, const std::string& releaseDirectory,
                      bool multiCatalogue)
{
    // Opened without the snapshot type used for the other queries, because a snapshot cannot be
    // edited and this row is updated below.
    dao::Recordset set =
        db.openRecordset("SELECT * FROM tblPublishingSets WHERE PubSetId = ?", {dao::Value(pubSetId)});
    if (set.eof())
        return;
    set.edit();
    set.setField("DbBuildPath", multiCatalogue ? releaseDirectory + "\\" : releaseDirectory);
    set.update();
}

std::string ReleaseRefusalText(ReleaseOutcome outcome)
{
    switch (outcome) {
    case ReleaseOutcome::NoWebPage:
        return "Before copying an HTML web page should first be created using the \"Set Params for o|v Java viewer "
               "on CD\" function This allows users on non-Windows machines to view your catalogue\r\n"
               "Create the web page it before copying for CD release";
    case ReleaseOutcome::NotClean:
        return "Copy To Clean Directory Only ";
    case ReleaseOutcome::NoItems:
        return "No item records In Database";
    case ReleaseOutcome::NoLocations:
        return "No Category location records";
    case ReleaseOutcome::Finished:
        break;
    }
    // Reached for Finished, so an empty text means there was no refusal.
    return {};
}

// The refusals are tested before the first file is copied. The release folder is created after the
// web page test, so a refusal for lack of items or locations can leave a new, empty folder behind.
// The directory is taken by value because it is trimmed here.
ReleaseOutcome CopyCatalogueForRelease(dao::Database& db, std::string releaseDirectory, std::int32_t pubSetId,
                                       StatusBox& progress)
{
    std::string root = core::catalogueDirectory();
    // Category folders get the same translation later, which is what lets them be compared with
    // this root.
    core::TranslateStoredPath(root, true, false, core::currentStoredPathRoots());
    if (root.size() > 3 && (root.back() == '\\' || root.back() == '/'))
        root.pop_back();
    if (paths::listDirectory(root + "\\_Release_\\CD", "*.htm", paths::Files).empty())
        return ReleaseOutcome::NoWebPage;

    if (!releaseDirectory.empty() && (releaseDirectory.back() == '\\' || releaseDirectory.back() == '/'))
        releaseDirectory.pop_back();
    if (!paths::isDirectory(releaseDirectory))
        paths::createDirectory(paths::join(paths::parentPath(releaseDirectory), lower(paths::fileName(releaseDirectory))));
    // A bare drive such as D: has two characters after trimming and is exempt, so files in its
    // root do not block the release. Elsewhere only files count; existing subfolders do not cause
    // a refusal.
    if (releaseDirectory.size() != 2 && !paths::listDirectory(releaseDirectory, "*.*", paths::Files).empty())
        return ReleaseOutcome::NotClean;
    if (tableEmpty(db, "SELECT * FROM tblProduct"))
        return ReleaseOutcome::NoItems;
    if (tableEmpty(db, "SELECT * FROM tblRangeLocation"))
        return ReleaseOutcome::NoLocations;

    // The pages go last so that they win over same-named files of the earlier steps.
    Release release{db, root, releaseDirectory, pubSetId, progress};
    release.copyCategories();
    release.copyMaps();
    release.copyRootFiles();
    release.copyTrees();
    release.copyPages();
    showProgress(progress, "Finished Copying for CD");
    return ReleaseOutcome::Finished;
}

}  // namespace orv::publishing
