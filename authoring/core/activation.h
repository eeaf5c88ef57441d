#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

namespace orv::core {

// A window's activation as the program means it: the handler runs when the
// window is shown, when it becomes the active window coming from another
// window of the program, and when a modal form of the program that was over
// it closes. It does not run when the author comes back from another
// application, nor when one of the program's message boxes, input boxes, file
// dialogs or colour dialogs closes over it (those are asked through the
// Prompter and are never a reason to refresh a window), nor when a popup
// (drop-down list, menu, completer, tooltip) opens or closes over it.
//
// Every window with an Activate event uses one tracker:
//   activation_ = new core::ActivationTracker(*this, [this] { Form_Activate(); });
// The tracker belongs to the window. A showing runs the handler once, after
// the show has been handled, also when the window system activates the
// window right after (at once or a while later).
class ActivationTracker : public QObject {
    Q_OBJECT
public:
    ActivationTracker(QWidget& window, std::function<void()> onActivate);
    ~ActivationTracker() override;

    // The top-level window of the program that was active before the
    // current one (null when none was, or it is gone).
    static QWidget* previousActiveWindow();

    // How often the handler has run (the real-display tests check that a
    // window left alone is not activated over and over).
    int runs() const { return runs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ActivationWatch;
    void activatedAfter(QWidget* previous);
    void fireSoon();

    QWidget& window_;
    std::function<void()> onActivate_;
    bool pending_ = false;
    // Shown, and the window system has not made it active yet.
    bool awaitingActivation_ = false;
    int runs_ = 0;
};

}  // namespace orv::core
