#pragma once

// A catalogue C:\Cat (the keyword tests' fresh catalogue database) with an
// empty publication folder C:\Cat\Searches and its sub-folders, a build
// started on it, and helpers that add rows and read written pages back
// through the list-page reader.

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/core/appstate.h"
#include "authoring/keywords/tests/catalogue.h"
#include "authoring/publishing/internetfilebuilder.h"
#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "shared/recordset/reader.h"
#include "shared/recordset/recordset.h"

namespace orv::testing {

class PublishingTest : public CatalogueDbTest {
protected:
    using Fields = std::vector<std::string>;

    PublishingTest()
    {
        core::appState().CurrentCatalogue.CatDrive = "C";
        core::appState().CurrentCatalogue.CatDir = "Cat";
        paths::createDirectory("C:\\Cat\\Searches");
        for (const std::string_view folder : recordset::tree::Folders)
            paths::createDirectory("C:\\Cat\\Searches\\" + std::string(folder));
        builder.startBuild(db, status, 0);
    }

    // A category whose folder is stored as `storedPath` ("#\Lamps\Desk").
    std::int32_t placedCategory(const std::string& name, const std::string& code, const std::string& storedPath,
                                std::int32_t parent = 0)
    {
        const std::int32_t id = category(name, code, parent);
        const std::int32_t location = locationRow(storedPath);
        auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(id)});
        rs.edit();
        rs.setField("LocationID", location);
        rs.update();
        return id;
    }
    std::int32_t locationRow(const std::string& storedPath)
    {
        auto rs = db.openRecordset("tblRangeLocation");
        rs.addNew();
        const std::int32_t id = rs.field("LocationID").toInt();
        rs.setField("Path", storedPath);
        rs.update();
        return id;
    }

    // Deletes the rows a query selects.
    void deleteRows(const std::string& select, const std::vector<dao::Value>& params = {})
    {
        auto rs = db.openRecordset(select, params);
        while (!rs.eof()) {
            rs.deleteRecord();
            rs.moveNext();
        }
    }

    // The bytes of a file below the catalogue folder ("Searches\DocsManu.htm").
    std::string bytes(const std::string& relative) { return paths::readFile("C:\\Cat\\" + relative); }
    bool exists(const std::string& relative) { return paths::exists("C:\\Cat\\" + relative); }

    // A written page read back: its records' fields as UTF-8.
    std::vector<Fields> records(const std::string& relative)
    {
        std::vector<Fields> out;
        for (const std::string& record : recordset::ReadListPage(bytes(relative)).records) {
            Fields fields;
            for (const std::string& field : recordset::ReadFields(record))
                fields.push_back(text::fromCp1252(field));
            out.push_back(std::move(fields));
        }
        return out;
    }
    // A written page's record lines as UTF-8.
    std::vector<std::string> lines(const std::string& relative)
    {
        std::vector<std::string> out;
        for (const std::string& record : recordset::ReadListPage(bytes(relative)).records)
            out.push_back(text::fromCp1252(record));
        return out;
    }

    void expectSucceeded()
    {
        EXPECT_FALSE(builder.BuildFailed) << status.text;
        EXPECT_FALSE(status.backColour.has_value()) << status.text;
    }
    void expectFailed()
    {
        EXPECT_TRUE(builder.BuildFailed);
        EXPECT_EQ(status.backColour, publishing::FailureColour);
        EXPECT_FALSE(status.text.empty());
    }

    publishing::StatusLine status;
    publishing::InternetFileBuilder builder;
};

}  // namespace orv::testing
