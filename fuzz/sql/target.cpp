// Fuzz target: the SQL dialect, through the database layer's public calls.
// The input is one statement. It is opened as a recordset (whose rows are
// read) and run as DDL inside a transaction that is rolled back, so every
// input meets the same database. A Jet error (dao::Error) is an answer; any
// other exception or a crash is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/dbfixture.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    dao::Database& db = fuzz::fuzzDatabase();
    const std::vector<dao::Value> params = fuzz::fuzzParams(sql);
    try {
        dao::Recordset rs = db.openRecordset(sql, params, dao::RecordsetType::Snapshot);
        for (int row = 0; row < 100 && !rs.eof(); ++row, rs.moveNext())
            for (const std::string& name : rs.fieldNames())
                (void)rs.field(name);
    } catch (const dao::Error&) {
    }
    try {
        dao::Transaction t(db);
        db.execute(sql);
    } catch (const dao::Error&) {
    }
    return 0;
}
