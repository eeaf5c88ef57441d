#pragma once

#include <string>
#include <string_view>

namespace orv::viewer {

// The folder whose catalogue the viewer shows: the folder of its program
// file as it was started. A catalogue folder carries the viewer as a
// symbolic link to the installed program, so the link's own folder counts,
// not the folder of the file it points to.
//
// `startedAs` is the program path the viewer was started with (argv[0]);
// when it names a path (holds a '/') of an existing file, its folder
// (made absolute against `currentFolder`) is the answer. Otherwise (a bare
// name found through PATH, or a path that no longer exists) it is
// `programFileFolder`, the folder of the running program file. The answer
// ends with '/'.
std::string ProgramFolder(std::string_view startedAs, std::string_view currentFolder,
                          std::string_view programFileFolder);

}  // namespace orv::viewer
