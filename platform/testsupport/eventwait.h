#pragma once

// Waiting in a test for what a helper process or a media back end does in
// the background: the event loop runs until the condition holds. The bound
// only keeps a broken back end from hanging the run; it is never what a
// test measures.

#include <functional>

#include <QEventLoop>
#include <QTimer>

namespace orv::testing {

// Runs the event loop until `done` holds (a minute at most); false when it
// never does.
inline bool waitFor(const std::function<bool()>& done)
{
    for (int turn = 0; turn < 6000; ++turn) {
        if (done())
            return true;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

}  // namespace orv::testing
