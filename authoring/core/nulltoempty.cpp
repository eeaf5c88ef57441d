/*
 * Replaces a Null field value with an empty text value.
 */
#include "authoring/core/nulltoempty.h"

namespace orv::core {

dao::Value NullToEmpty(const dao::Value& value)
{
    return value.isNull() ? dao::Value(std::string()) : value;
}

}  // namespace orv::core
