// The CAD tabs of the Utilities window: "CAD Check" (grpFileChecks, with the
// batch-processing hand-over in grpAcadBatch) and "Cad Menus" (grpMenus).
// Both tabs are removed at load. The file-existence check, the batch
// window and the menu builder belong to the CAD tools; this window only
// holds their controls and calls them.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/cad/cadutilities.h"
#include "authoring/cad/frmbatchrender.h"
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

// Each group is the parent of its controls, so their positions count from its corner and hiding it
// hides them too. Rows are spaced to clear each other: the button at 1260 is 375 high and ends at
// 1635, and the next in its column starts at 1710. The connections come last, once the members the
// handlers read are set.
void FrmUtilities::buildFileChecks()
{
    grpFileChecks = at(core::group(this, "grpFileChecks"), 60, 870, 7080, 5445);
    QWidget* g = grpFileChecks;
    ChkR12Dwg = at(core::check(g, "ChkR12Dwg", "CheckR12"), 120, 240, 2400, 285);
    ChkSlides = at(core::check(g, "ChkSlides", "Check Slides"), 120, 555, 2400, 285);
    chkDxf = at(core::check(g, "chkDxf", "Check Dxf Files"), 120, 870, 2400, 285);
    cmdCheckFiles = at(core::button(g, "cmdCheckFiles", "Check Files Exist"), 120, 1260, 2400, 375);

    txtMapPath = at(core::box(g, "txtMapPath", "map folder: where material maps are copied for the CAD side"), 2760, 240,
                    4200, 315);
    cmdMapPathUpdate = at(core::button(g, "cmdMapPathUpdate", "Save Map Path"), 2760, 600, 2400, 375);
    cmdCkeckOptions = at(core::button(g, "cmdCkeckOptions", "Check Options Table"), 2760, 1260, 4200, 375);
    cmdCheckUnreferenced =
        at(core::button(g, "cmdCheckUnreferenced", "Check Unreferenced Components "), 2760, 1710, 4200, 375);
    cmdCheckComps = at(core::button(g, "cmdCheckComps", "Check Inserted Components"), 2760, 2160, 4200, 375);

    // A group inside the group: its button is placed from grpAcadBatch's own corner, so 300 plus
    // 495 ends at 795, within the height of 1200.
    grpAcadBatch = at(core::group(g, "grpAcadBatch"), 120, 3000, 6840, 1200);
    cmdBatchRender = at(core::button(grpAcadBatch, "cmdBatchRender", "AutoCAD Batch Processes"), 120, 300, 4200, 495);
    // The font is copied, changed and set back, because font() gives a const reference that cannot
    // be altered in place.
    QFont bold = cmdBatchRender->font();
    bold.setBold(true);
    cmdBatchRender->setFont(bold);

    // Takes the same rectangle as grpFileChecks, so the two lie on top of each other and only
    // showing one and hiding the other keeps them apart.
    grpMenus = at(core::group(this, "grpMenus"), 60, 870, 7080, 5445);
    QWidget* m = grpMenus;
    // These are push buttons that stay down when checked, so isChecked() carries the choice.
    // Nothing here makes them exclusive: both can be down together.
    const auto toggle = [m](const char* name, const char* caption) {
        QPushButton* b = core::button(m, name, caption);
        b->setCheckable(true);
        return b;
    };
    at(core::label(m, "Label1", "Base Name"), 120, 300, 1500, 285);
    txtBaseName = at(core::box(m, "txtBaseName"), 1680, 270, 2400, 315);
    optR12 = at(toggle("optR12", "Autocad R12"), 120, 720, 1500, 375);
    txtR12Name = at(core::box(m, "txtR12Name"), 1680, 750, 2400, 315);
    optR13 = at(toggle("optR13", "Autocad R13"), 120, 1170, 1500, 375);
    txtR13Name = at(core::box(m, "txtR13Name"), 1680, 1200, 2400, 315);
    cmdMake = at(core::button(m, "cmdMake", "Make Menus"), 4320, 720, 2400, 375);
    cmdMenuCancel = at(core::button(m, "cmdMenuCancel", "Cancel"), 4320, 1170, 2400, 375);
    QLabel* howTo = at(core::label(m, "Label10",
                                   "This Creates 3 files insert into autocad mns files. A common ?????00.mns file and "
                                   "tailored ??????sl.mns files for r12 and r13. These files differ in the partial "
                                   "path to the inserted drawings. Autocad preferences also need to be set up to "
                                   "point to the slide directory and the database directory."),
                       120, 1800, 6840, 1500);
    howTo->setWordWrap(true);
    at(core::label(m, "Label11", "I.E k:\\newdtabase and k:\\newdatabase\\qzl\\acadmnus"), 120, 3400, 6840, 285);
    at(core::label(m, "Label8", "Insert The ??????00.mns after ***POP7"), 120, 3800, 6840, 285);
    QLabel* where = at(core::label(m, "Label9",
                                   "insert the ??????sl.mns in the ***IMAGE SECTION, at the end (before ***SCREEN "
                                   "section)"),
                       120, 4200, 6840, 600);
    where->setWordWrap(true);
    // The window's eventFilter gets the events of txtBaseName before the box itself handles them.
    txtBaseName->installEventFilter(this);
    // The menu builder gets the window itself, since the base name, the two version names and the
    // toggles are held here.
    connect(cmdMake, &QPushButton::clicked, this, [this] { cad::MakeMenusClick(*this); });
    // Cancel only hides the group; nothing typed or pressed is cleared here.
    connect(cmdMenuCancel, &QPushButton::clicked, this, [this] { grpMenus->hide(); });

    connect(cmdCheckFiles, &QPushButton::clicked, this, [this] { cmdCheckFiles_Click(); });
    connect(cmdMapPathUpdate, &QPushButton::clicked, this, [this] { cmdMapPathUpdate_Click(); });
    connect(cmdCkeckOptions, &QPushButton::clicked, this, [this] { cmdCkeckOptions_Click(); });
    connect(cmdCheckComps, &QPushButton::clicked, this, [this] { cmdCheckComps_Click(); });
    connect(cmdCheckUnreferenced, &QPushButton::clicked, this, [this] { cmdCheckUnreferenced_Click(); });
    connect(cmdBatchRender, &QPushButton::clicked, this, [this] { cmdBatchRender_Click(); });
}

void FrmUtilities::cmdCheckFiles_Click()
{
    cad::CheckCatalogueFiles(*this);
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
    // Read at each report, so the file goes to the folder of the catalogue that is current at the
    // click. It stands outside the try: only what write throws becomes a message here.
    const std::string dir = localCatalogueFolder();
    try {
        write(dir);
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

void FrmUtilities::cmdCkeckOptions_Click()
{
    // Of the three reports only this one takes a callback: each text it tells, such as a lost item
    // or component, opens a message box.
    runReport([](const std::string& dir) {
        WriteOptionsReport(core::catDb(), dir, [](const std::string& text) { ui::msgBox(text); });
    });
}

void FrmUtilities::cmdCheckComps_Click()
{
    // The report needs the directory in both forms, as stored here and in local form from
    // runReport. Capturing by reference holds because runReport calls the lambda before it
    // returns.
    const std::string stored = core::catalogueDirectory();
    runReport([&stored](const std::string& dir) { WriteComponentsReport(core::catDb(), dir, stored); });
}

void FrmUtilities::cmdCheckUnreferenced_Click()
{
    runReport([](const std::string& dir) { WriteUnreferencedReport(core::catDb(), dir); });
}

void FrmUtilities::cmdBatchRender_Click()
{
    // Its Exit hands back to this window, which then shows what it showed.
    KeepOnActivate = true;
    cad::OpenBatchRender(*this);
}

}  // namespace orv::utilities
