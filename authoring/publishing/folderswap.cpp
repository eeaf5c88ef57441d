#include "authoring/publishing/folderswap.h"

#include <exception>

#include "platform/paths/durable.h"
#include "platform/paths/paths.h"

namespace orv::publishing {

void SwapInBuiltFolder(const std::string& building, const std::string& target,
                       const std::function<bool(std::string_view name)>& carryOver)
{
    if (!paths::isDirectory(target)) {
        paths::renamePath(building, target);
        paths::syncFolderOf(paths::toNative(target));
        return;
    }
    // A file the build wrote again with the same bytes keeps its date, so
    // an upload (which goes by the date) sends only what changed. What this
    // misses (a file it cannot read) is sent once more; nothing is lost.
    try {
        paths::keepDatesOfUnchangedFiles(building, target);
    } catch (const std::exception&) {
    }
    paths::exchangePaths(building, target);
    try {
        for (const std::string& name : paths::listDirectory(building, "*", paths::Directories))
            if (carryOver(name) && !paths::exists(target + "\\" + name))
                paths::renamePath(building + "\\" + name, target + "\\" + name);
        paths::removeTree(building);
    } catch (const std::exception&) {
        // The new folder is in place; the next build removes what is left.
    }
}

void DiscardBuiltFolder(const std::string& building)
{
    try {
        if (paths::isDirectory(building))
            paths::removeTree(building);
    } catch (const std::exception&) {
        // Left for the next build, which removes it first.
    }
}

}  // namespace orv::publishing
