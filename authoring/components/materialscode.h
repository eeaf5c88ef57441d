#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "authoring/base/shownrow.h"
#include "platform/dao/database.h"

namespace orv::components {

// Material, choice and option records (the module MaterialsCode).
//
// These routines are the only writers of the rows that describe a material
// (tblMaterial, its map part in tblMaterialPart, its colour in tblColour), of
// the choices that can fill a component (tblChoices) and of the item options
// that follow a component's offers (tblOptions). The material editor, the
// materials of a component, the alternative products and the item editor all
// write through them. Each takes the database to work on (callers pass the
// current catalogue's) and opens its own recordsets.
//
// Invariants:
//  (1) A material's MaterialID is the ChoiceID of its material choice
//      (ChoiceFlag 1), so it fills a component under that number.
//  (2) An id is taken from the "ChoiceNumber" counter, and a library name
//      from "MapNumber", in one write transaction together with the check
//      that the id or name is still free. A refused id or name leaves its
//      counter where it was, so the refusal repeats until the counter is
//      repaired; two writers never receive the same id.
//  (3) Map files are written only below the catalogue's maps folder
//      (CatMapsPath) and the CAD map folder (see cadmaterial.h), each under a
//      name checked to be one plain component; a name that is not is refused
//      as the routine's failure.
//  (4) A component's owner is the RangeID its offers and options carry: 0
//      for a catalogue-wide component (ComponentID above 255), else its
//      top-level category.
//
// Routines without a handler of their own let database errors reach the
// caller; what they wrote before the error stays, except where a routine
// says it works in one transaction.

// ---- Library names and map files ------------------------------------------

// A new library name: the catalogue's file prefix (CatIdent) followed by the
// code of the tblParams row "MapNumber", which steps to its successor
// ("0009" -> "000A", "00ZZ" -> "0100"). A database without the row raises
// dao::Error 3021.
std::string NewMapName(dao::Database& db);

// Copies a chosen map image into the maps folder as
// <CatMapsPath>\<library name>.<extension>, the extension being the source
// name's own (letter case kept). Returns the library name used.
//
// With an empty LibraryName a new name is made as NewMapName makes it; it is
// put into LibraryName, and "MapNumber" steps, only when the copy is done.
// A new name whose map file (any of .bmp, .jpg, .gif or the source's
// extension) already lies in the maps folder counts as taken: the message
// "Database Error MapName Already exists " and the name, nothing copied or
// deleted, the counter unmoved.
//
// With a given name: a source that already is the target (letter case
// aside) is left in place; a target of another extension than .bmp, .jpg
// and .gif that already exists gives the same message and changes nothing.
// Otherwise the image is copied to a temporary name in the maps folder, the
// name's older .bmp, .jpg and .gif are deleted, and the copy is renamed into
// place: a failed copy leaves the old map as it was.
//
// Any failure (a source name without an extension, a name that is not one
// plain file name, a copy, delete or database failure) shows "<number>
// <description>" in a plain box and returns the name as far as it was known
// (empty when the failure came before the name).
std::string CopyMaterialMap(dao::Database& db, std::string& LibraryName, std::string_view SourceDir,
                            std::string_view SourceFile);

// ---- Material rows -----------------------------------------------------------
// Each edits the first row with its key, or adds one with the key; only the
// fields named are written, the rest of the row stays. Given what a window
// showed of the row (core::ShownRow over the same ...Fields), an edited row
// takes only the fields whose value differs from the shown one, so a value
// another program stored meanwhile and the author left alone stays.

// tblMaterial by MaterialID.
core::ShownRow::Fields MaterialRecordFields(std::string_view MaterialName, std::string_view ManuFacturersIdentifier,
                                            std::string_view ShortDescription);
void SaveMaterialRecord(dao::Database& db, std::int32_t MaterialID, std::string_view MaterialName,
                        std::string_view ManuFacturersIdentifier, std::string_view ShortDescription,
                        const core::ShownRow& shown = {});
// tblMaterialPart by (MaterialID, MapType). FileType: 1 BMP, 2 GIF, 3 JPG.
// LocationID: 0 for the maps folder, else the category directory's key.
core::ShownRow::Fields MaterialPartFields(std::string_view FileName, std::int16_t FileType, double Mix,
                                          std::int16_t ImgX, std::int16_t ImgY, std::int32_t LocationID);
void SaveMaterialPart(dao::Database& db, std::int32_t MaterialID, std::int16_t MapType, std::string_view FileName,
                      std::int16_t FileType, double Mix, std::int16_t ImgX, std::int16_t ImgY,
                      std::int32_t LocationID, const core::ShownRow& shown = {});
// tblColour by (MaterialID, AmbDifSpec).
core::ShownRow::Fields MaterialColourFields(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue);
void SaveMaterialColour(dao::Database& db, std::int32_t MaterialID, std::int16_t AmbDifSpec, std::uint8_t Red,
                        std::uint8_t Green, std::uint8_t Blue, const core::ShownRow& shown = {});

// ---- Choices ---------------------------------------------------------------------

// Choice kinds (tblChoices.ChoiceFlag).
inline constexpr std::int16_t ChoiceMaterial = 1;  // its ChoiceID is the MaterialID
inline constexpr std::int16_t ChoiceItems = 4;     // a category's items (RangeID), or one item (ProductID)
inline constexpr std::int16_t ChoiceProductWord = 8;  // the items carrying a product word (WordID)

// Adds a choice under the next "ChoiceNumber" id (1 when the row is missing,
// which is then created holding 2) and returns the id. Kind 1 (and 2) store
// 0 in ManufacturerID, RangeID, ProductID and SpecificProductKeyword; kind 4
// stores ManufacturerID, RangeID and Ref as ProductID; kind 8 stores Ref as
// SpecificProductKeyword; any other kind only its id and kind.
// When tblChoices already holds the id: "DataBase Error; Next Choice from
// Params Already In use", -1, nothing written and the counter unmoved.
std::int32_t AddChoiceRecord(dao::Database& db, std::int16_t ChoiceFlag, std::int32_t ManufacturerID,
                             std::int32_t RangeID, std::int32_t Ref);

// ---- Item options -----------------------------------------------------------------
// Each runs in one transaction.

// A choice has just been offered for a component of the owner: every item
// that already has an option for that owner and component gets one for the
// choice (DefaultFlag 0) unless it has it. Items not using the component
// are not touched.
void AddChoiceToItemOptions(dao::Database& db, std::int32_t RangeID, std::int32_t ChoiceID,
                            std::int32_t ComponentID);
// Deletes every item option of the component and choice whose RangeID is
// the owner: 0 for a catalogue-wide component, else the RangeID given.
void RemoveChoiceFromItemOptions(dao::Database& db, std::int32_t ComponentID, std::int32_t ChoiceID,
                                 std::int32_t RangeID);
// Deletes every offer (tblMaterialForRange) of the component and choice whose
// RangeID is 0 or the owner (0 for a catalogue-wide component, else the
// current TopRangeID).
void RemoveChoiceFromComponent(dao::Database& db, std::int32_t ComponentID, std::int32_t ChoiceID);
// The item options of the owner, component and choice get DefaultFlag 0.
void ClearOptionDefault(dao::Database& db, std::int32_t ComponentID, std::int32_t RangeID, std::int32_t ChoiceID);
// The item options of the owner, component and choice get DefaultFlag 1 and
// their items' CAD mapping and renders are marked out of date (image status
// code 5; an item without a status row gets none). Every drawing of the
// component (tblCompDrawings of the current TopRangeID, or with RangeFl 1)
// gets MapFlg 0.
void SetOptionDefault(dao::Database& db, std::int32_t ComponentID, std::int32_t RangeID, std::int32_t ChoiceID);

// Gives an item the component's choices as its options: one tblOptions row
// per offer of the component with RangeID 0 or TopRangeID, with the offer's
// ChoiceID, ComponentID, DefaultFlag and RangeID. The item's own rows are not
// looked at (callers add a component once). Without offers nothing is
// written and the author is told "No Materials defined for component
// <description>" CR LF "Define Materials before adding to product" (the
// description "Record Lost" when the component has no row either).
void AddComponentOptions(dao::Database& db, std::int32_t TopRangeID, std::int32_t ProductID,
                         std::int16_t ComponentID);

}  // namespace orv::components
