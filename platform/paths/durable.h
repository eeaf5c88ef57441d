#pragma once

#include <string>

namespace orv::paths {

// Replacements that survive a power cut, on native paths, for the code that
// writes files without the rest of this folder (the settings file, whose
// drive table this folder reads, and the search files' writers).
//
// A file that replaces another is written under a temporary name beside it;
// the temporary's data reaches the disk before the rename (fsync of the
// file), and the rename reaches it before the caller goes on (fsync of the
// folder). Without the first, a power cut after the rename can leave an
// empty or partial file under the real name; without the second, the old
// file may come back. Every temporary-and-rename replacement in the program
// goes through these (AtomicFile and copyFile among them), except the
// scratch files written with Durability::Unsynced (paths.h).

// Flushes a file's data to the disk. Returns 0 or the errno of the failure.
int syncFileData(const std::string& nativePath);
// Flushes the folder that holds an entry (its names, after a rename).
// Returns 0 or the errno.
int syncFolderOf(const std::string& nativePath);
// Flushes a folder. Returns 0 or the errno.
int syncFolder(const std::string& nativeFolder);
// The whole replacement: syncs the finished temporary, renames it over the
// target, syncs the folder. Returns 0 or the errno of the step that failed;
// when the sync or the rename fails the target is as it was and the
// temporary is left for the caller to remove.
int replaceDurably(const std::string& nativeTemporary, const std::string& nativeTarget);

}  // namespace orv::paths
