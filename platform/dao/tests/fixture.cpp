#include "platform/dao/tests/fixture.h"

#include <stdexcept>

namespace orv::dao::testing {

const std::vector<SchemaText>& schemaTexts()
{
    static const std::vector<SchemaText> texts = {
#include "platform/dao/tests/schema_texts.inc"
    };
    return texts;
}

const char* schemaText(std::string_view table)
{
    for (const auto& t : schemaTexts())
        if (table == t.table)
            return t.create;
    throw std::logic_error("no schema text for " + std::string(table));
}

}  // namespace orv::dao::testing
