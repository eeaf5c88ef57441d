#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::cad {

// The MaterialID of the first tblMaterial row whose MaterialName equals the
// name, letter case aside ("00_1Am" finds "00_1AM"); 0 when there is none.
// Database errors reach the caller.
std::int32_t GetMaterialID(dao::Database& db, std::string_view MaterialName);

}  // namespace orv::cad
