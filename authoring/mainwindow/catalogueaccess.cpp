/*
 * Swaps the process-wide catalogue handle between shared and exclusive access. Both kinds of
 * opening go through one replacement routine that throws on failure; the organiser's variant turns
 * those errors into message boxes, a shared fallback and a true or false result.
 */
#include "authoring/mainwindow/catalogueaccess.h"

#include <string>

#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "platform/dao/database.h"
#include "platform/ui/prompter.h"

namespace orv::mainwindow {

namespace {

void replaceCatDb(bool exclusive)
{
    dao::Database fresh =
        dao::Database::open(core::registryDatabasePath(), exclusive, false, dao::defaultConnect());
    // A reference, so the close and the assignment act on the process-wide handle and not on a
    // copy.
    dao::Database& cat = core::appState().CurrentCatalogue.CatDb;
    cat.close();
    cat = std::move(fresh);
}

}  // namespace

void ReopenDatabaseShared()
{
    replaceCatDb(false);
}

void OpenDatabaseExclusive()
{
    replaceCatDb(true);
}

bool ReopenDatabaseExclusive()
{
    try {
        OpenDatabaseExclusive();
        return true;
    } catch (const dao::Error& e) {
        if (e.number() == dao::errc::ExclusiveOpenRefused)
            ui::msgBox("Unique access to the Catalogue database is required for catalogue reorganisation\r\n"
                       "Get other users to exit o|v preview & data entry to allow catalogue reorganisation\r\n" +
                           e.description(),
                       ui::mb::Critical, "Publishing");
        else
            core::reportError(e);
        // After the refusal, or with no open handle, control goes on to the shared reopening
        // below.
        if (e.number() != dao::errc::ExclusiveOpenRefused && core::appState().CurrentCatalogue.CatDb.isOpen())
            return false;  // still open shared, as before
    }
    try {
        ReopenDatabaseShared();
    } catch (const dao::Error& e) {
        core::reportError(e);
    }
    return false;
}

}  // namespace orv::mainwindow
