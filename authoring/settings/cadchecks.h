#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::utilities {

// The CAD consistency reports of the Utilities window's "CAD Check" tab.
// Each reads the catalogue database (it changes nothing) and writes one
// report into the catalogue directory, given in local form ("C:\Cat",
// without a closing backslash).
//
// Invariants:
//  (1) A report is Windows-1252 text whose every line ends with CR LF.
//  (2) A report is written under a temporary name and renamed over the old
//      one only when it is complete: a database or file error (thrown) leaves
//      the old report as it was and no temporary behind.
//  (3) The checks that the Options report makes item by item are told
//      through `tell` (a plain message each) and the walk goes on.

using Tell = std::function<void(const std::string&)>;

// "Options.txt": each item component whose option rows (tblOptions) have
// none with DefaultFlag 1, as CR LF CR LF and the line
// "<ProductID> <PartNo> <top category> <top RangeID><component> <ComponentID>".
void WriteOptionsReport(dao::Database& db, std::string_view catalogueDir, const Tell& tell);

// "Components.txt": inserted parts without a component drawing record, and
// component drawings missing on disk. `catalogueDirStored` is the catalogue
// directory as CatDrive:\CatDir (drawings of the whole catalogue lie below it).
void WriteComponentsReport(dao::Database& db, std::string_view catalogueDir, std::string_view catalogueDirStored);

// "Unreferenced_Components.txt": component drawing files (*.dwg in each top
// category's AcadR13\Cmpnts) that no item's inserted part names.
void WriteUnreferencedReport(dao::Database& db, std::string_view catalogueDir);

// The map directory of the CAD side: the typed folder with a closing "\".
enum class MapPathOutcome { Empty, NotAFolder, Stored };
struct MapPath {
    MapPathOutcome outcome;
    std::string text;  // the box's text afterwards
};
// Appends the "\" (also when the folder is refused); for an existing folder
// stores the text as MapStorePath of TvkDataEntry and in CadMapDir.
MapPath StoreMapPath(std::string_view typed);

}  // namespace orv::utilities
