#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/settings/dbupdatepass.h"
#include "authoring/settings/frmutilities.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"

namespace orv::utilities {
namespace {

// The upgrade run of the in-house tab, started from the Utilities window
// reached through the real main window, ends on the catalogue chosen there.
class UpgradeRunReselect : public mainwindow::testing::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        paths::createDirectory("C:\\Lamps");
        paths::copyFile(DatabasePath, "C:\\Lamps\\lamps.mdb", false);
        // The blank database the run upgrades first; it becomes current.
        paths::copyFile(DatabasePath, "C:\\Cat\\standard.mdb", false);
        addRow("tblCatlogueData", {{"ManufacturerID", 7}, {"Ident", "LAM"}, {"DbName", "lamps.mdb"},
                                   {"CatalogueName", "Lamps"}, {"Directory", "C:\\Lamps"}, {"ManuFlags", 0}});
        // As the program installs it: the main window's catalogue box.
        FrmUtilities::InstallCatalogueReselect([] {
            if (auto* main = dynamic_cast<mainwindow::Frm_Select_a_Range*>(core::LoadedMainWindow()))
                main->cmbCompany_Click();
        });
    }
    void TearDown() override
    {
        core::UnloadForm<FrmUtilities>();
        FrmUtilities::InstallCatalogueReselect({});
        WindowTest::TearDown();
    }

    // The current catalogue, handle included, is the chosen one.
    static bool onLamps()
    {
        const core::CatalogueState& c = core::appState().CurrentCatalogue;
        return c.CatDbFullPath == "C:\\Lamps\\lamps.mdb" && paths::sameFile(c.CatDb.name(), c.CatDbFullPath);
    }

    std::string runUpgrade()
    {
        mainwindow::Frm_Select_a_Range& w = shown();
        w.SetUpManuList();
        const int lamps = w.cmbCompany->findText("Lamps");
        EXPECT_GE(lamps, 0);
        w.cmbCompany->setCurrentIndex(lamps);
        w.cmbCompany_Click();
        settle();
        EXPECT_EQ(core::appState().CurrentCatalogue.CatDbFullPath, "C:\\Lamps\\lamps.mdb");
        // The main window's catalogue box handler clears the category name.
        w.TxtRangeName->setText("stale");
        w.cmdUtilities->click();
        settle();
        FrmUtilities& u = core::Form<FrmUtilities>();
        u.cmdDbUpdate->click();
        settle();
        EXPECT_EQ(w.TxtRangeName->text(), "");
        return u.lblDbUpName->text().toStdString();
    }
};

TEST_F(UpgradeRunReselect, EmptyListEndsOnTheChosenCatalogue)
{
    EXPECT_EQ(runUpgrade(), "Done Checking Databases");
    EXPECT_TRUE(onLamps());
    EXPECT_TRUE(prompter.messageTexts().empty());
}

// The program's own host, failing when it reads the catalogue list.
class FailingListHost : public AppStateUpdateHost {
public:
    using AppStateUpdateHost::AppStateUpdateHost;
    dao::Database& masterDatabase() override { throw dao::Error(3024, "Could not find file"); }
};

TEST_F(UpgradeRunReselect, AFailureEndsOnTheChosenCatalogueToo)
{
    FailingListHost host([] {
        if (auto* main = dynamic_cast<mainwindow::Frm_Select_a_Range*>(core::LoadedMainWindow()))
            main->cmbCompany_Click();
    });
    core::Form<FrmUtilities>().setDatabaseUpdateHost(&host);
    EXPECT_EQ(runUpgrade(), "Checks Cancelled due to error");
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Could not find file 3024"});
    EXPECT_TRUE(onLamps());
    core::Form<FrmUtilities>().setDatabaseUpdateHost(nullptr);
}

}  // namespace
}  // namespace orv::utilities
