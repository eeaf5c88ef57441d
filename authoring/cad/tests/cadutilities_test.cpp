/*
 * Runs the Utilities window's CAD tools against a plain widget that holds controls of the expected
 * names. The tools receive only the window, so each test sets controls by name, calls a tool and
 * then looks at the controls, the label or the files written. The constructor must have made the
 * controls and set the catalogue's drive and directory before a tool runs.
 */
#include "authoring/cad/cadutilities.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "authoring/cad/frmbatchrender.h"
#include "authoring/cad/tests/categorylocation.h"
#include "authoring/core/forms.h"
#include "authoring/keywords/tests/catalogue.h"

namespace orv::cad {
namespace {

// The controls of the Utilities window that the CAD tools read, by name.
class UtilitiesControls : public orv::testing::CatalogueDbTest {
protected:
    UtilitiesControls()
    {
        core::CatalogueState& cat = core::appState().CurrentCatalogue;
        cat.CatDrive = "C";
        cat.CatDir = "Cat";
        for (const char* name : {"ChkR12Dwg", "ChkSlides", "chkDxf", "optR12", "optR13"})
            make<QCheckBox>(name);
        for (const char* name : {"txtBaseName", "txtR12Name", "txtR13Name"})
            make<QLineEdit>(name);
        lblList = make<QLabel>("lblList");
    }
    // A test can leave the batch window loaded; unloading it here keeps it out of the next test.
    ~UtilitiesControls() override { core::UnloadForm<frmBatchRender>(); }
    template <class W>
    W* make(const char* name)
    {
        // The window becomes the parent, so it owns the control and findChild can reach it.
        auto* w = new W(&window);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    template <class W>
    W& at(const char* name)
    {
        // The name and widget type must be those of a control made in the constructor, as
        // findChild gives null otherwise.
        return *window.findChild<W*>(QString::fromLatin1(name));
    }

    QWidget window;
    QLabel* lblList = nullptr;
};

TEST_F(UtilitiesControls, MenuNamesAndMakeMenus)
{
    // Inner blanks go as well as outer ones: " q z l " becomes "qzl".
    at<QLineEdit>("txtBaseName").setText(" q z l ");
    MenuBaseNameLostFocus(window);
    EXPECT_EQ(at<QLineEdit>("txtBaseName").text(), "qzl");
    EXPECT_EQ(at<QLineEdit>("txtR12Name").text(), "qzlR12");
    EXPECT_EQ(at<QLineEdit>("txtR13Name").text(), "qzlR13");
    // A name of blanks only leaves the derived names as they were.
    at<QLineEdit>("txtBaseName").setText("  ");
    MenuBaseNameLostFocus(window);
    EXPECT_EQ(at<QLineEdit>("txtR13Name").text(), "qzlR13");

    category("Lamps", "01");
    at<QCheckBox>("optR13").setChecked(true);
    MakeMenusClick(window);
    EXPECT_EQ(lblList->text(), "Done");
    EXPECT_TRUE(paths::isFile("C:\\Cat\\AcadMnus\\qzlR13sl.mns"));
    EXPECT_FALSE(paths::exists("C:\\Cat\\AcadMnus\\qzlR12sl.mns"));
}

// Only a checked box switches an optional test on; the label shows the
// item being checked.
TEST_F(UtilitiesControls, FileCheckOptions)
{
    const std::int32_t range = category("Lamps", "01");
    testing::placeCategory(db, range, "C:\\Cat\\Lamps");
    const std::int32_t id = item(range, "1A");
    auto p = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {id});
    p.edit();
    p.setField("DbName", "00_1A");
    p.update();

    auto& r12 = at<QCheckBox>("ChkR12Dwg");
    r12.setTristate(true);
    // The greyed state is neither on nor off; it must count as off.
    r12.setCheckState(Qt::PartiallyChecked);
    CheckCatalogueFiles(window);
    const std::string greyed = paths::readFile("C:\\Cat\\error.txt");
    EXPECT_EQ(greyed.find("Missing R12 Drawing"), std::string::npos);
    EXPECT_EQ(lblList->text(), "00_1A");
    r12.setCheckState(Qt::Checked);
    CheckCatalogueFiles(window);
    EXPECT_NE(paths::readFile("C:\\Cat\\error.txt").find("Missing R12 Drawing C:\\Cat\\Lamps\\AcadR12\\00_1A.dwg"),
              std::string::npos);
}

TEST_F(UtilitiesControls, BatchProcessingOpensInPlaceOfTheUtilities)
{
    // A widget that was never shown is hidden already, so without this the check below would prove
    // nothing.
    window.show();
    OpenBatchRender(window);
    EXPECT_TRUE(window.isHidden());
    auto* batch = core::LoadedForm<frmBatchRender>();
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(batch->isVisible());
}

}  // namespace
}  // namespace orv::cad
