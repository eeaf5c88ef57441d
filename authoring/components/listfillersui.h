#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dao/database.h"

class QComboBox;
class QListWidget;

namespace orv::components {

// The fillers of listfillers.h on a window's list box. Each clears the list
// first, except FillChildRangeList for a missing category, which leaves it
// as it was.
void FillProductComponentList(dao::Database& db, QListWidget& list, std::int32_t ProductID);
void FillRangeComponentList(dao::Database& db, QListWidget& list, std::int32_t RangeID);
void FillRangeListByStructure(dao::Database& db, std::string_view Pattern, QListWidget& list);
void FillChildRangeList(dao::Database& db, std::int32_t RangeID, QListWidget& list);

}  // namespace orv::components
