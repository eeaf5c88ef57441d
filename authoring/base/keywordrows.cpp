#include "authoring/base/keywordrows.h"

namespace orv::core {

void StoreNewKeyword(dao::Database& db, dao::Recordset& keywords)
{
    try {
        keywords.update();
        return;
    } catch (const dao::Error& e) {
        if (e.number() != dao::errc::NullInKey)
            throw;
    }
    const std::int32_t wordId = db.stepCounter("WordID");
    keywords.setField("WordID", wordId);
    keywords.update();
}

}  // namespace orv::core
