/*
 * Repairs the links, counts and paths of the category tree, and lists item names with their
 * category paths. The three repairs share one shape: open a transaction, walk a table row by row,
 * edit the rows concerned and commit after the last. They can be run separately, but
 * CategoryPathOf climbs the ParentID links that RepairParentLinks corrects. WriteNamesList calls
 * it for each row and writes the file only when all lines are gathered.
 */
#include "authoring/settings/inhousetools.h"

#include "authoring/base/fieldvalues.h"
#include "authoring/core/appstate.h"
#include "authoring/core/categorypath.h"
#include "authoring/core/storedpaths.h"
#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/lines.h"

namespace orv::utilities {

using core::intOf;
using core::textOf;

void RepairParentLinks(dao::Database& db)
{
    dao::Transaction t(db);
    for (dao::Recordset rs = db.openRecordset("SELECT * FROM tblSubRange ORDER BY Structure"); !rs.eof();
         rs.moveNext()) {
        const std::string code = textOf(rs, "Structure");
        // The length test also guards the subtraction below, which would wrap round for a code of
        // fewer than three characters.
        if (code.size() <= 2 || rs.isNull("ParentID"))
            continue;
        // Dropping three characters removes the last level with its dot: AB.CD.EF gives AB.CD.
        dao::Recordset parent = db.openRecordset("SELECT RangeID FROM tblSubRange WHERE Structure = ?",
                                                 {code.substr(0, code.size() - 3)}, dao::RecordsetType::Snapshot);
        if (parent.eof())
            continue;
        const std::int32_t parentId = intOf(parent, "RangeID");
        // Rows already right are not edited, so a sound tree is read without a write.
        if (intOf(rs, "ParentID") != parentId) {
            rs.edit();
            rs.setField("ParentID", parentId);
            rs.update();
        }
    }
    t.commit();
}

void CountRangeProducts(dao::Database& db)
{
    dao::Transaction t(db);
    for (dao::Recordset rs = db.openRecordset("SELECT * FROM tblSubRange"); !rs.eof(); rs.moveNext()) {
        // Matches the RangeID itself, so items of subcategories are not added to their parent's
        // count.
        dao::Recordset items = db.openRecordset("SELECT ProductID FROM tblProduct WHERE RangeID = ?",
                                                {intOf(rs, "RangeID")}, dao::RecordsetType::Snapshot);
        int count = 0;
        for (; !items.eof(); items.moveNext())
            ++count;
        rs.edit();
        rs.setField("ProductCount", count);
        rs.update();
    }
    t.commit();
}

void StoreRangePathsRelative(dao::Database& db, std::string_view catalogueDir)
{
    dao::Transaction t(db);
    for (dao::Recordset rs = db.openRecordset("SELECT * FROM tblRangeLocation"); !rs.eof(); rs.moveNext()) {
        std::string path = textOf(rs, "Path");
        if (path.empty() || path.front() == '#')
            continue;
        core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
        if (path.compare(0, catalogueDir.size(), catalogueDir) != 0)
            continue;
        rs.edit();
        // With C:\Cat as the catalogue, C:\Cat\Lamps is stored as #\Lamps; the leading # also
        // makes the next run skip the row.
        rs.setField("Path", "#" + path.substr(catalogueDir.size()));
        rs.update();
    }
    t.commit();
}

std::string CategoryPathOf(dao::Database& db, std::int32_t rangeId)
{
    std::string path;
    // A ParentID of 0 ends the climb normally. At a missing row or the level limit, the names
    // gathered so far are returned.
    for (int level = 0; rangeId != 0 && level < core::MaxCategoryLevels; ++level) {
        dao::Recordset rs = db.openRecordset("SELECT Description, ParentID FROM tblSubRange WHERE RangeID = ?",
                                             {rangeId}, dao::RecordsetType::Snapshot);
        if (rs.eof())
            break;
        const std::string name = textOf(rs, "Description");
        // The climb goes upwards, so each name is put in front: first Units, then Kitchens\Units.
        path = path.empty() ? name : name + "\\" + path;
        rangeId = intOf(rs, "ParentID");
    }
    return path;
}

void WriteNamesList(dao::Database& db, std::string_view folder, const std::function<void(const std::string&)>& shown)
{
    std::vector<std::string> lines;
    // The inner joins leave out items without an original drawing or category row, and give an
    // item with two drawings two lines.
    dao::Recordset rs = db.openRecordset(
        "SELECT tblProduct.ProductID, tblProduct.DbName, tblProduct.PartNo, tblOriginalDrawing.OriginalName, "
        "tblProduct.RangeID, tblSubRange.Description FROM (tblProduct INNER JOIN tblOriginalDrawing "
        "ON tblProduct.ProductID = tblOriginalDrawing.ProductID) INNER JOIN tblSubRange "
        "ON tblProduct.RangeID = tblSubRange.RangeID ORDER BY tblSubRange.Structure, tblProduct.PartNo",
        dao::RecordsetType::Snapshot);
    const auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    for (; !rs.eof(); rs.moveNext()) {
        const std::string dbName = textOf(rs, "DbName");
        shown(dbName);
        lines.push_back(quoted(textOf(rs, "OriginalName")) + " " + quoted(dbName) + " " +
                        quoted(textOf(rs, "PartNo")) + " " + quoted(CategoryPathOf(db, intOf(rs, "RangeID"))));
    }
    paths::writeFileAtomically(paths::join(folder, "Names.txt"), text::encodeTextFile(lines));
}

}  // namespace orv::utilities
