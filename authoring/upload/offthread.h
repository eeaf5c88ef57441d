#pragma once

// Runs an FTP call on a worker thread while the calling (user-interface)
// thread waits in a local event loop that repaints but takes no user input
// (or, for the long sends of a copy run, whose window has every command but
// its cancel button disabled, takes it: the cancel request and the close box
// are answered while a file goes); a failure of the call is rethrown on the
// calling thread.

#include <exception>
#include <optional>
#include <thread>
#include <type_traits>

#include <QEventLoop>

namespace orv::upload {

// Runs an FTP call on a worker thread; the window waits in a local event
// loop that repaints but takes no user input.
enum class WhileWaiting { NoInput, TakeInput };

// How many calls the user-interface thread waits for now (nested waits
// count each): while one waits, nothing may close or replace the session it
// uses (user-interface thread only).
inline int& OffThreadWaits()
{
    static int waits = 0;
    return waits;
}

template <class F>
auto offThread(F&& call, WhileWaiting waiting = WhileWaiting::NoInput) -> decltype(call())
{
    using R = decltype(call());
    std::exception_ptr failure;
    QEventLoop loop;
    std::conditional_t<std::is_void_v<R>, int, std::optional<R>> result{};
    std::thread worker([&] {
        try {
            if constexpr (std::is_void_v<R>)
                call();
            else
                result = call();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    ++OffThreadWaits();
    loop.exec(waiting == WhileWaiting::TakeInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    --OffThreadWaits();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<R>)
        return std::move(*result);
}

}  // namespace orv::upload
