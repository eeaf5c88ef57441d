#include "platform/dao/tests/fixture.h"

#include <cerrno>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "authoring/schema/tables.h"

namespace orv::dao::testing {

const std::vector<SchemaText>& schemaTexts()
{
    static const std::vector<SchemaText> texts = [] {
        std::vector<SchemaText> all;
        for (const schema::Table t : schema::allTables())
            all.push_back({std::string(schema::tableName(t)), std::string(schema::createText(t))});
        return all;
    }();
    return texts;
}

std::string schemaText(std::string_view table)
{
    for (const auto& t : schemaTexts())
        if (table == t.table)
            return t.create;
    throw std::logic_error("no schema text for " + std::string(table));
}

void addKeywords(Database& db, int count)
{
    Recordset rs = db.openRecordset("tblKeyword");
    for (int id = 1; id <= count; ++id) {
        rs.addNew();
        rs.setField("WordID", id);
        rs.setField("KeyWord", "w" + std::to_string(id));
        rs.setField("WordNum", 10 * id);
        rs.update();
    }
}

}  // namespace orv::dao::testing
