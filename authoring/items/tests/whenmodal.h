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

}  // namespace orv::items::testing
