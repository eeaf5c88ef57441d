#pragma once

#include <map>
#include <memory>
#include <optional>
#include <functional>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantList>

#include "authoring/cad/commandpump.h"

class QDBusServiceWatcher;

namespace orv::cad {

// The CAD automation service on the session bus: the object the CAD-side
// client calls. Its interface is generated from the member table
// (membertable.h); a member without a handler answers the error
// "DataEntry.DataInterface.Error" with "445 Object doesn't support this
// action".
//
// GetInsert never blocks the program: when it has to wait, the request is
// kept open and the event loop runs on; the release (core::ReleaseCadWait)
// posts the resume, which answers the kept request. While one request
// waits, another GetInsert is refused ("DataEntry.DataInterface.Busy"); a
// client that leaves the bus during the wait lets go of the program as
// DoUnload does.
//
// Every member catches at its edge: an error reaches the client as an
// error reply, never the event loop.
class DataInterfaceService final : public QObject {
public:
    static constexpr const char* BusName = "DataEntry.DataInterface";
    static constexpr const char* ObjectPath = "/DataInterface";
    static constexpr const char* InterfaceName = "DataEntry._DataInterface";
    static constexpr const char* ErrorName = "DataEntry.DataInterface.Error";
    static constexpr const char* BusyName = "DataEntry.DataInterface.Busy";

    // A member's handler: takes the in and in-out arguments in order (it may
    // change the in-out ones), answers the result (nothing for a member
    // without one).
    using Handler = std::function<std::optional<QVariant>(QVariantList& args)>;

    DataInterfaceService(CadLinkHost& host, QDBusConnection connection);
    ~DataInterfaceService() override;

    // Registers the object and claims the bus name; false when either
    // fails (another program owns the name).
    bool start();

    // Adds or replaces the handler of a member of the table.
    void setHandler(const std::string& member, Handler handler);

    bool waiting() const { return pending_.has_value(); }

    // Used by the bus object.
    bool handle(const QDBusMessage& message);

private:
    class BusObject;

    void reply(const QDBusMessage& call, std::int16_t code);
    void resume();
    void watchCaller(const QString& service);
    void clientLeft(const QString& service);

    CadLinkHost& host_;
    QDBusConnection connection_;
    std::unique_ptr<BusObject> object_;
    std::map<std::string, Handler> handlers_;
    std::optional<QDBusMessage> pending_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool resumePosted_ = false;
};

}  // namespace orv::cad
