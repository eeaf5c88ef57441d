/*
 * Watches the application's mouse presses and repeats a left click made outside an open popup for
 * the control beneath. The filter returns false on every path, so the popup still gets the press
 * and closes on it. The repeat waits in a zero timer until control is back in the event loop. The
 * filter sits on the application object, which must therefore exist before passClicksThroughPopups
 * is called.
 */
#include "platform/ui/popupclicks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orv::ui {

namespace {

class PopupClickPass final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        QWidget* popup = QApplication::activePopupWidget();
        // An application filter sees events for many objects; only the delivery to the popup
        // itself counts, so one click is not repeated twice.
        if (popup == nullptr || watched != popup)
            return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        const QPoint global = press->globalPosition().toPoint();
        if (popup->geometry().contains(global))
            return false;
        QWidget* target = QApplication::widgetAt(global);
        // There may be no widget of this program at that point, and a click on another popup, such
        // as a parent menu, is left to the popups.
        if (target == nullptr || target->window() == popup || target->window()->windowType() == Qt::Popup)
            return false;
        // The popup's own box: the click only closes the list.
        if (popup->parentWidget() && (popup->parentWidget() == target || popup->parentWidget()->isAncestorOf(target)))
            return false;
        // After the popup has closed on this press: the press and its release
        // go to the control beneath, which takes the focus as a click gives it.
        QPointer<QWidget> beneath(target);
        // The event no longer exists when the timer fires, so position and modifiers are copied
        // now.
        const Qt::KeyboardModifiers modifiers = press->modifiers();
        QTimer::singleShot(0, target, [beneath, global, modifiers] {
            // Things may have changed since the press: the control can be gone, hidden or
            // disabled, or another popup may have opened.
            if (!beneath || !beneath->isVisible() || !beneath->isEnabled() || QApplication::activePopupWidget())
                return;
            // An event sent directly to a widget is not held back by a modal window as a real
            // click is, so that is tested here.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != beneath->window() && !modal->isAncestorOf(beneath))
                return;
            // Focus goes to the nearest enabled widget, from the control upwards, that accepts it
            // by click; the search ends at the window.
            for (QWidget* w = beneath; w; w = w->parentWidget()) {
                if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                    w->setFocus(Qt::MouseFocusReason);
                    break;
                }
                if (w->isWindow())
                    break;
            }
            const QPointF local = beneath->mapFromGlobal(global);
            QMouseEvent down(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                             modifiers);
            QApplication::sendEvent(beneath, &down);
            // Handling the press may have deleted the control, and then there is nothing to
            // release.
            if (!beneath)
                return;
            // The position is mapped again because the press may have moved the control. No button
            // is held any more at a release.
            QMouseEvent up(QEvent::MouseButtonRelease, beneath->mapFromGlobal(global), QPointF(global),
                           Qt::LeftButton, Qt::NoButton, modifiers);
            QApplication::sendEvent(beneath, &up);
        });
        return false;
    }
};

}  // namespace

void passClicksThroughPopups()
{
    // A static is initialised once, so later calls install no second filter, which would double
    // each click.
    static PopupClickPass* pass = [] {
        auto* p = new PopupClickPass;
        QCoreApplication::instance()->installEventFilter(p);
        return p;
    }();
    (void)pass;
}

}  // namespace orv::ui
