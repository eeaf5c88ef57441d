#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/base/shownrow.h"
#include "platform/dao/database.h"

namespace orv::components {

// The rules of the material editor: which materials are listed, what a
// stored material holds, the checks before a save, and the removal of a
// material with its uses. The window (frmComponentsAndMaterials) moves the
// values between these and its controls; rows are written by the record
// writers of materialscode.h.
//
// Invariants:
//  (1) Only materials whose library name (MaterialName) has 7 characters
//      are listed; the list is in library-name order.
//  (2) A material with a map part (tblMaterialPart, MapType 1) is a bitmap
//      material; one without it but with a tblColour row a colour material.
//  (3) Files are touched only inside the maps folder: a library name that
//      is not one plain file name deletes no file.
//
// Database and file errors reach the caller; what was written before the
// error stays.

struct MaterialListEntry {
    std::string MaterialName;       // the library name (lstMaterials)
    std::string ShortDescription;   // what the author sees (lstDescription)
    std::int32_t MaterialID = 0;
};
std::vector<MaterialListEntry> MaterialListEntries(dao::Database& db);

struct MaterialMap {
    std::int16_t FileType = 0;  // 1 BMP, 2 GIF, 3 JPG
    std::int32_t ImgX = 0;
    std::int32_t ImgY = 0;
};
struct MaterialColour {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
};
struct StoredMaterial {
    bool found = false;  // the tblMaterial row exists
    std::string MaterialName;
    std::string ManuFacturersIdentifier;
    std::string ShortDescription;
    std::optional<MaterialMap> map;        // the MapType 1 part
    std::optional<MaterialColour> colour;  // the first colour row
};
StoredMaterial ReadMaterial(dao::Database& db, std::int32_t MaterialID);

// ".BMP", ".GIF" or ".JPG" for FileType 1, 2, 3; empty for any other.
std::string MapExtension(int FileType);

// The thumbnail of a library name: maps\Small\<name>.JPG, .BMP or .GIF,
// the first that exists (any letter case); empty when none does or the name
// is not one plain file name.
std::string FindMaterialThumbnail(const std::string& MapsPath, const std::string& LibraryName);

// ---- checks before a save ----------------------------------------------------

struct MaterialEntry {
    std::string LibraryName;
    bool byBitmap = true;
    bool MatSaveFl = false;  // a map image was chosen
    std::string ManuRef;     // txt_Manu_ref
    std::string ShortDesc;   // txt_Short_Desc
    std::string Xdim;
    std::string Ydim;
};
enum class MaterialBox { Browse, ShortDesc, Xdim, Ydim };
struct MaterialProblem {
    std::string message;
    MaterialBox focus;
};
inline constexpr int MaxMaterialNameLength = 50;
inline constexpr int MaxMaterialDescriptionLength = 25;
// The first failing check, in the order the author is told them; nothing
// when the material may be saved. Empty means no characters: blanks pass.
std::optional<MaterialProblem> CheckMaterialEntry(const MaterialEntry& entry);

// ---- writes -------------------------------------------------------------------

// A material as the editor's update stores it: by bitmap (its map part) or
// by colour (its colour row).
struct MaterialRows {
    std::int32_t MaterialID = 0;  // 0 for a new material
    std::string LibraryName;      // empty for a new colour material
    std::string ManuRef;          // txt_Manu_ref
    std::string ShortDesc;        // txt_Short_Desc
    std::optional<MaterialMap> map;        // By Bitmap: FileType, ImgX, ImgY (16-bit)
    std::optional<MaterialColour> colour;  // By Colour: bytes 0-255
};
// The one writer of a material's rows (the editor's update and the sample
// catalogue call it): a new material first takes the id of a new material
// choice (AddChoiceRecord) and, without a library name, one from
// NewMapName, which LibraryName then holds; then its tblMaterial row, then
// its map part (MapType 1, FileName the library name, Mix 1.0, LocationID
// 0) or its colour row (AmbDifSpec 1). Returns the MaterialID; -1 when the
// choice was refused (AddChoiceRecord has told the author), with nothing
// written. Database errors reach the caller; the rows written before stay.
// Given what a window showed of an existing material's rows, its rows take
// only the fields whose value differs from the shown ones (core::ShownRow),
// so a value another program stored meanwhile and the author left alone
// stays.
struct ShownMaterialRows {
    const core::ShownRow& material;  // tblMaterial
    const core::ShownRow& part;      // tblMaterialPart
    const core::ShownRow& colour;    // tblColour
};
std::int32_t SaveMaterialRows(dao::Database& db, MaterialRows& material,
                              const std::optional<ShownMaterialRows>& shown = std::nullopt);

// Deletes every part and colour row of the material (a switch of kind);
// the map and thumbnail files stay.
void ClearMaterialPartRows(dao::Database& db, std::int32_t MaterialID);

// Copies a waiting thumbnail to maps\small\<library name>.<its extension>,
// creating maps\small and deleting the first of <name>.bmp, .jpg, .gif there
// (only that one). A library name that is not one plain file name throws
// paths::PathError.
void StoreMaterialThumbnail(const std::string& MapsPath, const std::string& LibraryName,
                            const std::string& SmallMatName);

// Deletes a material with its keyword links, item options, component offers,
// parts (and their map files maps\<LibraryName>.BMP/.GIF/.JPG), finishes,
// colours, its row and its choice, in one transaction. The map files go only
// when LibraryName is one plain file name and the path stays in the maps
// folder; otherwise the rows go and no file is touched. The thumbnail stays.
void DeleteMaterialRecords(dao::Database& db, std::int32_t MaterialID, const std::string& LibraryName,
                           const std::string& MapsPath);

// True when the material is complete: a colour material with a colour row,
// or a bitmap material whose map file (the list's library name) and a
// thumbnail (the row's library name) exist. `lost` is set when the
// tblMaterial row is missing (the check goes on with the list's name).
bool MaterialImagesComplete(dao::Database& db, std::int32_t MaterialID, const std::string& ListName,
                            const std::string& MapsPath, bool& lost);

}  // namespace orv::components
