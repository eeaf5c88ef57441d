#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::cad {

// The render data of a catalogue material by parts: its colour parts
// (tblColour, one row per material and AmbDifSpec), its map parts
// (tblMaterialPart, one row per material and MapType) and its finish
// (tblFinish, one row per material). The CAD automation members and the
// windows' "Apply" buttons read and write them here; the components code
// (components/materialscode.h: SaveMaterialPart, SaveMaterialColour) writes
// the same tables for the materials window and the item updates.
//
// Every operation takes the database it works on; none traps errors: a
// database error reaches the caller, and what was stored before it stays.
// Names and ids reach the queries as bound values.

// The MaterialID of the first tblMaterial row whose MaterialName equals the
// name, letter case aside ("00_1Am" finds "00_1AM"), the name used as given
// (no trimming); 0 when there is none.
std::int32_t GetMaterialID(dao::Database& db, std::string_view MaterialName);

// A colour part as read: Weight 1 where the row's weight is Null.
struct ColourPart {
    std::int16_t Red = 0;
    std::int16_t Green = 0;
    std::int16_t Blue = 0;
    double Weight = 1;
};
std::optional<ColourPart> ReadColourPart(dao::Database& db, std::int32_t MaterialID, std::int16_t Part);

// A map part as read. Null fields read as Mix 1, MirrorTile 1, scales 1 and
// offsets 0; a Null FileName, FileType or size is an error (94).
struct MaterialPart {
    std::string FileName;  // without its extension
    std::int16_t FileType = 0;  // 1 BMP, 2 GIF, 3 JPG
    std::int32_t ImgX = 0;
    std::int32_t ImgY = 0;
    double Mix = 1;
    std::int16_t MirrorTile = 1;
    double Uscale = 1;
    double Vscale = 1;
    double Uoffset = 0;
    double Voffset = 0;
};
std::optional<MaterialPart> ReadMaterialPart(dao::Database& db, std::int32_t MaterialID, std::int16_t MapType);

struct MaterialFinish {
    double Refraction = 0;
    double Transparency = 0;
    double Roughness = 0;
};
std::optional<MaterialFinish> ReadMaterialFinish(dao::Database& db, std::int32_t MaterialID);

// Writes the colour part (edits its row or adds one); a Red below 0 deletes
// the row instead (nothing when there is none).
void WriteColourPart(dao::Database& db, std::int32_t MaterialID, std::int16_t Part, const ColourPart& colour);

// Writes the map part from a map file name ("oak.jpg"): an empty name
// deletes the row (nothing when there is none). Otherwise the row is edited
// or added with ImgX 0 and ImgY 0; the name is upper-cased and cut at its
// first "." that is not its last character: FileName takes what stands
// before it, the rest after it gives FileType ("BMP" 1, "GIF" 2, "JPG" 3).
// Another extension, or none, shows "Unknown FileType " + the upper-cased
// name and keeps the row's FileType (a new row's stays Null); the row is
// stored all the same, a name without an extension whole. ImgX and ImgY take
// the part's size only when its ImgX is not 0. `part.FileName` is the map
// file name; its FileType is not used.
void WriteMaterialPart(dao::Database& db, std::int32_t MaterialID, std::int16_t MapType, const MaterialPart& part);

// Writes the finish (edits the row or adds one).
void WriteMaterialFinish(dao::Database& db, std::int32_t MaterialID, const MaterialFinish& finish);

}  // namespace orv::cad
