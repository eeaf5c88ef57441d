// The handlers of the Utilities window's in-house tab (removed at load):
// category tree repairs, the directory maker, the names list and the ways
// into the distribution set-up window and the archive-service export tools.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/base/textchecks.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/storedpaths.h"
#include "authoring/settings/frmutilities.h"
#include "authoring/settings/inhousetools.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::utilities {

namespace {

// A function-local static is built on the first call, so installing works however early it
// happens. Until then the tools are empty, which the handlers test before they call one.
FrmUtilities::InHouseTools& inHouseTools()
{
    static FrmUtilities::InHouseTools tools;
    return tools;
}

// A repair failing half way: its description and number; the window goes on.
template <class F>
void reported(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).descriptionFirst());
    }
}

void showNow(QLabel& label, const std::string& text)
{
    label.setText(core::qs(text));
    // setText only schedules painting, and the event loop does not run while a handler is busy;
    // repaint draws the label at once.
    label.repaint();
}

}  // namespace

std::string FrmUtilities::localCatalogueFolder()
{
    // TranslateStoredPath rewrites its argument in place, so it works on this copy and the stored
    // directory stays as it is.
    std::string dir = core::catalogueDirectory();
    core::TranslateStoredPath(dir, true, false, core::currentStoredPathRoots());
    return dir;
}

void FrmUtilities::InstallInHouseTools(InHouseTools tools)
{
    inHouseTools() = std::move(tools);
}

void FrmUtilities::cmdCheckRangeStructures_Click()
{
    reported([] { RepairParentLinks(core::catDb()); });
}

void FrmUtilities::CheckRangeProductCounts()
{
    reported([] { CountRangeProducts(core::catDb()); });
}

void FrmUtilities::UpdateRangePaths()
{
    reported([] { StoreRangePathsRelative(core::catDb(), core::catalogueDirectory()); });
}

void FrmUtilities::cmdCheckProductCounts_Click()
{
    // Blanked and painted before the work starts, so the result of an earlier run does not stand
    // there while this one is going on.
    showNow(*lblDone, "");
    CheckRangeProductCounts();
    lblDone->setText(QStringLiteral("Product Counts Done"));
}

void FrmUtilities::cmdCkkSubRangePath_Click()
{
    showNow(*lblDone, "");
    UpdateRangePaths();
    lblDone->setText(QStringLiteral("Path Checks Complete"));
}

void FrmUtilities::cmdCreateDir_Click()
{
    const std::string name = core::str(txtNewDir);
    if (name.empty())
        return;
    if (!core::IsValidFileName(name, true)) {
        txtNewDir->setFocus();
        return;
    }
    std::string path = Dir1Path();
    if (path.empty() || path.back() != '\\')
        path += '\\';
    reported([&] {
        // The levels named stay below Dir1 ("..\" is refused).
        path = paths::containedPath(path, name);
        if (!paths::isDirectory(path))
            core::MakePath(path);
        // Dir1 and the box change only after the folder exists; if a step above throws, both keep
        // their text and the name can be corrected.
        setDir1Path(path);
        txtNewDir->clear();
    });
}

void FrmUtilities::cmdButtter_Click()
{
    reported([this] {
        WriteNamesList(core::catDb(), localCatalogueFolder(),
                       [this](const std::string& name) { showNow(*lblList, name); });
    });
}

void FrmUtilities::cmdSetUpFiles_Click()
{
    // Tested before hiding, so that without the tool the window does not vanish with nothing to
    // take its place.
    if (!inHouseTools().ShowSetUpUtils)
        return;
    KeepOnActivate = true;
    hide();
    inHouseTools().ShowSetUpUtils();
}

namespace {

std::int32_t chosenSet(const QComboBox& sets)
{
    // QComboBox gives index -1 when nothing is chosen; the tools then get 0 as the set.
    return sets.currentIndex() < 0 ? 0 : sets.currentData().toInt();
}

}  // namespace

// The three archive tools that need no question: the progress box emptied,
// the window's pending messages run once, then the tool.
void FrmUtilities::runArchiveTool(const ArchiveTool& tool)
{
    txtDrummetProduct->clear();
    // Lets the emptied box be painted before the tool takes over the thread. User input is held
    // back, so a second click cannot start another tool from inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (tool)
        tool([this](const std::string& t) { txtDrummetProduct->setText(core::qs(t)); }, chosenSet(*cmbPublishSet));
}

void FrmUtilities::CdmDrummetKwds_Click()
{
    runArchiveTool(inHouseTools().WriteKeywords);
}

void FrmUtilities::cmdMemoWriteOut_Click()
{
    runArchiveTool(inHouseTools().WriteMemos);
}

void FrmUtilities::cmdDrummetCheck_Click()
{
    runArchiveTool(inHouseTools().CheckExport);
}

void FrmUtilities::cmdDrummetBuild_Click()
{
    txtDrummetProduct->clear();
    const std::string question =
        "Build \r\n" + cmbPublishSet->currentText().toStdString() + "\r\nin:-\r\n" + Dir1Path();
    // The second button, No, is the default, so pressing Enter by habit does not start a build.
    if (ui::msgBox(question, ui::mb::YesNo | ui::mb::DefaultButton2, "Build drummet data-base") != ui::Answer::Yes)
        return;
    if (!inHouseTools().BuildExport)
        return;
    inHouseTools().BuildExport([this](const std::string& t) { txtDrummetProduct->setText(core::qs(t)); },
                               Dir1Path(), chosenSet(*cmbPublishSet));
}

}  // namespace orv::utilities
