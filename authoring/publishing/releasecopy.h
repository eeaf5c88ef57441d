#pragma once

// The CD release: the current catalogue, or one publishing set of it, copied
// file by file into an empty release folder from which a CD can be written
// (category folders with item images, drawings and movies, material maps,
// search database, Publishing Recordset, contacts page, e-mail layout,
// documents, downloads, release pages and help), and the copy routines it
// is made of.
//
// Invariants:
//  (1) Every file and folder the release creates is named in lower case,
//      except the "Download" folder of a set release.
//  (2) Names read from the database that form release paths (download and
//      movie file names, map names, category folders) stay under their
//      roots: an absolute name or one that climbs out is skipped with a line
//      on the progress box; a category folder not below the catalogue root
//      (letter case aside) is reported and not copied.
//  (3) No copy failure is passed over: the first one ends the release with
//      the error thrown (files copied before stay).
//  (4) Every copy replaces a file of the same name whole (platform/paths
//      copies through a temporary name) and keeps the source's time and
//      permissions, so a program file stays executable.
//  (5) A finished release holds the viewer program "ovview" (when one is
//      known) as a real file beside the published files (a link would not
//      survive being copied to a CD or another machine), so the release
//      opens with its own viewer.

#include <cstdint>
#include <string>

#include "authoring/publishing/internetfilebuilder.h"
#include "platform/dao/database.h"

namespace orv::publishing {

// Copies the plain files of `source` (not hidden ones, not sub-folders,
// not those ending ".bak") to `target` lower-cased, showing each name on the
// progress box. The target folder must exist; a missing source copies
// nothing.
void CopyDirectoryFiles(const std::string& source, const std::string& target, StatusBox& progress);

// Creates `target` lower-cased (with missing parents), copies the plain
// files as CopyDirectoryFiles does and then each sub-folder the same way.
// A missing source leaves an empty target.
void CopyDirectoryTree(const std::string& source, const std::string& target, StatusBox& progress);

// Copies the files named in the FileName column of the recordset's rows
// (from the current row on), relative to `source`, to the same names below
// `target` lower-cased, creating their sub-folders. `target` itself is
// created as given. A name that is absolute or climbs out is skipped with a
// line on the progress box (2).
void CopyListedFiles(dao::Recordset& files, const std::string& source, const std::string& target,
                     StatusBox& progress);

// Copies the installer text files (every plain file of the master catalogue
// directory's "setuptxt") into `targetDirectory` lower-cased, showing each
// name on the label, which ends "Finished Copying".
void CopySetupTextFiles(const std::string& targetDirectory, StatusBox& label);

// "Create New Master": when `releaseDirectory` holds no "*.mdb", copies the
// master catalogue directory's "Blankmanufact.mdb" to "manufact.mdb" there.
// False when the template is missing (the caller says "Lost
// Blankmanufact.mdb"). The progress box shows "Blankmanufact.mdb" while
// copying; the caller shows "Copy ManuFact.mdb Done" in every case.
bool CreateNewMasterDatabase(const std::string& releaseDirectory, StatusBox& progress);

// The release directory of a set as the release button stores it.
void StoreDbBuildPath(dao::Database& db, std::int32_t pubSetId, const std::string& releaseDirectory,
                      bool multiCatalogue);

enum class ReleaseOutcome {
    Finished,     // "Finished Copying for CD" on the progress box
    NoWebPage,    // no _Release_\CD\*.htm: nothing created
    NotClean,     // the release folder holds a file
    NoItems,      // tblProduct is empty
    NoLocations,  // tblRangeLocation is empty
};

// The refusal texts of the outcomes above (empty for Finished).
std::string ReleaseRefusalText(ReleaseOutcome outcome);
inline constexpr std::string_view NoWebPageTitle = "Copy for CD";

// Copies the current catalogue (pubSetId below 1) or publishing set
// pubSetId from db, with the viewer (5), into releaseDirectory (one trailing separator is
// dropped; created when missing). Throws the first copy failure (3).
ReleaseOutcome CopyCatalogueForRelease(dao::Database& db, std::string releaseDirectory, std::int32_t pubSetId,
                                       StatusBox& progress);

}  // namespace orv::publishing
