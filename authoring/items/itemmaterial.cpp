/*
 * Finds the material behind an item with the pictures that show it, and lists the items of a
 * category whose map lies in the category's own directory. Both jobs start from materialRowsOf,
 * the join from item through option and choice to material, and use its first row. The MaterialID
 * found there leads to the part row of MapType 1, which makes the material a bitmap; the colour
 * row is asked for only when no such part exists. Results go into the returned value and the
 * caller's MaterialInfo, and the database is only read.
 */
#include "authoring/items/itemmaterial.h"

#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "authoring/items/itemfiles.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"

namespace orv::items {

namespace {

// Null reads as empty text here and as 0 in intOf, so the readers below need no null checks of
// their own.
std::string textOf(const dao::Recordset& rs, const char* name)
{
    return rs.isNull(name) ? std::string() : rs.field(name).toText();
}

std::int32_t intOf(const dao::Recordset& rs, const char* name)
{
    return rs.isNull(name) ? 0 : rs.field(name).toInt();
}

const char* mapExtension(int fileType)
{
    switch (fileType) {
    case 1: return ".BMP";
    case 2: return ".GIF";
    case 3: return ".JPG";
    default: return "";
    }
}

// The item's material rows (the first counts); none for an item without one.
dao::Recordset materialRowsOf(dao::Database& db, std::int32_t ProductID)
{
    // The inner joins drop an item as soon as one link is missing, so eof means that no material
    // can be reached. A material's id doubles as its ChoiceID, which is what the last join relies
    // on. There is no ORDER BY: which row comes first is left to the database.
    return db.openRecordset(
        "SELECT DISTINCT tblProduct.ProductID, tblChoices.ChoiceFlag, tblMaterial.MaterialName, "
        "tblMaterial.MaterialID, tblMaterial.ShortDescription, tblProduct.X, tblProduct.Y, tblOptions.DefaultFlag "
        "FROM ((tblProduct INNER JOIN tblOptions ON tblProduct.ProductID = tblOptions.ProductID) "
        "INNER JOIN tblChoices ON tblOptions.ChoiceID = tblChoices.ChoiceID) "
        "INNER JOIN tblMaterial ON tblChoices.ChoiceID = tblMaterial.MaterialID "
        "WHERE tblProduct.ProductID = ?",
        {dao::Value(ProductID)}, dao::RecordsetType::Snapshot);
}

}  // namespace

ItemMaterialRows ReadItemMaterialRows(dao::Database& db, MaterialInfo& material, std::int32_t ProductID)
{
    ItemMaterialRows out;
    dao::Recordset rows = materialRowsOf(db, ProductID);
    if (rows.eof())
        return out;
    out.optionRow = true;
    // From here on the caller's record changes. MatName is set only in the bitmap and colour
    // branches, so a material with neither kind of row keeps the name that was there before.
    material.MatID = intOf(rows, "MaterialID");
    material.ShortDescription = textOf(rows, "ShortDescription");
    const std::string name = textOf(rows, "MaterialName");

    dao::Recordset part = db.openRecordset("SELECT * FROM tblMaterialPart WHERE MaterialID = ? AND MapType = 1",
                                           {dao::Value(material.MatID)}, dao::RecordsetType::Snapshot);
    if (!part.eof()) {
        material.IsBitmap = true;
        material.MapX = part.isNull("ImgX") ? 0 : part.field("ImgX").toDouble();
        material.MapY = part.isNull("ImgY") ? 0 : part.field("ImgY").toDouble();
        dao::Recordset location = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?",
                                                   {dao::Value(intOf(part, "LocationID"))},
                                                   dao::RecordsetType::Snapshot);
        // MatID, ShortDescription, IsBitmap and the map sizes are already filled in when this is
        // thrown, so a caller that catches it should not read the record as complete.
        if (location.eof())
            throw dao::Error(dao::errc::NoCurrentRecord, "No current record.");
        std::string dir = textOf(location, "Path");
        core::TranslateStoredPath(dir, true, false, core::currentStoredPathRoots());
        const int fileType = intOf(part, "FileType");
        material.MatKind = static_cast<std::int16_t>(fileType);
        out.kind = ItemMaterialRows::Kind::Bitmap;
        // The name may come from another program (the CAD link's members):
        // only a plain file name in the location's folder is looked at.
        const std::string mapName = name + mapExtension(fileType);
        // For a refused name mapPath stays empty while kind is still Bitmap, so users of the
        // result must test the path as well. With the name "oak" and FileType 3 the map is
        // "oak.JPG" in the location's folder.
        if (paths::isSafeComponent(mapName))
            out.mapPath = paths::join(dir, mapName);
        const std::string small = paths::join(dir, "small");
        out.hasSmallFolder = paths::isDirectory(small);
        // FindFirstFile checks the name itself, so a refused one gives no thumbnail here either.
        // An existing "small" folder without a match does not fall back to the map.
        if (out.hasSmallFolder)
            out.thumbnailPath = FindFirstFile(small, name, {".jpg", ".gif", ".bmp"});
        else if (!out.mapPath.empty())
            out.thumbnailPath = out.mapPath;
        // A map standing in for its own thumbnail does not count as a small image, hence the test
        // of the folder too.
        material.HasSmallImage = out.hasSmallFolder && out.thumbnailPath.has_value();
        material.MatName = name;
        return out;
    }
    // MapX, MapY, MatKind and HasSmallImage are not reset on this path and may stem from an
    // earlier material; they mean something only while IsBitmap is true.
    material.IsBitmap = false;
    dao::Recordset colour = db.openRecordset("SELECT * FROM tblColour WHERE MaterialID = ?",
                                             {dao::Value(material.MatID)}, dao::RecordsetType::Snapshot);
    if (!colour.eof()) {
        material.MatName = name;
        material.Red = static_cast<std::int16_t>(intOf(colour, "Red"));
        material.Green = static_cast<std::int16_t>(intOf(colour, "Green"));
        material.Blue = static_cast<std::int16_t>(intOf(colour, "Blue"));
        out.kind = ItemMaterialRows::Kind::Colour;
    }
    return out;
}

core::ListEntries MaterialItemsForRange(dao::Database& db, std::int32_t RangeID)
{
    core::ListEntries out;
    dao::Recordset range = db.openRecordset("SELECT LocationID FROM tblSubRange WHERE RangeID = ?",
                                            {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
    if (range.eof())
        return out;
    const std::int32_t location = intOf(range, "LocationID");
    dao::Recordset items = db.openRecordset("SELECT ProductID, PartNo FROM tblProduct WHERE RangeID = ? AND Kind = 100",
                                            {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
    for (; !items.eof(); items.moveNext()) {
        const std::int32_t id = intOf(items, "ProductID");
        dao::Recordset material = materialRowsOf(db, id);
        if (material.eof())
            continue;
        dao::Recordset part =
            db.openRecordset("SELECT LocationID FROM tblMaterialPart WHERE MaterialID = ? AND MapType = 1",
                             {dao::Value(intOf(material, "MaterialID"))}, dao::RecordsetType::Snapshot);
        // The part's location is compared, not the item's category: an item stored here whose map
        // lies elsewhere fails this test.
        if (!part.eof() && intOf(part, "LocationID") == location)
            out.push_back({textOf(items, "PartNo"), id});
    }
    return out;
}

}  // namespace orv::items
