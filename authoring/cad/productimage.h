#pragma once

#include <cstdint>

#include "platform/dao/database.h"

namespace orv::cad {

// The image status of an item: its tblProdImage row, one byte per mark
// (Mapped, Smallimg, Largeimg, Incomplete). The marks tell the batch tools
// which CAD mapping and renders of the item still hold.
//
// Codes this form handles (the CAD link adds the ones that set marks):
//   4  the item's components changed: Mapped, Smallimg, Largeimg 0 and
//      Incomplete 1;
//   5  a component's default material changed: Mapped, Smallimg, Largeimg 0.
// Both act only on an item that already has a row: none is added. A code
// above 5 changes nothing. Database errors reach the caller.
void SetProductImageFlag(dao::Database& db, std::int32_t ProductID, std::int16_t Which);

}  // namespace orv::cad
