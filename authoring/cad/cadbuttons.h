#pragma once

namespace orv::cad {

// The button discipline of the CAD windows. While the CAD program carries
// out a command the command buttons of the Apply To Drawing and Batch
// Processing windows are hidden and their input controls disabled;
// GetInsert brings them back before it waits again. Touching a window
// creates it (unshown) when it does not exist yet.
//
// A CAD command button calls HideCadButtons, shows again what stays usable
// while the CAD program works, then hands its code over with
// core::ReleaseCadWait(code).

void HideCadButtons();
// Shows and enables them again, except "Select Point" and "Select Start Of
// Line" (the snap entry shows the one that fits); empties the part
// description box and CadBlockName. The buttons' own enabled state is left
// alone.
void ShowCadButtons();

// The client opened or started a drawing: "Select Components", "Move To
// Origin" and "Move To BaseP" disabled, "Set Up to Make Model" enabled, and
// CadModelState steps: 2 (a component drawing being opened) becomes 1;
// otherwise it becomes 0, "Write Out Model" gets its caption back and
// "Set Comp ID" and "Get Comp ID" are disabled.
void ResetApplyFormForNewDrawing();

// After a failure of GetInsert: the Apply To Drawing window's exit is
// visible again.
void ShowApplyExit();

}  // namespace orv::cad
