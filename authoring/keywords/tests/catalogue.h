/*
 * Gives every test a catalogue of its own: the constructor maps drive C: to a temporary folder,
 * builds the standard database there, opens it and makes the same handle the current catalogue, so
 * code taking the database as an argument and code taking it from the application state see the
 * same rows. The helpers write and read tables directly, past the checks of the keyword routines.
 * The destructor undoes the process-wide state, so that one test leaves nothing to the next.
 */
#pragma once

// A fresh catalogue database for the logic tests of the keyword, component
// and item routines: C:\Cat\cat.mdb (drive C: in a temporary folder), built
// as a new catalogue is, with helpers that add rows directly.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"
#include "platform/testsupport/rows.h"

namespace orv::testing {

// The keyword type tables as the start procedure fills them.
inline void fillWordTypeTables()
{
    // Runs parallel to names: the same index gives a type's flag and its caption, so the two lists
    // must be kept in one order.
    static constexpr std::int16_t flags[] = {1, 2, 4, 8, 16, 4096, 8192, 16384, 0};
    static constexpr const char* names[] = {"Area",        "Product",    "Component", "Style", "Appearance",
                                            "Part Phrase", "Connective", "Ignorable", "OOPS"};
    for (std::size_t i = 0; i < core::WordTypeCount; ++i) {
        core::globals().WordTypeFlags[i] = flags[i];
        core::globals().WordTypeNames[i] = names[i];
    }
}

class CatalogueDbTest : public ::testing::Test {
protected:
    CatalogueDbTest()
    {
        core::resetAppState();
        categories::CurrentRange() = {};
        paths::setDriveRoot('C', temp.path().string());
        paths::createDirectory("C:\\Cat");
        schema::buildStandardDatabase("C:\\Cat\\cat.mdb");
        db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        core::appState().CurrentCatalogue.CatDb = db;
    }
    ~CatalogueDbTest() override
    {
        // Closed while the drive is still mapped and before the temp member removes the folder.
        db.close();
        core::resetAppState();
        categories::CurrentRange() = {};
        paths::removeDriveRoot('C');
    }

    // A category row; its RangeID.
    std::int32_t category(const std::string& name, const std::string& code, std::int32_t parent = 0,
                          std::int32_t productCount = 0)
    {
        auto rs = db.openRecordset("tblSubRange");
        rs.addNew();
        // The new row's id is read between addNew and update, while the recordset still stands on
        // that row.
        const std::int32_t id = rs.field("RangeID").toInt();
        rs.setField("ParentID", parent);
        rs.setField("Structure", code);
        rs.setField("Description", name);
        rs.setField("ProductCount", productCount);
        rs.update();
        return id;
    }
    std::int32_t item(std::int32_t rangeId, const std::string& partNo)
    {
        auto rs = db.openRecordset("tblProduct");
        rs.addNew();
        const std::int32_t id = rs.field("ProductID").toInt();
        rs.setField("RangeID", rangeId);
        rs.setField("PartNo", partNo);
        rs.setField("ShortDescription", partNo);
        rs.setField("Kind", 1);
        rs.setField("X", -1.0);
        rs.update();
        return id;
    }
    // The test picks the id, and the "WordID" and "WordNumber" counters are not moved. Nothing
    // checks for a spelling already there, so one word can be given several rows.
    void word(std::int32_t id, const std::string& text, int flags, int wordNum = 0)
    {
        auto rs = db.openRecordset("tblKeyword");
        rs.addNew();
        rs.setField("WordID", id);
        rs.setField("KeyWord", text);
        rs.setField("Flags", flags);
        rs.setField("WordNum", wordNum);
        rs.update();
    }
    void link(const std::string& table, std::int32_t entity, std::int32_t wordId)
    {
        auto rs = db.openRecordset(table);
        rs.addNew();
        rs.setField("EntityID", entity);
        rs.setField("WordID", wordId);
        rs.update();
    }
    // A row of any table, with the fields given.
    void addRow(const std::string& table, std::initializer_list<std::pair<const char*, dao::Value>> fields)
    {
        ::orv::testing::addRow(db, table, fields);
    }
    // Leaves the dictionary to the test's own words (a new catalogue comes
    // with the system words).
    void clearDictionary()
    {
        auto rs = db.openRecordset("tblKeyword");
        for (; !rs.eof(); rs.moveNext())
            rs.deleteRecord();
    }
    // Counts by walking a snapshot, so it takes any SELECT, with or without parameters.
    int rows(const std::string& select, const std::vector<dao::Value>& params = {})
    {
        auto rs = db.openRecordset(select, params, dao::RecordsetType::Snapshot);
        int n = 0;
        for (; !rs.eof(); rs.moveNext())
            ++n;
        return n;
    }
    std::string field(const std::string& select, const std::vector<dao::Value>& params, const std::string& name)
    {
        auto rs = db.openRecordset(select, params, dao::RecordsetType::Snapshot);
        // A row that does not exist reads "<no row>" and a Null field reads empty, so a test can
        // tell the two apart.
        if (rs.eof())
            return "<no row>";
        return rs.field(name).isNull() ? std::string() : rs.field(name).toText();
    }

    // Members are destroyed in reverse order: usePrompter lets go of prompter before that dies,
    // and the folder goes last, after the database handle.
    TempDir temp;
    dao::Database db;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
};

}  // namespace orv::testing
