#include "authoring/core/activation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "platform/ui/qt_prompter.h"

namespace orv::core {

namespace {

bool isPopup(const QWidget& w)
{
    return w.windowType() == Qt::Popup || w.windowType() == Qt::ToolTip;
}

}  // namespace

// Watches every top-level window's activation for the whole program and
// hands it to the tracker of that window, if it has one.
class ActivationWatch : public QObject {
public:
    static ActivationWatch& instance()
    {
        static ActivationWatch* watch = [] {
            auto* w = new ActivationWatch;
            QCoreApplication::instance()->installEventFilter(w);
            return w;
        }();
        return *watch;
    }

    std::vector<ActivationTracker*> trackers;
    QPointer<QWidget> current;
    QPointer<QWidget> previous;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowActivate)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == nullptr || !w->isWindow() || w == current)
            return false;
        // A drop-down list, menu, completer or tooltip opening or closing
        // over a window is no change of the program's active window: the
        // window it opened over stays the current one.
        if (isPopup(*w))
            return false;
        QWidget* before = current;
        previous = before;
        current = w;
        for (ActivationTracker* t : trackers) {
            if (&t->window_ == w)
                t->activatedAfter(before);
            else
                t->awaitingActivation_ = false;
        }
        return false;
    }
};

namespace {

// Windows the Prompter shows (the help window among them): their closing
// is no activation.
bool isPrompterDialog(const QWidget* w)
{
    return qobject_cast<const QMessageBox*>(w) || qobject_cast<const QFileDialog*>(w) ||
           qobject_cast<const QInputDialog*>(w) || qobject_cast<const QColorDialog*>(w) ||
           w->property(ui::PrompterDialogProperty).toBool();
}

}  // namespace

ActivationTracker::ActivationTracker(QWidget& window, std::function<void()> onActivate)
    : QObject(&window), window_(window), onActivate_(std::move(onActivate))
{
    ActivationWatch::instance().trackers.push_back(this);
    window_.installEventFilter(this);
}

ActivationTracker::~ActivationTracker()
{
    auto& list = ActivationWatch::instance().trackers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

QWidget* ActivationTracker::previousActiveWindow()
{
    return ActivationWatch::instance().previous;
}

bool ActivationTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Show) {
        awaitingActivation_ = true;
        fireSoon();
    }
    return false;
}

void ActivationTracker::activatedAfter(QWidget* previous)
{
    // The window manager's activation of a window just shown: the showing
    // has run the handler already.
    if (std::exchange(awaitingActivation_, false))
        return;
    // Coming back from another application: the program had no active
    // window in between, and the last one was this window.
    if (previous == nullptr || previous == &window_ || isPrompterDialog(previous))
        return;
    fireSoon();
}

void ActivationTracker::fireSoon()
{
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        if (window_.isVisible()) {
            ++runs_;
            onActivate_();
        }
    });
}

}  // namespace orv::core
