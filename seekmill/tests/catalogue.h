/*
 * Sets up a temporary folder with a database file and an empty search folder, and ties both to a
 * BuildWork and a BuildReport. A test adds its rows through db, runs a stage with db, work and
 * report, and then looks at work, at the files in the search folder, or at the vectors that the
 * report callbacks fill. GoogleTest makes a new fixture object for each test, so rows, files and
 * recorded texts do not carry over from one test to the next.
 */
#pragma once

// A small catalogue database for the tests of the build stages: the tables
// the build reads, made with the schema module's CREATE texts, opened the way
// the build opens it, with helpers that add rows directly, an empty search
// directory, and a report that records what the stages send.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/schema/tables.h"
#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"
#include "seekmill/buildreport.h"
#include "seekmill/buildwork.h"
#include "seekmill/recordsets.h"
#include "shared/searchdb/fileio.h"
#include "platform/testsupport/rows.h"

namespace orv::seekmill::buildtest {

class CatalogueTest : public ::testing::Test {
public:
    CatalogueTest()
    {
        using schema::Table;
        dbPath = temp.windowsPath() + "\\cat.mdb";
        {
            // This handle goes out of scope at the end of the block, before the same file is
            // opened again below.
            dao::Database made = dao::Database::create(dbPath, dao::defaultConnect());
            // Only the tables listed here exist, so a test of code that reads another table must
            // add it to this list.
            for (Table t :
                 {Table::tblKeyword, Table::tblCharSortOrder, Table::tblSubRange, Table::tblKeywordRange,
                  Table::tblKeywordDescribes, Table::tblComponentRange, Table::tblMaterialForRange,
                  Table::tblMaterialKwds, Table::tblComponentKeywords, Table::TblRangeCompStyle,
                  Table::TblProdCompStyle, Table::tblProductStyleLink, Table::tblOptions, Table::tblProduct,
                  Table::tblRangePrice, Table::tblPoductPrice, Table::tblRangeSize, Table::tblRangeDates,
                  Table::tblProductDates, Table::tblRangeXPubset})
                made.execute(schema::createText(t));
        }
        db = openCatalogueDatabase(dbPath);
        work.searchDirectory = temp.path() / "FlatFileDb";
        std::filesystem::create_directory(work.searchDirectory);
        // The callbacks copy the text because a string_view need not outlive the call. They
        // capture this, so report must not be used after the fixture is gone.
        report.error = [this](std::string_view t) { errors.emplace_back(t); };
        report.stringTwo = [this](std::string_view t) { secondTexts.emplace_back(t); };
        report.countOne = [this](std::int32_t n) { countsOne.push_back(n); };
        report.countTwo = [this](std::int32_t n) { countsTwo.push_back(n); };
    }

    // A row of any table, with the fields given.
    void addRow(const std::string& table, std::initializer_list<std::pair<const char*, dao::Value>> fields)
    {
        ::orv::testing::addRow(db, table, fields);
    }
    void word(std::int32_t wordId, const std::string& text, std::int32_t flags, std::int32_t wordNum)
    {
        addRow("tblKeyword", {{"WordID", wordId}, {"KeyWord", text}, {"Flags", flags}, {"WordNum", wordNum}});
    }
    // A category; its RangeID.
    std::int32_t category(std::int32_t parent = 0)
    {
        auto rs = db.openRecordset("tblSubRange");
        rs.addNew();
        // The number is read between addNew and update because Structure and Description are built
        // from it: RangeID 3 gives "03" and "Range 3".
        const std::int32_t id = rs.field("RangeID").toInt();
        rs.setField("ParentID", parent);
        rs.setField("Structure", "0" + std::to_string(id));
        rs.setField("Description", "Range " + std::to_string(id));
        rs.update();
        return id;
    }
    // An item; its ProductID. An X of -1 means "no size of its own".
    std::int32_t item(std::int32_t rangeId, double x = -1, double y = 0, double z = 0)
    {
        auto rs = db.openRecordset("tblProduct");
        rs.addNew();
        const std::int32_t id = rs.field("ProductID").toInt();
        rs.setField("RangeID", rangeId);
        rs.setField("PartNo", "P" + std::to_string(id));
        rs.setField("Kind", 0);
        rs.setField("X", x);
        rs.setField("Y", y);
        rs.setField("Z", z);
        rs.update();
        return id;
    }
    // What entity means depends on the table: a category in tblKeywordRange, an item in
    // tblKeywordDescribes, a material choice in tblMaterialKwds.
    void link(const std::string& table, std::int32_t entity, std::int32_t wordId)
    {
        addRow(table, {{"EntityID", entity}, {"WordID", wordId}});
    }

    std::filesystem::path file(std::string_view name) const { return work.file(name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(file(name)); }
    std::uintmax_t size(std::string_view name) const { return std::filesystem::file_size(file(name)); }
    std::string bytes(std::string_view name) const
    {
        std::string b;
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed read is
        // recorded here and the test goes on with what b holds.
        EXPECT_EQ(searchdb::readWholeFile(file(name), b), searchdb::ReadStatus::Ok) << name;
        return b;
    }
    template <class R>
    std::vector<R> records(std::string_view name) const
    {
        return searchdb::decodeAll<R>(bytes(name));
    }

    ::orv::testing::TempDir temp;
    std::string dbPath;
    // Declared after temp and therefore destroyed before it, so the handle is gone when the folder
    // with its file is cleared away.
    dao::Database db;
    BuildWork work;
    BuildReport report;
    std::vector<std::string> errors;
    std::vector<std::string> secondTexts;  // the rows skipped, named
    std::vector<std::int32_t> countsOne;
    std::vector<std::int32_t> countsTwo;
};

}  // namespace orv::seekmill::buildtest
