// A window's activation as the program means it: which changes of the active
// window run its Activate handler. The window system's activation events are
// sent directly (the offscreen platform does not deliver them as a real
// display does; the real-display test runs the same on an X server).

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include "authoring/core/activation.h"

namespace orv::core {
namespace {

void activate(QWidget& w)
{
    QEvent e(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w, &e);
    QApplication::processEvents();
}

TEST(Activation, OnlyAnotherWindowOfTheProgramOrAShowingRunsTheHandler)
{
    QWidget window;
    QWidget other;
    int runs = 0;
    new ActivationTracker(window, [&] { ++runs; });
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(runs, 1) << "the showing";
    activate(window);

    // Over the window: what comes and goes without being an activation.
    QWidget dropDown(nullptr, Qt::Popup);
    QWidget tip(nullptr, Qt::ToolTip);
    QMessageBox box;
    struct Case {
        const char* what;
        QWidget* between;
        int runsAfter;
    };
    const Case cases[] = {
        {"a drop-down list", &dropDown, 0},
        {"a tooltip", &tip, 0},
        {"a message box", &box, 0},
        {"another window of the program", &other, 1},
    };
    for (const Case& c : cases) {
        const int before = runs;
        activate(*c.between);
        activate(window);
        EXPECT_EQ(runs - before, c.runsAfter) << c.what;
    }
    // The drop-down's closing does not hide the window before it: coming
    // back from another window after one still counts once.
    const int before = runs;
    activate(other);
    activate(dropDown);
    activate(window);
    EXPECT_EQ(runs - before, 1);
}

}  // namespace
}  // namespace orv::core
