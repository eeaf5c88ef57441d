#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/recordset.h"

namespace orv::core {

// A field's value read as the windows and the logic read it: Null gives ""
// or 0, any other value its text or whole number.
std::string textOf(const dao::Value& value);
std::int32_t intOf(const dao::Value& value);

// The same for a field of the current row of a recordset.
std::string textOf(const dao::Recordset& rs, std::string_view field);
std::int32_t intOf(const dao::Recordset& rs, std::string_view field);

}  // namespace orv::core
