/*
 * Reads database values as text or whole numbers, testing for Null before converting; the
 * recordset forms fetch the field and pass it on.
 */
#include "authoring/base/fieldvalues.h"

namespace orv::core {

std::string textOf(const dao::Value& value)
{
    return value.isNull() ? std::string() : value.toText();
}

std::int32_t intOf(const dao::Value& value)
{
    return value.isNull() ? 0 : value.toInt();
}

std::string textOf(const dao::Recordset& rs, std::string_view field)
{
    return textOf(rs.field(field));
}

std::int32_t intOf(const dao::Recordset& rs, std::string_view field)
{
    return intOf(rs.field(field));
}

}  // namespace orv::core
