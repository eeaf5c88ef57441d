/*
 * Reads and changes the offers of a component, the tblMaterialForRange rows that tie a ComponentID
 * to a ChoiceID under owner 0 or a category. The listing routines join those rows to tblChoices
 * and, for materials, to tblMaterial, whose MaterialID is the ChoiceID itself. The changing
 * routines write the offer row and then call the matching item-option routine, so that items
 * already using the component follow. WordChoice, CategoryChoice and ItemChoice turn a word,
 * category or item into a ChoiceID by lookup and, failing that, by adding a row; that id is what
 * OfferChoiceForComponent takes.
 */
#include "authoring/components/componentchoices.h"

#include "authoring/components/materialscode.h"

namespace orv::components {

namespace {

// Null reads as 0, which the callers treat as "none", so an empty id column behaves like one that
// names nothing.
std::int32_t intOr0(const dao::Recordset& rs, const char* name)
{
    return rs.isNull(name) ? 0 : rs.field(name).toInt();
}

// The SQL must hold exactly one placeholder, for the key. A missing row gives nullopt and a Null
// column an empty text, so a caller can tell a lost record from an unnamed one.
std::optional<std::string> firstText(dao::Database& db, const char* sql, std::int32_t key, const char* column)
{
    dao::Recordset rs = db.openRecordset(sql, {dao::Value(key)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    return rs.isNull(column) ? std::string() : rs.field(column).toText();
}

}  // namespace

std::vector<MaterialOffer> ComponentMaterialOffers(dao::Database& db, std::int32_t ComponentID, std::int32_t owner)
{
    std::vector<MaterialOffer> out;
    // No ChoiceFlag is tested: the join on MaterialID = ChoiceID drops every choice that is not a
    // material. The parameters follow the question marks, owner before ComponentID.
    dao::Recordset rs = db.openRecordset(
        "SELECT tblMaterial.MaterialID AS MaterialID, tblMaterial.ShortDescription AS ShortDescription "
        "FROM (tblMaterialForRange INNER JOIN tblChoices ON tblMaterialForRange.ChoiceID = tblChoices.ChoiceID) "
        "INNER JOIN tblMaterial ON tblMaterial.MaterialID = tblChoices.ChoiceID "
        "WHERE (tblMaterialForRange.RangeID = 0 OR tblMaterialForRange.RangeID = ?) "
        "AND tblMaterialForRange.ComponentID = ?",
        {dao::Value(owner), dao::Value(ComponentID)}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.push_back({intOr0(rs, "MaterialID"),
                       rs.isNull("ShortDescription") ? std::string() : rs.field("ShortDescription").toText()});
    return out;
}

std::vector<ChoiceOffer> ComponentOtherOffers(dao::Database& db, std::int32_t ComponentID, std::int32_t owner)
{
    std::vector<ChoiceOffer> out;
    // A row whose ChoiceFlag is Null fails the <> 1 test as well and is not listed.
    dao::Recordset rs = db.openRecordset(
        "SELECT tblChoices.ChoiceID AS ChoiceID, tblChoices.ChoiceFlag AS ChoiceFlag, tblChoices.RangeID AS RangeID, "
        "tblChoices.ProductID AS ProductID, tblChoices.SpecificProductKeyword AS SpecificProductKeyword "
        "FROM tblMaterialForRange INNER JOIN tblChoices ON tblMaterialForRange.ChoiceID = tblChoices.ChoiceID "
        "WHERE (tblMaterialForRange.RangeID = 0 OR tblMaterialForRange.RangeID = ?) "
        "AND tblChoices.ChoiceFlag <> 1 AND tblMaterialForRange.ComponentID = ?",
        {dao::Value(owner), dao::Value(ComponentID)}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.push_back({intOr0(rs, "ChoiceID"), static_cast<std::int16_t>(intOr0(rs, "ChoiceFlag")),
                       intOr0(rs, "RangeID"), intOr0(rs, "ProductID"), intOr0(rs, "SpecificProductKeyword")});
    return out;
}

// An offer under RangeID 0 counts as present for a category owner too, so no second row is added
// beside it.
bool OfferChoiceForComponent(dao::Database& db, std::int32_t owner, std::int32_t ChoiceID,
                             std::int32_t ComponentID)
{
    {
        dao::Recordset rs = db.openRecordset(
            "SELECT ChoiceID FROM tblMaterialForRange WHERE ComponentID = ? AND ChoiceID = ? "
            "AND (RangeID = 0 OR RangeID = ?)",
            {dao::Value(ComponentID), dao::Value(ChoiceID), dao::Value(owner)}, dao::RecordsetType::Snapshot);
        if (!rs.eof())
            return false;
    }
    {
        dao::Recordset offers = db.openRecordset("tblMaterialForRange");
        offers.addNew();
        offers.setField("RangeID", owner);
        offers.setField("ChoiceID", ChoiceID);
        offers.setField("ComponentID", ComponentID);
        offers.setField("DefaultFlag", 0);
        offers.update();
    }
    AddChoiceToItemOptions(db, owner, ChoiceID, ComponentID);
    return true;
}

bool MakeDefaultOffer(dao::Database& db, std::int32_t ComponentID, std::int32_t owner, std::int32_t ChoiceID)
{
    // Opened without the Snapshot type that the reading routines use, because the rows are edited
    // in place.
    dao::Recordset rs = db.openRecordset(
        "SELECT * FROM tblMaterialForRange WHERE ComponentID = ? AND (RangeID = 0 OR RangeID = ?)",
        {dao::Value(ComponentID), dao::Value(owner)});
    if (rs.eof())
        return false;
    for (; !rs.eof(); rs.moveNext()) {
        const std::int32_t choice = intOr0(rs, "ChoiceID");
        // The two tests stay separate and in this order. With offer 12 as default and ChoiceID 15,
        // row 12 loses the flag and row 15 gets it; when 15 is the default already, its row is
        // cleared and then set again.
        if (intOr0(rs, "DefaultFlag") == 1) {
            rs.edit();
            rs.setField("DefaultFlag", 0);
            rs.update();
            ClearOptionDefault(db, ComponentID, owner, choice);
        }
        if (choice == ChoiceID) {
            rs.edit();
            rs.setField("DefaultFlag", 1);
            rs.update();
            SetOptionDefault(db, ComponentID, owner, choice);
        }
    }
    return true;
}

std::optional<std::string> KeywordText(dao::Database& db, std::int32_t WordID)
{
    return firstText(db, "SELECT KeyWord FROM tblKeyword WHERE WordID = ?", WordID, "KeyWord");
}

std::optional<std::string> CategoryDescription(dao::Database& db, std::int32_t RangeID)
{
    return firstText(db, "SELECT Description FROM tblSubRange WHERE RangeID = ?", RangeID, "Description");
}

std::optional<std::string> ItemPartNo(dao::Database& db, std::int32_t ProductID)
{
    return firstText(db, "SELECT PartNo FROM tblProduct WHERE ProductID = ?", ProductID, "PartNo");
}

namespace {

// 0 stands for "no row", and the callers below add a choice on it, so a ChoiceID of 0 can't be
// reported as found.
std::int32_t firstChoice(dao::Database& db, const char* sql, std::int32_t key)
{
    dao::Recordset rs = db.openRecordset(sql, {dao::Value(key)}, dao::RecordsetType::Snapshot);
    return rs.eof() ? 0 : intOr0(rs, "ChoiceID");
}

}  // namespace

std::int32_t WordChoice(dao::Database& db, std::int32_t WordID)
{
    if (const std::int32_t found =
            firstChoice(db, "SELECT ChoiceID FROM tblChoices WHERE SpecificProductKeyword = ?", WordID))
        return found;
    // The last argument carries a WordID here and a ProductID in ItemChoice; the flag passed first
    // tells which.
    return AddChoiceRecord(db, ChoiceProductWord, 0, 0, WordID);
}

std::int32_t CategoryChoice(dao::Database& db, std::int32_t RangeID)
{
    if (const std::int32_t found =
            firstChoice(db, "SELECT ChoiceID FROM tblChoices WHERE RangeID = ? AND ManufacturerID = 0", RangeID))
        return found;
    return AddChoiceRecord(db, ChoiceItems, 0, RangeID, 0);
}

std::int32_t ItemChoice(dao::Database& db, std::int32_t ProductID)
{
    if (const std::int32_t found =
            firstChoice(db, "SELECT ChoiceID FROM tblChoices WHERE ProductID = ? AND ManufacturerID = 0", ProductID))
        return found;
    return AddChoiceRecord(db, ChoiceItems, 0, 0, ProductID);
}

core::ListEntries AlternativeItemsOf(dao::Database& db, std::int32_t RangeID)
{
    constexpr std::int32_t LastPlainKind = 11;
    core::ListEntries out;
    // An item with a Null Kind fails the comparison and is left out.
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblProduct WHERE RangeID = ? AND Kind <= ?",
                                         {dao::Value(RangeID), dao::Value(LastPlainKind)},
                                         dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs.isNull("PartNo") ? std::string() : rs.field("PartNo").toText(), intOr0(rs, "ProductID")});
    return out;
}

}  // namespace orv::components
