/*
 * Writes the rows behind materials, choices and item options, and copies map images into the maps
 * folder. New ids and map names come from counters reached through schema::Params; where a number
 * is checked for use, taking and checking share one transaction, so leaving without a commit gives
 * the number back. The Save functions find their row by key and store through the ShownRow passed
 * in. Some option functions depend on the category held by categories::CurrentRange, which must be
 * set before they are called.
 */
#include "authoring/components/materialscode.h"

#include <array>
#include <optional>
#include <vector>

#include "authoring/base/keyedrow.h"
#include "authoring/cad/productimage.h"
#include "authoring/categories/currentrange.h"
#include "authoring/components/componentnames.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "authoring/schema/params.h"
#include "platform/paths/durable.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::components {

namespace {

// ---- map files -------------------------------------------------------------

constexpr std::array<std::string_view, 3> MapExtensions = {"bmp", "jpg", "gif"};

// Case is ignored, so "JPG" from a source file counts as "jpg".
bool isMapExtension(std::string_view ext)
{
    for (std::string_view known : MapExtensions)
        if (text::equalNoCase(ext, known))
            return true;
    return false;
}

// The text after the source name's last ".", looked for from its
// next-to-last character on, so the extension has at least one character.
std::string extensionOf(std::string_view fileName)
{
    // "wall.old.jpg" gives "jpg". In "wall." the dot is the last character and is passed over, so
    // there is no extension and the call throws. Names under two characters are caught first,
    // before size() - 2 could wrap round.
    const std::size_t dot = fileName.size() < 2 ? std::string_view::npos : fileName.rfind('.', fileName.size() - 2);
    if (dot == std::string_view::npos)
        throw paths::PathError(paths::PathError::Kind::InvalidPath,
                               "No extension in the file name \"" + std::string(fileName) + "\"");
    return std::string(fileName.substr(dot + 1));
}

// "<maps>\<name>.<ext>", refusing a name that is not one plain component.
std::string mapFile(const std::string& maps, const std::string& name, std::string_view ext)
{
    const std::string file = name + "." + std::string(ext);
    // Tested on name and extension together, because both become part of the path and the
    // extension comes from the source file's name.
    if (!paths::isSafeComponent(file))
        throw paths::PathError(paths::PathError::Kind::UnsafeName, "Not a plain map file name: " + file);
    return paths::join(maps, file);
}

// True when a map file of the name (any of the three kinds, or `ext`) lies
// in the maps folder.
bool mapNameTaken(const std::string& maps, const std::string& name, std::string_view ext)
{
    // Needed besides the loop because ext may be none of the three, such as "png".
    if (paths::exists(mapFile(maps, name, ext)))
        return true;
    for (std::string_view known : MapExtensions)
        if (paths::exists(mapFile(maps, name, known)))
            return true;
    return false;
}

// Copies the source to a temporary name in the maps folder, deletes the
// name's older maps of the three kinds, then renames the copy into place.
void placeMap(std::string_view source, const std::string& maps, const std::string& name, std::string_view ext)
{
    const std::string target = mapFile(maps, name, ext);
    const std::string temporary = target + ".new";
    // The copy comes first: if it fails the older maps are untouched, and the source may itself be
    // one of them, with the same name and another extension. The temporary lies in the target's
    // own folder, so the last step is a plain rename.
    paths::copyFile(source, temporary, true);
    try {
        for (std::string_view known : MapExtensions) {
            const std::string older = mapFile(maps, name, known);
            if (paths::isFile(older))
                paths::deleteFile(older);
        }
        paths::renamePath(temporary, target);
        paths::syncFolderOf(paths::toNative(target));
    } catch (...) {
        // A path error from this cleanup is dropped so that the bare throw below passes on the
        // first error, not the second.
        try {
            paths::deleteFile(temporary);
        } catch (const paths::PathError&) {
        }
        throw;
    }
}

void showNameTaken(const std::string& name)
{
    ui::msgBox("Database Error MapName Already exists " + name);
}

// ---- rows ------------------------------------------------------------------------

void deleteAll(dao::Recordset& rs)
{
    for (; !rs.eof(); rs.moveNext())
        rs.deleteRecord();
}

}  // namespace

// Joins the catalogue's CatIdent and the next code: "AB" and "00012" would give "AB00012". It does
// not look for files of that name; CopyMaterialMap builds its name in the same form but checks it
// inside its own transaction.
std::string NewMapName(dao::Database& db)
{
    const std::string code = schema::Params(db).takeCode(schema::params::MapNumber);
    return core::appState().CurrentCatalogue.CatIdent + code;
}

// A material without a LibraryName gets a name from the counter; one that has a name keeps it and
// has its map replaced. The returned name does not prove success, since it also comes back after a
// reported error or a taken name.
std::string CopyMaterialMap(dao::Database& db, std::string& LibraryName, std::string_view SourceDir,
                            std::string_view SourceFile)
{
    std::string name;
    bool taken = false;
    try {
        // Joined without a separator, so SourceDir must end with one.
        const std::string source = std::string(SourceDir) + std::string(SourceFile);
        // Found before the folder is created, so a source without an extension changes nothing on
        // disk.
        const std::string ext = extensionOf(SourceFile);
        const std::string& maps = core::appState().CurrentCatalogue.CatMapsPath;
        if (!paths::isDirectory(maps))
            paths::createDirectory(maps);

        if (LibraryName.empty()) {
            // The code is taken, checked and kept in one write transaction:
            // a name found taken or a failed copy rolls the counter back.
            dao::Transaction transaction(db);
            name = core::appState().CurrentCatalogue.CatIdent +
                   schema::Params(db).takeCode(schema::params::MapNumber);
            if (paths::sameFile(source, mapFile(maps, name, ext)))
                return name;
            taken = mapNameTaken(maps, name, ext);
            if (!taken) {
                placeMap(source, maps, name, ext);
                transaction.commit();
                // Set after the commit, so LibraryName never receives a name whose counter step
                // was rolled back.
                LibraryName = name;
                return name;
            }
        } else {
            name = LibraryName;
            const std::string target = mapFile(maps, name, ext);
            if (paths::sameFile(source, target))
                return name;
            // Under an existing name, a map of the three known kinds is replaced. Another kind is
            // not: a "png" already there blocks a new "png", while "jpg" over "jpg" goes ahead.
            taken = !isMapExtension(ext) && paths::exists(target);
            if (!taken)
                placeMap(source, maps, name, ext);
        }
    } catch (const std::exception& e) {
        // The stack has unwound by now, so the transaction is over before the box waits for the
        // author.
        ui::msgBox(core::errorInfoOf(e).numberFirst());
        return name;
    }
    // The message waits until the transaction's block has been left, so no write transaction is
    // held while the box is open.
    if (taken)
        showNameTaken(name);
    return name;
}

// The key MaterialID is not among the fields, because SaveMaterialRecord hands it to
// editOrAddKeyed.
core::ShownRow::Fields MaterialRecordFields(std::string_view MaterialName, std::string_view ManuFacturersIdentifier,
                                            std::string_view ShortDescription)
{
    return {{"MaterialName", MaterialName},
            {"ManuFacturersIdentifier", ManuFacturersIdentifier},
            {"ShortDescription", ShortDescription}};
}

// Serves new and existing materials alike, as the row is looked up by MaterialID and added when
// there is none. Which fields are then written is left to shown.
void SaveMaterialRecord(dao::Database& db, std::int32_t MaterialID, std::string_view MaterialName,
                        std::string_view ManuFacturersIdentifier, std::string_view ShortDescription,
                        const core::ShownRow& shown)
{
    dao::Recordset rs = core::editOrAddKeyed(db, "tblMaterial", {{"MaterialID", MaterialID}});
    shown.store(rs, MaterialRecordFields(MaterialName, ManuFacturersIdentifier, ShortDescription));
}

core::ShownRow::Fields MaterialPartFields(std::string_view FileName, std::int16_t FileType, double Mix,
                                          std::int16_t ImgX, std::int16_t ImgY, std::int32_t LocationID)
{
    return {{"FileName", FileName},        {"FileType", static_cast<int>(FileType)}, {"Mix", Mix},
            {"ImgX", static_cast<int>(ImgX)}, {"ImgY", static_cast<int>(ImgY)},    {"LocationID", LocationID}};
}

// The key is the pair of MaterialID and MapType, so each map type of a material has its own row;
// SaveMaterialRows writes type 1.
void SaveMaterialPart(dao::Database& db, std::int32_t MaterialID, std::int16_t MapType, std::string_view FileName,
                      std::int16_t FileType, double Mix, std::int16_t ImgX, std::int16_t ImgY,
                      std::int32_t LocationID, const core::ShownRow& shown)
{
    dao::Recordset rs = core::editOrAddKeyed(db, "tblMaterialPart", {{"MaterialID", MaterialID}, {"MapType", MapType}});
    shown.store(rs, MaterialPartFields(FileName, FileType, Mix, ImgX, ImgY, LocationID));
}

core::ShownRow::Fields MaterialColourFields(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue)
{
    return {{"Red", static_cast<int>(Red)}, {"Green", static_cast<int>(Green)}, {"Blue", static_cast<int>(Blue)}};
}

// Keyed by MaterialID and AmbDifSpec together, so another AmbDifSpec addresses another row of the
// same material.
void SaveMaterialColour(dao::Database& db, std::int32_t MaterialID, std::int16_t AmbDifSpec, std::uint8_t Red,
                        std::uint8_t Green, std::uint8_t Blue, const core::ShownRow& shown)
{
    dao::Recordset rs = core::editOrAddKeyed(db, "tblColour", {{"MaterialID", MaterialID}, {"AmbDifSpec", AmbDifSpec}});
    shown.store(rs, MaterialColourFields(Red, Green, Blue));
}

// What Ref means depends on ChoiceFlag: a product id for ChoiceItems, a keyword for
// ChoiceProductWord, and nothing for a material. With manufacturer 3, range 12 and Ref 450, an
// item choice stores 3, 12, 450, 0 and a keyword choice 0, 0, 0, 450. The result is the new
// ChoiceID, or -1, which callers must test for before using it as a key.
std::int32_t AddChoiceRecord(dao::Database& db, std::int16_t ChoiceFlag, std::int32_t ManufacturerID,
                             std::int32_t RangeID, std::int32_t Ref)
{
    {
        // The id is taken and checked in one write transaction; an id in use
        // rolls the counter step back.
        dao::Transaction transaction(db);
        const std::int32_t id = schema::Params(db).take(schema::params::ChoiceNumber);
        const bool inUse = !db.openRecordset("SELECT ChoiceID FROM tblChoices WHERE ChoiceID = ?", {dao::Value(id)},
                                             dao::RecordsetType::Snapshot)
                                .eof();
        if (!inUse) {
            dao::Recordset rs = db.openRecordset("tblChoices");
            rs.addNew();
            rs.setField("ChoiceID", id);
            rs.setField("ChoiceFlag", ChoiceFlag);
            std::optional<std::array<std::int32_t, 4>> refs;  // ManufacturerID, RangeID, ProductID, keyword
            switch (ChoiceFlag) {
            case ChoiceMaterial:
            case 2:  // stored as a material choice
                refs = {0, 0, 0, 0};
                break;
            case ChoiceItems:
                refs = {ManufacturerID, RangeID, Ref, 0};
                break;
            case ChoiceProductWord:
                refs = {0, 0, 0, Ref};
                break;
            // An unknown flag still gets a row with its id and flag, but the four reference fields
            // are not set.
            default:
                break;
            }
            if (refs) {
                rs.setField("ManufacturerID", (*refs)[0]);
                rs.setField("RangeID", (*refs)[1]);
                rs.setField("ProductID", (*refs)[2]);
                rs.setField("SpecificProductKeyword", (*refs)[3]);
            }
            rs.update();
            transaction.commit();
            return id;
        }
    }
    // Reached only when the id was in use. The block above has ended, so the counter step is
    // already undone when the box opens.
    ui::msgBox("DataBase Error; Next Choice from Params Already In use");
    return -1;
}

// Gives the choice to the items that already have options for this component in this range; other
// items gain nothing. If items 10 and 11 have the component and 11 already has the choice, one row
// is added, for item 10.
void AddChoiceToItemOptions(dao::Database& db, std::int32_t RangeID, std::int32_t ChoiceID,
                            std::int32_t ComponentID)
{
    dao::Transaction transaction(db);
    std::vector<std::int32_t> items;
    {
        // The items are collected before the first insert, so this query does not run over the
        // table while it grows.
        dao::Recordset rs = db.openRecordset(
            "SELECT DISTINCT ProductID FROM tblOptions WHERE RangeID = ? AND ComponentID = ?",
            {dao::Value(RangeID), dao::Value(ComponentID)}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            if (!rs.isNull("ProductID"))
                items.push_back(rs.field("ProductID").toInt());
    }
    // Nothing has been written yet, so leaving without a commit loses nothing.
    if (items.empty())
        return;
    dao::Recordset options = db.openRecordset("tblOptions");
    for (const std::int32_t item : items) {
        const bool has = !db.openRecordset("SELECT ProductID FROM tblOptions WHERE ProductID = ? AND RangeID = ? "
                                           "AND ComponentID = ? AND ChoiceID = ?",
                                           {dao::Value(item), dao::Value(RangeID), dao::Value(ComponentID),
                                            dao::Value(ChoiceID)},
                                           dao::RecordsetType::Snapshot)
                               .eof();
        // Makes the call repeatable: a second run adds no duplicate rows.
        if (has)
            continue;
        options.addNew();
        options.setField("ProductID", item);
        options.setField("ChoiceID", ChoiceID);
        options.setField("ComponentID", ComponentID);
        options.setField("RangeID", RangeID);
        // Added as a non-default option, so the item's present default is kept.
        options.setField("DefaultFlag", 0);
        options.update();
    }
    transaction.commit();
}

// The range searched is what ComponentOwner returns for the component and RangeID, not RangeID
// itself. The ids come in another order than in AddChoiceToItemOptions, and as they share one type
// a swapped call would still compile.
void RemoveChoiceFromItemOptions(dao::Database& db, std::int32_t ComponentID, std::int32_t ChoiceID,
                                 std::int32_t RangeID)
{
    dao::Transaction transaction(db);
    dao::Recordset rs =
        db.openRecordset("SELECT * FROM tblOptions WHERE RangeID = ? AND ComponentID = ? AND ChoiceID = ?",
                         {dao::Value(ComponentOwner(ComponentID, RangeID)), dao::Value(ComponentID),
                          dao::Value(ChoiceID)});
    deleteAll(rs);
    transaction.commit();
}

// Removes the offer from tblMaterialForRange only, for range 0 as well as for the owner; options
// already given to items are the business of RemoveChoiceFromItemOptions. The owner is worked out
// from the current category, so that must be the intended one at the time of the call.
void RemoveChoiceFromComponent(dao::Database& db, std::int32_t ComponentID, std::int32_t ChoiceID)
{
    const std::int32_t owner = ComponentOwner(ComponentID, categories::CurrentRange().TopRangeID);
    dao::Transaction transaction(db);
    dao::Recordset rs = db.openRecordset(
        "SELECT * FROM tblMaterialForRange WHERE ComponentID = ? AND ChoiceID = ? AND (RangeID = 0 OR RangeID = ?)",
        {dao::Value(ComponentID), dao::Value(ChoiceID), dao::Value(owner)});
    deleteAll(rs);
    transaction.commit();
}

namespace {

// Opened without the Snapshot type because both callers edit the rows.
dao::Recordset openItemOptions(dao::Database& db, std::int32_t ComponentID, std::int32_t RangeID,
                               std::int32_t ChoiceID)
{
    return db.openRecordset("SELECT * FROM tblOptions WHERE RangeID = ? AND ComponentID = ? AND ChoiceID = ?",
                            {dao::Value(RangeID), dao::Value(ComponentID), dao::Value(ChoiceID)});
}

}  // namespace

// Resets the flag for every item with this choice, but leaves alone the product image flags and
// drawings that SetOptionDefault updates.
void ClearOptionDefault(dao::Database& db, std::int32_t ComponentID, std::int32_t RangeID, std::int32_t ChoiceID)
{
    dao::Transaction transaction(db);
    dao::Recordset rs = openItemOptions(db, ComponentID, RangeID, ChoiceID);
    for (; !rs.eof(); rs.moveNext()) {
        rs.edit();
        rs.setField("DefaultFlag", 0);
        rs.update();
    }
    transaction.commit();
}

// Marks the choice as default for every item that has it, flags those products' images and resets
// MapFlg on the component's drawings, all in one transaction. The flags of other choices are left
// as they are; ClearOptionDefault clears them, one choice at a time.
void SetOptionDefault(dao::Database& db, std::int32_t ComponentID, std::int32_t RangeID, std::int32_t ChoiceID)
{
    constexpr std::int16_t DefaultMaterialChanged = 5;
    dao::Transaction transaction(db);
    {
        dao::Recordset rs = openItemOptions(db, ComponentID, RangeID, ChoiceID);
        for (; !rs.eof(); rs.moveNext()) {
            rs.edit();
            rs.setField("DefaultFlag", 1);
            rs.update();
            // A row without a ProductID still gets the default flag, but there is no product whose
            // image could be flagged.
            if (!rs.isNull("ProductID"))
                cad::SetProductImageFlag(db, rs.field("ProductID").toInt(), DefaultMaterialChanged);
        }
    }
    // Drawings are picked by the current category's TopRangeID, not by the RangeID argument,
    // together with those whose RangeFl is 1.
    dao::Recordset drawings =
        db.openRecordset("SELECT * FROM tblCompDrawings WHERE ComponentID = ? AND (RangeID = ? OR RangeFl = 1)",
                         {dao::Value(ComponentID), dao::Value(categories::CurrentRange().TopRangeID)});
    for (; !drawings.eof(); drawings.moveNext()) {
        drawings.edit();
        drawings.setField("MapFlg", 0);
        drawings.update();
    }
    transaction.commit();
}

// Copies the component's offers, both catalogue-wide (RangeID 0) and of TopRangeID, to the item as
// its options. With two offers at range 0 and one at range 12, a call for TopRangeID 12 adds three
// rows.
void AddComponentOptions(dao::Database& db, std::int32_t TopRangeID, std::int32_t ProductID,
                         std::int16_t ComponentID)
{
    struct Offer {
        // Kept as dao::Value so that the fields go from one table to the other without conversion.
        dao::Value ChoiceID, ComponentID, DefaultFlag, RangeID;
    };
    std::vector<Offer> offers;
    {
        dao::Recordset rs = db.openRecordset(
            "SELECT ChoiceID, ComponentID, DefaultFlag, RangeID FROM tblMaterialForRange "
            "WHERE (RangeID = 0 OR RangeID = ?) AND ComponentID = ?",
            {dao::Value(TopRangeID), dao::Value(ComponentID)}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            offers.push_back({rs.field("ChoiceID"), rs.field("ComponentID"), rs.field("DefaultFlag"),
                              rs.field("RangeID")});
    }
    if (offers.empty()) {
        // Stays when the component has no row; a row with a null Description gives an empty name
        // instead.
        std::string description = "Record Lost";
        dao::Recordset rs = db.openRecordset(
            "SELECT Description FROM tblComponentRange WHERE (RangeID = 0 OR RangeID = ?) AND ComponentID = ?",
            {dao::Value(TopRangeID), dao::Value(ComponentID)}, dao::RecordsetType::Snapshot);
        if (!rs.eof())
            description = rs.isNull("Description") ? std::string() : rs.field("Description").toText();
        // Closed before the message, so this recordset does not stay open while the author reads
        // it.
        rs.close();
        ui::msgBox("No Materials defined for component " + description + "\r\n" +
                   "Define Materials before adding to product");
        return;
    }
    // All offers are added or none, so a failure halfway leaves the item without a partial set.
    dao::Transaction transaction(db);
    dao::Recordset options = db.openRecordset("tblOptions");
    for (const Offer& offer : offers) {
        options.addNew();
        options.setField("ProductID", ProductID);
        options.setField("ChoiceID", offer.ChoiceID);
        options.setField("ComponentID", offer.ComponentID);
        options.setField("DefaultFlag", offer.DefaultFlag);
        // The offer's own RangeID, which may be 0, and not TopRangeID: ProductComponentEntries
        // joins on RangeID and ComponentID and would otherwise miss a catalogue-wide component.
        options.setField("RangeID", offer.RangeID);
        options.update();
    }
    transaction.commit();
}

}  // namespace orv::components
