// Fuzz target: criteria texts of FindFirst/FindNext, on a recordset whose
// rows hold every column type and a row of Nulls. A Jet error (dao::Error)
// is an answer; any other exception or a crash is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/dbfixture.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view criteria(reinterpret_cast<const char*>(data), size);
    static dao::Recordset rs = fuzz::fuzzDatabase().openRecordset("tblItem", dao::RecordsetType::Snapshot);
    const std::vector<dao::Value> params = fuzz::fuzzParams(criteria);
    try {
        rs.moveFirst();
        if (rs.findFirst(criteria, params))
            while (rs.findNext(criteria, params)) {
            }
    } catch (const dao::Error&) {
    }
    return 0;
}
