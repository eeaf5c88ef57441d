#pragma once

#include <map>
#include <memory>
#include <string>

#include <QProcess>

namespace orv::bus::testing {

// A private session bus for a test program: a dbus-daemon of its own in a
// temporary folder, with a generated configuration whose service folder
// holds the service files the test writes. The process that owns it points
// DBUS_SESSION_BUS_ADDRESS at it for as long as it lives, so the code under
// test reaches this bus and never the user's. Services the bus starts
// (activation) inherit the environment given here, with
// QT_QPA_PLATFORM=offscreen and the bus address.
class PrivateBus {
public:
    // `environment`: extra variables for the daemon and the services it
    // starts. Throws std::runtime_error when the daemon does not come up.
    explicit PrivateBus(const std::map<std::string, std::string>& environment = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }
    const std::string& folder() const { return folder_; }

    // Writes "<name>.service" (Name=, Exec=) into the service folder and has
    // the daemon read it.
    void addService(const std::string& name, const std::string& exec);

private:
    std::string folder_;
    std::string address_;
    std::unique_ptr<QProcess> daemon_;
    QByteArray previousAddress_;
    bool hadAddress_ = false;
    QByteArray previousStarterType_;
    bool hadStarterType_ = false;
};

}  // namespace orv::bus::testing
