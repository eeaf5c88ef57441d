#include "authoring/cad/dataservice.h"

#include <algorithm>
#include <deque>

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QTimer>

#include "authoring/cad/ddecommands.h"
#include "authoring/cad/memberhandlers.h"
#include "authoring/cad/membertraps.h"
#include "authoring/cad/membertable.h"
#include "authoring/core/appstate.h"
#include "authoring/core/cataloguelent.h"
#include "platform/dao/writelock.h"
#include "platform/ui/prompter.h"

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

// A member that asks while a box is up. Not a std::exception, so no
// member's trap takes it for one of its own failures and goes on: the call
// ends with an error reply and nothing after the question runs.
struct AskedWhileBoxUp {};

constexpr const char* AskedWhileBoxUpText = "400 Form already displayed; can't show modally";

// The prompter installed while a member runs: OK-only boxes are held for
// later, anything that asks is passed on to the program's prompter unless a
// box is already up (invariants 1 to 3).
class DataInterfaceService::Boxes final : public ui::Prompter {
    // Runs `f` on the program's prompter, installed again meanwhile so that
    // what runs inside its modal loop outside a member is not held.
    template <class F>
    auto outer(F f)
    {
        struct Restore {
            Boxes* self;
            ~Restore() { ui::setPrompter(self); }
        } restore{this};
        // The windows that run meanwhile keep the layer's own wait
        // (invariant 7) and have the catalogue (invariant 8).
        const dao::OutsideWaitScope layersWait{std::chrono::steady_clock::time_point{}};
        const core::CatalogueRefused catalogue{std::nullopt};
        ui::setPrompter(outer_);
        return f(ui::prompter());
    }

public:
    // A question, input or dialog: refused while a box is up. A member that
    // has asked is not run again: from here on it waits for outside holders
    // rather than giving way to them.
    template <class F>
    auto ask(F f)
    {
        if (up_)
            throw AskedWhileBoxUp{};
        dao::OutsideWaitScope::waitFromNow();
        up_ = true;
        struct Down {
            bool& up;
            ~Down() { up = false; }
        } down{up_};
        return outer(f);
    }

    // Installs this prompter for a member's run; returns what to restore.
    ui::Prompter* install()
    {
        ui::Prompter* previous = ui::setPrompter(this);
        if (previous != this)
            outer_ = previous;
        return previous;
    }

    std::size_t waiting() const { return held_.size(); }
    // Forgets the boxes held after the first `kept` (those of a run that
    // gave way: it holds them again when it runs again).
    void dropHeldAfter(std::size_t kept)
    {
        if (held_.size() > kept)
            held_.resize(kept);
    }
    bool up() const { return up_; }

    // Shows the held boxes through the program's prompter, one at a time.
    void showHeld()
    {
        if (up_)
            return;
        up_ = true;
        try {
            while (!held_.empty()) {
                shown_ = held_.front();
                held_.pop_front();
                ui::prompter().message(*shown_);
            }
        } catch (...) {
            shown_.reset();
            up_ = false;
            throw;
        }
        shown_.reset();
        up_ = false;
    }

    ui::Answer message(const ui::MessageRequest& request) override
    {
        if (request.buttons == ui::Buttons::OK) {
            hold(request);
            return ui::Answer::OK;
        }
        return ask([&](ui::Prompter& p) { return p.message(request); });
    }
    ui::InputResult input(const ui::InputRequest& request) override
    {
        return ask([&](ui::Prompter& p) { return p.input(request); });
    }
    std::optional<ui::FileResult> file(const ui::FileRequest& request) override
    {
        return ask([&](ui::Prompter& p) { return p.file(request); });
    }
    std::optional<std::int32_t> colour(const ui::ColourRequest& request) override
    {
        return ask([&](ui::Prompter& p) { return p.colour(request); });
    }
    void help(const ui::HelpRequest& request) override
    {
        outer([&](ui::Prompter& p) { p.help(request); });
    }
    bool launch(const ui::LaunchRequest& request) override
    {
        return outer([&](ui::Prompter& p) { return p.launch(request); });
    }
    void endProgram(int exitCode) override
    {
        outer([&](ui::Prompter& p) { p.endProgram(exitCode); });
    }

private:
    void hold(const ui::MessageRequest& request)
    {
        if (shown_ == request || std::find(held_.begin(), held_.end(), request) != held_.end())
            return;
        if (held_.size() >= MaxWaitingBoxes)
            return;
        held_.push_back(request);
    }

    ui::Prompter* outer_ = nullptr;  // nullptr: the built-in fallback
    std::deque<ui::MessageRequest> held_;
    std::optional<ui::MessageRequest> shown_;
    bool up_ = false;
};

namespace {

// The columns the members' texts are stored in or looked up by, with their
// widths: a longer text can neither be stored nor found. A setter keeps the
// text for a later store (or hands it back) and gets it whole.
struct TextLimit {
    const char* member;
    int argument;
    int width;
    bool kept = false;
};
constexpr TextLimit TextLimits[] = {
    {"CompInBlock", 0, 50, true},   // tblComponentRange.Description; GetBlockName hands it back
    {"SetInsertName", 0, 50, true}, // tblAutodesk.FileName, stored by CreateInsertRecord
    {"SaveOrient", 0, 10},          // tblModelOrient.PointAbbrev
    {"SavePoint", 0, 10},           // tblModelPoints.PointAbbrev
    {"SaveLine", 0, 10},            // tblModelLines.LineAbbrev
    {"GetMirroredName", 0, 10},     // tblPointMirror / tblLineMirror.RHName
    {"GetDestPoints", 0, 10},       // tblPointToPoint.PointConTo
    {"GetDestPoints", 1, 1},        // tblPointToPoint.SourceType
    {"GetLineData", 0, 10},         // tblLineNames.LineAbbrev
    {"GetColourPart", 0, 50},       // tblMaterial.MaterialName
    {"GetMaterialPart", 0, 50},
    {"GetMaterialFinish", 0, 50},
    {"PutColourPart", 0, 50},
    {"PutMaterialPart", 0, 50},
    {"PutMaterialPart", 2, 255},    // a map file's name (tblMaterialPart.FileName)
    {"PutMaterialFinish", 0, 50},
};

// The text cut after width + 1 characters, counted as the database counts
// them (code points); the text itself when it is no longer than that. Reads
// no more of the text than it keeps, so a huge text costs nothing. One
// character more than the column holds is still refused by a store (3163)
// and still equals no value of the column (a look-up compares whole texts,
// one code point against one).
QString cutAfterWidth(const QString& text, int width)
{
    const qsizetype keep = static_cast<qsizetype>(width) + 1;
    if (text.size() <= keep)
        return text;
    qsizetype units = 0;
    for (qsizetype chars = 0; chars < keep && units < text.size(); ++chars) {
        const bool pair =
            text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units >= text.size() ? text : text.left(units);
}

// The call's arguments with the texts of `row` that are longer than their
// column cut (invariant 4).
QVariantList argumentsOf(const MemberRow& row, const QDBusMessage& message)
{
    QVariantList args = message.arguments();
    for (const TextLimit& limit : TextLimits) {
        if (limit.kept || std::string_view(limit.member) != row.name || limit.argument >= args.size())
            continue;
        QVariant& v = args[limit.argument];
        if (v.metaType() == QMetaType::fromType<QString>())
            v = cutAfterWidth(v.toString(), limit.width);
    }
    return args;
}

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
    : host_(host), connection_(std::move(connection)), object_(std::make_unique<BusObject>(*this)),
      boxes_(std::make_unique<Boxes>())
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

    runQuiet_ = new QTimer(this);
    runQuiet_->setSingleShot(true);
    connect(runQuiet_, &QTimer::timeout, this, [this] {
        endRun();
        showHeldBoxes();
    });
    setRefusalTaker([this](const std::string& box) {
        if (running_ == 0)
            return false;
        joinRun(box);
        return true;
    });
}

DataInterfaceService::~DataInterfaceService()
{
    setRefusalTaker({});
    endRun();
    if (running_ == 0)
        boxes_->showHeld();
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

double DataInterfaceService::dialog(const std::function<double()>& show)
{
    return boxes_->ask([&](ui::Prompter&) { return show(); });
}

std::size_t DataInterfaceService::waitingBoxes() const
{
    return boxes_->waiting();
}

std::string DataInterfaceService::runWords(int count)
{
    if (count <= 1)
        return {};
    return "\r\n\r\n" + std::to_string(count) + " calls of the CAD program were refused this way.";
}

void DataInterfaceService::joinRun(const std::string& box)
{
    if (run_ && run_->box != box)
        endRun();
    if (!run_)
        run_ = Run{box, 0};
    ++run_->count;
    runQuiet_->start(RunQuiet);
}

void DataInterfaceService::endRun()
{
    if (!run_)
        return;
    runQuiet_->stop();
    const Run run = *run_;
    run_.reset();
    boxes_->message(ui::MessageRequest::fromStyle(run.box + runWords(run.count), ui::mb::OKOnly, {}));
}

template <class F>
void DataInterfaceService::holdingBoxes(F run)
{
    ++running_;
    struct Restore {
        ui::Prompter* previous;
        int& running;
        ~Restore()
        {
            ui::setPrompter(previous);
            --running;
        }
    } restore{boxes_->install(), running_};
    run();
}

void DataInterfaceService::showHeldBoxes()
{
    if (running_ != 0)
        return;
    // Invariant 8: no box while a write transaction of this program is open
    // or the catalogue is lent; the boxes are shown from a later turn.
    if (boxes_->waiting() > 0 && (dao::writeTransactionOpen() || core::catalogueLentTo() != nullptr)) {
        if (!boxesPosted_) {
            boxesPosted_ = true;
            QTimer::singleShot(RetryAfter, this, [this] {
                boxesPosted_ = false;
                showHeldBoxes();
            });
        }
        return;
    }
    boxes_->showHeld();
}

bool DataInterfaceService::handle(const QDBusMessage& message)
{
    const bool ours = message.interface() == QLatin1String(InterfaceName);
    if (!ours && !message.interface().isEmpty())
        return false;
    const MemberRow* row = findMember(message.member().toStdString());
    if (!row) {
        // Without an interface the standard ones of every object may be
        // meant (Introspect, Ping): the bus layer answers those.
        static const QStringList Standard{QStringLiteral("Introspect"), QStringLiteral("Ping"),
                                          QStringLiteral("GetMachineId"), QStringLiteral("Get"),
                                          QStringLiteral("Set"), QStringLiteral("GetAll")};
        if (!ours && Standard.contains(message.member()))
            return false;
        connection_.send(message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("No such method '%1' in interface '%2'").arg(message.member(), QLatin1String(InterfaceName))));
        return true;
    }
    if (signatureOf(message).toStdString() != inSignature(*row)) {
        connection_.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("450 Wrong number of arguments or invalid property assignment")));
        return true;
    }
    // Calls are answered one at a time, in the order they came: behind a
    // member that waits for an outside holder, a call waits its turn with
    // its reply delayed.
    Call call{message, row, std::chrono::steady_clock::now() + memberWaitForOutsideHolders()};
    if (!calls_.empty()) {
        message.setDelayedReply(true);
        calls_.push_back(std::move(call));
        return true;
    }
    if (!attempt(call)) {
        message.setDelayedReply(true);
        calls_.push_front(std::move(call));
        postRetry();
    }
    return true;
}

std::chrono::milliseconds DataInterfaceService::memberWaitForOutsideHolders()
{
    // Tests of the deadline set a shorter one.
    bool ok = false;
    const long long ms = qEnvironmentVariableIntValue("ORVANTA_MEMBER_WAIT_MS", &ok);
    return ok && ms > 0 ? std::chrono::milliseconds(ms)
                        : std::chrono::duration_cast<std::chrono::milliseconds>(MemberWaitForOutsideHolders);
}

namespace {

// The members that give way to an outside holder and are run again: each
// writes only in transactions of its own (or single writes), or only reads,
// and changes nothing of the program before its last statement, so a run
// that gave way (rolled back, its boxes forgotten) left nothing behind and
// running it again does the same work once. A member that moves a cursor
// (MoveNextPoint, GetNextDest ...), keeps a setting, asks the user or walks
// the insert records is not among them: it waits, bounded by its deadline.
bool runsAgain(std::string_view member)
{
    static constexpr std::string_view Members[] = {
        "ClearPoints",   "SaveOrient",      "SavePoint",       "SaveLine",        "SetUpPoints",
        "SetUpLines",    "GetPoint",        "GetLine",         "GetOrientPoint",  "GetMirroredName",
        "GetDestPoints", "GetLineData",     "GetColourPart",   "GetMaterialPart", "GetMaterialFinish",
        "PutColourPart", "PutMaterialPart", "PutMaterialFinish", "CompMatCheck",    "CreateInsertRecord",
        "CreateInsertProduct",
    };
    return std::find(std::begin(Members), std::end(Members), member) != std::end(Members);
}

}  // namespace

std::optional<std::string> DataInterfaceService::catalogueTaken()
{
    if (const char* work = core::catalogueLentTo())
        return core::lentReason(work);
    // A batch of the program held open between calls (one that gives way)
    // is committed first: what the member writes is then a commit of its
    // own before it answers, never a part of that batch (invariant 5).
    dao::finishBatchesThatGiveWay();
    const dao::Database& db = core::appState().CurrentCatalogue.CatDb;
    if (db.isOpen() && db.inTransaction())
        return std::string("The catalogue has a change of this program under way.");
    return std::nullopt;
}

bool DataInterfaceService::attempt(const Call& call)
{
    const auto now = std::chrono::steady_clock::now();
    // GetInsert's answer waits for releases by design, so its caller sets
    // no time the service could keep to: its work (start-up, the queue's
    // steps) keeps the layer's own wait, as windows do.
    const bool ownWait = std::string_view(call.row->name) == "GetInsert";
    // The last run before the deadline waits the ordinary way (at most
    // RetryAfter) and fails through the member's trap when the holder stays.
    const bool lastRun = !ownWait && now + RetryAfter >= call.deadline;
    // Invariant 8: the member does not start while the catalogue is taken;
    // its last run meets the catalogue refused.
    const std::optional<std::string> taken = catalogueTaken();
    if (taken && !lastRun)
        return false;
    const bool givesWay = runsAgain(call.row->name) && !lastRun;
    const std::size_t boxesBefore = boxes_->waiting();
    const std::optional<Run> runBefore = run_;
    dao::WritesOpened writes;
    bool answered = true;
    {
        const dao::OutsideWaitScope callersWait{
            ownWait ? std::chrono::steady_clock::time_point{} : call.deadline,
            givesWay ? dao::OutsideWaitScope::Holders::GiveWay : dao::OutsideWaitScope::Holders::Wait};
        const core::CatalogueRefused refused{taken};
        holdingBoxes([&] { answered = dispatch(call.message, *call.row, argumentsOf(*call.row, call.message)); });
    }
    if (!answered) {
        writes.rollBackNewOnes();
        boxes_->dropHeldAfter(boxesBefore);
        run_ = runBefore;
        return false;
    }
    showHeldBoxes();
    return true;
}

void DataInterfaceService::postRetry()
{
    if (retryPosted_)
        return;
    retryPosted_ = true;
    QTimer::singleShot(RetryAfter, this, [this] {
        retryPosted_ = false;
        runWaitingCalls();
    });
}

void DataInterfaceService::runWaitingCalls()
{
    while (!calls_.empty()) {
        Call call = std::move(calls_.front());
        calls_.pop_front();
        if (!attempt(call)) {
            calls_.push_front(std::move(call));
            postRetry();
            return;
        }
    }
}

bool DataInterfaceService::dispatch(const QDBusMessage& message, const MemberRow& row, QVariantList args)
{
    try {
        if (std::string_view(row.name) == "GetInsert") {
            // The client polls again: its batch, and any run of refusals
            // in it, is over (invariant 9).
            endRun();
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
        auto handler = handlers_.find(row.name);
        if (handler == handlers_.end()) {
            connection_.send(message.createErrorReply(QString::fromLatin1(ErrorName),
                                                      QStringLiteral("445 Object doesn't support this action")));
            return true;
        }
        const std::vector<MemberParam> params = memberParams(row);
        const std::optional<QVariant> result = handler->second(args);
        QVariantList out;
        if (*row.result)
            out << typed(result.value_or(QVariant()), row.result[0]);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (params[i].inOut)
                out << typed(args.value(static_cast<int>(i)), params[i].type);
        }
        connection_.send(message.createReply(out));
    } catch (const std::exception& e) {
        connection_.send(message.createErrorReply(QString::fromLatin1(ErrorName),
                                                  QString::fromStdString(errorText(e, ErrorForm::NumberFirst))));
    } catch (const AskedWhileBoxUp&) {
        connection_.send(message.createErrorReply(QString::fromLatin1(ErrorName),
                                                  QString::fromLatin1(AskedWhileBoxUpText)));
    } catch (const dao::OutsideHolderMet&) {
        return false;  // not answered: run again later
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
    // The queue's steps read the catalogue: not while it is lent
    // (invariant 8).
    if (core::catalogueLentTo() != nullptr) {
        resumePosted_ = true;
        QTimer::singleShot(RetryAfter, this, [this] { resume(); });
        return;
    }
    holdingBoxes([&] {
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
        } catch (const AskedWhileBoxUp&) {
            const QDBusMessage call = *pending_;
            pending_.reset();
            watcher_->setWatchedServices({});
            connection_.send(call.createErrorReply(QString::fromLatin1(ErrorName),
                                                   QString::fromLatin1(AskedWhileBoxUpText)));
        }
    });
    showHeldBoxes();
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
