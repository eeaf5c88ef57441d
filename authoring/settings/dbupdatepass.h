#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "authoring/core/appstate.h"
#include "platform/dao/database.h"

namespace orv::utilities {

// What the "Update Tables For All DataBases" run needs of the program: the
// blank database's folder, the current-catalogue and master handles, the
// catalogue switch and the main window's catalogue list.
class DatabaseUpdateHost {
public:
    virtual ~DatabaseUpdateHost() = default;

    // The folder of the registered database, where standard.mdb lies:
    // drive, ":\", directory and "\" ("Z:\data\cat\").
    virtual std::string registryDatabaseFolder() = 0;
    // Opens a database shared and read-write with the database password as
    // the current-catalogue handle and returns that handle. Throws dao::Error.
    virtual dao::Database& openAsCurrentCatalogue(std::string_view path) = 0;
    // The master catalogue, whose tblCatlogueData lists the catalogues.
    virtual dao::Database& masterDatabase() = 0;
    // Makes the catalogue of a master-list row current; true when its
    // database is open as the current-catalogue handle.
    virtual bool openCatalogue(dao::Recordset& row) = 0;
    // The current-catalogue handle and the catalogue's directory in the form
    // drive, ":\", directory, "\".
    virtual dao::Database& currentCatalogue() = 0;
    virtual std::string currentCataloguePath() = 0;
    // Makes the catalogue chosen in the main window's list current again.
    virtual void reselectCatalogue() = 0;
    // The run is about to move the current catalogue.
    virtual void runStarts() {}
};

// The run of "Update Tables For All DataBases": upgrades standard.mdb, then
// every catalogue of the master list whose ManuFlags is not 0 (in the order
// the list returns them), then re-selects the chosen catalogue. `status`
// receives the texts for the progress label: "Standard" after the blank
// database, each catalogue's Ident before its upgrade, and "Done Checking
// Databases" or "Checks Cancelled due to error" at the end.
//
// A failure with the blank database (missing, or an upgrade that ends with
// an error) passes silently to the catalogues. A catalogue that cannot be
// made current is passed over. Any other failure shows "<description>
// <number>" (OK) and ends the run: later catalogues are not upgraded, and
// the chosen catalogue is made current again as at the end of a run. The
// catalogue is lent to the run (core::CatalogueLent, "upgrade run") from
// its start to its end.
class DatabaseUpdatePass {
public:
    DatabaseUpdatePass(DatabaseUpdateHost& host, std::function<void(const std::string&)> status);

    void run();

private:
    void upgradeBlankDatabase();
    void upgradeCatalogues();
    void reselectAfterError();

    DatabaseUpdateHost& host_;
    std::function<void(const std::string&)> status_;
};

// The host of the running program: the application state's handles and
// registry paths, the catalogue switch, and the given way to re-select the
// main window's chosen catalogue.
class AppStateUpdateHost : public DatabaseUpdateHost {
public:
    explicit AppStateUpdateHost(std::function<void()> reselect);

    std::string registryDatabaseFolder() override;
    dao::Database& openAsCurrentCatalogue(std::string_view path) override;
    dao::Database& masterDatabase() override;
    bool openCatalogue(dao::Recordset& row) override;
    dao::Database& currentCatalogue() override;
    std::string currentCataloguePath() override;
    // The main window's catalogue when one is chosen there; with none chosen
    // (the re-selection opens nothing) the catalogue current before the run,
    // reopened, or none when there was none.
    void reselectCatalogue() override;
    void runStarts() override;

private:
    std::function<void()> reselect_;
    core::CatalogueState before_;  // without its handle
};

}  // namespace orv::utilities
