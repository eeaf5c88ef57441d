#pragma once

// The archive tools' fixture: the item catalogue of the item tests (C:\Cat
// with the category "Lamps" in C:\Cat\Lamps), the system database folder
// C:\Sys holding the export template, the export folder C:\Out and the
// catalogue's file-name prefix "00_".

#include <cstdint>
#include <string>

#include "authoring/distribution/drummet.h"
#include "authoring/items/tests/itemcatalogue.h"
#include "authoring/schema/tables.h"
#include "platform/paths/paths.h"

namespace orv::distribution::testing {

class DrummetTest : public orv::testing::ItemCatalogueTest {
protected:
    static constexpr const char* TemplatePath = "C:\\Sys\\NewDrummet.mdb";
    static constexpr const char* ExportPath = "C:\\Out\\00__Drummet.mdb";
    static constexpr const char* Assets = "C:\\Out\\drummet_xlimages";

    DrummetTest() : ItemCatalogueTest(0)
    {
        core::appState().RegPaths.RegDbDrive = "C";
        core::appState().RegPaths.RegDbPath = "Sys";
        core::appState().CurrentCatalogue.CatIdent = "00_";
        paths::createDirectory("C:\\Sys");
        paths::createDirectory("C:\\Out");
        MakeDrummetTemplate(TemplatePath);
    }

    // An item of a category with its DbName and Kind.
    std::int32_t itemIn(std::int32_t rangeId, const std::string& partNo, const std::string& dbName, int kind = 1)
    {
        const std::int32_t id = item(rangeId, partNo);
        change("SELECT * FROM tblProduct WHERE ProductID = ?", id, {{"DbName", dbName}, {"Kind", kind}});
        return id;
    }
    // Sets fields of the row a selection by id finds.
    void change(const char* select, std::int32_t id, std::initializer_list<std::pair<const char*, dao::Value>> fields)
    {
        auto rs = db.openRecordset(select, {dao::Value(id)});
        rs.edit();
        for (const auto& [name, value] : fields)
            rs.setField(name, value);
        rs.update();
    }
    // A memo linked to the items given, in that order.
    void memo(std::int32_t memoId, const std::string& title, const std::string& text,
              std::initializer_list<std::int32_t> items)
    {
        addRow("tblMemo", {{"MemoID", memoId}, {"MemoTitle", title}, {"MemoText", text}});
        for (std::int32_t product : items)
            addRow("tblXmemo", {{"ProductID", product}, {"MemoId", memoId}});
    }
    void exclude(std::int32_t rangeId, std::int32_t pubSetId)
    {
        if (!db.tableDef("tblRangeXPubset"))
            db.execute(schema::createText(schema::Table::tblRangeXPubset));
        addRow("tblRangeXPubset", {{"RangeID", rangeId}, {"PubSetId", pubSetId}});
    }
    void writeFile(const std::string& path, const std::string& bytes = "x")
    {
        paths::createDirectories(paths::parentPath(path));
        paths::writeFileAtomically(path, bytes);
    }

    ProgressText box;
};

}  // namespace orv::distribution::testing
