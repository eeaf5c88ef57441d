/*
 * Checks how the CAD buttons of the apply and batch windows are hidden while the CAD program works
 * and shown again afterwards, and how a new drawing resets the apply window. The windows are
 * reached through core::Form and core::LoadedForm, which hand out one shared instance, so the
 * functions under test and the checks work on the same widgets. The last two tests cover the real
 * batch window and the C24 option.
 */
#include "authoring/cad/cadbuttons.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "authoring/cad/batchwindowqueues.h"
#include "authoring/cad/cadservice.h"
#include "authoring/cad/commandpump.h"
#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "platform/testsupport/readable.h"

namespace orv::cad {
namespace {

class CadButtons : public ::testing::Test {
protected:
    CadButtons() { core::resetAppState(); }
    // Windows and application state outlive a single test, so both are dropped here to let the
    // next test start with no window loaded.
    ~CadButtons() override
    {
        core::UnloadForm<Frm_Apply_Records_to_Drawing>();
        core::UnloadForm<frmBatchRender>();
        core::resetAppState();
    }
    static QWidget& in(QWidget& window, const char* name)
    {
        QWidget* w = window.findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
};

TEST_F(CadButtons, HiddenWhileTheCadProgramWorks)
{
    EXPECT_EQ(core::LoadedForm<Frm_Apply_Records_to_Drawing>(), nullptr);
    HideCadButtons();
    auto& apply = core::Form<Frm_Apply_Records_to_Drawing>();  // created, unshown
    auto& batch = core::Form<frmBatchRender>();
    EXPECT_TRUE(apply.isHidden());
    // isHidden reads a widget's own hidden flag; isVisible would be false for all of them, since
    // neither window has been shown.
    for (const char* name : {"btnAcad", "CmdInsertModel", "btnExit", "cmdSelSnapCircle"})
        EXPECT_TRUE(in(apply, name).isHidden()) << name;
    EXPECT_FALSE(in(apply, "txtPartDesc").isEnabled());
    EXPECT_FALSE(in(apply, "lstCurrently_Assigned_Components").isEnabled());
    EXPECT_TRUE(in(batch, "cmdRenderAll").isHidden());
    EXPECT_FALSE(in(batch, "grpSearch").isEnabled());

    // Typed text and a block name are planted so that the checks below can prove ShowCadButtons
    // clears both.
    static_cast<QLineEdit&>(in(apply, "txtPartDesc")).setText("door");
    core::appState().CurrentItem.CadBlockName = "00_1A";
    in(apply, "CmdZoom").setEnabled(false);  // the buttons' own state is left alone
    ShowCadButtons();
    for (const char* name : {"btnAcad", "CmdInsertModel", "btnExit"})
        EXPECT_FALSE(in(apply, name).isHidden()) << name;
    // Showing is not the plain reverse of hiding: the snap circle and line start buttons stay
    // hidden.
    EXPECT_TRUE(in(apply, "cmdSelSnapCircle").isHidden());
    EXPECT_TRUE(in(apply, "cmdLineStart").isHidden());
    EXPECT_EQ(static_cast<QLineEdit&>(in(apply, "txtPartDesc")).text(), "");
    EXPECT_EQ(core::appState().CurrentItem.CadBlockName, "");
    EXPECT_FALSE(in(apply, "CmdZoom").isEnabled());
    EXPECT_TRUE(in(apply, "txtPartDesc").isEnabled());
    EXPECT_FALSE(in(batch, "cmdRenderAll").isHidden());
    EXPECT_TRUE(in(batch, "grpSearch").isEnabled());

    // Only now are the windows really shown, so the readability check sees the layout with the
    // buttons back.
    apply.show();
    orv::testing::expectReadable(apply, "buttons shown");
    batch.show();
    orv::testing::expectReadable(batch, "buttons shown");
}

TEST_F(CadButtons, NewDrawingStepsTheModelState)
{
    // A reference to the live state, so each check below reads what the reset has just written.
    std::int16_t& state = core::appState().CurrentItem.CadModelState;
    auto& apply = core::Form<Frm_Apply_Records_to_Drawing>();
    auto& save = static_cast<QPushButton&>(in(apply, "CmdSave"));
    state = 2;
    save.setText("Save Component");  // as "Edit Component" leaves it
    in(apply, "cmdSetXdata").setEnabled(true);
    in(apply, "cmdGetXdata").setEnabled(true);
    ResetApplyFormForNewDrawing();
    // The first reset goes from 2 to 1 and keeps the save caption and the Xdata buttons; only the
    // second, from 1 to 0, changes the caption and disables them.
    EXPECT_EQ(state, 1);
    EXPECT_EQ(save.text(), "Save Component");
    EXPECT_TRUE(in(apply, "cmdSetXdata").isEnabled());
    EXPECT_FALSE(in(apply, "btnMap").isEnabled());
    EXPECT_TRUE(in(apply, "cmdSetUp").isEnabled());

    ResetApplyFormForNewDrawing();
    EXPECT_EQ(state, 0);
    EXPECT_EQ(save.text(), "Write Out Model");
    EXPECT_FALSE(in(apply, "cmdSetXdata").isEnabled());
    EXPECT_FALSE(in(apply, "cmdGetXdata").isEnabled());
}

// The batch queues hide the CAD buttons and show their own one again.
TEST_F(CadButtons, BatchQueueShowsItsOneButton)
{
    BatchWindowQueues window;
    window.HideCadButtonsShowing("cmdExport");
    auto& batch = core::Form<frmBatchRender>();
    EXPECT_FALSE(in(batch, "cmdExport").isHidden());
    EXPECT_TRUE(in(batch, "cmdDwgImg").isHidden());
    EXPECT_TRUE(in(core::Form<Frm_Apply_Records_to_Drawing>(), "btnAcad").isHidden());
    // Applies only when the form has no zoom field: reading the zoom must then throw instead of
    // returning some default.
    if (!batch.findChild<QLineEdit*>("TxtZoomBy")) {
        EXPECT_THROW(window.ZoomText(), LinkError);
    }
}

// GetTgaOpt reads the batch window's "C24" option, loading the window.
TEST_F(CadButtons, C24OptionOfTheBatchWindow)
{
    ProgramCadHost host;
    // Asking for the option loads the batch window as a side effect, which the next check
    // confirms.
    EXPECT_FALSE(host.C24Chosen());
    ASSERT_NE(core::LoadedForm<frmBatchRender>(), nullptr);
    auto& batch = core::Form<frmBatchRender>();
    auto* c24 = batch.findChild<QRadioButton*>("OptC24");
    if (!c24) {
        // Added only if the form has no such button; the batch window is its parent and so deletes
        // it on unloading.
        c24 = new QRadioButton("C24", &batch);
        c24->setObjectName("OptC24");
    }
    c24->setChecked(true);
    EXPECT_TRUE(host.C24Chosen());
}

}  // namespace
}  // namespace orv::cad
