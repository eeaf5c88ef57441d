#pragma once

#include <string>

#include "platform/paths/paths.h"

namespace orv::categories {

// The classic number and text of a file-system failure, as messages show
// them ("Error 75 Path/File access error"): 76 a missing path, 75 a refused
// or failed access (a folder that is not empty), 68 an unknown drive, 52 a
// bad name, 58 an existing file, 61 a full disk.
struct FileError {
    int number = 0;
    std::string description;
};
FileError fileErrorOf(const paths::PathError& error);

}  // namespace orv::categories
