#pragma once

#include <functional>

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace orv::items::testing {

// Runs `act` on the modal window that the next call opens, once it is up.
template <class Dialog>
void whenModal(std::function<void(Dialog&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
    });
}

// Runs `act` on the first modal window of that class that comes up, also
// when other modal windows (a worker's) come up before it or events run for
// a while first (an import that lets events run between files). The check
// repeats once per turn of the event loop; when the window has not come up
// after `turnsLeft` turns the test fails and the check stops.
template <class Dialog>
void whenNestedModal(std::function<void(Dialog&)> act, int turnsLeft = 100000)
{
    QTimer::singleShot(0, [act, turnsLeft] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            act(*d);
            return;
        }
        ASSERT_GT(turnsLeft, 0) << "the dialog never came up";
        whenNestedModal<Dialog>(act, turnsLeft - 1);
    });
}

}  // namespace orv::items::testing
