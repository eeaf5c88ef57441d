/*
 * Turns a DDE-style conversation into blocking D-Bus calls. BusDdeLink::open checks that the
 * application's bus name has an owner and keeps the name and path; each execute then sends one
 * message there and waits for the reply. Failures leave through fail, which pairs a number with
 * its standard text. RecordingDdeLink keeps the same open-before-execute rule without a bus and
 * fails where a test has scripted it.
 */
#include "platform/bus/ddelink.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace orv::bus {

DdeError::DdeError(int number, std::string description)
    : std::runtime_error(std::to_string(number) + " " + description), number_(number),
      description_(std::move(description))
{
}

std::string ddeDescription(int number)
{
    // NotOpen has no case of its own: it equals NoAnswer (282), and a second label with that value
    // would not compile.
    switch (number) {
    case dde::NoAnswer: return "No foreign application responded to a DDE initiate";
    case dde::Refused: return "Foreign application won't perform DDE method or operation";
    case dde::Timeout: return "Timeout while waiting for DDE response";
    default: return "DDE failure";
    }
}

namespace {

[[noreturn]] void fail(int number)
{
    throw DdeError(number, ddeDescription(number));
}

}  // namespace

BusDdeLink::BusDdeLink(QDBusConnection connection, std::chrono::milliseconds timeout)
    : connection_(std::move(connection)), timeout_(timeout)
{
}

void BusDdeLink::open(const std::string& application, const std::string& topic)
{
    // Closing first means an open that then fails leaves the link closed, not still tied to the
    // previous application.
    close();
    const QString service = QString::fromStdString(application);
    QDBusConnectionInterface* bus = connection_.interface();
    if (!bus || !bus->isServiceRegistered(service).value())
        fail(dde::NoAnswer);
    service_ = service;
    // "System" becomes "/System". The path is not checked here, so a topic nobody serves shows up
    // only at the first execute.
    path_ = QStringLiteral("/") + QString::fromStdString(topic);
    open_ = true;
}

void BusDdeLink::close()
{
    open_ = false;
    service_.clear();
    path_.clear();
}

void BusDdeLink::execute(const std::string& bytes)
{
    if (!open_)
        fail(dde::NotOpen);
    QDBusMessage call = QDBusMessage::createMethodCall(service_, path_, QString::fromLatin1(Interface),
                                                       QStringLiteral("Execute"));
    // A QByteArray travels as the D-Bus type "ay", so the bytes arrive unchanged, control
    // characters included.
    call << QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QDBusMessage reply = connection_.call(call, QDBus::Block, static_cast<int>(timeout_.count()));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    const QString error = reply.errorName();
    if (error == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
        error == QStringLiteral("org.freedesktop.DBus.Error.Timeout"))
        fail(dde::Timeout);
    if (error == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        error == QStringLiteral("org.freedesktop.DBus.Error.Disconnected"))
        fail(dde::NoAnswer);
    // Any other error reply, such as the application's own or one for an unknown path, counts as a
    // refusal.
    fail(dde::Refused);
}

void RecordingDdeLink::open(const std::string& application, const std::string& topic)
{
    close();
    // Recorded before the scripted failure is thrown, so opens() lists failed attempts too.
    opens_.push_back({application, topic});
    if (openFailure_ != 0)
        fail(openFailure_);
    open_ = true;
}

void RecordingDdeLink::execute(const std::string& bytes)
{
    if (!open_)
        fail(dde::NotOpen);
    // Counted before the failures are looked up, so a failing execute uses up its number; one made
    // while closed does not.
    ++executeCount_;
    for (const auto& [nth, number] : failures_) {
        if (nth == executeCount_)
            fail(number);
    }
    executed_.push_back(bytes);
}

}  // namespace orv::bus
