#pragma once

// The CAD-side client for tests: each Call runs on a thread of its own with
// its own connection to the bus, waiting for the answer without a timeout,
// as the client inside the CAD program does. spinUntil runs the test's
// event loop (where the service lives) until a condition holds.

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QTimer>

namespace orv::cad::testing {

inline QDBusMessage serviceCall(const QString& member, const QVariantList& args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("DataEntry.DataInterface"),
                                                    QStringLiteral("/DataInterface"),
                                                    QStringLiteral("DataEntry._DataInterface"), member);
    m.setArguments(args);
    return m;
}

class Call {
public:
    Call(const std::string& address, const QDBusMessage& message)
    {
        static std::atomic<int> counter{0};
        const QString name = QStringLiteral("orv-test-client-%1").arg(++counter);
        thread_ = std::thread([this, address, message, name] {
            {
                QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(address), name);
                reply_ = c.call(message, QDBus::Block, INT_MAX);
            }
            QDBusConnection::disconnectFromBus(name);
            done_ = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
    }
    Call(const std::string& address, const QString& member, const QVariantList& args = {})
        : Call(address, serviceCall(member, args))
    {
    }
    ~Call() { thread_.join(); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    bool done() const { return done_; }
    const QDBusMessage& reply() const { return reply_; }

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    QDBusMessage reply_;
};

// Runs the event loop until `condition` holds; false when it did not hold
// within a generous bound (the test then fails instead of hanging).
inline bool spinUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(std::chrono::minutes(3));
    QTimer wake;
    wake.start(50);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The answer of a finished call to GetInsert, or -1000 for an error reply.
inline int codeOf(const Call& call)
{
    if (call.reply().type() != QDBusMessage::ReplyMessage)
        return -1000;
    return call.reply().arguments().value(0).toInt();
}

inline int answered(Call& call)
{
    if (!spinUntil([&] { return call.done(); }))
        return -2000;
    return codeOf(call);
}

}  // namespace orv::cad::testing
