#pragma once

#include "authoring/publishing/checkwalks.h"

namespace orv::mainwindow {

// The Publish tab's pre-publication checks run as a resumable walk kept on
// the main window (checkwalk.cpp): at the first problem they open the window
// that can mend it, positioned at the faulty entry, and hide the main
// window; when that window shows the main window again, the activation goes
// on from where the walk stopped. ActivateAction says what the next
// activation does:
//   -1 loading; 0 first showing; 1 idle;
//   2 component checks from the first top-level category (with the Publish
//     panel hidden: back from the keyword window, the lists refreshed);
//   3 component checks from RangeIndex; 4 item keyword walk; 5 item keyword
//   count walk; 6 parked (SetKwdCheck); 7 item image walk;
//   12, 13, 50 back from the components, Utilities and organiser windows;
//   99 back from the copyright dialog; any other value nothing.
//
// Invariants:
//  (1) Every end and every cancel of a walk leaves ActivateAction 1, the
//      Publish panel unlocked, the tab strip in place of "cancel keyword
//      checks", and no parked walk to resume.
//  (2) An activation step or a check button is never entered again while a
//      step runs (it yields to the message loop once per category).
//  (3) A database or file error inside a step ends the walk as a cancel
//      does, its text in Text1; it never leaves the panel locked.

// The item editor as the walk uses it: its checks of the current category's
// items, and showing the item at a problem (the editor shows itself and
// hides the main window; it shows the main window again when the author has
// passed the rest of the category).
class WalkItemEditor : public publishing::ItemChecks {
public:
    virtual void UtilShowKeyWordProblem() = 0;
    virtual void UtilShowImageProb() = 0;
    // Back to the editor's usual width, the check panel put away.
    virtual void NormalWidth() = 0;
};

// The components and materials window as the walk uses it. The Dict checks
// return false at the first material or component with a problem (and
// report their counts to the main window); the Show members open the window
// at it and hide the main window.
class WalkComponentsWindow {
public:
    virtual ~WalkComponentsWindow() = default;
    virtual bool DictCheckMaterialKeywords() = 0;
    virtual void DictShowMatProblems() = 0;
    virtual bool DictCheckComponents() = 0;
    virtual void DictShowProblems() = 0;
    virtual bool chkDoImageChecks(int ChkVal) = 0;
    virtual void chkShowMatImageProblems() = 0;
};

// The program's item editor and components window (created on first use).
WalkItemEditor& programItemEditor();
WalkComponentsWindow& programComponentsWindow();

}  // namespace orv::mainwindow
