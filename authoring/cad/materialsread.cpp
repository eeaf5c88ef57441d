/*
 * Reads and writes a material's colour, map and finish rows in the database handed in, keeping no
 * state between calls. The readers open snapshots and answer nothing for an absent row; orDefault
 * fills in for Null where a field has a default. The writers take the row from
 * core::editOrAddKeyed, set its fields and store them with update(). The colour and map writers
 * can also delete their row, through deletePart.
 */
#include "authoring/cad/materialsread.h"

#include "authoring/base/keyedrow.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

namespace {

// Only Null is replaced: a stored 0 comes back as 0, so a weight of 0 does not turn into the
// default 1.
double orDefault(const dao::Value& v, double otherwise)
{
    return v.isNull() ? otherwise : v.toDouble();
}

// Deletes the first row of the material's part, if there is one.
void deletePart(dao::Database& db, const char* table, std::int32_t MaterialID, const char* partField,
                std::int16_t part)
{
    // A bound value cannot stand for a table or field name, so these two are joined into the text;
    // the callers here pass them as literals. The id and the part are bound.
    dao::Recordset rs = db.openRecordset(std::string("SELECT * FROM ") + table + " WHERE MaterialID = ? AND " +
                                             partField + " = ?",
                                         {dao::Value(MaterialID), dao::Value(part)});
    // The row is deleted through this recordset, so it is not opened as a Snapshot as the readers'
    // are.
    if (!rs.eof())
        rs.deleteRecord();
}

}  // namespace

std::int32_t GetMaterialID(dao::Database& db, std::string_view MaterialName)
{
    dao::Recordset rs = db.openRecordset("SELECT MaterialID FROM tblMaterial WHERE MaterialName = ?",
                                         {dao::Value(MaterialName)}, dao::RecordsetType::Snapshot);
    // A Null id answers 0 just as an absent row does.
    if (rs.eof() || rs.isNull("MaterialID"))
        return 0;
    return rs.field("MaterialID").toInt();
}

std::optional<ColourPart> ReadColourPart(dao::Database& db, std::int32_t MaterialID, std::int16_t Part)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblColour WHERE MaterialID = ? AND AmbDifSpec = ?",
                                         {dao::Value(MaterialID), dao::Value(Part)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    ColourPart c;
    c.Red = static_cast<std::int16_t>(rs.field("Red").toInt());
    c.Green = static_cast<std::int16_t>(rs.field("Green").toInt());
    c.Blue = static_cast<std::int16_t>(rs.field("Blue").toInt());
    // Weight alone has a default here; the three colours are converted as they are stored.
    c.Weight = orDefault(rs.field("weight"), 1);
    return c;
}

std::optional<MaterialPart> ReadMaterialPart(dao::Database& db, std::int32_t MaterialID, std::int16_t MapType)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblMaterialPart WHERE MaterialID = ? AND MapType = ?",
                                         {dao::Value(MaterialID), dao::Value(MapType)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    MaterialPart p;
    p.FileName = rs.field("FileName").toText();
    p.FileType = static_cast<std::int16_t>(rs.field("FileType").toInt());
    p.ImgX = rs.field("ImgX").toInt();
    p.ImgY = rs.field("ImgY").toInt();
    p.Mix = orDefault(rs.field("Mix"), 1);
    // orDefault answers a double, which holds every 16-bit integer exactly, so the cast back loses
    // nothing.
    p.MirrorTile = static_cast<std::int16_t>(orDefault(rs.field("MirrorTile"), 1));
    p.Uscale = orDefault(rs.field("Uscale"), 1);
    p.Vscale = orDefault(rs.field("Vscale"), 1);
    p.Uoffset = orDefault(rs.field("Uoffset"), 0);
    p.Voffset = orDefault(rs.field("Voffset"), 0);
    return p;
}

std::optional<MaterialFinish> ReadMaterialFinish(dao::Database& db, std::int32_t MaterialID)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblFinish WHERE MaterialID = ?", {dao::Value(MaterialID)},
                                         dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    // The values are matched by position and must keep the order in which MaterialFinish declares
    // its fields.
    return MaterialFinish{rs.field("Refraction").toDouble(), rs.field("Transparency").toDouble(),
                          rs.field("Roughness").toDouble()};
}

void WriteColourPart(dao::Database& db, std::int32_t MaterialID, std::int16_t Part, const ColourPart& colour)
{
    // Red alone decides, whatever the other values are. The test comes before editOrAddKeyed, so
    // no row is added only to be deleted.
    if (colour.Red < 0) {
        deletePart(db, "tblColour", MaterialID, "AmbDifSpec", Part);
        return;
    }
    dao::Recordset rs = core::editOrAddKeyed(db, "tblColour", {{"MaterialID", MaterialID}, {"AmbDifSpec", Part}});
    rs.setField("Red", colour.Red);
    rs.setField("Green", colour.Green);
    rs.setField("Blue", colour.Blue);
    rs.setField("weight", colour.Weight);
    rs.update();
}

void WriteMaterialPart(dao::Database& db, std::int32_t MaterialID, std::int16_t MapType, const MaterialPart& part)
{
    if (part.FileName.empty()) {
        deletePart(db, "tblMaterialPart", MaterialID, "MapType", MapType);
        return;
    }
    dao::Recordset rs =
        core::editOrAddKeyed(db, "tblMaterialPart", {{"MaterialID", MaterialID}, {"MapType", MapType}});
    // ReadMaterialPart has no default for the size, so a new row needs the zeros to be readable.
    // An edited row keeps the size it has.
    if (rs.editMode() == dao::EditMode::AddNew) {
        rs.setField("ImgX", 0);
        rs.setField("ImgY", 0);
    }
    // Upper-casing first lets the comparisons below ignore letter case: "oak.jpg" becomes
    // "OAK.JPG" with its point at 3, which stores "OAK" and FileType 3.
    const std::string upper = text::toUpper(part.FileName);
    const std::size_t point = upper.find('.');
    // For "OAK." the point is at 3 and 3 + 1 is not below the length 4, so the name stays whole
    // and the extension is empty.
    const bool cut = point != std::string::npos && point + 1 < upper.size();
    rs.setField("FileName", cut ? upper.substr(0, point) : upper);
    const std::string extension = cut ? upper.substr(point + 1) : std::string();
    if (extension == "BMP")
        rs.setField("FileType", 1);
    else if (extension == "GIF")
        rs.setField("FileType", 2);
    else if (extension == "JPG")
        rs.setField("FileType", 3);
    else
        ui::msgBox("Unknown FileType " + upper);
    // ImgX decides for both fields: a size of 0 by 64 changes neither, while 64 by 0 stores both.
    if (part.ImgX != 0) {
        rs.setField("ImgX", part.ImgX);
        rs.setField("ImgY", part.ImgY);
    }
    rs.setField("Mix", part.Mix);
    rs.setField("MirrorTile", part.MirrorTile);
    rs.setField("Uscale", part.Uscale);
    rs.setField("Vscale", part.Vscale);
    rs.setField("Uoffset", part.Uoffset);
    rs.setField("Voffset", part.Voffset);
    rs.update();
}

void WriteMaterialFinish(dao::Database& db, std::int32_t MaterialID, const MaterialFinish& finish)
{
    // The material is the whole key here, and no value of the finish deletes the row.
    dao::Recordset rs = core::editOrAddKeyed(db, "tblFinish", {{"MaterialID", MaterialID}});
    rs.setField("Refraction", finish.Refraction);
    rs.setField("Transparency", finish.Transparency);
    rs.setField("Roughness", finish.Roughness);
    rs.update();
}

}  // namespace orv::cad
