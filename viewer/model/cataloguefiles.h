#pragma once

// How the viewer reaches the files of a catalogue. Every path it builds is
// the catalogue root (a native directory ending in '/') followed by a
// relative name; the relative part, which comes from list pages and binary
// tables, goes through paths::resolveBelowRoot: "\" and "/" both separate,
// names are matched exactly first and then without regard to case, and a
// name that would leave the root ("..", an absolute or drive form, a link
// leading out) is refused and counts as a file that does not open.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/publishrecord/publishrecord.h"

namespace orv::viewer {

// The native file that `path` names: a text that starts with `root`
// (root + relative, as the model's paths are built). Nothing when the text
// does not start with the root or the relative part is refused.
std::optional<std::string> CatalogueFile(std::string_view root, std::string_view path);

// The bytes of a file under the root (root + relative); nothing when the
// name is refused or the file does not open. `native` (when given)
// receives the file's native path.
std::optional<std::string> ReadCatalogueFile(std::string_view root, std::string_view path,
                                             std::string* native = nullptr);

// What the publish record of the file's folder ("Searches" for the list
// pages, "FlatFileDb" for the search database; shared/publishrecord) says
// of the file at `native` (its native path below the root, as
// CatalogueFile gives it), read as `bytes`: empty
// when it is the file published, lies in neither folder or the folder has
// no record (a release published before records were written); else
// "<local path>: <cause>" (a file of another publish, one changed since, a
// record cut short). The reader then tells it as a damaged file and takes
// nothing from the file.
//
// `checked` (when given) is the list pages' folder and record as the check
// of the two folders has just read them (PublishMix), taken instead of
// reading them again for a file of that folder.
struct CheckedFolder;
std::string PublishedFileFault(std::string_view root, const std::string& native, std::string_view bytes,
                               const CheckedFolder* checked = nullptr);

// The two folders of the catalogue under `root` (native, ending in '/')
// against each other by their publish records: the list pages'
// "Searches" and the search database's "FlatFileDb", found in any letter
// case. Empty when they are of one publish (the search database's record
// names the list pages' record it was built beside), when neither has a
// record (a release published before records were written), when either
// folder is missing, or when a record is damaged (which the check of each
// file of its folder names). Else the text that names the mix: each folder
// by its local path and its publish's date, or as having no record, and
// that the catalogue must be copied again whole. A folder without a record
// beside one with a record is such a mix, never an older release.
std::string PublishMix(std::string_view root);

// The list pages' folder (its native path) and its record as one check
// of the two folders read them, for the read of a page that follows it.
struct CheckedFolder {
    std::string path;
    std::shared_ptr<const publishrecord::FolderRecord> record;
};
// The same, `lists` (when given) receiving the list pages' folder and
// record where both folders were found.
std::string PublishMix(std::string_view root, CheckedFolder* lists);

// True when `native` (a native path below the root) lies in one of the two
// folders of the catalogue.
bool InPublishedFolder(std::string_view root, const std::string& native);

// True when root + relative names a file that opens for reading.
bool CatalogueFileOpens(std::string_view root, std::string_view path);

}  // namespace orv::viewer
