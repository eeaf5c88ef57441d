/*
 * Puts the viewer program and its help folder into a catalogue folder, as symbolic links where the
 * file system takes them and as copies elsewhere. Stale links are cleared first, then an existing
 * viewer ends the work, and only then is the source viewer looked at. The path of the installed
 * viewer is one process-wide string, which has to be set before the one-argument PlaceViewer can
 * find anything.
 */
#include "authoring/core/viewerplace.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/paths/paths.h"

namespace orv::core {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view ViewerName = "ovview";
constexpr std::string_view ViewerHelpFolder = "_ovview_";

std::string& installed()
{
    static std::string program;
    return program;
}

// A link left behind by a viewer that has gone since: it counts as nothing.
void dropBrokenLink(const fs::path& native)
{
    std::error_code ec;
    // symlink_status looks at the link itself while exists follows it, so only a link whose target
    // is gone matches. Left in place, it would make the later link call fail with "file exists",
    // which link() throws on.
    if (fs::is_symlink(fs::symlink_status(native, ec)) && !fs::exists(native, ec))
        fs::remove(native, ec);
}

// True when a link was made; false when the file system takes none there.
bool link(const fs::path& target, const fs::path& native, bool folder)
{
    std::error_code ec;
    if (folder)
        fs::create_directory_symlink(target, native, ec);
    else
        fs::create_symlink(target, native, ec);
    if (!ec)
        return true;
    // Only these errors mean that links are not possible here and lead to a copy; others, such as
    // a full disk, are thrown.
    if (ec.value() == EPERM || ec.value() == EOPNOTSUPP || ec.value() == ENOSYS)
        return false;
    throw paths::PathError(paths::PathError::Kind::IoError,
                           "Cannot link \"" + native.string() + "\" to the viewer: " + ec.message(), ec.value());
}

}  // namespace

void setInstalledViewer(std::string nativeProgram)
{
    installed() = std::move(nativeProgram);
}

const std::string& installedViewer()
{
    return installed();
}

ViewerPlaced PlaceViewer(std::string_view catalogueFolder, std::string_view nativeViewer)
{
    const std::string program = paths::join(catalogueFolder, ViewerName);
    const std::string help = paths::join(catalogueFolder, ViewerHelpFolder);
    const fs::path nativeFolder = paths::toNative(catalogueFolder);
    dropBrokenLink(nativeFolder / ViewerName);
    dropBrokenLink(nativeFolder / ViewerHelpFolder);
    if (paths::exists(program))
        return ViewerPlaced::Present;
    std::error_code ec;
    const fs::path viewer(nativeViewer);
    if (nativeViewer.empty() || !fs::is_regular_file(viewer, ec))
        return ViewerPlaced::NoViewer;
    const fs::path viewerHelp = viewer.parent_path() / ViewerHelpFolder;
    // Help pages already in the catalogue folder stay, even when the viewer itself is new.
    const bool withHelp = fs::is_directory(viewerHelp, ec) && !paths::exists(help);

    const auto copyHelp = [&] {
        paths::createDirectory(help);
        for (const fs::directory_entry& page : fs::directory_iterator(viewerHelp))
            if (page.is_regular_file())
                paths::copyFile(paths::fromNative(page.path().string()),
                                paths::join(help, page.path().filename().string()), false);
    };
    // The targets are made absolute because a relative link target is resolved from the link's own
    // folder, not from the working directory.
    if (link(fs::absolute(viewer), nativeFolder / ViewerName, false)) {
        // The help folder can fall back to copies on its own; the result is still Linked, since it
        // tells about the program.
        if (withHelp && !link(fs::absolute(viewerHelp), nativeFolder / ViewerHelpFolder, true))
            copyHelp();
        return ViewerPlaced::Linked;
    }
    paths::copyFile(paths::fromNative(viewer.string()), program, false);
    if (withHelp)
        copyHelp();
    return ViewerPlaced::Copied;
}

ViewerPlaced PlaceViewer(std::string_view catalogueFolder)
{
    return PlaceViewer(catalogueFolder, installedViewer());
}

}  // namespace orv::core
