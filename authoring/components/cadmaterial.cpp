/*
 * Finds the default choice or material of a product's component and puts it into one shared record
 * for the CAD side. The two Select functions run a query, let pickDefault choose a row and write
 * the result to CadMaterial(); without a row they return false and leave the record as it was.
 * SelectDefaultMaterial then calls LoadMaterialForCad, which brings the map files into the CAD map
 * folder and adds map size or colour. Fields that a call does not write keep their values from an
 * earlier one.
 */
#include "authoring/components/cadmaterial.h"

#include <cstddef>
#include <optional>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::components {

static_assert(offsetof(CadMaterialRecord, CadMatBlue) < offsetof(CadMaterialRecord, CadMatGreen),
              "the record keeps blue before green");

// There is a single record for the whole program, made on the first call. Callers get a reference,
// so what one writes all others see.
CadMaterialRecord& CadMaterial()
{
    static CadMaterialRecord record;
    return record;
}

namespace {

struct Pick {
    dao::Value id;
    dao::Value other;  // the chosen item, or the material's name
};

// The first row with DefaultFlag 1, else the first row: the two fields
// named of it; nothing when there is no row.
std::optional<Pick> pickDefault(dao::Recordset& rs, const char* idField, const char* otherField)
{
    // Kept as the fallback while the search goes on: flags 0, Null, 1 give the third row, flags 0,
    // Null, 0 the first.
    std::optional<Pick> first;
    for (; !rs.eof(); rs.moveNext()) {
        Pick row{rs.field(idField), rs.field(otherField)};
        const dao::Value flag = rs.field("DefaultFlag");
        // A Null flag means not the default and is tested first, so that toInt sees only real
        // values.
        if (!flag.isNull() && flag.toInt() == 1)
            return row;
        if (!first)
            first = std::move(row);
    }
    return first;
}

}  // namespace

const char* MapFileExtension(const dao::Value& fileType)
{
    // Null is treated as 0 and, like any number other than 1 to 3, gives no extension.
    switch (fileType.isNull() ? 0 : fileType.toInt()) {
    case 1:
        return ".bmp";
    case 2:
        return ".gif";
    case 3:
        return ".jpg";
    default:
        return "";
    }
}

bool SelectDefaultProductChoice(dao::Database& db, std::int32_t ProductID, std::int16_t ComponentID)
{
    // Only choices that stand for a product themselves, with a ProductID above 0, are taken. The
    // query sets no order, so without a flagged row the pick depends on the order in which the
    // rows arrive.
    dao::Recordset rs = db.openRecordset(
        "SELECT DISTINCT tblOptions.ChoiceID AS OptionChoiceID, tblChoices.ProductID AS ChoiceProductID, "
        "tblOptions.DefaultFlag AS DefaultFlag "
        "FROM (tblOptions INNER JOIN tblChoices ON tblOptions.ChoiceID = tblChoices.ChoiceID) "
        "INNER JOIN tblProduct ON tblOptions.ProductID = tblProduct.ProductID "
        "WHERE tblChoices.ProductID > 0 AND tblProduct.ProductID = ? AND tblOptions.ComponentID = ?",
        {dao::Value(ProductID), dao::Value(ComponentID)}, dao::RecordsetType::Snapshot);
    const std::optional<Pick> pick = pickDefault(rs, "OptionChoiceID", "ChoiceProductID");
    if (!pick)
        return false;
    CadMaterialRecord& m = CadMaterial();
    m.CadMatProductID = pick->other.toInt();
    m.CadMatComponentID = ComponentID;
    m.CadMatChoiceID = pick->id.toInt();
    // The choice is also kept in the CAD link state, which has to agree with the record.
    core::cadLink().CadProdCompChoiceID = m.CadMatChoiceID;
    return true;
}

bool SelectDefaultMaterial(dao::Database& db, std::int32_t ProductID, std::int16_t ComponentID)
{
    // A choice is a material when its ChoiceID equals a MaterialID; the inner join drops all other
    // choices.
    dao::Recordset rs = db.openRecordset(
        "SELECT DISTINCT tblOptions.ProductID AS OptionProductID, tblChoices.ChoiceFlag AS ChoiceFlag, "
        "tblMaterial.MaterialName AS MaterialName, tblMaterial.MaterialID AS MaterialID, "
        "tblOptions.DefaultFlag AS DefaultFlag "
        "FROM ((tblOptions INNER JOIN tblChoices ON tblOptions.ChoiceID = tblChoices.ChoiceID) "
        "INNER JOIN tblMaterial ON tblChoices.ChoiceID = tblMaterial.MaterialID) "
        "INNER JOIN tblProduct ON tblOptions.ProductID = tblProduct.ProductID "
        "WHERE tblProduct.ProductID = ? AND tblOptions.ComponentID = ?",
        {dao::Value(ProductID), dao::Value(ComponentID)}, dao::RecordsetType::Snapshot);
    const std::optional<Pick> pick = pickDefault(rs, "MaterialID", "MaterialName");
    if (!pick)
        return false;
    CadMaterialRecord& m = CadMaterial();
    m.CadMatID = pick->id.toInt();
    m.CadMatName = pick->other.isNull() ? std::string() : pick->other.toText();
    m.CadMatComponentID = ComponentID;
    // Fills in the rest of the same record. Its errors end in a message box, so true means that a
    // material was found, not that its maps were copied.
    LoadMaterialForCad(m.CadMatID);
    return true;
}

void LoadMaterialForCad(std::int32_t MaterialID)
{
    CadMaterialRecord& m = CadMaterial();
    const std::string& rangePath = categories::CurrentRange().CurrentRangePath;
    // Both paths are declared outside the try so that the error message can show them. They are
    // empty if the failure comes before the first part.
    std::string target;    // the map file in the CAD map folder
    std::string fallback;  // the map file in the category's folder
    try {
        dao::Database& db = core::catDb();
        dao::Recordset parts = db.openRecordset(
            "SELECT MapType, FileName, FileType, ImgX, ImgY FROM tblMaterialPart WHERE MaterialID = ?",
            {dao::Value(MaterialID)}, dao::RecordsetType::Snapshot);
        for (; !parts.eof(); parts.moveNext()) {
            m.CadMatKind = 1;
            const dao::Value mapType = parts.field("MapType");
            // Only a part with MapType 1 sets the map size, but the files of all parts are
            // fetched.
            if (!mapType.isNull() && mapType.toInt() == 1) {
                m.CadMatMapX = parts.field("ImgX").toDouble();
                m.CadMatMapY = parts.field("ImgY").toDouble();
            }
            const std::string file = (parts.isNull("FileName") ? std::string() : parts.field("FileName").toText()) +
                                     MapFileExtension(parts.field("FileType"));
            target = paths::join(core::globals().CadMapDir, file);
            fallback = rangePath + "\\" + file;
            // Checked before the name is used on disk. The throw goes to the catch below, so the
            // remaining parts and the colour are skipped as well.
            if (!paths::isSafeComponent(file))
                throw paths::PathError(paths::PathError::Kind::UnsafeName, "Not a plain map file name: " + file);
            // A file already in the CAD map folder is kept as it is and not compared with the
            // catalogue's.
            if (paths::exists(target))
                continue;
            const std::string inMaps = paths::join(core::appState().CurrentCatalogue.CatMapsPath, file);
            // The catalogue's maps folder comes before the category's own. A file found in neither
            // is reported, and the loop goes on with the next part.
            if (paths::isFile(inMaps))
                paths::copyFile(inMaps, target, false);
            else if (paths::isFile(fallback))
                paths::copyFile(fallback, target, false);
            else
                ui::msgBox("Failed to Find Materials " + fallback);
        }
        parts.close();

        dao::Recordset colour =
            db.openRecordset("SELECT Red, Green, Blue FROM tblColour WHERE MaterialID = ? AND AmbDifSpec = 1",
                             {dao::Value(MaterialID)}, dao::RecordsetType::Snapshot);
        // Without a colour row the kind and size set from the parts stand.
        if (colour.eof())
            return;
        m.CadMatRed = static_cast<std::int16_t>(colour.field("Red").toInt());
        m.CadMatGreen = static_cast<std::int16_t>(colour.field("Green").toInt());
        m.CadMatBlue = static_cast<std::int16_t>(colour.field("Blue").toInt());
        // A colour wins over maps: kind 2 and size 1.0 replace what the loop stored, even when it
        // copied map files.
        m.CadMatMapX = 1.0;
        m.CadMatMapY = 1.0;
        m.CadMatKind = 2;
    } catch (const std::exception& e) {
        // The error goes no further than this box, and fields written before it keep their new
        // values.
        ui::msgBox(core::errorInfoOf(e).descriptionFirst() + "\r\n" + target + "\r\n" + fallback, ui::mb::OKOnly,
                   "Copy Map To Acad Path");
    }
}

}  // namespace orv::components
