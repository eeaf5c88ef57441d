#pragma once

#include <cstdint>

#include "platform/dao/database.h"

namespace orv::cad {

// The image status of an item: its tblProdImage row, one byte per mark
// (Mapped, Smallimg, Largeimg, Incomplete). The marks tell the batch tools
// which CAD mapping and renders of the item still hold.
//
// Codes:
//   0  a new model was written: all four marks 0;
//   1  the model is mapped: Mapped 1;
//   2  a small image is requested or found: Smallimg 1;
//   3  a large image is requested or found: Largeimg 1;
//   4  the model was written with unmapped components, or the item's
//      components changed: Mapped, Smallimg, Largeimg 0 and Incomplete 1;
//   5  a component's default material changed: Mapped, Smallimg, Largeimg 0.
// Codes 0-3 add the row (all marks 0) when the item has none; 4 and 5 act
// only on an item that already has a row. A code above 5 changes nothing.
// Database errors reach the caller.
void SetProductImageFlag(dao::Database& db, std::int32_t ProductID, std::int16_t Which);

}  // namespace orv::cad
