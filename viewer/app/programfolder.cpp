/*
 * Turns the start path into a folder ending in '/' by working on the path's text, so a symbolic
 * link keeps its own folder.
 */
#include "viewer/app/programfolder.h"

#include <filesystem>
#include <system_error>

namespace orv::viewer {

std::string ProgramFolder(std::string_view startedAs, std::string_view currentFolder,
                          std::string_view programFileFolder)
{
    namespace fs = std::filesystem;
    std::string folder(programFileFolder);
    if (startedAs.find('/') != std::string_view::npos) {
        fs::path started(startedAs);
        if (started.is_relative())
            started = fs::path(currentFolder) / started;
        // With `ec` a failed check gives false instead of throwing, and `programFileFolder`
        // stands.
        std::error_code ec;
        if (fs::is_regular_file(started, ec))
            folder = started.lexically_normal().parent_path().string();
    }
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace orv::viewer
