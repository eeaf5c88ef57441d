/*
 * Connects the program's windows, export tools and CAD side through callbacks, so that the modules
 * reach one another by hooks set in one place. InstallMakerWindows registers the hooks, and main
 * calls it once the QApplication exists and before core::Main. The callbacks look up their window
 * through core::Form when they run, set its fields and then show it. The component code's
 * CadMaterial record is shared state: lookups fill it, and the CAD hooks here and the host in
 * main.cpp read or change it. UninstallMakerWindows clears the CAD hooks after the event loop has
 * ended.
 */
#include "authoring/app/makerprogram.h"

#include <optional>

#include <QListWidget>

#include "authoring/cad/ddecommands.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/startup.h"
#include "authoring/core/viewerplace.h"
#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/components/cadmaterial.h"
#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/components/listfillersui.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/renumberdbnames.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/wordusewindows.h"
#include "authoring/organiser/frmmoveitems.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/distribution/drummet.h"
#include "authoring/distribution/frm_setuputils.h"
#include "authoring/publishing/releasecopy.h"
#include "authoring/settings/frmsetupemailcontrol.h"
#include "authoring/settings/frmutilities.h"
#include "authoring/upload/frmfiletransfer.h"
#include "platform/image/photrimview.h"
#include "platform/ui/popupclicks.h"

namespace orv::app {

// None of the lambdas registered here captures anything, so no hook holds on to a window or to
// these two arguments. Keep it so: the hooks are called long after this function has returned.
void InstallMakerWindows(const std::string& viewerProgram, const std::string& helpPages)
{
    orv::core::setInstalledViewer(viewerProgram);
    orv::core::setInstalledHelpPages(helpPages);
    // The kind list the item editor drops down by itself must not swallow
    // the author's next click.
    orv::ui::passClicksThroughPopups();
    // The new window belongs to whoever calls the factory; no pointer to it is kept here.
    orv::core::setMainWindowFactory([] { return new orv::mainwindow::Frm_Select_a_Range(); });
    // The item editor behind the main window's way in; created on first use.
    orv::mainwindow::frmProductAddEdit::Install({
        [] { orv::core::Form<orv::items::frmProductAddEdit>().SetUpKinds(); },
        [](std::int32_t item) {
            auto& editor = orv::core::Form<orv::items::frmProductAddEdit>();
            // The item is chosen before Show, so that the editor comes up with it already set.
            editor.SelItem = item;
            editor.Show();
        },
    });

    // The components and materials window behind the main window's "3D"
    // button, with the item editor's image control and preview it borrows.
    orv::mainwindow::frmComponentsAndMaterials::Install([](QWidget* caller) {
        // CallingForm is set on each call, because the same form serves every caller.
        auto& window = orv::core::Form<orv::components::frmComponentsAndMaterials>();
        window.CallingForm = caller;
        window.Show();
    });
    // The first hook lends out a reference to a control that the item editor goes on owning, so
    // the borrower must not delete it or keep it longer than the editor lives.
    orv::components::frmComponentsAndMaterials::InstallItemEditorLink({
        []() -> orv::image::Photrim& { return *orv::core::Form<orv::items::frmProductAddEdit>().Photrim1; },
        [](QWidget& over, const std::string& file) {
            auto& preview = orv::core::Form<orv::items::frmExtraLargeAndDocs>();
            // The form is shared with other uses, so file and both flags are set each time;
            // otherwise values from an earlier showing could carry over.
            preview.Fname = file;
            preview.ViewOnly = true;
            preview.Document = false;
            preview.ShowModal(&over);
        },
    });

    // The organiser behind the main window's "Organise" button.
    orv::organiser::FrmMoveItems::Install();
    // The windows the dictionary's word-use walk shows.
    orv::mainwindow::InstallWordUseWindows();
    // The upload window behind the Publish tab's hand-over.
    orv::upload::frmFileTransfer::Install();
    // The in-house repair of items that share a file name.
    orv::utilities::FrmUtilities::InstallDuplicateNameRepair(orv::items::RenumberDuplicateDbNames);
    // The upgrade run of the in-house tab ends on the main window's chosen
    // catalogue.
    orv::utilities::FrmUtilities::InstallCatalogueReselect([] {
        // The cast gives null both when no main window is loaded and when it is of another class;
        // the upgrade then ends without choosing a catalogue again.
        if (auto* main = dynamic_cast<orv::mainwindow::Frm_Select_a_Range*>(orv::core::LoadedMainWindow()))
            main->cmbCompany_Click();
    });
    // The archive-service export tools of the in-house tab.
    {
        // Adapts the utilities window's progress callback to the interface the export tools report
        // to. It keeps only a reference to the callback, so a Box must not outlive the call it is
        // made in; each lambda below makes its own on the stack.
        struct Box final : orv::distribution::ProgressBox {
            explicit Box(const orv::utilities::FrmUtilities::Progress& p) : progress(p) {}
            void setText(std::string_view utf8) override { progress(std::string(utf8)); }
            const orv::utilities::FrmUtilities::Progress& progress;
        };
        using Progress = orv::utilities::FrmUtilities::Progress;
        // The entries are matched by position. Keywords, memos and check have the same signature,
        // so swapping two of them would still compile and put the wrong tool behind a button.
        orv::utilities::FrmUtilities::InstallInHouseTools({
            orv::distribution::ShowSetUpUtils,
            [](const Progress& p, std::int32_t set) { Box box(p); orv::distribution::WriteDrummetKeywords(box, set); },
            [](const Progress& p, std::int32_t set) { Box box(p); orv::distribution::WriteDrummetMemos(box, set); },
            [](const Progress& p, std::int32_t set) { Box box(p); orv::distribution::CheckDrummetExport(box, set); },
            [](const Progress& p, const std::string& folder, std::int32_t set) {
                Box box(p);
                orv::distribution::BuildDrummetExport(box, folder, set);
            },
        });
    }
    // "Copy Text Files" of the distribution set-up window.
    orv::distribution::Frm_SetUpUtils::InstallTextFileCopy(
        [](const std::string& dir, const std::function<void(const std::string&)>& show) {
            // The same kind of adapter for the text file copy. The callback takes text only, so
            // changes of background colour are dropped.
            struct Label final : orv::publishing::StatusBox {
                explicit Label(const std::function<void(const std::string&)>& s) : show(s) {}
                void setText(std::string_view utf8) override { show(std::string(utf8)); }
                void setBackColour(std::int32_t) override {}
                const std::function<void(const std::string&)>& show;
            };
            // Lives until the copy returns, which keeps its reference to show valid throughout.
            Label label(show);
            orv::publishing::CopySetupTextFiles(dir, label);
        });
    // The e-mail layout editor behind System Settings' "Email Setup".
    orv::core::FrmSystemUtils::InstallEmailEditor([](const std::string& folder) {
        auto& editor = orv::core::Form<orv::utilities::FrmSetUpEmailControl>();
        // Set before the editor is shown, since the folder can differ from one call to the next.
        // The raise brings forward an editor that was already open behind other windows.
        editor.DatabasePath = folder;
        editor.show();
        editor.raise();
    });

    // The component lists and default materials of the Apply To Drawing
    // window.
    struct WorkbenchComponents : orv::cad::WorkbenchComponents {
        void FillProductComponentList(orv::dao::Database& db, QListWidget& list, std::int32_t ProductID) override
        {
            // The full qualification picks the free function; the bare name would find this member
            // and call it again without end.
            orv::components::FillProductComponentList(db, list, ProductID);
        }
        std::optional<Material> SelectDefaultMaterial(orv::dao::Database& db, std::int32_t ProductID,
                                                      std::int16_t ComponentID) override
        {
            // The lookup returns only success or failure and leaves what it found in the
            // CadMaterial record. On failure the record is not read, so an older material cannot
            // pass for the answer.
            if (!orv::components::SelectDefaultMaterial(db, ProductID, ComponentID))
                return std::nullopt;
            const auto& m = orv::components::CadMaterial();
            // Id and name go out by themselves; the rest of the record stays behind for later
            // readers, such as the CAD host in main.cpp.
            return Material{m.CadMatID, m.CadMatName};
        }
        std::optional<ProductChoice> SelectDefaultProductChoice(orv::dao::Database& db, std::int32_t ProductID,
                                                                std::int16_t ComponentID) override
        {
            // Works like the material lookup: the result is taken from the shared record, and only
            // after success.
            if (!orv::components::SelectDefaultProductChoice(db, ProductID, ComponentID))
                return std::nullopt;
            const auto& m = orv::components::CadMaterial();
            return ProductChoice{m.CadMatProductID, m.CadMatChoiceID};
        }
        void SetMaterialMapSize(double x, double y) override
        {
            // Writes to the record that main.cpp's CurrentMaterial reports from, so the CAD client
            // sees the new sizes too.
            orv::components::CadMaterial().CadMatMapX = x;
            orv::components::CadMaterial().CadMatMapY = y;
        }
    };
    // Static because the CAD side is given its address and uses it after this function has
    // returned.
    static WorkbenchComponents workbenchComponents;
    orv::cad::setWorkbenchComponents(&workbenchComponents);
    orv::cad::setItemStepper([](std::int32_t ProductID) {
        // Main window and item editor are both moved to the product, so that they do not show
        // different items.
        orv::core::Form<orv::mainwindow::Frm_Select_a_Range>().SetRangesForProduct(ProductID);
        orv::core::Form<orv::items::frmProductAddEdit>().SetUpForProduct(ProductID);
    });

}

// Called after the CAD service has been stopped and before the application state is reset. The DDE
// link is cleared here although InstallMakerWindows does not set it. The window hooks and the
// installed viewer's path stay as they are.
void UninstallMakerWindows()
{
    orv::cad::setDdeLink(nullptr);
    orv::cad::setWorkbenchComponents(nullptr);
    orv::cad::setItemStepper(nullptr);
    orv::core::setInstalledHelpPages({});
}

}  // namespace orv::app
