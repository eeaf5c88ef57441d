/*
 * Takes a file from the dialog through opening and probing to the System Settings form. The form
 * is touched only after the probe has answered Catalogue; the refusals show a box and return
 * before that. Errors of opening or probing end in the handlers at the bottom, where an exclusive
 * hold gets its own message.
 */
#include "authoring/core/databasebrowse.h"

#include <QLineEdit>
#include <QToolButton>

#include "authoring/core/appstate.h"
#include "authoring/core/databaseprobe.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/frmsystemutils.h"
#include "platform/dao/database.h"
#include "platform/ui/prompter.h"

namespace orv::core {

void BrowseForDatabase(FrmSystemUtils& Form)
{
    try {
        ui::FileRequest request;
        request.filter = "Database Files (*.mdb)|*.mdb";
        request.flags = ui::fd::ShareAware;
        const ui::FileResult chosen = ui::openFileDialog(request);
        // An empty path means that no file was chosen, so it is handled like a cancelled dialog,
        // without a box.
        if (chosen.fullPath.empty())
            return;

        dao::Database db = dao::Database::open(chosen.fullPath, false, false, dao::defaultConnect());
        // The probe needs an open database, and its answer decides whether the form changes at
        // all: each case but Catalogue leaves the function.
        switch (probeDatabaseType(db)) {
        case DatabaseType::NotCatalogue:
            db.close();
            ui::msgBox("NOT CORRECT DATABASE TYPE");
            return;
        case DatabaseType::ReducedEdition:
            ui::msgBox("This is a OV Sibbon database and can't be edited by this program", ui::mb::Critical,
                       "Find database");
            return;
        case DatabaseType::Catalogue:
            break;
        }
        Form.cmdUpdateRegistry->setEnabled(true);
        db.close();
        Form.txtDbPathAndName->setText(QString::fromStdString(chosen.fullPath));
    } catch (const ui::CancelError&) {
        return;
    } catch (const dao::Error& e) {
        // Only a text box is filled here: the author stays on the catalogue
        // in use, with whatever is typed in the other windows.
        if (e.number() == dao::errc::InUseExclusively) {
            // Tested by number ahead of the general box, because this failure is temporary and the
            // author is told to try again.
            RefuseHeldDatabase(e);
            return;
        }
        ui::msgBox(errorInfoOf(e).descriptionFirst());
    } catch (const std::exception& e) {
        ui::msgBox(errorInfoOf(e).descriptionFirst());
    }
}

void RefuseHeldDatabase(const dao::Error& e)
{
    // The description of the error stands on its own line between the fixed sentences, so it
    // should read as a complete statement.
    ui::msgBox("Another user has exclusive use of the database.\r\n" + e.description() +
                   "\r\nThe catalogue in use is kept; try again when the other program has let the database go.",
               ui::mb::Critical, "Opendatabase");
}

}  // namespace orv::core
