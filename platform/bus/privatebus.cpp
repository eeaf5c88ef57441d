/*
 * Starts a dbus-daemon on a socket in a fresh temporary folder and points this process's bus
 * variables at it until destruction. The constructor writes the configuration, starts the daemon,
 * reads the address it prints and only then changes the environment, keeping the old values. The
 * destructor puts those back, stops the daemon and removes the folder. The environment belongs to
 * the whole process, so buses that overlap must be destroyed in reverse order, and connections
 * meant for this bus must be made after it.
 */
#include "platform/bus/privatebus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcessEnvironment>

namespace orv::bus::testing {

namespace {

// Generous: a busy machine may take long to start a process.
constexpr int StartTimeoutMs = 60000;

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

PrivateBus::PrivateBus(const std::map<std::string, std::string>& environment)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-bus-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make the bus folder");
    folder_ = pattern;
    const std::filesystem::path dir(folder_);
    std::filesystem::create_directory(dir / "services");
    // The socket and the service folder both lie inside the temporary folder, so removing it takes
    // them along. The "unix:" address is also one that sessionBusAddress accepts as local.
    writeFile(dir / "bus.conf",
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n"
              "  <type>session</type>\n"
              "  <listen>unix:path=" + (dir / "socket").string() + "</listen>\n"
              "  <servicedir>" + (dir / "services").string() + "</servicedir>\n"
              "  <policy context=\"default\">\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n"
              "  </policy>\n"
              // The limits of the standard session bus (the built-in ones
              // are a system bus's), so a client may keep as many calls open.
              "  <limit name=\"max_incoming_bytes\">1000000000</limit>\n"
              "  <limit name=\"max_outgoing_bytes\">1000000000</limit>\n"
              "  <limit name=\"max_message_size\">1000000000</limit>\n"
              "  <limit name=\"max_replies_per_connection\">50000</limit>\n"
              "</busconfig>\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this the daemon, and through it the services it starts, would inherit the address of
    // the user's bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DBUS_STARTER_ADDRESS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Nothing started from this bus finds the user's bus by its runtime folder.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder_));
    // Applied last, so a caller's value replaces those set above, QT_QPA_PLATFORM included.
    for (const auto& [name, value] : environment)
        env.insert(QString::fromStdString(name), QString::fromStdString(value));

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessEnvironment(env);
    // Keeps error output apart from standard output, where the address is expected.
    daemon_->setProcessChannelMode(QProcess::SeparateChannels);
    // With --nofork the daemon stays this QProcess's own child, so that terminate and the waits
    // reach it; --print-address=1 writes the address to standard output.
    daemon_->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + QString::fromStdString((dir / "bus.conf").string()),
                    QStringLiteral("--nofork"), QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!daemon_->waitForStarted(StartTimeoutMs))
        throw std::runtime_error("dbus-daemon did not start");
    // Output may arrive in pieces, so this waits for a whole line. The wait also fails when the
    // daemon exits early, and its error output then goes into the exception.
    while (!daemon_->canReadLine()) {
        if (!daemon_->waitForReadyRead(StartTimeoutMs))
            throw std::runtime_error("dbus-daemon printed no address: " +
                                     daemon_->readAllStandardError().toStdString());
    }
    address_ = daemon_->readLine().trimmed().toStdString();

    // qgetenv returns an empty array both for an unset and for an empty variable; the flag tells
    // them apart when the destructor restores it.
    hadAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    previousAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(address_));
    hadStarterType_ = qEnvironmentVariableIsSet("DBUS_STARTER_BUS_TYPE");
    previousStarterType_ = qgetenv("DBUS_STARTER_BUS_TYPE");
    // sessionBusAddress prefers DBUS_STARTER_ADDRESS while this type is "session". With the type
    // gone it falls through to the address set above, even if a starter address remains.
    qunsetenv("DBUS_STARTER_BUS_TYPE");
}

PrivateBus::~PrivateBus()
{
    if (hadAddress_)
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Nothing to do otherwise: the constructor left the variable unset.
    if (hadStarterType_)
        qputenv("DBUS_STARTER_BUS_TYPE", previousStarterType_);
    if (daemon_) {
        daemon_->terminate();
        // The daemon gets time to end by itself before it is killed, and is waited for so that it
        // no longer uses the folder removed below.
        if (!daemon_->waitForFinished(StartTimeoutMs)) {
            daemon_->kill();
            daemon_->waitForFinished(StartTimeoutMs);
        }
    }
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void PrivateBus::addService(const std::string& name, const std::string& exec)
{
    writeFile(std::filesystem::path(folder_) / "services" / (name + ".service"),
              "[D-BUS Service]\nName=" + name + "\nExec=" + exec + "\n");
    // Have the daemon read its service folder again before anyone asks for
    // the name.
    QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(address_), QStringLiteral("orv-bus-reload"));
    // Blocks until the daemon has answered or the time is up; the reply itself is not looked at.
    c.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")),
           QDBus::Block, StartTimeoutMs);
    // connectToBus hands back an existing connection of the same name whatever the address, so the
    // name is freed for the next call, which may concern another bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("orv-bus-reload"));
}

}  // namespace orv::bus::testing
