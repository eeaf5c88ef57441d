/*
 * Connects the word-use walk of the Utilities window to the program's real windows. The walk asks
 * for a window by its enum value or for a category, item, component or material by id, and each
 * request is passed on to the form concerned. No window is stored here: each call looks its form
 * up again, so forms may be closed and reopened between steps.
 */
#include "authoring/mainwindow/wordusewindows.h"

#include <memory>

#include <QCoreApplication>

#include "authoring/components/frmcomponentsandmaterials.h"
#include "authoring/core/forms.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/settings/frmutilities.h"

namespace orv::mainwindow {

namespace {

class ProgramWindows : public keywords::WordUseWindows {
public:
    void showWindow(keywords::WordUseWindow w) override
    {
        switch (w) {
        case keywords::WordUseWindow::Utilities: {
            auto& utilities = core::Form<utilities::FrmUtilities>();
            // show() alone does not bring forward a window that is already visible, so it is also
            // raised and activated.
            utilities.show();
            utilities.raise();
            utilities.activateWindow();
            break;
        }
        case keywords::WordUseWindow::MainWindow: core::MainWindow().ShowWindow(); break;
        case keywords::WordUseWindow::ItemEditor: core::Form<items::frmProductAddEdit>().Show(); break;
        case keywords::WordUseWindow::Components: {
            auto& components = core::Form<components::frmComponentsAndMaterials>();
            // Two classes share this name: the one in this namespace holds the caller, the one in
            // components is the real form. The caller is copied before Show() so that it is
            // already set when the form appears.
            components.CallingForm = frmComponentsAndMaterials::CallingForm();
            components.Show();
            // Lets the form's queued events run before the walk goes on to its next request.
            QCoreApplication::processEvents();
            break;
        }
        }
    }
    // Uses the lookups that may return null, so a window that is not loaded is left alone and
    // nothing happens.
    void hideWindow(keywords::WordUseWindow w) override
    {
        QWidget* window = nullptr;
        switch (w) {
        case keywords::WordUseWindow::Utilities: window = core::LoadedForm<utilities::FrmUtilities>(); break;
        case keywords::WordUseWindow::MainWindow:
            if (core::MainWindowLink* main = core::LoadedMainWindow())
                window = &main->window();
            break;
        case keywords::WordUseWindow::ItemEditor: window = core::LoadedForm<items::frmProductAddEdit>(); break;
        case keywords::WordUseWindow::Components:
            window = core::LoadedForm<components::frmComponentsAndMaterials>();
            break;
        }
        if (window != nullptr)
            window->hide();
    }

    void SetRangesForRangeKeywords(std::int32_t RangeID) override { main().SetRangesForRangeKeywords(RangeID); }
    void SetRangesForRangeCompKeywords(std::int32_t RangeID, std::int32_t ComponentID) override
    {
        main().SetRangesForRangeCompKeywords(RangeID, ComponentID);
    }
    void SetRangesForProduct(std::int32_t ProductID) override { main().SetRangesForProduct(ProductID); }
    void SetRangesForMaterialsKwds(std::int32_t RangeID) override { main().SetRangesForMaterialsKwds(RangeID); }
    void SetDefaultRangeForMatKeywords() override { main().SetDefaultRangeForMatKeywords(); }
    void SetUpForProductKwds(std::int32_t ProductID) override
    {
        core::Form<items::frmProductAddEdit>().SetUpForProductKwds(ProductID);
    }
    void SetUpForPCSkwds(std::int32_t ProductID, std::int32_t ComponentID) override
    {
        core::Form<items::frmProductAddEdit>().SetUpForPCSkwds(ProductID, ComponentID);
    }
    void SetUpCompKwd(std::int32_t ComponentID) override
    {
        core::Form<components::frmComponentsAndMaterials>().SetUpCompKwd(ComponentID);
    }
    void SetUpMatKwd(std::int32_t MaterialID) override
    {
        core::Form<components::frmComponentsAndMaterials>().SetUpMatKwd(MaterialID);
    }

private:
    // A main window of another type makes this cast throw std::bad_cast, as a reference cannot be
    // null.
    static Frm_Select_a_Range& main() { return dynamic_cast<Frm_Select_a_Range&>(core::MainWindow().window()); }
};

}  // namespace

void InstallWordUseWindows()
{
    // Ownership of the adapter passes to FrmUtilities.
    utilities::FrmUtilities::InstallWordUseWindows(std::make_unique<ProgramWindows>());
}

}  // namespace orv::mainwindow
