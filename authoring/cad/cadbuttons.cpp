/*
 * Switches the CAD controls of the apply form and the batch render form between usable and
 * unusable, finding each control by its object name. Command buttons are hidden or shown, while
 * input fields stay in view and are only disabled or enabled. The name lists drive both
 * directions, so a control added to a list is covered by hiding and showing alike. The reset for a
 * new drawing works on enabled states instead, and depends on CadModelState in the shared
 * application state.
 */
#include "authoring/cad/cadbuttons.h"

#include <QLineEdit>
#include <QPushButton>

#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"

namespace orv::cad {

namespace {

constexpr const char* ApplyCommands[] = {
    "btnAcad",     "btnMap",   "CmdCreateComps", "cmdInsertComp", "CmdSave",      "CmdBig",         "BtnSmall",
    "cmdBoth",     "CmdInsertModel", "cmdSetUp", "btnExit",     "CmdRender",    "CmdVpoint",      "CmdZoom",
    "CmdPan",      "CmdMap",   "cmdRegen",       "CmdMove",       "CmdRange",     "CmdCommon",      "cmdSaveVpoint",
    "cmdDefault",  "cmdSetView", "cmdOffset",    "cmdSetXdata",   "cmdGetXdata",  "cmdAddName",     "cmdSelSnapCircle",
    "cmdLineStart"};
constexpr const char* ApplyInputs[] = {"OptBmp",   "OptGif",   "OptTga",  "txtSimgX", "txtSimgY",
                                       "txtLimgX", "txtLimgY", "txtRvp1", "txtRvp2",  "txtRvp3",
                                       "txtPartDesc", "lstCurrently_Assigned_Components"};
constexpr const char* BatchCommands[] = {"cmdRenderSelected", "cmdRenderAll", "cmdView",        "cmdVpoint",
                                         "cmdSetViewPoint",   "cmdExit",      "cmdSaveZoom",    "cmdDwgImg",
                                         "cmdDwgSelImg",      "cmdR12",       "cmdR12Selected", "cmdMslide",
                                         "cmdMslideSelected", "cmdAcad",      "cmdImageSettings", "cmdExport"};
constexpr const char* BatchInputs[] = {"grpOptions", "grpSearch", "grpImageSizes", "lstCheck", "lstProducts",
                                       "lstDbname",  "txtVp1",    "txtVp2",        "txtVp3"};

// The search goes through all descendants and matches the object name with letter case: the apply
// form has CmdVpoint, the batch form cmdVpoint. Each listed name must exist in the window it is
// used with, because the result is dereferenced.
QWidget& control(QWidget& window, const char* name)
{
    QWidget* w = window.findChild<QWidget*>(QString::fromLatin1(name));
    Q_ASSERT(w);
    return *w;
}

template <std::size_t N>
void setVisible(QWidget& window, const char* const (&names)[N], bool visible)
{
    for (const char* name : names)
        control(window, name).setVisible(visible);
}

template <std::size_t N>
void setEnabled(QWidget& window, const char* const (&names)[N], bool enabled)
{
    for (const char* name : names)
        control(window, name).setEnabled(enabled);
}

}  // namespace

void HideCadButtons()
{
    QWidget& apply = core::Form<Frm_Apply_Records_to_Drawing>();
    QWidget& batch = core::Form<frmBatchRender>();
    setVisible(apply, ApplyCommands, false);
    setEnabled(apply, ApplyInputs, false);
    setVisible(batch, BatchCommands, false);
    setEnabled(batch, BatchInputs, false);
}

void ShowCadButtons()
{
    QWidget& apply = core::Form<Frm_Apply_Records_to_Drawing>();
    QWidget& batch = core::Form<frmBatchRender>();
    setVisible(apply, ApplyCommands, true);
    // These two are in ApplyCommands, so they must be hidden again after the whole list has been
    // shown.
    control(apply, "cmdSelSnapCircle").setVisible(false);
    control(apply, "cmdLineStart").setVisible(false);
    setEnabled(apply, ApplyInputs, true);
    static_cast<QLineEdit&>(control(apply, "txtPartDesc")).clear();
    core::appState().CurrentItem.CadBlockName.clear();
    setVisible(batch, BatchCommands, true);
    setEnabled(batch, BatchInputs, true);
}

void ResetApplyFormForNewDrawing()
{
    QWidget& apply = core::Form<Frm_Apply_Records_to_Drawing>();
    // Showing the command buttons again does not undo this, since ShowCadButtons changes only
    // their visibility.
    control(apply, "btnMap").setEnabled(false);
    control(apply, "CmdMove").setEnabled(false);
    control(apply, "cmdOffset").setEnabled(false);
    control(apply, "cmdSetUp").setEnabled(true);
    // A reference, so the assignments below change the application state itself.
    std::int16_t& state = core::appState().CurrentItem.CadModelState;
    // State 2 survives one reset as 1, keeping the CmdSave caption and the Xdata buttons as they
    // are; a second reset finds 1, sets 0 and resets those too.
    if (state == 2) {
        state = 1;
        return;
    }
    state = 0;
    static_cast<QPushButton&>(control(apply, "CmdSave")).setText(QStringLiteral("Write Out Model"));
    control(apply, "cmdSetXdata").setEnabled(false);
    control(apply, "cmdGetXdata").setEnabled(false);
}

// Brings back btnExit alone after HideCadButtons has hidden it with the other commands.
void ShowApplyExit()
{
    control(core::Form<Frm_Apply_Records_to_Drawing>(), "btnExit").setVisible(true);
}

}  // namespace orv::cad
