/*
 * Keeps the publishing sets and their exclusions in two tables, where the presence of a row, not a
 * flag, says that a category is left out. The reading functions use snapshots; the changing ones
 * open a transaction, do their work through recordsets and commit last, so leaving before the
 * commit stores nothing. Excluding a branch walks the category tree depth first, one category at a
 * time.
 */
#include "authoring/organiser/publishingsets.h"

#include <set>
#include <utility>

#include "authoring/base/fieldvalues.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"

namespace orv::organiser {

namespace {

using core::intOf;
using core::textOf;

bool hasTable(dao::Database& db, schema::Table table)
{
    return db.tableDef(schema::tableName(table)).has_value();
}

void setOne(dao::Database& db, std::int32_t RangeID, std::int32_t PubSetId, bool Exclude)
{
    // setBranch also passes the whole catalogue through here before it goes on to the children, so
    // this return is what keeps a row for 0 from being written.
    if (RangeID == 0)
        return;
    auto rows = db.openRecordset("SELECT * FROM tblRangeXPubset WHERE RangeID = ? AND PubSetId = ?",
                                 {dao::Value(RangeID), dao::Value(PubSetId)});
    // Asking for the state that already holds changes nothing, so excluding a category twice does
    // not add a second row.
    if (Exclude && rows.eof()) {
        rows.addNew();
        rows.setField("RangeID", RangeID);
        rows.setField("PubSetId", PubSetId);
        rows.update();
    } else if (!Exclude && !rows.eof()) {
        rows.deleteRecord();
    }
}

void setBranch(dao::Database& db, std::int32_t RangeID, std::int32_t PubSetId, bool Exclude,
               std::set<std::int32_t>& visited)
{
    // The set is shared by the whole walk: with links 5 to 6 to 5, the second 5 is already in it
    // and the walk turns back.
    if (!visited.insert(RangeID).second)
        return;
    setOne(db, RangeID, PubSetId, Exclude);
    // The ids are collected first, so that the recordset of this level is closed before the deeper
    // levels are read and written.
    std::vector<std::int32_t> children;
    for (auto rs = db.openRecordset("SELECT RangeID FROM tblSubRange WHERE ParentID = ?", {dao::Value(RangeID)},
                                    dao::RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
        children.push_back(intOf(rs, "RangeID"));
    for (std::int32_t child : children)
        setBranch(db, child, PubSetId, Exclude, visited);
}

}  // namespace

std::vector<PublishingSet> PublishingSets(dao::Database& db)
{
    std::vector<PublishingSet> sets;
    for (auto rs = db.openRecordset("SELECT * FROM tblPublishingSets ORDER by SetName", dao::RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
        sets.push_back({intOf(rs, "PubSetId"), textOf(rs, "SetName")});
    return sets;
}

bool IsExcluded(dao::Database& db, std::int32_t RangeID, std::int32_t PubSetId)
{
    return !db.openRecordset("SELECT * FROM tblRangeXPubset WHERE RangeID = ? AND PubSetId = ?",
                             {dao::Value(RangeID), dao::Value(PubSetId)}, dao::RecordsetType::Snapshot)
                .eof();
}

void SetPubSetExclusion(dao::Database& db, std::int32_t RangeID, std::int32_t PubSetId, bool Exclude,
                        bool WithSubCategories)
{
    dao::Transaction tx(db);
    if (WithSubCategories) {
        std::set<std::int32_t> visited;
        setBranch(db, RangeID, PubSetId, Exclude, visited);
    } else {
        setOne(db, RangeID, PubSetId, Exclude);
    }
    tx.commit();
}

NewSet CreatePublishingSet(dao::Database& db, std::string_view name)
{
    NewSet made;
    if (name.empty()) {
        made.problem = NewSetProblem::NameEmpty;
        return made;
    }
    dao::Transaction tx(db);
    // The tables must exist before the search for the name, which reads tblPublishingSets.
    for (schema::Table table : {schema::Table::tblRangeXPubset, schema::Table::tblPublishingSets}) {
        if (!hasTable(db, table))
            db.execute(schema::createText(table));
    }
    // One recordset does two jobs: it finds a name in use, and when it is empty it takes the new
    // row.
    auto sets = db.openRecordset("SELECT * FROM tblPublishingSets WHERE SetName = ?", {dao::Value(std::string(name))});
    if (!sets.eof()) {
        made.problem = NewSetProblem::NameInUse;
        return made;
    }
    // The number is taken after the name has passed and inside the transaction, so a refused name
    // uses up no id.
    const std::int32_t id = schema::Params(db).take(schema::params::PublishingSetNo);
    sets.addNew();
    sets.setField("PubSetId", id);
    sets.setField("SetName", std::string(name));
    sets.setField("SeekmillState", 0);
    sets.update();
    tx.commit();
    made.NewSetId = id;
    return made;
}

void DeletePublishingSet(dao::Database& db, std::int32_t PubSetId)
{
    dao::Transaction tx(db);
    // The exclusions go first, then the set they refer to.
    const std::pair<schema::Table, const char*> tables[] = {
        {schema::Table::tblRangeXPubset, "SELECT * FROM tblRangeXPubset WHERE PubSetId = ?"},
        {schema::Table::tblPublishingSets, "SELECT * FROM tblPublishingSets WHERE PubSetId = ?"},
    };
    for (const auto& [table, select] : tables) {
        if (!hasTable(db, table))
            continue;
        for (auto rs = db.openRecordset(select, {dao::Value(PubSetId)}); !rs.eof(); rs.moveNext())
            rs.deleteRecord();
    }
    tx.commit();
}

}  // namespace orv::organiser
