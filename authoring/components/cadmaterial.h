#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/database.h"

namespace orv::components {

// The material the CAD-side client is to apply (part of MaterialsCode).
// Callers prepare it here, then hand the command to the client; the
// automation class reads it while the client waits for its next command, on
// the user-interface thread. It holds the last material prepared until the
// next one.
//
// The fields are in the record's established order, which puts blue before
// green; keep it when adding to it.
struct CadMaterialRecord {
    std::int32_t CadMatID = 0;           // MaterialID of the chosen material
    std::string CadMatName;              // its MaterialName (library name)
    double CadMatMapX = 0;               // real size of one copy of the main map; 1 for a colour
    double CadMatMapY = 0;
    std::int16_t CadMatComponentID = 0;  // the component asked for
    std::int16_t CadMatKind = 0;         // 1 bitmap material, 2 colour material
    std::int16_t CadMatRed = 0;          // 0-255, a colour material's
    std::int16_t CadMatBlue = 0;
    std::int16_t CadMatGreen = 0;
    std::int32_t CadMatProductID = 0;    // the alternative item chosen for the component
    std::int32_t CadMatChoiceID = 0;     // and its ChoiceID
};

// The process-wide record.
CadMaterialRecord& CadMaterial();

// The default alternative item of an item's component: among the item's
// options for the component whose choice names a single item (its ProductID
// above 0), the first with DefaultFlag 1, else the first read. Sets
// CadMatProductID, CadMatComponentID, CadMatChoiceID and the CAD link's
// CadProdCompChoiceID, and returns true; without such an option returns
// false and touches nothing. Material, category and product-word choices are
// never picked. Database errors reach the caller.
bool SelectDefaultProductChoice(dao::Database& db, std::int32_t ProductID, std::int16_t ComponentID);

// The default material of an item's component: among the item's options for
// the component whose choice is a material, the first with DefaultFlag 1,
// else the first read. Sets CadMatID, CadMatName and CadMatComponentID,
// prepares the material with LoadMaterialForCad and returns true; without
// such an option returns false and touches nothing. Database errors reach the
// caller.
bool SelectDefaultMaterial(dao::Database& db, std::int32_t ProductID, std::int16_t ComponentID);

// The extension of a material map file by its tblMaterialPart.FileType: 1
// ".bmp", 2 ".gif", 3 ".jpg"; none for other values and Null.
const char* MapFileExtension(const dao::Value& fileType);

// Prepares a material of the current catalogue for the CAD side.
//  - Each map part (tblMaterialPart, in the order read) makes the kind 1
//    (bitmap); the main map (MapType 1) gives the size (ImgX, ImgY). Its map
//    file, FileName with ".bmp", ".gif" or ".jpg" for FileType 1, 2, 3, is
//    copied into the CAD map folder (CadMapDir, with a separator supplied
//    when the setting has none) from the maps folder or else from the
//    current category's folder, unless the CAD map folder already holds it
//    (whatever its content). When neither has it: "Failed to Find Materials
//    <CurrentRangePath>\<file>", and the next part.
//  - A colour row of part 1 (tblColour AmbDifSpec 1) makes it a colour
//    material: kind 2, size 1 by 1, its red, green and blue; map files are
//    copied all the same.
// A material with neither keeps the kind, size and colour of the one before.
// Any failure (a database error, a failed copy, a stored file name that is
// not one plain name) ends the routine with a box titled "Copy Map To Acad
// Path": "<description> <number>", CR LF, the target in the CAD map folder,
// CR LF, the file in the category's folder. The fields set before it stay.
void LoadMaterialForCad(std::int32_t MaterialID);

}  // namespace orv::components
