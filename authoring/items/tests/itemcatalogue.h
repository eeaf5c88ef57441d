#pragma once

// The catalogue fixture with one category whose directory exists: "Lamps"
// (code 0A) in C:\Cat\Lamps, its directory row stored relative to the
// catalogue ("#\Lamps"), and a helper for items with a DbName and a stored
// Kind.

#include <cstdint>
#include <string>

#include "authoring/core/imageparams.h"
#include "authoring/keywords/tests/catalogue.h"

namespace orv::testing {

class ItemCatalogueTest : public CatalogueDbTest {
protected:
    explicit ItemCatalogueTest(std::int32_t productCount)
    {
        core::appState().CurrentCatalogue.CatDrive = "C";
        core::appState().CurrentCatalogue.CatDir = "Cat";
        lamps = category("Lamps", "0A", 0, productCount);
        addRow("tblRangeLocation", {{"Path", "#\\Lamps"}});
        locationId = std::stoi(field("SELECT LocationID FROM tblRangeLocation", {}, "LocationID"));
        auto range = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)});
        range.edit();
        range.setField("LocationID", locationId);
        range.update();
        paths::createDirectory("C:\\Cat\\Lamps");
    }

    // Lamps the current category, as the main window leaves it for the item
    // editor, in a catalogue of file prefix "00_" with the default image
    // settings.
    void makeLampsCurrent()
    {
        core::appState().CurrentCatalogue.CatIdent = "00_";
        categories::CurrentRange().CurrentRangePath = "C:\\Cat\\Lamps";
        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().TopRangeID = lamps;
        categories::CurrentRange().CurrentLocationID = locationId;
        core::imageSettings() = core::ImageSettings{};
    }

    // An item of the lamps category with its DbName and stored Kind.
    std::int32_t stored(const std::string& partNo, const std::string& dbName, int kind)
    {
        const std::int32_t id = item(lamps, partNo);
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(id)});
        rs.edit();
        rs.setField("DbName", dbName);
        rs.setField("Kind", kind);
        rs.update();
        return id;
    }

    std::int32_t lamps = 0;
    std::int32_t locationId = 0;
};

}  // namespace orv::testing
