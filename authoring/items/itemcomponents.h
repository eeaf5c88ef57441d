#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::items {

// The rows of an item's components: its options (tblOptions, one row per
// choice that may fill a component) and the style words attached to one
// component of the item only (TblProdCompStyle). The item editor writes them
// at once, outside the item's save; database errors reach the caller.

// Deletes every option row of the item's component, last row first.
void DeleteComponentOptions(dao::Database& db, std::int32_t ProductID, std::int16_t ComponentID);
// Deletes every style word row of the item's component, last row first.
void DeleteComponentStyles(dao::Database& db, std::int32_t ProductID, std::int16_t ComponentID);

// Attaches a style word to the item's component unless exactly that row
// exists; true when a row was added. One transaction, which first looks for
// the item (core::OwnerGone, with `PartNo`, when another author or program
// deleted it).
bool AttachItemCompStyle(dao::Database& db, std::int32_t ProductID, std::int32_t ComponentID, std::int32_t WordID,
                         std::string_view PartNo = {});
// Detaches it; true when there was a row.
bool DetachItemCompStyle(dao::Database& db, std::int32_t ProductID, std::int32_t ComponentID, std::int32_t WordID);

}  // namespace orv::items
