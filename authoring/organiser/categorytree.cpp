/*
 * Reads the category tree, its items and their picture details from the catalogue database. Each
 * query function works on the handle it is given and returns copied rows, so results stay valid
 * after the recordset is gone. A category's place is coded in Structure, two characters a level
 * joined by dots, and children are found by matching that code. Lookups that can miss return an
 * empty optional, while lists come back empty.
 */
#include "authoring/organiser/categorytree.h"

#include <algorithm>

#include "authoring/base/fieldvalues.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/paths/paths.h"

namespace orv::organiser {

namespace {

using core::intOf;
using core::textOf;

// Reads the row the recordset stands on, so the caller must have checked eof() first. The values
// follow the member order of ItemRow.
ItemRow itemOf(const dao::Recordset& rs)
{
    return {intOf(rs, "ProductID"), textOf(rs, "DbName"), textOf(rs, "PartNo"), textOf(rs, "ShortDescription"),
            intOf(rs, "Kind")};
}

}  // namespace

// Puts each LIKE wildcard in brackets so that it matches only itself: "A#1" becomes "A[#]1".
std::string LikeLiteral(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '?' || c == '*' || c == '#' || c == '[') {
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<CategoryNodeRow> ChildCategories(dao::Database& db, std::string_view parentCode)
{
    const std::string pattern = parentCode.empty() ? std::string("??") : LikeLiteral(parentCode) + ".??";
    std::vector<CategoryNodeRow> rows;
    for (auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE Structure LIKE ? ORDER BY Description",
                                    {dao::Value(pattern)}, dao::RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
        rows.push_back({intOf(rs, "RangeID"), textOf(rs, "Structure"), textOf(rs, "Description"),
                        intOf(rs, "SubRangeCount")});
    return rows;
}

std::optional<std::int32_t> ParentOf(dao::Database& db, std::int32_t RangeID)
{
    auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(RangeID)},
                               dao::RecordsetType::Snapshot);
    // No such category is kept apart from a category whose stored ParentID is 0.
    if (rs.eof())
        return std::nullopt;
    return intOf(rs, "ParentID");
}

std::vector<ItemRow> ItemsOf(dao::Database& db, std::int32_t RangeID, ItemOrder order)
{
    // A column name cannot be bound as a parameter, so the order picks one of three fixed
    // statements, with PartNo as the default.
    const char* select = "SELECT * FROM tblProduct WHERE RangeID = ? ORDER BY PartNo";
    if (order == ItemOrder::ShortDescription)
        select = "SELECT * FROM tblProduct WHERE RangeID = ? ORDER BY ShortDescription";
    else if (order == ItemOrder::EntryOrder)
        select = "SELECT * FROM tblProduct WHERE RangeID = ? ORDER BY ProductID";
    std::vector<ItemRow> items;
    for (auto rs = db.openRecordset(select, {dao::Value(RangeID)}, dao::RecordsetType::Snapshot); !rs.eof();
         rs.moveNext())
        items.push_back(itemOf(rs));
    return items;
}

// Entry order also shows the PartNo. The result refers into the item and must not outlive it.
const std::string& ListText(const ItemRow& item, ItemOrder order)
{
    return order == ItemOrder::ShortDescription ? item.ShortDescription : item.PartNo;
}

std::optional<std::string> CategoryDirectory(dao::Database& db, std::int32_t RangeID)
{
    auto rs = db.openRecordset("SELECT * from tblSubRange INNER JOIN tblRangeLocation ON tblSubRange.LocationID = "
                               "tblRangeLocation.LocationID WHERE tblSubRange.RangeID = ?",
                               {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
    // The inner join also gives no row when the category exists but its location record does not.
    if (rs.eof())
        return std::nullopt;
    std::string path = textOf(rs, "Path");
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    return path;
}

std::optional<std::string> SmallPicturePath(const std::string& directory, const ItemRow& item)
{
    const std::string name = item.DbName + (item.Kind == MaterialKind ? "m.jpg" : ".jpg");
    // DbName is tested by itself because name is never empty: it would still be ".jpg". Whether
    // the picture exists is not checked.
    if (item.DbName.empty() || !paths::isSafeComponent(name))
        return std::nullopt;
    return directory + "\\small\\" + name;
}

std::optional<Rgb> MaterialColour(dao::Database& db, std::string_view DbName)
{
    // The material is stored under the item's DbName with a capital M added, so "Oak" is looked up
    // as "OakM".
    auto material = db.openRecordset("SELECT * FROM tblMaterial WHERE MaterialName = ?",
                                      {dao::Value(std::string(DbName) + "M")}, dao::RecordsetType::Snapshot);
    if (material.eof())
        return std::nullopt;
    auto colour = db.openRecordset("SELECT * from tblColour WHERE MaterialID = ? AND AmbDifSpec = 1",
                                   {material.field("MaterialID")}, dao::RecordsetType::Snapshot);
    if (colour.eof())
        return std::nullopt;
    // Stored values outside 0 to 255 are moved to the nearer end, so 300 becomes 255 and -5
    // becomes 0.
    auto channel = [&](const char* name) { return std::clamp(intOf(colour, name), 0, 255); };
    return Rgb{channel("Red"), channel("Green"), channel("Blue")};
}

}  // namespace orv::organiser
