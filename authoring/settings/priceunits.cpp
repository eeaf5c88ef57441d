/*
 * Keeps the table of pricing units: lists, adds, changes and deletes its rows, and finds out
 * whether prices still use one. An id from NextFreeUnitsId is only free in the list it was given,
 * so StorePriceUnit looks in the table again before adding. DeletePriceUnit does not look at the
 * prices itself, so PriceUnitInUse has to be asked first.
 */
#include "authoring/settings/priceunits.h"

#include <algorithm>

#include "authoring/base/fieldvalues.h"

namespace orv::utilities {

std::vector<PriceUnit> PriceUnits(dao::Database& db)
{
    std::vector<PriceUnit> units;
    for (dao::Recordset rs = db.openRecordset("SELECT * FROM tblUnitsForPriceing ORDER BY UnitsDescription",
                                              dao::RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
        units.push_back({core::intOf(rs, "UnitsID"), core::textOf(rs, "UnitsDescription")});
    return units;
}

std::int32_t NextFreeUnitsId(const std::vector<std::int32_t>& listed)
{
    std::int32_t id = 1;
    // Ids 1, 2 and 4 give 3, and an empty list gives 1; the order of the list does not matter.
    while (std::find(listed.begin(), listed.end(), id) != listed.end())
        ++id;
    return id;
}

bool PriceUnitInUse(dao::Database& db, std::int32_t UnitsID)
{
    for (const char* sql : {"SELECT UnitsID FROM tblPoductPrice WHERE UnitsID = ?",
                            "SELECT UnitsID FROM tblRangePrice WHERE UnitsID = ?"})
        if (!db.openRecordset(sql, {UnitsID}, dao::RecordsetType::Snapshot).eof())
            return true;
    return false;
}

UnitStored StorePriceUnit(dao::Database& db, bool editing, std::int32_t UnitsID, std::string_view text)
{
    // One query serves both cases: its row is the one to edit, or the sign that the new id is
    // taken.
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblUnitsForPriceing WHERE UnitsID = ?", {UnitsID});
    if (editing) {
        if (rs.eof())
            return UnitStored::Gone;
        rs.edit();
    } else {
        if (!rs.eof())
            return UnitStored::Taken;
        rs.addNew();
        rs.setField("UnitsID", UnitsID);
    }
    rs.setField("UnitsDescription", std::string(text));
    rs.update();
    return UnitStored::Stored;
}

void DeletePriceUnit(dao::Database& db, std::int32_t UnitsID)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblUnitsForPriceing WHERE UnitsID = ?", {UnitsID});
    if (!rs.eof())
        rs.deleteRecord();
}

}  // namespace orv::utilities
