#include "platform/bus/sessionbus.h"

#include <climits>
#include <filesystem>

#include <QDBusConnectionInterface>

#include <dbus/dbus.h>

namespace orv::bus {

namespace {

// libdbus stops reading a connection while the messages it has read and
// not yet freed exceed a size (63 MB by default), and reads on once enough
// of them are freed. QtDBus frees a call in the thread that served it,
// which cannot turn the connection thread's reading back on: after one
// call larger than that size the connection read nothing more, ever. The
// bus hands over one message of at most 128 MB at a time and holds what a
// slow reader has not taken, so the connection is never to stop reading.
void neverStopReading(QDBusConnection& c)
{
    if (auto* raw = static_cast<DBusConnection*>(c.internalPointer()))
        dbus_connection_set_max_received_size(raw, LONG_MAX);
}

}  // namespace

bool isLocalAddress(std::string_view address)
{
    if (address.empty())
        return false;
    while (!address.empty()) {
        const std::size_t semi = address.find(';');
        const std::string_view entry = address.substr(0, semi);
        address = semi == std::string_view::npos ? std::string_view() : address.substr(semi + 1);
        if (entry.empty())
            continue;
        if (entry.substr(0, 5) != "unix:")
            return false;
    }
    return true;
}

std::string sessionBusAddress()
{
    // A program the session bus started connects to that bus.
    const QByteArray starter = qgetenv("DBUS_STARTER_ADDRESS");
    const QByteArray env = !starter.isEmpty() && qgetenv("DBUS_STARTER_BUS_TYPE") == "session"
                               ? starter
                               : qgetenv("DBUS_SESSION_BUS_ADDRESS");
    std::string address;
    if (!env.isEmpty()) {
        address = env.toStdString();
    } else {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && std::filesystem::exists(std::filesystem::path(runtime.toStdString()) / "bus"))
            address = "unix:path=" + runtime.toStdString() + "/bus";
    }
    if (address.empty())
        throw BusError("No session bus");
    if (!isLocalAddress(address))
        throw BusError("The session bus is not a local one: " + address);
    return address;
}

QDBusConnection sessionBus(const QString& name)
{
    QDBusConnection existing(name);
    if (existing.isConnected())
        return existing;
    QDBusConnection::disconnectFromBus(name);
    QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(sessionBusAddress()), name);
    if (!c.isConnected()) {
        const std::string why = c.lastError().message().toStdString();
        QDBusConnection::disconnectFromBus(name);
        throw BusError("Cannot reach the session bus: " + why);
    }
    neverStopReading(c);
    return c;
}

bool claimName(QDBusConnection& connection, const QString& name)
{
    return connection.registerService(name);
}

}  // namespace orv::bus
