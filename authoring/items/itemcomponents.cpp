/*
 * Adds and removes the option and style word rows of an item's components. The two bulk deletes
 * hand their statement to one helper that empties a record set from its end, while attach and
 * detach find their row through one shared query on item, component and word. Attaching opens its
 * own transaction; the deletes open none, so a caller that needs several of them to stand or fall
 * together has to bring one.
 */
#include "authoring/items/itemcomponents.h"

#include <string>
#include <vector>

#include "authoring/base/ownergone.h"

namespace orv::items {

namespace {

// Deletes what `select` finds, from the last row to the first.
void deleteFromLast(dao::Database& db, const std::string& select, const std::vector<dao::Value>& params)
{
    dao::Recordset rs = db.openRecordset(select, params);
    if (rs.eof())
        return;
    // An empty result has returned above, so there is a last row to move to. Each delete is
    // followed by a move before the set is used again.
    rs.moveLast();
    while (!rs.bof()) {
        rs.deleteRecord();
        rs.movePrevious();
    }
}

dao::Recordset compStyleRow(dao::Database& db, std::int32_t ProductID, std::int32_t ComponentID,
                            std::int32_t WordID)
{
    return db.openRecordset("SELECT * FROM TblProdCompStyle WHERE ProductID = ? AND ComponentID = ? AND WordID = ?",
                            {dao::Value(ProductID), dao::Value(ComponentID), dao::Value(WordID)});
}

}  // namespace

void DeleteComponentOptions(dao::Database& db, std::int32_t ProductID, std::int16_t ComponentID)
{
    deleteFromLast(db, "SELECT * FROM tblOptions WHERE ProductID = ? AND ComponentID = ?",
                   {dao::Value(ProductID), dao::Value(ComponentID)});
}

void DeleteComponentStyles(dao::Database& db, std::int32_t ProductID, std::int16_t ComponentID)
{
    deleteFromLast(db, "SELECT * FROM TblProdCompStyle WHERE ProductID = ? AND ComponentID = ?",
                   {dao::Value(ProductID), dao::Value(ComponentID)});
}

bool AttachItemCompStyle(dao::Database& db, std::int32_t ProductID, std::int32_t ComponentID, std::int32_t WordID,
                         std::string_view PartNo)
{
    dao::Transaction write(db);
    core::RequireItemRow(db, ProductID, PartNo);
    {
        dao::Recordset rs = compStyleRow(db, ProductID, ComponentID, WordID);
        // The transaction ends uncommitted here, with nothing written yet.
        if (!rs.eof())
            return false;
        rs.addNew();
        rs.setField("ProductID", ProductID);
        rs.setField("ComponentID", ComponentID);
        rs.setField("WordID", WordID);
        rs.update();
    }
    // The inner block has let go of the record set before the commit.
    write.commit();
    return true;
}

bool DetachItemCompStyle(dao::Database& db, std::int32_t ProductID, std::int32_t ComponentID, std::int32_t WordID)
{
    dao::Recordset rs = compStyleRow(db, ProductID, ComponentID, WordID);
    if (rs.eof())
        return false;
    rs.deleteRecord();
    return true;
}

}  // namespace orv::items
