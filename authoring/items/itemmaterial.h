#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "authoring/core/listentries.h"
#include "platform/dao/database.h"

namespace orv::items {

// One material in memory. The item editor keeps two: ItemMaterial, the
// material of the item shown (MatID -1 for a new item without one yet), and
// BorrowedMaterial, the last candidate of the borrow list.
struct MaterialInfo {
    bool IsBitmap = false;        // the material has a map part of MapType 1
    std::int32_t MatID = -1;      // tblMaterial.MaterialID; -1 = none yet
    std::string MatName;          // tblMaterial.MaterialName
    double MapX = 0;              // real size the map image stands for (ImgX)
    double MapY = 0;              // (ImgY)
    std::int16_t ComponentID = 0; // used by the CAD link only
    std::int16_t MatKind = 0;     // file type of the map: 1 BMP, 2 GIF, 3 JPG
    std::int16_t Red = 0;
    std::int16_t Blue = 0;
    std::int16_t Green = 0;
    bool HasSmallImage = false;   // the thumbnail was found in "small"
    std::string ShortDescription;
    std::int32_t ProductID = 0;   // used by the CAD link only
    std::int32_t ChoiceID = 0;    // used by the CAD link only
};

// Which material an item uses and where its pictures lie, as read from the
// item's option rows (the first row of the join of tblProduct, tblOptions,
// tblChoices and tblMaterial counts) and the material's part and colour
// rows. Reads only.
struct ItemMaterialRows {
    enum class Kind { None, Bitmap, Colour };
    // False when the item has no option row that leads to a material.
    bool optionRow = false;
    // None: the material has neither a map part nor a colour row.
    Kind kind = Kind::None;
    // Bitmap: the map file "<dir>\<MaterialName><ext>" (local; the part's
    // LocationID names the directory; no extension for a FileType other than
    // 1, 2, 3) and the thumbnail: with a "small" folder the first of
    // small\<MaterialName> .jpg, .gif, .bmp that exists (none found: no
    // thumbnail); without one the map itself stands for it.
    std::string mapPath;
    bool hasSmallFolder = false;
    std::optional<std::string> thumbnailPath;
};

// Fills the record from the rows of the item's material: with an option row
// MatID and ShortDescription; for a bitmap material IsBitmap, MapX, MapY,
// MatKind, HasSmallImage and MatName; for a colour material (its first
// tblColour row) MatName, Red, Green, Blue. An item without material leaves
// the record as it was. Database errors are thrown, and a bitmap part whose
// location row is missing throws dao::Error 3021 (no current record).
ItemMaterialRows ReadItemMaterialRows(dao::Database& db, MaterialInfo& material, std::int32_t ProductID);

// The material items of a category that can lend their map: items of Kind
// 100 whose material (first option row) has a map part of MapType 1 lying
// in the category's own directory (the part's LocationID is the category's).
// Colour materials, items without material and maps of other categories'
// directories are left out; an item borrowing a map of this category counts.
// Entries: PartNo, item data ProductID, in the database's order. Reads only.
core::ListEntries MaterialItemsForRange(dao::Database& db, std::int32_t RangeID);

}  // namespace orv::items
