/*
 * Splits a directory path into parent and name as pure text work, then renames the directory on
 * disk once the new name has passed two checks.
 */
#include "authoring/core/cataloguedir.h"

#include "authoring/base/textchecks.h"
#include "platform/paths/paths.h"

namespace orv::core {

DirectoryParts splitLastDirectory(std::string_view path)
{
    DirectoryParts parts;
    parts.path = std::string(path);
    if (!parts.path.empty() && (parts.path.back() == '\\' || parts.path.back() == '/'))
        parts.path.pop_back();
    const std::size_t sep = parts.path.find_last_of("\\/");
    // With "D:\Web" the separator is at 2, so the name starts at 3: parent "D:\", name "Web".
    // Without a separator the parent is empty.
    const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    parts.parent = parts.path.substr(0, nameStart);
    parts.name = parts.path.substr(nameStart);
    return parts;
}

std::string renameCatalogueDirectory(const DirectoryParts& parts, std::string_view newName)
{
    if (!IsValidFileName(newName, false))
        throw NotWebSafeName();
    // The first check lets "\" and "/" through, so "a\b" gets this far and must be stopped here.
    if (!paths::isSafeComponent(newName))
        throw paths::PathError(paths::PathError::Kind::UnsafeName,
                               "not a directory name of its own: " + std::string(newName));
    const std::string newPath = parts.parent + std::string(newName);
    paths::renamePath(parts.path, newPath);
    return newPath;
}

}  // namespace orv::core
