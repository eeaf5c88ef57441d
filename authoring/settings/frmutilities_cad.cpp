// The CAD tabs of the Utilities window: "CAD Check" (grpFileChecks, with the
// batch-processing hand-over in grpAcadBatch) and "Cad Menus" (grpMenus).
// Both tabs are removed at load. The file-existence check and the menu
// builder belong to the CAD tools: cmdCheckFiles and grpMenus are the
// places they are hooked in.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/forms.h"
#include "authoring/settings/cadchecks.h"
#include "authoring/settings/frmutilities.h"
#include "platform/ui/prompter.h"

namespace orv::utilities {

using core::at;

void FrmUtilities::buildFileChecks()
{
    grpFileChecks = at(core::group(this, "grpFileChecks"), 60, 870, 7080, 5445);
    QWidget* g = grpFileChecks;
    const auto check = [g](const char* name, const char* caption) {
        return core::named(new QCheckBox(QString::fromUtf8(caption), g), name);
    };
    ChkR12Dwg = at(check("ChkR12Dwg", "CheckR12"), 120, 240, 2400, 285);
    ChkSlides = at(check("ChkSlides", "Check Slides"), 120, 555, 2400, 285);
    chkDxf = at(check("chkDxf", "Check Dxf Files"), 120, 870, 2400, 285);
    cmdCheckFiles = at(core::button(g, "cmdCheckFiles", "Check Files Exist"), 120, 1260, 2400, 375);

    txtMapPath = at(core::box(g, "txtMapPath"), 2760, 240, 4200, 315);
    cmdMapPathUpdate = at(core::button(g, "cmdMapPathUpdate", "Save Map Path"), 2760, 600, 2400, 375);
    cmdCkeckOptions = at(core::button(g, "cmdCkeckOptions", "Check Options Table"), 2760, 1260, 4200, 375);
    cmdCheckUnreferenced =
        at(core::button(g, "cmdCheckUnreferenced", "Check Unreferenced Components "), 2760, 1710, 4200, 375);
    cmdCheckComps = at(core::button(g, "cmdCheckComps", "Check Inserted Components"), 2760, 2160, 4200, 375);

    grpAcadBatch = at(core::group(g, "grpAcadBatch"), 120, 3000, 6840, 1200);
    cmdBatchRender = at(core::button(grpAcadBatch, "cmdBatchRender", "AutoCAD Batch Processes"), 120, 300, 4200, 495);
    QFont bold = cmdBatchRender->font();
    bold.setBold(true);
    cmdBatchRender->setFont(bold);

    grpMenus = at(core::group(this, "grpMenus"), 60, 870, 7080, 5445);

    connect(cmdCheckFiles, &QPushButton::clicked, this, [this] { cmdCheckFiles_Click(); });
    connect(cmdMapPathUpdate, &QPushButton::clicked, this, [this] { cmdMapPathUpdate_Click(); });
    connect(cmdCkeckOptions, &QPushButton::clicked, this, [this] { cmdCkeckOptions_Click(); });
    connect(cmdCheckComps, &QPushButton::clicked, this, [this] { cmdCheckComps_Click(); });
    connect(cmdCheckUnreferenced, &QPushButton::clicked, this, [this] { cmdCheckUnreferenced_Click(); });
    connect(cmdBatchRender, &QPushButton::clicked, this, [this] { cmdBatchRender_Click(); });
}

void FrmUtilities::cmdCheckFiles_Click()
{
    // The missing-file walk of the CAD tools is hooked in here.
}

void FrmUtilities::cmdMapPathUpdate_Click()
{
    try {
        const MapPath result = StoreMapPath(core::str(txtMapPath));
        txtMapPath->setText(core::qs(result.text));
        switch (result.outcome) {
        case MapPathOutcome::Empty: ui::msgBox("Enter a Directory path"); break;
        case MapPathOutcome::NotAFolder: ui::msgBox("Not a Valid Directory"); break;
        case MapPathOutcome::Stored: break;
        }
    } catch (const std::exception& e) {
        core::reportError(e);
    }
}

// A report failing half way: its description and number; the old report
// stays and the window goes on.
void FrmUtilities::runReport(const std::function<void(const std::string& dir)>& write)
{
    const core::CatalogueState& cat = core::appState().CurrentCatalogue;
    std::string dir = cat.CatDrive + ":\\" + cat.CatDir;
    core::TranslateStoredPath(dir, true, false, core::currentStoredPathRoots());
    try {
        write(dir);
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

void FrmUtilities::cmdCkeckOptions_Click()
{
    runReport([](const std::string& dir) {
        WriteOptionsReport(core::catDb(), dir, [](const std::string& text) { ui::msgBox(text); });
    });
}

void FrmUtilities::cmdCheckComps_Click()
{
    const core::CatalogueState& cat = core::appState().CurrentCatalogue;
    const std::string stored = cat.CatDrive + ":\\" + cat.CatDir;
    runReport([&stored](const std::string& dir) { WriteComponentsReport(core::catDb(), dir, stored); });
}

void FrmUtilities::cmdCheckUnreferenced_Click()
{
    runReport([](const std::string& dir) { WriteUnreferencedReport(core::catDb(), dir); });
}

void FrmUtilities::cmdBatchRender_Click()
{
    auto& batch = core::Form<cad::frmBatchRender>();
    // Its Exit hands back to this window, which shows what it showed.
    if (auto* exit = batch.findChild<QPushButton*>("cmdExit"); exit && !batch.property("utilitiesExit").toBool()) {
        batch.setProperty("utilitiesExit", true);
        connect(exit, &QPushButton::clicked, this, [this, &batch] {
            batch.hide();
            show();
            raise();
            activateWindow();
        });
    }
    KeepOnActivate = true;
    hide();
    batch.show();
    batch.raise();
}

}  // namespace orv::utilities
