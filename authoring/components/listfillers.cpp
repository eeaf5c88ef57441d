/*
 * Reads components and categories from the database and turns each row into a list entry of text
 * and id. The two component fillers build their text with one helper, so catalogue-wide components
 * look the same in both. ChildRangeEntries looks up a category's code and hands the search to
 * RangeEntriesByStructure. Apart from the missing-category message, nothing here touches a window.
 */
#include "authoring/components/listfillers.h"

#include <string>

#include "platform/dao/error.h"
#include "platform/ui/prompter.h"

namespace orv::components {

namespace {

// A null RangeID gets no mark, only a stored 0 does: "Hinge" with RangeID 0 gives "Hinge **", with
// RangeID 12 plain "Hinge".
std::string componentName(const dao::Recordset& rs)
{
    std::string name = rs.isNull("Description") ? std::string() : rs.field("Description").toText();
    if (!rs.isNull("RangeID") && rs.field("RangeID").toInt() == 0)
        name += " **";
    return name;
}

}  // namespace

core::ListEntries ProductComponentEntries(dao::Database& db, std::int32_t ProductID)
{
    dao::Recordset rs = db.openRecordset(
        "SELECT tblComponentRange.Description, tblComponentRange.ComponentID, tblComponentRange.RangeID "
        "FROM tblOptions INNER JOIN tblComponentRange ON (tblOptions.RangeID = tblComponentRange.RangeID) "
        "AND (tblOptions.ComponentID = tblComponentRange.ComponentID) "
        "WHERE tblOptions.ProductID = ? ORDER BY tblComponentRange.Description",
        {dao::Value(ProductID)}, dao::RecordsetType::Snapshot);
    core::ListEntries out;
    std::optional<std::int32_t> last;
    for (; !rs.eof(); rs.moveNext()) {
        const std::int32_t id = rs.field("ComponentID").toInt();
        // The join yields one row per option, so a component with three choices comes three times.
        // An unset last equals no id, so the first row is kept; ids 4, 4, 7 give 4, 7.
        if (last == id)
            continue;
        last = id;
        out.push_back({componentName(rs), id});
    }
    return out;
}

core::ListEntries RangeComponentEntries(dao::Database& db, std::int32_t RangeID)
{
    // Declared outside the try block so that the rows read before an error survive it.
    core::ListEntries out;
    try {
        dao::Recordset rs = db.openRecordset(
            "SELECT Description, ComponentID, RangeID FROM tblComponentRange WHERE RangeID = 0 OR RangeID = ? "
            "ORDER BY Description",
            {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out.push_back({componentName(rs), rs.field("ComponentID").toInt()});
    } catch (const dao::Error&) {
        // The list keeps what was read.
    }
    return out;
}

core::ListEntries RangeEntriesByStructure(dao::Database& db, std::string_view Pattern)
{
    dao::Recordset rs = db.openRecordset("SELECT Description, RangeID FROM tblSubRange WHERE Structure LIKE ?",
                                         {dao::Value(Pattern)}, dao::RecordsetType::Snapshot);
    core::ListEntries out;
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs.isNull("Description") ? std::string() : rs.field("Description").toText(),
                       rs.field("RangeID").toInt()});
    return out;
}

std::optional<core::ListEntries> ChildRangeEntries(dao::Database& db, std::int32_t RangeID)
{
    dao::Recordset rs = db.openRecordset("SELECT Structure FROM tblSubRange WHERE RangeID = ?",
                                         {dao::Value(RangeID)}, dao::RecordsetType::Snapshot);
    if (rs.eof()) {
        ui::msgBox("Lost Category Record");
        return std::nullopt;
    }
    const std::string code = rs.isNull("Structure") ? std::string() : rs.field("Structure").toText();
    return RangeEntriesByStructure(db, code + ".??");
}

}  // namespace orv::components
