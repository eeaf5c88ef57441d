/*
 * Numbers, adds, renames, lists and deletes component names in tblComponentRange. The owner
 * follows from the number alone, which lets callers hold just a ComponentID and ask ComponentOwner
 * for the rest. Adding runs in one transaction in a fixed order: the category's row, the name, the
 * free number, then the new record; commit comes after the write, so the early returns store
 * nothing. Deleting takes the dependent rows first and the record last, also in one transaction.
 */
#include "authoring/components/componentnames.h"

#include "authoring/base/ownergone.h"

namespace orv::components {

namespace {

// Rows go one by one, so this belongs inside the caller's transaction; an error half way would
// otherwise leave part of them deleted.
void deleteRows(dao::Database& db, const std::string& select, const std::vector<dao::Value>& params)
{
    dao::Recordset rs = db.openRecordset(select, params);
    for (; !rs.eof(); rs.moveNext())
        rs.deleteRecord();
}

// The text of a default choice, or the message for its lost rows.
void describeDefault(dao::Database& db, ComponentListRow& row, std::int32_t ChoiceID)
{
    // Materials are tried first because a material's ChoiceID is its MaterialID. On the two
    // lost-row exits the row keeps its "(None)" text and the -1 it was made with, and only the
    // message is filled.
    auto material = db.openRecordset("SELECT ShortDescription FROM tblMaterial WHERE MaterialID = ?",
                                      {dao::Value(ChoiceID)}, dao::RecordsetType::Snapshot);
    if (!material.eof()) {
        row.defaultText = material.isNull("ShortDescription") ? "" : material.field("ShortDescription").toText();
        row.defaultChoiceID = ChoiceID;
        return;
    }
    auto choice = db.openRecordset("SELECT ProductID FROM tblChoices WHERE ChoiceID = ?", {dao::Value(ChoiceID)},
                                   dao::RecordsetType::Snapshot);
    if (choice.eof()) {
        row.lostMessage = "Lost Choice Record " + std::to_string(ChoiceID);
        return;
    }
    const std::int32_t product = choice.isNull("ProductID") ? 0 : choice.field("ProductID").toInt();
    auto item = db.openRecordset("SELECT PartNo FROM tblProduct WHERE ProductID = ?", {dao::Value(product)},
                                 dao::RecordsetType::Snapshot);
    if (item.eof()) {
        row.lostMessage = "Lost Catalog item Record for Choice " + std::to_string(ChoiceID);
        return;
    }
    row.defaultText = item.isNull("PartNo") ? "" : item.field("PartNo").toText();
    row.defaultChoiceID = ChoiceID;
}

}  // namespace

std::int32_t ComponentOwner(std::int32_t ComponentID, std::int32_t TopRangeID)
{
    // 255 still belongs to the category and 256 is the first catalogue-wide number.
    return ComponentID > LastCategoryComponent ? 0 : TopRangeID;
}

std::optional<std::int32_t> NextComponentID(dao::Database& db, std::int32_t owner)
{
    // With owner 0 and the numbers 256, 257 and 259 in use, offset is 255 and n climbs to 3; 259
    // differs from 255 + 3, the loop stops and 258 is returned. The walk depends on the ORDER BY:
    // unsorted rows would show gaps that are not there.
    const std::int32_t offset = owner == 0 ? LastCategoryComponent : 0;
    auto rs = db.openRecordset("SELECT ComponentID FROM tblComponentRange WHERE RangeID = ? ORDER BY ComponentID",
                               {dao::Value(owner)}, dao::RecordsetType::Snapshot);
    std::int32_t n = 1;
    for (; !rs.eof(); rs.moveNext()) {
        if (rs.isNull("ComponentID") || rs.field("ComponentID").toInt() != offset + n)
            break;
        ++n;
    }
    // n is one past the last number of the unbroken run, so 256 means that all 255 places are
    // taken.
    if (n > LastCategoryComponent)
        return std::nullopt;
    return offset + n;
}

std::vector<ComponentListRow> ListComponents(dao::Database& db, std::int32_t TopRangeID)
{
    std::vector<ComponentListRow> out;
    auto rs = db.openRecordset(
        "SELECT RangeID, ComponentID, Description FROM tblComponentRange WHERE RangeID = 0 OR RangeID = ? "
        "ORDER BY Description, ComponentID",
        {dao::Value(TopRangeID)}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        ComponentListRow row;
        row.ComponentID = rs.field("ComponentID").toInt();
        row.text = rs.isNull("Description") ? "" : rs.field("Description").toText();
        if (!rs.isNull("RangeID") && rs.field("RangeID").toInt() == 0)
            row.text += CatalogueWideMark;
        // Only the first offer marked default counts.
        auto offers = db.openRecordset(
            "SELECT ChoiceID, DefaultFlag FROM tblMaterialForRange WHERE (RangeID = 0 OR RangeID = ?) AND "
            "ComponentID = ?",
            {dao::Value(TopRangeID), dao::Value(row.ComponentID)}, dao::RecordsetType::Snapshot);
        for (; !offers.eof(); offers.moveNext()) {
            if (!offers.isNull("DefaultFlag") && offers.field("DefaultFlag").toInt() == 1) {
                describeDefault(db, row, offers.isNull("ChoiceID") ? 0 : offers.field("ChoiceID").toInt());
                break;
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

bool ComponentNameTaken(dao::Database& db, std::int32_t owner, std::string_view name, std::int32_t exceptID)
{
    auto rs = db.openRecordset(
        "SELECT ComponentID FROM tblComponentRange WHERE RangeID = ? AND Description = ? AND ComponentID <> ?",
        {dao::Value(owner), dao::Value(name), dao::Value(exceptID)}, dao::RecordsetType::Snapshot);
    return !rs.eof();
}

AddedComponent AddComponentRecord(dao::Database& db, std::int32_t owner, std::string_view name,
                                  std::string_view ownerName)
{
    dao::Transaction transaction(db);
    // A category's component is written only while the category's row is
    // there, looked for in this transaction.
    if (owner != 0)
        core::RequireCategoryRow(db, owner, ownerName);
    // -1 is no ComponentID that NextComponentID hands out, so no component is exempt from the
    // comparison.
    if (ComponentNameTaken(db, owner, name, -1))
        return {ComponentChange::NameTaken, 0};
    const std::optional<std::int32_t> id = NextComponentID(db, owner);
    if (!id)
        return {ComponentChange::OwnerFull, 0};
    auto rs = db.openRecordset("tblComponentRange");
    rs.addNew();
    rs.setField("RangeID", owner);
    rs.setField("ComponentID", *id);
    rs.setField("Description", name);
    rs.update();
    transaction.commit();
    return {ComponentChange::Done, *id};
}

ComponentChange RenameComponentRecord(dao::Database& db, std::int32_t owner, std::int32_t ComponentID,
                                      std::string_view name)
{
    dao::Transaction transaction(db);
    // The component's own number is exempt; otherwise a change of letter case would collide with
    // the name it already has.
    if (ComponentNameTaken(db, owner, name, ComponentID))
        return ComponentChange::NameTaken;
    auto rs = db.openRecordset("SELECT * FROM tblComponentRange WHERE RangeID = ? AND ComponentID = ?",
                               {dao::Value(owner), dao::Value(ComponentID)});
    if (rs.eof())
        return ComponentChange::RecordLost;
    rs.edit();
    rs.setField("Description", name);
    rs.update();
    transaction.commit();
    return ComponentChange::Done;
}

void DeleteComponentRecords(dao::Database& db, std::int32_t ComponentID, std::int32_t RangeID)
{
    // The values stand in the order of the placeholders in all four statements below, owner first,
    // although the owner column is called EntityID in tblComponentKeywords. As the two number
    // ranges don't overlap, asking for 0 or RangeID still picks out the rows of one component.
    const std::vector<dao::Value> key = {dao::Value(RangeID), dao::Value(ComponentID)};
    dao::Transaction transaction(db);
    deleteRows(db, "SELECT * FROM tblComponentKeywords WHERE (EntityID = 0 OR EntityID = ?) AND ComponentID = ?",
               key);
    deleteRows(db, "SELECT * FROM tblMaterialForRange WHERE (RangeID = 0 OR RangeID = ?) AND ComponentID = ?", key);
    deleteRows(db, "SELECT * FROM tblOptions WHERE (RangeID = 0 OR RangeID = ?) AND ComponentID = ?", key);
    deleteRows(db, "SELECT * FROM tblComponentRange WHERE (RangeID = 0 OR RangeID = ?) AND ComponentID = ?", key);
    transaction.commit();
}

}  // namespace orv::components
