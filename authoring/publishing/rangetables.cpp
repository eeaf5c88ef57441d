/*
 * Recreates the table that the category walk fills and, after the walk, writes the page that gives
 * each category's parent. The two treat failure differently: a failed recreation is shown and left
 * at that, while a failed link page goes to failBuild and so ends the build as failed.
 */
#include "authoring/publishing/rangetables.h"

#include <string>
#include <vector>

#include "authoring/core/errorinfo.h"
#include "authoring/core/opencatalogue.h"
#include "authoring/schema/tables.h"
#include "platform/dao/error.h"
#include "platform/ui/prompter.h"

namespace orv::publishing {

namespace {

void showProblem(const std::exception& error)
{
    ui::msgBox(core::errorInfoOf(error).numberFirst(), ui::mb::OKOnly);
}

}  // namespace

void RecreateRangeTableForKwdSearch(InternetFileBuilder& b)
{
    // The drop and the create are one transaction: a writer beside the
    // build never finds the table missing. The box comes after its rollback.
    try {
        dao::Transaction write(b.BuildDb);
        if (b.BuildDb.tableDef(schema::tableName(schema::Table::tblRangeTableForKwdSearch)))
            b.BuildDb.execute(schema::dropText(schema::Table::tblRangeTableForKwdSearch));
        b.BuildDb.execute(schema::createText(schema::Table::tblRangeTableForKwdSearch));
        write.commit();
    } catch (const std::exception& e) {
        showProblem(e);
    }
}

void WriteRangeLinkTable(InternetFileBuilder& b, std::int32_t pubSetId)
{
    try {
        dao::Recordset ranges =
            b.BuildDb.openRecordset("SELECT * FROM tblSubRange ORDER BY RangeID", dao::RecordsetType::Snapshot);
        // This tests the table and not the filtered result: a set that keeps none of the
        // categories still gets a page, with count 0.
        if (ranges.eof())
            return;
        // The lines are gathered first because the header carries their number: of 5 categories
        // with 3 in the set it must say 3.
        std::vector<std::string> lines;
        for (; !ranges.eof(); ranges.moveNext()) {
            const std::int32_t rangeId = ranges.field("RangeID").toInt();
            if (pubSetId != 0 && !core::IsRangeInPubSet(rangeId, pubSetId))
                continue;
            // A Null parent leaves the second field empty: category 12 under 7 gives 12,7 while a
            // category without a parent has nothing after its comma.
            const dao::Value parent = ranges.field("ParentID");
            lines.push_back(recordset::joinFields(
                {recordset::bareNumber(rangeId), parent.isNull() ? std::string() : recordset::bareNumber(parent.toInt())}));
        }
        PageFile file(b, recordset::tree::RangeLinkTable);
        recordset::WriteRecordsetHeaderLong(file.page(), static_cast<std::int32_t>(lines.size()), "");
        for (const std::string& line : lines)
            file.page().line(line);
        recordset::WriteRecordsetEnd(file.page());
        file.close();
    } catch (const std::exception& e) {
        failBuild(b, e);
    }
}

}  // namespace orv::publishing
