/*
 * Plays the application's end of the conversation on a thread of its own, so that a test can block
 * in execute while this side answers. The constructor starts the thread and waits until it has
 * connected, registered its object and taken its name, or has failed. From then on the test and
 * the thread meet only in Shared, under its mutex: the test sets how to answer, and the handler
 * records each string and replies accordingly.
 */
#include "platform/bus/ddepeer.h"

#include <chrono>
#include <stdexcept>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include "platform/bus/ddelink.h"

namespace orv::bus::testing {

namespace {

class Topic final : public QDBusVirtualObject {
public:
    explicit Topic(std::shared_ptr<DdePeer::Shared> shared) : shared_(std::move(shared)) {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("  <interface name=\"DataEntry.DdeTopic\">\n"
                              "    <method name=\"Execute\"><arg name=\"command\" type=\"ay\" direction=\"in\"/></method>\n"
                              "  </interface>\n");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves the message unhandled, and QtDBus answers it with an error
        // itself.
        if (message.interface() != QLatin1String(BusDdeLink::Interface) || message.member() != QLatin1String("Execute"))
            return false;
        const QByteArray bytes = message.arguments().value(0).toByteArray();
        bool refuse = false;
        bool quiet = false;
        {
            std::lock_guard lock(shared_->mutex);
            // Stored before the reply goes out, so once the caller's execute has returned, its
            // string is already in received().
            shared_->received.push_back(bytes.toStdString());
            quiet = shared_->quiet;
            // A refusal is used up even while quiet, although no reply then shows it.
            if (shared_->refusals > 0) {
                --shared_->refusals;
                refuse = true;
            }
        }
        shared_->changed.notify_all();
        // True without a reply tells QtDBus the call is taken care of, so the caller waits until
        // its own timeout.
        if (quiet)
            return true;
        // BusDdeLink does not map this error name to a timeout or a missing application, so the
        // caller sees 285.
        connection.send(refuse ? message.createErrorReply(QStringLiteral("DataEntry.DdeTopic.Refused"),
                                                          QStringLiteral("refused"))
                               : message.createReply());
        return true;
    }

private:
    std::shared_ptr<DdePeer::Shared> shared_;
};

class PeerThread final : public QThread {
public:
    PeerThread(std::shared_ptr<DdePeer::Shared> shared, QString address, QString busName)
        : shared_(std::move(shared)), address_(std::move(address)), busName_(std::move(busName))
    {
    }

protected:
    void run() override
    {
        // The bus name is part of the connection name, so peers with different names in one
        // process do not share a connection.
        const QString connectionName = QStringLiteral("orv-dde-peer-") + busName_;
        std::string failure;
        {
            QDBusConnection c = QDBusConnection::connectToBus(address_, connectionName);
            // Made inside run so that it belongs to this thread, whose event loop delivers its
            // calls.
            Topic topic(shared_);
            // The object is registered before the name is claimed, so whoever sees the name owned
            // also finds the object.
            if (!c.isConnected())
                failure = "peer cannot connect";
            else if (!c.registerVirtualObject(QStringLiteral("/System"), &topic))
                failure = "peer cannot register its topic";
            else if (!c.registerService(busName_))
                failure = "peer cannot own its name";
            {
                std::lock_guard lock(shared_->mutex);
                // Set on failure as well, so that the constructor stops waiting at once and can
                // report it.
                shared_->ready = true;
                shared_->failure = failure;
            }
            shared_->changed.notify_all();
            if (failure.empty())
                exec();
            c.unregisterService(busName_);
            c.unregisterObject(QStringLiteral("/System"));
        }
        // Done outside the block above, when the local connection object that refers to this name
        // is gone.
        QDBusConnection::disconnectFromBus(connectionName);
    }

private:
    std::shared_ptr<DdePeer::Shared> shared_;
    QString address_;
    QString busName_;
};

}  // namespace

DdePeer::DdePeer(const std::string& address, const std::string& busName) : shared_(std::make_shared<Shared>())
{
    thread_ = std::make_unique<PeerThread>(shared_, QString::fromStdString(address), QString::fromStdString(busName));
    thread_->start();
    std::unique_lock lock(shared_->mutex);
    // The predicate also covers a peer that was ready before this wait began.
    if (!shared_->changed.wait_for(lock, std::chrono::minutes(2), [&] { return shared_->ready; }))
        throw std::runtime_error("the peer did not come up");
    if (!shared_->failure.empty()) {
        const std::string failure = shared_->failure;
        lock.unlock();
        // A constructor that throws gets no destructor call, so the thread is joined here; after a
        // failure it skips exec and ends by itself.
        thread_->wait();
        throw std::runtime_error(failure);
    }
}

DdePeer::~DdePeer()
{
    // Ends exec; run then gives up the name and the object before wait returns.
    thread_->quit();
    thread_->wait();
}

void DdePeer::refuseNext(int count)
{
    std::lock_guard lock(shared_->mutex);
    // Requests add up: refuseNext(1) followed by refuseNext(2) refuses the next three executes.
    shared_->refusals += count;
}

void DdePeer::stayQuiet()
{
    std::lock_guard lock(shared_->mutex);
    shared_->quiet = true;
}

std::vector<std::string> DdePeer::received() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->received;
}

}  // namespace orv::bus::testing
