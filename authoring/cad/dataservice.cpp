#include "authoring/cad/dataservice.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QMetaObject>

#include "authoring/cad/ddecommands.h"
#include "authoring/cad/memberhandlers.h"
#include "authoring/cad/membertraps.h"
#include "authoring/cad/membertable.h"
#include "authoring/core/appstate.h"

namespace orv::cad {

class DataInterfaceService::BusObject final : public QDBusVirtualObject {
public:
    explicit BusObject(DataInterfaceService& service) : service_(service) {}

    QString introspect(const QString&) const override
    {
        return QString::fromStdString(interfaceIntrospection(InterfaceName));
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        return service_.handle(message);
    }

private:
    DataInterfaceService& service_;
};

namespace {

QVariant typed(const QVariant& v, char type)
{
    switch (type) {
    case 'n': return QVariant::fromValue(static_cast<short>(v.toInt()));
    case 'i': return QVariant::fromValue(static_cast<int>(v.toInt()));
    case 'd': return QVariant::fromValue(v.toDouble());
    default: return QVariant::fromValue(v.toString());
    }
}

QString signatureOf(const QDBusMessage& message)
{
    return message.signature();
}

}  // namespace

DataInterfaceService::DataInterfaceService(CadLinkHost& host, QDBusConnection connection)
    : host_(host), connection_(std::move(connection)), object_(std::make_unique<BusObject>(*this))
{
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(connection_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& service) { clientLeft(service); });
    core::setCadResumePoster([this] {
        if (resumePosted_)
            return;
        resumePosted_ = true;
        QMetaObject::invokeMethod(this, [this] { resume(); }, Qt::QueuedConnection);
    });

    setHandler("CheckMap", [this](QVariantList&) { return QVariant::fromValue(static_cast<short>(CheckMap(host_))); });
    setHandler("DoUnload", [](QVariantList&) -> std::optional<QVariant> {
        DoUnload();
        return std::nullopt;
    });
    setHandler("NewDrawing", [this](QVariantList&) -> std::optional<QVariant> {
        NewDrawing(host_);
        return std::nullopt;
    });
    setHandler("ReportBlock", [this](QVariantList& args) -> std::optional<QVariant> {
        host_.ReportBlock(args.value(0).toString().toStdString());
        return std::nullopt;
    });
    setHandler("GetAcadVersion", [](QVariantList& args) -> std::optional<QVariant> {
        GetAcadVersion(static_cast<std::int16_t>(args.value(0).toInt()));
        return std::nullopt;
    });
    setHandler("RestartLink", [](QVariantList&) -> std::optional<QVariant> {
        RestartLink();
        return std::nullopt;
    });
    addMemberHandlers(*this, host_);
}

DataInterfaceService::~DataInterfaceService()
{
    core::setCadResumePoster({});
    connection_.unregisterObject(QString::fromLatin1(ObjectPath));
}

bool DataInterfaceService::start()
{
    if (!connection_.registerVirtualObject(QString::fromLatin1(ObjectPath), object_.get()))
        return false;
    if (!connection_.registerService(QString::fromLatin1(BusName))) {
        connection_.unregisterObject(QString::fromLatin1(ObjectPath));
        return false;
    }
    return true;
}

void DataInterfaceService::setHandler(const std::string& member, Handler handler)
{
    handlers_[member] = std::move(handler);
}

void DataInterfaceService::reply(const QDBusMessage& call, std::int16_t code)
{
    connection_.send(call.createReply(QVariant::fromValue(static_cast<short>(code))));
}

bool DataInterfaceService::handle(const QDBusMessage& message)
{
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(InterfaceName))
        return false;
    const MemberRow* row = findMember(message.member().toStdString());
    if (!row)
        return false;
    if (signatureOf(message).toStdString() != inSignature(*row)) {
        connection_.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("450 Wrong number of arguments or invalid property assignment")));
        return true;
    }
    try {
        if (std::string_view(row->name) == "GetInsert") {
            if (pending_) {
                connection_.send(message.createErrorReply(QString::fromLatin1(BusyName),
                                                          QStringLiteral("GetInsert is already waiting")));
                return true;
            }
            const PumpAnswer a = GetInsertStart(host_);
            if (!a.waits) {
                reply(message, a.code);
                return true;
            }
            message.setDelayedReply(true);
            pending_ = message;
            watchCaller(message.service());
            return true;
        }
        auto handler = handlers_.find(row->name);
        if (handler == handlers_.end()) {
            connection_.send(message.createErrorReply(QString::fromLatin1(ErrorName),
                                                      QStringLiteral("445 Object doesn't support this action")));
            return true;
        }
        const std::vector<MemberParam> params = memberParams(*row);
        QVariantList args = message.arguments();
        const std::optional<QVariant> result = handler->second(args);
        QVariantList out;
        if (*row->result)
            out << typed(result.value_or(QVariant()), row->result[0]);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (params[i].inOut)
                out << typed(args.value(static_cast<int>(i)), params[i].type);
        }
        connection_.send(message.createReply(out));
    } catch (const std::exception& e) {
        connection_.send(message.createErrorReply(QString::fromLatin1(ErrorName),
                                                  QString::fromStdString(errorText(e, ErrorForm::NumberFirst))));
    }
    return true;
}

void DataInterfaceService::resume()
{
    resumePosted_ = false;
    // A release while no request waits is dropped: the next request starts
    // afresh (and a request that came in since waits on).
    if (!pending_ || core::cadLink().CadWaiting != 0)
        return;
    try {
        const PumpAnswer a = GetInsertResume(host_);
        if (a.waits)
            return;
        const QDBusMessage call = *pending_;
        pending_.reset();
        watcher_->setWatchedServices({});
        reply(call, a.code);
    } catch (const std::exception& e) {
        const QDBusMessage call = *pending_;
        pending_.reset();
        watcher_->setWatchedServices({});
        connection_.send(call.createErrorReply(QString::fromLatin1(ErrorName),
                                               QString::fromStdString(errorText(e, ErrorForm::NumberFirst))));
    }
}

void DataInterfaceService::watchCaller(const QString& service)
{
    watcher_->setWatchedServices({service});
    // The caller may have left before the bus took the watch: ask the bus
    // after the watch (it answers in order), and treat a missing caller as
    // one that left.
    QDBusConnectionInterface* bus = connection_.interface();
    if (!bus)
        return;
    auto* check = new QDBusPendingCallWatcher(
        bus->asyncCall(QStringLiteral("NameHasOwner"), service), this);
    connect(check, &QDBusPendingCallWatcher::finished, this, [this, service](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<bool> owned = *call;
        if (owned.isValid() && !owned.value())
            clientLeft(service);
    });
}

void DataInterfaceService::clientLeft(const QString& service)
{
    if (!pending_ || pending_->service() != service)
        return;
    pending_.reset();
    watcher_->setWatchedServices({});
    core::cadLink().CadWaiting = 0;
    DoUnload();
}

}  // namespace orv::cad
