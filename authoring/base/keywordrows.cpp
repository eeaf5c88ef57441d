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
    keywords.setField("WordID", db.stepCounter("WordID"));
    try {
        keywords.update();
        return;
    } catch (const dao::Error& e) {
        if (e.number() != dao::errc::DuplicateKey)
            throw;
    }
    // The counter lags behind the ids in use (rows added with ids of their
    // own, a dictionary copied in): the row takes the highest id + 1 and the
    // counter moves past it, together.
    dao::Transaction transaction(db);
    std::int32_t highest = 0;
    {
        auto max = db.openRecordset("SELECT MAX(WordID) AS Highest FROM tblKeyword", dao::RecordsetType::Snapshot);
        if (!max.eof() && !max.isNull("Highest"))
            highest = max.field("Highest").toInt();
    }
    keywords.setField("WordID", highest + 1);
    keywords.update();
    auto counter = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value("WordID")});
    counter.edit();
    counter.setField("IntVal", highest + 2);
    counter.update();
    transaction.commit();
}

}  // namespace orv::core
