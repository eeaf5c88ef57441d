#pragma once

#include <gtest/gtest.h>

#include "authoring/core/appstate.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace orv::publishing::testing {

// The catalogue "Lamps" in C:\Cat (the current catalogue, database `db`) and
// the master catalogue in C:\Master, C: mapped to a temporary folder; neither
// database has tblHTMLparams yet.
class ReleaseTest : public ::testing::Test {
protected:
    ReleaseTest()
    {
        core::resetAppState();
        paths::setDriveRoot('C', temp.path().string());
        paths::createDirectory("C:\\Cat");
        paths::createDirectory("C:\\Master");
        auto& c = core::appState().CurrentCatalogue;
        c.CatDrive = "C";
        c.CatDir = "Cat";
        c.CatName = "Lamps";
        db = dao::Database::create("C:\\Cat\\cat.mdb", dao::defaultConnect());
        c.CatDb = db;
        auto& r = core::appState().RegPaths;
        r.RegDbDrive = "C";
        r.RegDbPath = "Master";
        core::appState().MasterDb = dao::Database::create("C:\\Master\\master.mdb", dao::defaultConnect());
    }
    ~ReleaseTest() override
    {
        db.close();
        paths::removeDriveRoot('C');
        core::resetAppState();
    }

    orv::testing::TempDir temp;
    dao::Database db;
};

}  // namespace orv::publishing::testing
