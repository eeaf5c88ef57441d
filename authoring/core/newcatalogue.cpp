/*
 * Checks the folder and file name typed for a new catalogue, then builds its database from a blank
 * one. The text checks touch no disk; createCatalogueDatabase does the disk work and relies on
 * catalogueDatabasePath to refuse a bad file name.
 */
#include "authoring/core/newcatalogue.h"

#include "authoring/core/storedpaths.h"
#include "authoring/schema/params.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"

namespace orv::core {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

[[noreturn]] void refuse(std::string_view text)
{
    throw paths::PathError(paths::PathError::Kind::UnsafeName,
                           "not a folder or file name of its own: " + std::string(text));
}

}  // namespace

std::string newCatalogueFolder(std::string_view typed)
{
    // The length is tested first so that typed[2] exists; "M:Cat" is refused because its third
    // character is no separator.
    if (typed.size() < 3 || !paths::hasDriveLetter(typed) || !isSeparator(typed[2]))
        throw paths::PathError(paths::PathError::Kind::InvalidPath, "not a full path: " + std::string(typed));
    std::string folder(typed);
    // Only one separator is dropped: "X:\" becomes "X:", which is shorter than the start position
    // 3, so the loop checks nothing.
    if (isSeparator(folder.back()))
        folder.pop_back();
    // Each name between separators after "X:\".
    std::size_t start = 3;
    while (start < folder.size()) {
        std::size_t end = start;
        while (end < folder.size() && !isSeparator(folder[end]))
            ++end;
        if (!paths::isSafeComponent(std::string_view(folder).substr(start, end - start)))
            refuse(typed);
        start = end + 1;
        // For "X:\a\\" the folder is now "X:\a\": the name "a" ends at 4 and start becomes 5, the
        // size. The loop would stop there without seeing the empty name.
        if (end < folder.size() && start == folder.size())
            refuse(typed);  // an empty last name ("X:\a\\")
    }
    return folder;
}

std::string withMdbExtension(std::string_view name)
{
    std::string result(name);
    if (result.size() < 4 || text::toUpper(result.substr(result.size() - 4)) != ".MDB")
        result += ".mdb";
    return result;
}

std::string catalogueDatabasePath(std::string_view folder, std::string_view dbName)
{
    if (!paths::isSafeComponent(dbName))
        refuse(dbName);
    return paths::containedPath(folder, dbName);
}

void createCatalogueDatabase(std::string_view blankDatabase, std::string_view folder, std::string_view dbName,
                             std::string_view title)
{
    // The name is checked before any folder is made, so a refused one leaves nothing on disk.
    const std::string target = catalogueDatabasePath(folder, dbName);
    MakePath(folder);
    paths::copyFile(blankDatabase, target, false);
    dao::Database db = dao::Database::open(target, false, false, dao::defaultConnect());
    schema::Params params(db);
    params.write(schema::params::CatalogueTitle, title);
    params.write(schema::params::FilePrefix, NewCatalogueFilePrefix);
    db.close();
}

}  // namespace orv::core
