/*
 * Writes the rows that make up an item: its product row, price, long description and option rows,
 * and the counter for product numbers. Edits are checked against a core::ShownRow, the values the
 * author was shown, so that another program's change is noticed instead of overwritten. The
 * Stored...Fields functions read such values from a recordset, while ProductRowFields and
 * ItemPriceFields build the new ones under the same column names. A new item must go through
 * SaveProductRecord first, because it hands out the ProductID that the other rows are keyed by.
 */
#include "authoring/items/itemrecords.h"

#include <string>

#include "authoring/base/code36.h"
#include "authoring/base/ownergone.h"
#include "authoring/categories/currentrange.h"
#include "authoring/items/defaulttext.h"
#include "authoring/schema/params.h"
#include "platform/text/numbers.h"
#include "platform/ui/prompter.h"

namespace orv::items {

void IncrementProductNumber(dao::Database& db)
{
    // Reading the code, stepping it and writing it back belong together, so they share one
    // transaction; commit comes last, after the recordset is closed.
    dao::Transaction step(db);
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?",
                                         {dao::Value(schema::params::ProductNumber)});
    rs.edit();  // 3021 without the row
    std::string code = rs.isNull("StrVal") ? std::string() : rs.field("StrVal").toText();
    core::NextCode36(code);
    rs.setField("StrVal", code);
    rs.update();
    rs.close();
    step.commit();
}

double StoredSize(std::string_view text)
{
    // Text beginning with "(" is stored as -1 whatever follows. Empty text and text that is no
    // number both end as 0, so "250" gives 250 and "abc" gives 0; a stored 0 does not tell which
    // of these was typed.
    if (text.starts_with('('))
        return -1;
    if (text.empty())
        return 0;
    return text::parseNumber(text).value_or(0);
}

core::ShownRow::Fields ProductRowFields(std::string_view PartNo, std::string_view ShortDescription,
                                        std::int16_t Kind, std::string_view DbName, std::string_view X,
                                        std::string_view Y, std::string_view Z, std::int32_t RangeID)
{
    // These names must stay in step with the list in StoredProductFields, or a column would be
    // compared on one side only.
    return {{"PartNo", PartNo},
            {"ShortDescription", ShortDescription},
            {"Kind", static_cast<int>(Kind)},
            {"DbName", DbName},
            {"RangeID", RangeID},
            {"X", StoredSize(X)},
            {"Y", StoredSize(Y)},
            {"Z", StoredSize(Z)}};
}

// Saves the item under the current category. ProductID is both input and output: -1 asks for a new
// row and receives its id, while another value must name a row that still exists. An empty PartNo
// or ShortDescription only shows a message and returns, so a caller can notice a refused new item
// by ProductID still being -1.
void SaveProductRecord(dao::Database& db, std::string_view PartNo, std::string_view ShortDescription,
                       std::int16_t Kind, std::string_view DbName, std::string_view X, std::string_view Y,
                       std::string_view Z, std::int16_t LocationFlag, std::int32_t& ProductID,
                       const core::ShownRow& shown)
{
    if (PartNo.empty()) {
        ui::msgBox(" Please Enter Catalog Item name ");
        return;
    }
    if (ShortDescription.empty()) {
        ui::msgBox(" Please Enter Short Description ");
        return;
    }
    const categories::CurrentRangeState& range = categories::CurrentRange();
    const std::int32_t rangeId = range.CurrentRangeID;
    const core::ShownRow::Fields fields = ProductRowFields(PartNo, ShortDescription, Kind, DbName, X, Y, Z, rangeId);
    // The look for the row and the write under it are one transaction: a
    // delete by another program cannot fall between them.
    dao::Transaction write(db);
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(ProductID)});
    if (!rs.eof()) {
        // The category's ProductCount is left alone here, since the item was counted when its row
        // was added.
        rs.edit();
        shown.write(rs, fields);
    } else if (ProductID != -1) {
        // Shown from a stored row that is gone now: writing it anew would
        // undo the other program's delete unsaid.
        throw core::OwnerGone(core::OwnerGone::Kind::Item, ProductID, std::string(PartNo));
    } else {
        dao::Recordset category =
            db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)});
        // No item is stored under a category that no longer exists.
        if (category.eof())
            throw core::OwnerGone(core::OwnerGone::Kind::Category, rangeId, range.CurrentRangeName);
        // The count rises in the same transaction as the new row, so the two cannot drift apart;
        // DeleteItem lowers it again. A null count is taken as 0, so the first item makes it 1.
        category.edit();
        category.setField("ProductCount",
                          (category.isNull("ProductCount") ? 0 : category.field("ProductCount").toInt()) + 1);
        category.update();
        category.close();
        rs.addNew();
        // The id is taken from the pending new row, before update() stores it.
        ProductID = rs.field("ProductID").toInt();
        shown.write(rs, fields);
    }
    // These two columns bypass the comparison with the shown values and are written on every save,
    // for new and existing rows alike.
    rs.setField("LocationFlag", static_cast<int>(LocationFlag));
    rs.setField("URL", " ");
    rs.update();
    rs.close();
    write.commit();
}

namespace {

core::ShownRow::Fields storedFields(const dao::Recordset& rs, std::initializer_list<const char*> names)
{
    core::ShownRow::Fields out;
    // Without a current row each name still gets an entry, with a null value, so the list has the
    // same shape for a missing row as for a stored one.
    for (const char* name : names)
        out.emplace_back(name, rs.eof() ? dao::Value() : rs.field(name));
    return out;
}

}  // namespace

core::ShownRow::Fields StoredProductFields(const dao::Recordset& rs)
{
    return storedFields(rs, {"PartNo", "ShortDescription", "Kind", "DbName", "RangeID", "X", "Y", "Z"});
}

core::ShownRow::Fields StoredLongFields(const dao::Recordset& rs)
{
    return storedFields(rs, {"LongDescription"});
}

core::ShownRow::Fields StoredPriceFields(const dao::Recordset& rs)
{
    return storedFields(rs, {"Price", "UnitsID"});
}

void SaveLongDescription(dao::Database& db, std::string_view text, std::int32_t ProductID,
                         const core::ShownRow& shown)
{
    dao::Recordset rs =
        db.openRecordset("SELECT * FROM tblLongDescription WHERE ProductID = ?", {dao::Value(ProductID)});
    if (!rs.eof()) {
        rs.edit();
        // No update() follows store() here, whereas write() in the other functions is followed by
        // one; the two calls are not interchangeable.
        shown.store(rs, {{"LongDescription", text}});
        return;
    }
    rs.addNew();
    rs.setField("ProductID", ProductID);
    rs.setField("LongDescription", text);
    rs.update();
}

core::ShownRow::Fields ItemPriceFields(std::string_view typed, std::optional<std::int32_t> UnitsID)
{
    // A shown default is not the item's own price, so Price becomes null for it, just as for an
    // empty box. UnitsID is passed on regardless.
    const bool own = !typed.empty() && !IsShownDefault(typed);
    return {{"Price", own ? dao::Value(StoredPrice(typed)) : dao::Value()},
            {"UnitsID", UnitsID ? dao::Value(*UnitsID) : dao::Value()}};
}

ItemPriceSave SaveItemPrice(dao::Database& db, std::int32_t ProductID, std::string_view typed,
                            std::optional<std::int32_t> UnitsID, const core::ShownRow& shown)
{
    // This comes before the units check, so an item without its own price is never asked for
    // units. An existing price row is not removed here; that is the job of DeleteItemPrice.
    if (typed.empty() || IsShownDefault(typed))
        return ItemPriceSave::NoOwnPrice;
    if (!UnitsID)
        return ItemPriceSave::NeedsUnits;
    // With nothing changed since the values were shown, the table is not even opened, and a row
    // another program has altered meanwhile stays as it is.
    const core::ShownRow::Fields changed = shown.changed(ItemPriceFields(typed, UnitsID));
    if (changed.empty())
        return ItemPriceSave::Saved;
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(ProductID)});
    if (!rs.eof()) {
        rs.edit();
        shown.write(rs, ItemPriceFields(typed, UnitsID));
    } else {
        rs.addNew();
        rs.setField("ProductID", ProductID);
        rs.setField("Price", StoredPrice(typed));
        rs.setField("UnitsID", *UnitsID);
    }
    rs.update();
    return ItemPriceSave::Saved;
}

void DeleteItemPrice(dao::Database& db, std::int32_t ProductID)
{
    // A missing row is no error. Unlike DeleteLongDescription, this takes no shown values and
    // deletes without a comparison.
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblPoductPrice WHERE ProductID = ?", {dao::Value(ProductID)});
    if (!rs.eof())
        rs.deleteRecord();
}

void DeleteLongDescription(dao::Database& db, std::int32_t ProductID, const core::ShownRow& shown)
{
    dao::Recordset rs =
        db.openRecordset("SELECT * FROM tblLongDescription WHERE ProductID = ?", {dao::Value(ProductID)});
    if (rs.eof())
        return;
    if (shown.holds()) {
        // The text emptied is the one shown, or the author is asked first.
        rs.edit();
        // The edit is opened only for this comparison and cancelled before either outcome, so
        // nothing is written and the delete below starts with no edit pending.
        std::vector<core::Clash> clashes = shown.clashes(rs, {{"LongDescription", ""}});
        rs.cancelUpdate();
        if (!clashes.empty())
            throw core::ChangedByOther(shown, std::move(clashes));
    }
    rs.deleteRecord();
}

// ByComponent decides what counts as the same option. Say component 3 has choice 10 stored and
// choice 12 is saved: with ByComponent that row changes to 12, without it a second row is added
// beside the first.
void SaveProductOption(dao::Database& db, std::int32_t ProductID, std::int32_t ChoiceID, std::int16_t ComponentID,
                       std::int32_t RangeID, std::int16_t DefaultFlag, bool ByComponent)
{
    dao::Recordset rs =
        ByComponent ? db.openRecordset("SELECT * FROM tblOptions WHERE ProductID = ? AND ComponentID = ?",
                                       {dao::Value(ProductID), dao::Value(static_cast<int>(ComponentID))})
                    : db.openRecordset(
                          "SELECT * FROM tblOptions WHERE ProductID = ? AND ComponentID = ? AND ChoiceID = ?",
                          {dao::Value(ProductID), dao::Value(static_cast<int>(ComponentID)), dao::Value(ChoiceID)});
    if (rs.eof())
        rs.addNew();
    else
        rs.edit();
    // The key columns are written for existing rows too: a new row needs them all, and a row found
    // by component alone may still hold another ChoiceID.
    rs.setField("ProductID", ProductID);
    rs.setField("ChoiceID", ChoiceID);
    rs.setField("ComponentID", static_cast<int>(ComponentID));
    rs.setField("RangeID", RangeID);
    rs.setField("DefaultFlag", static_cast<int>(DefaultFlag));
    rs.update();
}

}  // namespace orv::items
