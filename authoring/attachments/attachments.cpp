/*
 * Sorts attachments by file type and converts between full paths and the names stored for them.
 * The two directory functions build a folder below the current catalogue and translate it for this
 * machine. relativeInside turns a chosen path into a stored name, and storedFilePath goes the
 * other way, both leaving the final containment test to the paths library.
 */
#include "authoring/attachments/attachments.h"

#include <vector>

#include "authoring/base/textchecks.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"

namespace orv::attachments {

namespace {

std::string upper(std::string_view s)
{
    return text::toUpper(s);
}

// The components of a Windows-form path with "." and ".." applied; the drive
// ("C:") stays the first component.
std::vector<std::string> components(std::string_view path)
{
    // "C:\cat\.\a\..\b" gives "C:", "cat", "b". Empty parts are dropped, so doubled or trailing
    // separators make no difference.
    std::vector<std::string> out;
    std::string part;
    auto flush = [&] {
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // The first component is never removed, so "C:\.." stays "C:".
            if (out.size() > 1)
                out.pop_back();
        } else {
            out.push_back(part);
        }
        part.clear();
    };
    for (char c : path) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    return out;
}

std::string catalogueSubdirectory(std::string_view name)
{
    std::string dir = core::catalogueDirectory();
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    dir += name;
    core::TranslateStoredPath(dir, true, false, core::currentStoredPathRoots());
    return dir;
}

}  // namespace

DocKind docKindOf(std::string_view storedName)
{
    const std::string ext = upper(core::GetExtension(storedName));
    if (ext == "HTM" || ext == "HTML")
        return DocKind::Page;
    if (ext == "WAV")
        return DocKind::Sound;
    return DocKind::Other;
}

std::string downloadDirectory()
{
    return catalogueSubdirectory("DownLoad");
}

std::string documentsDirectory()
{
    return catalogueSubdirectory("Documents");
}

std::optional<std::string> relativeInside(std::string_view folder, std::string_view path)
{
    const auto base = components(folder);
    const auto full = components(path);
    // An equal count is refused as well, since the folder itself has no name relative to itself.
    if (full.size() <= base.size())
        return std::nullopt;
    for (std::size_t i = 0; i < base.size(); ++i)
        if (upper(base[i]) != upper(full[i]))
            return std::nullopt;
    // The loop compares text alone and cannot see where a link leads, so this check must also
    // pass.
    if (!paths::liesInside(folder, path))
        return std::nullopt;
    std::string relative;
    for (std::size_t i = base.size(); i < full.size(); ++i) {
        if (!relative.empty())
            relative += '\\';
        // The letter case comes from the path, not from the folder.
        relative += full[i];
    }
    return relative;
}

std::string storedFilePath(std::string_view folder, std::string_view storedName)
{
    return paths::containedPath(folder, storedName);
}

}  // namespace orv::attachments
