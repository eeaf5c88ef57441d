#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <QDBusConnection>

namespace orv::bus {

// Connections to the user's session bus, and nothing else: never the system
// bus, never a bus reached over TCP. The address is the session's (the
// bus that started the program, DBUS_STARTER_ADDRESS of a session bus;
// else DBUS_SESSION_BUS_ADDRESS; else the user's runtime socket
// $XDG_RUNTIME_DIR/bus); every transport it lists must be a local socket
// ("unix:"). No bus is ever launched.

class BusError : public std::runtime_error {
public:
    explicit BusError(const std::string& what) : std::runtime_error(what) {}
};

// True when every entry of a D-Bus address list is a local socket.
bool isLocalAddress(std::string_view address);

// The session bus address the program may use; throws BusError when there
// is none or it is not local.
std::string sessionBusAddress();

// A connection to the session bus under the connection name `name` (one
// per name and process; a thread that serves its own objects takes its own
// name). Throws BusError when the bus cannot be reached. The connection
// reads on whatever the size of the calls it has taken in (one of 100 MB
// included).
QDBusConnection sessionBus(const QString& name = QStringLiteral("orv-session"));

// Claims a well-known name; false when another connection owns it.
bool claimName(QDBusConnection& connection, const QString& name);

}  // namespace orv::bus
