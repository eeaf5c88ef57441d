#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"

namespace orv::utilities {

// The pricing units of a catalogue (tblUnitsForPriceing), which item prices
// (tblPoductPrice) and category default prices (tblRangePrice) name by
// UnitsID. Database errors are thrown.

struct PriceUnit {
    std::int32_t UnitsID = 0;
    std::string UnitsDescription;
};

// Every unit, by UnitsDescription.
std::vector<PriceUnit> PriceUnits(dao::Database& db);

// The smallest UnitsID from 1 up that none of the listed units has.
std::int32_t NextFreeUnitsId(const std::vector<std::int32_t>& listed);

// True when an item price or a category default price uses the unit.
bool PriceUnitInUse(dao::Database& db, std::int32_t UnitsID);

// Stores a unit's text: the row of UnitsID when editing, else a new row
// under UnitsID. Refused (nothing written) when the edited row is gone or
// the new id is taken.
enum class UnitStored { Stored, Gone, Taken };
UnitStored StorePriceUnit(dao::Database& db, bool editing, std::int32_t UnitsID, std::string_view text);

// Removes a unit's row (nothing when there is none). The caller has asked
// PriceUnitInUse.
void DeletePriceUnit(dao::Database& db, std::int32_t UnitsID);

}  // namespace orv::utilities
