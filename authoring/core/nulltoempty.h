#pragma once

#include "platform/dao/value.h"

namespace orv::core {

// A field's value with Null turned into an empty text; any other value is
// returned unchanged, of its own kind.
dao::Value NullToEmpty(const dao::Value& value);

}  // namespace orv::core
