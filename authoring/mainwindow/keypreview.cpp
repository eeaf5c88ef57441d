/*
 * Lets the Escape key cancel the edit mode the main window is in, whichever of its controls has
 * the focus. An application-wide event filter catches key presses while KeyPreview is true and
 * passes the character code to Form_KeyPress, which runs DoEscapeAction for Escape and sets the
 * code to 0. The filter reads that 0 as "used" and stops the event. The mode is a number in
 * EscapeAction, so code that enters a mode sets both fields first, as txtNewStyleWord_Change does
 * with 15.
 */
#include "authoring/mainwindow/keypreview.h"

#include <string>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/categories/levels.h"
#include "authoring/core/windowkit.h"
#include "authoring/mainwindow/categoryedit.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "platform/ui/prompter.h"

namespace orv::mainwindow {

using core::EscapeKey;
using core::keyAscii;

namespace {

// A question of the Escape key: Yes and No, no icon, Yes the default.
bool confirmed(std::string_view text, std::string_view title)
{
    return ui::msgBox(text, ui::mb::YesNo, title) == ui::Answer::Yes;
}

}  // namespace

KeyPreviewFilter::KeyPreviewFilter(Frm_Select_a_Range& window) : QObject(&window), window_(window)
{
    // A filter on the window alone would miss keys sent to its child controls; the application
    // object sees them all, and eventFilter narrows them down.
    QCoreApplication::instance()->installEventFilter(this);
}

KeyPreviewFilter::~KeyPreviewFilter()
{
    // The instance is null once the application object is gone, which can happen before the window
    // is destroyed.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool KeyPreviewFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !window_.KeyPreview)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // isAncestorOf is false for the window itself, hence the separate comparison, and false for
    // dialogs, which are windows of their own, so their keys pass untouched.
    if (target == nullptr || (target != &window_ && !window_.isAncestorOf(target)))
        return false;
    int key = keyAscii(*static_cast<QKeyEvent*>(event));
    // After the call 0 means "used", so a key without a character code has to leave here or it
    // would be swallowed.
    if (key == 0)
        return false;
    window_.Form_KeyPress(key);
    return key == 0;
}

void Frm_Select_a_Range::Form_KeyPress(int& KeyAscii)
{
    if (KeyAscii != EscapeKey)
        return;
    DoEscapeAction(*this);
    // Cleared even when the author answered No, so the control does not act on the Escape as well.
    KeyAscii = 0;
}

void DoEscapeAction(Frm_Select_a_Range& w)
{
    const int code = w.EscapeAction;
    switch (code) {
    case 2:
        if (confirmed("Cancel add company", "Add company"))
            w.EndContactEdit();
        return;
    case 3:
        if (confirmed("Cancel edit company", "Edit company"))
            w.EndContactEdit();
        return;
    case 4:
        if (confirmed("Cancel add contact", "Add contact"))
            w.EndContactEdit();
        return;
    case 5:
        if (confirmed("Cancel edit contact", "Edit contact"))
            w.EndContactEdit();
        return;
    case 6:
    case 8:
        w.cmdCanRange_Click(0);
        return;
    case 7:
        CancelCreateTopRange(w);
        return;
    case 9:
        w.cmdCanRange_Click(w.SrLevel + 1);
        return;
    case 10:
        w.cmdSRDirCan_Click();
        return;
    case 11:
        w.cmdCanRange_Click(w.SelLevel);
        return;
    case 12:
        w.cmdDirNameCancel->setFocus(Qt::OtherFocusReason);
        CancelEditRangeDirectory(w);
        return;
    case 13:
        w.cmdCancelRangeSize_Click();
        w.KeyPreview = false;
        return;
    case 14:
        w.cmdRangePriceCancel_Click();
        w.KeyPreview = false;
        return;
    // Clearing the box raises txtNewStyleWord_Change, which returns at once for an empty text, so
    // the button and the preview are switched off here.
    case 15:
        w.txtNewStyleWord->clear();
        w.cmdAddCmpWord->setEnabled(false);
        w.KeyPreview = false;
        return;
    case 16:
        if (confirmed("Cancel Checks", "Checks")) {
            w.cmdCancelImageChecks_Click();
            // Switched off only after a Yes; after a No the next Escape asks again.
            w.KeyPreview = false;
        }
        return;
    case 17:
        if (confirmed("Cancel Checks", "Checks")) {
            w.cmdCanDocsAndDownloads_Click();
            w.KeyPreview = false;
        }
        return;
    case 18:
        if (confirmed("Cancel Checks", "Keyword checks")) {
            w.cmdCancelKeyWordChecks_Click();
            w.KeyPreview = false;
        }
        return;
    default:
        ui::msgBox("Escape called " + std::to_string(code));
        return;
    }
}

}  // namespace orv::mainwindow
