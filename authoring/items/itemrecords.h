#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "authoring/base/shownrow.h"
#include "platform/dao/database.h"

namespace orv::items {

// The item record store: the routines that write an item's own rows (its
// tblProduct row, its long description, one of its options) and step the
// counter new items take their file names from. They work on plain values
// and read nothing of the item editor.
//
// Invariants:
//  (1) Every value reaches the database bound: a name with an apostrophe is
//      stored as typed.
//  (2) A text that begins with "(" is a value shown from the category and is
//      never stored as the item's own size (X, Y, Z become -1).
//  (3) None of the routines catches a database error: a failed open, edit
//      or store ends the routine there and reaches the caller; rows stored
//      before stay stored.
//  (4) Given what the editor showed of a stored row (core::ShownRow), a
//      routine that edits the row writes only the fields whose value differs
//      from the shown one; a field left alone keeps what the file holds, a
//      change another program made since the row was shown included.

// Steps the tblParams row "ProductNumber" once as a base-36 code of fixed
// width ("00AZ" -> "00B0", "ZZZZ" -> "0000"), in one transaction no other
// writer can interleave. Without the row the step fails (dao::Error 3021).
void IncrementProductNumber(dao::Database& db);

// A size box's text as tblProduct stores it: -1 for a text beginning with
// "(" (no own size), 0 for an empty text, otherwise the number it holds
// (thousands commas allowed; a text that is no number stores 0).
double StoredSize(std::string_view text);

// The tblProduct fields that the item editor shows, as SaveProductRecord
// stores them: PartNo, ShortDescription, Kind, DbName, RangeID, X, Y, Z.
core::ShownRow::Fields ProductRowFields(std::string_view PartNo, std::string_view ShortDescription,
                                        std::int16_t Kind, std::string_view DbName, std::string_view X,
                                        std::string_view Y, std::string_view Z, std::int32_t RangeID);

// Writes the item's tblProduct row. ProductID names the row to edit; -1
// (a new item) adds a row in CurrentRangeID, raises that category's
// ProductCount and hands back the new id. Refused, with nothing written and
// ProductID unchanged, when PartNo is empty (" Please Enter Catalog Item
// name ") or ShortDescription is empty (" Please Enter Short Description
// "). Another author or program may have deleted the row or the category
// since the editor showed them: an id other than -1 without a row throws
// core::OwnerGone (Kind::Item; nothing written, the row is not added back),
// a new item whose category row is missing throws core::OwnerGone
// (Kind::Category; no row added). The look and the write are one
// transaction (nested in the caller's). RangeID is written as
// CurrentRangeID, and LocationFlag and URL (" ") on every save. An edited
// row takes of the ProductRowFields only those that differ from `shown`
// (invariant (4)); a new row takes them all.
void SaveProductRecord(dao::Database& db, std::string_view PartNo, std::string_view ShortDescription,
                       std::int16_t Kind, std::string_view DbName, std::string_view X, std::string_view Y,
                       std::string_view Z, std::int16_t LocationFlag, std::int32_t& ProductID,
                       const core::ShownRow& shown = {});

// The fields of tblProduct, tblLongDescription and tblPoductPrice that the
// item's save writes, as the current row of `rs` holds them (Nulls for no
// row), for core::ShownRow::take.
core::ShownRow::Fields StoredProductFields(const dao::Recordset& rs);
core::ShownRow::Fields StoredLongFields(const dao::Recordset& rs);
core::ShownRow::Fields StoredPriceFields(const dao::Recordset& rs);

// Adds or updates the item's one tblLongDescription row; an update writes
// through `shown` (core::ShownRow: core::ChangedByOther where another program
// changed the text since it was shown).
void SaveLongDescription(dao::Database& db, std::string_view text, std::int32_t ProductID,
                         const core::ShownRow& shown = {});

// Deletes the item's tblLongDescription row, if it has one; not when
// another program changed its text since `shown` showed it
// (core::ChangedByOther, nothing deleted).
void DeleteLongDescription(dao::Database& db, std::int32_t ProductID, const core::ShownRow& shown = {});

// An item's own price as the item editor's Update stores it, in the item's
// one tblPoductPrice row (added, or rewritten in place): the typed text in
// single precision (thousands commas accepted: "1,250.5" is 1250.5), in the
// chosen pricing unit. An empty text and a price shown from the category
// ("(12.50)") are no own price: nothing is written. A price without a unit
// is refused, nothing written; the editor then asks for the unit. Price and
// unit are written only where they differ from `shown` (invariant (4)); with
// both as shown nothing is written, and a row another program deleted since
// is not added back.
enum class ItemPriceSave { Saved, NoOwnPrice, NeedsUnits };
ItemPriceSave SaveItemPrice(dao::Database& db, std::int32_t ProductID, std::string_view typed,
                            std::optional<std::int32_t> UnitsID, const core::ShownRow& shown = {});

// The price row's fields (Price, UnitsID) for a typed price and unit, as
// SaveItemPrice stores them; Price is Null when the text is no own price.
core::ShownRow::Fields ItemPriceFields(std::string_view typed, std::optional<std::int32_t> UnitsID);

// Deletes the item's price row, if it has one.
void DeleteItemPrice(dao::Database& db, std::int32_t ProductID);

// Adds or updates one tblOptions row. ByComponent true: the first row of
// (ProductID, ComponentID) is re-pointed to the choice; false: a row is added
// only when that very choice is not yet linked to the component.
void SaveProductOption(dao::Database& db, std::int32_t ProductID, std::int32_t ChoiceID, std::int16_t ComponentID,
                       std::int32_t RangeID, std::int16_t DefaultFlag, bool ByComponent);

}  // namespace orv::items
