#include "authoring/settings/dbupdatepass.h"

#include <exception>
#include <string>

#include "authoring/core/appstate.h"
#include "authoring/core/cataloguelent.h"
#include "authoring/core/opencatalogue.h"
#include "authoring/schema/upgrade.h"
#include "platform/ui/prompter.h"

namespace orv::utilities {

namespace {

// A folder with exactly one closing backslash ("E:\" for a drive's root).
std::string withClosingBackslash(std::string folder)
{
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

}  // namespace

DatabaseUpdatePass::DatabaseUpdatePass(DatabaseUpdateHost& host, std::function<void(const std::string&)> status)
    : host_(host), status_(std::move(status))
{
}

void DatabaseUpdatePass::run()
{
    // The current catalogue goes through the blank database and every
    // catalogue, the status giving the event loop turns.
    const core::CatalogueLent lent("upgrade run");
    host_.runStarts();
    upgradeBlankDatabase();
    try {
        upgradeCatalogues();
        host_.reselectCatalogue();
        status_("Done Checking Databases");
    } catch (const dao::Error& e) {
        ui::msgBox(e.description() + " " + std::to_string(e.number()), ui::mb::OKOnly);
        reselectAfterError();
        status_("Checks Cancelled due to error");
    } catch (const std::exception& e) {
        ui::msgBox(e.what(), ui::mb::OKOnly);
        reselectAfterError();
        status_("Checks Cancelled due to error");
    }
}

// The run moved the current catalogue: the chosen one comes back after a
// failure too. A failing re-selection leaves the catalogue it reached.
void DatabaseUpdatePass::reselectAfterError()
{
    try {
        host_.reselectCatalogue();
    } catch (const std::exception&) {
    }
}

void DatabaseUpdatePass::upgradeBlankDatabase()
{
    try {
        const std::string folder = withClosingBackslash(host_.registryDatabaseFolder());
        dao::Database& blank = host_.openAsCurrentCatalogue(folder + "standard.mdb");
        schema::UpgradeDatabase(blank, folder);
        status_("Standard");
    } catch (const std::exception&) {
        // a missing or unusable blank database does not stop the catalogues
    }
}

void DatabaseUpdatePass::upgradeCatalogues()
{
    dao::Recordset catalogues = host_.masterDatabase().openRecordset("SELECT * FROM tblCatlogueData");
    for (; !catalogues.eof(); catalogues.moveNext()) {
        const dao::Value flags = catalogues.field("ManuFlags");
        if (flags.isNull() || flags.toInt() == 0)
            continue;
        if (!host_.openCatalogue(catalogues))
            continue;
        const dao::Value ident = catalogues.field("Ident");
        status_(ident.isNull() ? std::string() : ident.toText());
        schema::UpgradeDatabase(host_.currentCatalogue(), host_.currentCataloguePath());
    }
}

// ---- AppStateUpdateHost -------------------------------------------------------

AppStateUpdateHost::AppStateUpdateHost(std::function<void()> reselect) : reselect_(std::move(reselect)) {}

std::string AppStateUpdateHost::registryDatabaseFolder()
{
    const core::RegistryPaths& r = core::appState().RegPaths;
    return withClosingBackslash(r.RegDbDrive + ":\\" + r.RegDbPath);
}

dao::Database& AppStateUpdateHost::openAsCurrentCatalogue(std::string_view path)
{
    dao::Database& catDb = core::appState().CurrentCatalogue.CatDb;
    core::CloseCadCursors();
    catDb = dao::Database::open(path, false, false, dao::defaultConnect());
    return catDb;
}

dao::Database& AppStateUpdateHost::masterDatabase()
{
    return core::appState().MasterDb;
}

bool AppStateUpdateHost::openCatalogue(dao::Recordset& row)
{
    return core::OpenCatalogue(row);
}

dao::Database& AppStateUpdateHost::currentCatalogue()
{
    return core::appState().CurrentCatalogue.CatDb;
}

std::string AppStateUpdateHost::currentCataloguePath()
{
    return withClosingBackslash(core::catalogueDirectory());
}

void AppStateUpdateHost::runStarts()
{
    before_ = core::appState().CurrentCatalogue;
    before_.CatDb = dao::Database();
}

void AppStateUpdateHost::reselectCatalogue()
{
    // The last catalogue of the run is given up first: what is open after
    // the re-selection is what it opened.
    core::CatalogueState& current = core::appState().CurrentCatalogue;
    core::CloseCadCursors();
    current.CatDb = dao::Database();
    if (reselect_)
        reselect_();
    if (current.CatDb.isOpen())
        return;
    // Nothing chosen in the main window: the catalogue of before the run.
    current = before_;
    if (!before_.CatDbFullPath.empty())
        current.CatDb = dao::Database::open(before_.CatDbFullPath, false, false, dao::defaultConnect());
}

}  // namespace orv::utilities
