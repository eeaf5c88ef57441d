/*
 * Puts the entries read by the list fillers into Qt list boxes, replacing what they held.
 */
#include "authoring/components/listfillersui.h"

#include <QListWidget>

#include "authoring/components/listfillers.h"
#include "authoring/core/listfill.h"

namespace orv::components {

namespace {

// The entries are an argument, so they are read before the list is cleared; a database error that
// throws leaves the old items standing.
void refill(QListWidget& list, const core::ListEntries& entries)
{
    list.clear();
    core::addEntries(list, entries);
}

}  // namespace

void FillProductComponentList(dao::Database& db, QListWidget& list, std::int32_t ProductID)
{
    refill(list, ProductComponentEntries(db, ProductID));
}

void FillRangeComponentList(dao::Database& db, QListWidget& list, std::int32_t RangeID)
{
    refill(list, RangeComponentEntries(db, RangeID));
}

void FillRangeListByStructure(dao::Database& db, std::string_view Pattern, QListWidget& list)
{
    refill(list, RangeEntriesByStructure(db, Pattern));
}

void FillChildRangeList(dao::Database& db, std::int32_t RangeID, QListWidget& list)
{
    // A category without children still gives a list, an empty one, and so clears the box.
    if (auto entries = ChildRangeEntries(db, RangeID))
        refill(list, *entries);
}

}  // namespace orv::components
