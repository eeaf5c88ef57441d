#pragma once

#include <string>

namespace orv::cad {

// The missing-file report: every item of the current catalogue is checked
// for its CAD drawing, its small and large images and, on request, its R12
// drawing, slide and DXF file; short and long descriptions beginning with
// "**" count as missing. The report "error.txt" in the catalogue folder
// (Windows-1252, CR LF) is rewritten at every run and lists, per item with
// a failed test, a header (four empty lines, five when the first failure is
// the small image; the category name, short and long description and the
// original drawing name) and one line per failure: the message and the
// path tested. The item image status follows the files found
// (SetProductImageFlag 0, 2, 3).
//
// Folder listings are read once per run and looked up without regard to
// case, so the walk costs one listing per folder, not one per file.
//
// The image marks are written after the walk, in one short transaction:
// while a box waits for the author, other programs can write the catalogue.

// What the walk needs of the window that starts it.
class CatalogueFileCheckView {
public:
    virtual ~CatalogueFileCheckView() = default;
    // The optional tests, read afresh for every item.
    virtual bool CheckR12() = 0;
    virtual bool CheckSlides() = 0;
    virtual bool CheckDxf() = 0;
    // The item being checked (its DbName), shown at once.
    virtual void Progress(const std::string& text) = 0;
};

// Runs the whole walk. A category that cannot be found shows "Lost Location
// Record" and skips the item. A failure of the report file or of the
// database ends the walk with "Check Files Exist <description> <number>";
// the report keeps what was found up to there.
void CheckCatalogueFiles(CatalogueFileCheckView& view);

}  // namespace orv::cad
