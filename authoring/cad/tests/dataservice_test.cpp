/*
 * Runs the data interface service inside the test program, on a private message bus, and calls it
 * over that bus as a CAD-side client would. The fixture resets the application state and starts a
 * new service for each test; a test then sends a call and spins the event loop until the reply is
 * in, because service and test share one thread. Results are read from the reply, from the link
 * state in core::cadLink(), from the steps the recording host noted and from the boxes the
 * scripted prompter caught. One test floods the service from a second thread while a box is held
 * open.
 */
#include "authoring/cad/dataservice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QDBusConnection>
#include <QDBusPendingCall>

#include "authoring/cad/cadcodes.h"
#include "authoring/cad/ddecommands.h"
#include "authoring/cad/membertable.h"
#include "authoring/cad/tests/busclient.h"
#include "authoring/cad/tests/cadhost.h"
#include "authoring/cad/insertrecords.h"
#include "authoring/core/appstate.h"
#include "platform/bus/ddepeer.h"
#include "platform/bus/privatebus.h"
#include "platform/bus/sessionbus.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::cad {
namespace {

using testing::answered;
using testing::Call;
using testing::spinUntil;
using Texts = std::vector<std::string>;

// Qt keeps connections by name, so the destructor has to disconnect under this same name;
// otherwise the next test would find the old connection still registered.
const QString ServiceConnection = QStringLiteral("orv-test-service");

// The service on the test program's own bus, with a recording host.
class CadService : public ::testing::Test {
protected:
    // One bus process serves the whole suite; each test connects to it afresh, so a test must
    // leave no service or client behind.
    static void SetUpTestSuite() { bus = new bus::testing::PrivateBus(); }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }

    // The mode is set after the reset, so the reset cannot undo it. The service comes last because
    // it takes the host and the connection opened just before.
    CadService()
    {
        core::resetAppState();
        core::cadLink().AutomationMode = 1;
        connection = orv::bus::sessionBus(ServiceConnection);
        service = std::make_unique<DataInterfaceService>(host, connection);
    }
    ~CadService() override
    {
        // The service goes while its connection is still open, then the DDE link, which
        // ConversationWithTheCadProgram builds on the same connection. Only after both is the
        // connection name given up.
        service.reset();
        setDdeLink(nullptr);
        QDBusConnection::disconnectFromBus(ServiceConnection);
        core::resetAppState();
    }
    // The start is checked here and not in the constructor, where a fatal assertion cannot be
    // used. When it fails, the body of the test is skipped.
    void SetUp() override { ASSERT_TRUE(service->start()); }

    // A GetInsert that has come to wait.
    std::unique_ptr<Call> waitingCall()
    {
        auto call = std::make_unique<Call>(bus->address(), QStringLiteral("GetInsert"));
        // A call that is answered at once also ends the spin, so the next line reports that the
        // service did not wait instead of the test sitting out the time limit.
        EXPECT_TRUE(spinUntil([&] { return service->waiting() || call->done(); }));
        EXPECT_TRUE(service->waiting());
        return call;
    }

    static bus::testing::PrivateBus* bus;
    ui::ScriptedPrompter prompter;
    // Declared after the prompter it refers to, so it is destroyed first and never refers to a
    // prompter that is gone.
    ui::ScopedPrompter usePrompter{prompter};
    testing::RecordingHost host;
    // QDBusConnection has no default constructor; the fixture's constructor assigns the real
    // connection.
    QDBusConnection connection{QString()};
    std::unique_ptr<DataInterfaceService> service;
};

bus::testing::PrivateBus* CadService::bus = nullptr;

TEST_F(CadService, InterfaceComesFromTheMemberTable)
{
    Call introspect(bus->address(),
                    QDBusMessage::createMethodCall(QStringLiteral("DataEntry.DataInterface"),
                                                   QStringLiteral("/DataInterface"),
                                                   QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                   QStringLiteral("Introspect")));
    ASSERT_TRUE(spinUntil([&] { return introspect.done(); }));
    const QString xml = introspect.reply().arguments().value(0).toString();
    const qsizetype from = xml.indexOf(QStringLiteral("<interface name=\"DataEntry._DataInterface\">"));
    ASSERT_GE(from, 0);
    // Cuts the text from this interface's opening tag to its closing tag. The object also
    // describes the standard D-Bus interfaces, and their methods must not enter the count of 84.
    const QString own = xml.mid(from, xml.indexOf(QStringLiteral("</interface>"), from) - from);
    EXPECT_EQ(own.count(QStringLiteral("<method name=")), 84);
    // An in-out argument is listed twice, once for each direction. The type "n" is D-Bus's 16-bit
    // integer, which is why the calls pass a short: an int would be sent as "i".
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<method name=\"GetAcadVersion\">\n      <arg name=\"Ver\" type=\"n\" direction=\"in\"/>\n"
        "      <arg name=\"Ver\" type=\"n\" direction=\"out\"/>")));
    // The leading "s" is in the first signature only: the string goes in and does not come back,
    // while the other nine arguments go both ways.
    EXPECT_EQ(inSignature(*findMember("GetMaterialPart")), "sniidndddd");
    EXPECT_EQ(outSignature(*findMember("GetMaterialPart")), "niidndddd");

    // A member the host cannot serve (no Insert Point dialog here) answers an
    // error with its number.
    Call later(bus->address(), QStringLiteral("GetLinePointFromUser"),
               {QStringLiteral("p"), QVariant::fromValue(0.0), QVariant::fromValue(1.0), QVariant::fromValue(2.0)});
    ASSERT_TRUE(spinUntil([&] { return later.done(); }));
    EXPECT_EQ(later.reply().errorName(), QStringLiteral("DataEntry.DataInterface.Error"));
    EXPECT_EQ(later.reply().errorMessage(), QStringLiteral("445 Object doesn't support this action"));

    // In-out arguments come back after the result.
    Call version(bus->address(), QStringLiteral("GetAcadVersion"), {QVariant::fromValue(short(14))});
    ASSERT_TRUE(spinUntil([&] { return version.done(); }));
    // The reply holds the version alone, so this member has no result of its own in front of the
    // argument. The call also leaves the version in the link state.
    EXPECT_EQ(version.reply().arguments(), QVariantList{QVariant::fromValue(short(14))});
    EXPECT_EQ(core::cadLink().AcadVersion, 14);
}

TEST_F(CadService, FirstRequestsAnswer98UntilAVersionIsGiven)
{
    // With a start pending and no version known, neither request may wait. The host notes one
    // StartUp for the two requests, so the second one does not start it again.
    core::cadLink().StartUpPending = 1;
    Call first(bus->address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(first), code::NoVersion);
    Call second(bus->address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(second), code::NoVersion);
    EXPECT_EQ(host.steps, Texts{"StartUp"});
}

TEST_F(CadService, WaitEndsWithTheReleasedCode)
{
    // Without a version GetInsert would answer NoVersion at once and never come to wait.
    core::cadLink().AcadVersion = 13;
    std::unique_ptr<Call> call = waitingCall();
    EXPECT_EQ(host.steps, Texts{"ShowCadButtons"});

    // One request can wait at a time. The second is refused with Busy straight away, and the first
    // must stay unanswered and undisturbed.
    Call second(bus->address(), QStringLiteral("GetInsert"));
    ASSERT_TRUE(spinUntil([&] { return second.done(); }));
    EXPECT_EQ(second.reply().errorName(), QStringLiteral("DataEntry.DataInterface.Busy"));
    EXPECT_FALSE(call->done());

    // The main window's Exit during the wait.
    core::ReleaseCadWait(code::ReturnToCad);
    EXPECT_FALSE(call->done());  // the releasing handler ends first
    // The reply goes out once the event loop runs, which answered() sees to. The automation mode
    // stays at 1 here, whereas a client that leaves during the wait brings it to 0.
    EXPECT_EQ(answered(*call), 0);
    EXPECT_EQ(core::cadLink().AutomationMode, 1);

    // A code stored while nothing waits is dropped.
    core::ReleaseCadWait(code::Regen);
    // Had the Regen code been kept, this request would be answered with it at once and
    // waitingCall() would fail. The code released next, during the wait, is the one that arrives.
    call = waitingCall();
    core::ReleaseCadWait(code::Render);
    EXPECT_EQ(answered(*call), code::Render);
}

TEST_F(CadService, ClientLeavingDuringTheWaitLetsGo)
{
    core::cadLink().AcadVersion = 13;
    const QString name = QStringLiteral("orv-test-leaving-client");
    {
        // The connection object lives in a block of its own: Qt closes a connection only when no
        // object refers to it any more, so it must be gone before disconnectFromBus().
        QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(bus->address()), name);
        ASSERT_TRUE(c.send(testing::serviceCall(QStringLiteral("GetInsert"))));
        ASSERT_TRUE(spinUntil([&] { return service->waiting(); }));
    }
    QDBusConnection::disconnectFromBus(name);
    // The departure reaches the service through the event loop, so the state can be checked only
    // after spinning.
    ASSERT_TRUE(spinUntil([&] { return !service->waiting(); }));
    EXPECT_EQ(core::cadLink().AutomationMode, 0);
    EXPECT_EQ(core::cadLink().CadWaiting, 0);
}

TEST_F(CadService, ConversationWithTheCadProgram)
{
    setDdeLink(std::make_unique<orv::bus::BusDdeLink>(connection, std::chrono::minutes(2)));
    {
        Call version(bus->address(), QStringLiteral("GetAcadVersion"), {QVariant::fromValue(short(13))});
        ASSERT_TRUE(spinUntil([&] { return version.done(); }));
    }
    // No peer is on the bus yet, so opening the conversation fails with 282 and one box. The call
    // still ends and the link stays marked closed (0).
    EXPECT_EQ(prompter.messageTexts(), Texts{"GetAcadVersion No foreign application responded to a DDE initiate 282"});
    EXPECT_EQ(core::cadLink().DdeLinkOpen, 0);

    bus::testing::DdePeer r13(bus->address(), "AutoCAD.R13.DDE");
    bus::testing::DdePeer r14(bus->address(), "AutoCAD.R14.DDE");
    // Both peers are up now. The request for 13 opens the conversation with R13; the one for 14
    // changes the stored version but keeps the open conversation.
    for (const short ver : {13, 14}) {
        Call version(bus->address(), QStringLiteral("GetAcadVersion"), {QVariant::fromValue(ver)});
        ASSERT_TRUE(spinUntil([&] { return version.done(); }));
    }
    EXPECT_EQ(core::cadLink().DdeLinkOpen, -1);
    EXPECT_EQ(core::cadLink().AcadVersion, 14);

    Call restart(bus->address(), QStringLiteral("RestartLink"));
    ASSERT_TRUE(spinUntil([&] { return restart.done(); }));
    // The command therefore goes to R13 although the stored version is 14, and R14 receives
    // nothing.
    EXPECT_EQ(r13.received(), Texts{"[(TDE)\r]"});
    EXPECT_TRUE(r14.received().empty());

    // The peer turns down the next command, and RestartLink() is called directly, not over the
    // bus. The count of two shows that the steps between the first failure and this one raised no
    // box.
    r13.refuseNext();
    RestartLink();
    EXPECT_EQ(prompter.messageTexts().back(), "Restart link Foreign application won't perform DDE method or operation");
    EXPECT_EQ(prompter.messageTexts().size(), 2u);
}

// A CAD-side client calling one member in a loop without waiting for the
// answers, on one connection; counts the answers that came back.
class LoopingClient {
public:
    // The calls are sent from a thread of their own, since waitForFinished() blocks and the test's
    // thread must stay free to run the event loop that answers them.
    LoopingClient(const std::string& address, const QString& member, int calls)
    {
        thread_ = std::thread([this, address, member, calls] {
            const QString name = QStringLiteral("orv-test-looping-client");
            {
                QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(address), name);
                std::vector<QDBusPendingCall> sent;
                sent.reserve(calls);
                // INT_MAX means no time limit for a D-Bus call. With a limit, calls held up behind
                // an open box could come back as errors and spoil the count.
                for (int k = 0; k < calls; ++k)
                    sent.push_back(c.asyncCall(testing::serviceCall(member), INT_MAX));
                for (QDBusPendingCall& call : sent) {
                    call.waitForFinished();
                    if (call.reply().type() == QDBusMessage::ReplyMessage)
                        ++answered_;
                    else
                        ++errors_;
                }
            }
            QDBusConnection::disconnectFromBus(name);
            done_ = true;
            // An empty queued call wakes the main event loop, so that a spin on done() looks again
            // even when no other event is due. It is posted after done_ is set.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
    }
    // The thread uses this object's members, so the object may not go before the thread has ended.
    ~LoopingClient() { thread_.join(); }

    bool done() const { return done_; }
    int answered() const { return answered_; }
    int errors() const { return errors_; }

private:
    // Declared before the atomics but started in the constructor's body, when they are already
    // initialised.
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<int> answered_{0};
    std::atomic<int> errors_{0};
};

TEST_F(CadService, FailingCallsAreAnsweredWhileTheirBoxIsUp)
{
    // Get_X fails here (the host has no main window): its trap shows a box
    // and answers 0. The first box stays up, as an author leaves it, while
    // the client calls on; a box that runs the event loop would otherwise
    // nest one modal loop per call.
    constexpr int Calls = 5000;
    int depth = 0;
    int deepest = 0;
    std::size_t mostWaiting = 0;
    std::unique_ptr<LoopingClient> client;
    // Runs inside every box. The first one spins here until the client has finished, which keeps
    // it up while the other calls are served; a later box returns at once. The depth counter would
    // pass 1 if a box opened within another.
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (prompter.messageTexts().size() == 1) {
            spinUntil([&] {
                mostWaiting = std::max(mostWaiting, service->waitingBoxes());
                return client->done();
            });
        }
        --depth;
    });
    // The callback reads client, which must be set before the first box. It is, because calls are
    // served only when this thread spins, and that begins on the next line.
    client = std::make_unique<LoopingClient>(bus->address(), QStringLiteral("Get_X"), Calls);
    ASSERT_TRUE(spinUntil([&] { return client->done(); }));
    // A failing Get_X still gives an ordinary reply, so all 5000 calls count as answered and none
    // as an error.
    EXPECT_EQ(client->answered(), Calls);
    EXPECT_EQ(client->errors(), 0);
    // Boxes may still be queued when the last answer is in; the checks below need them shown
    // first.
    spinUntil([&] { return service->waitingBoxes() == 0; });
    EXPECT_EQ(deepest, 1);
    EXPECT_LE(mostWaiting, 1u);
    // The boxes of the calls answered while the first was up fold into it.
    EXPECT_EQ(prompter.messageTexts(), Texts{"Get_X Error Control 'txt_X' not found730"});
}

TEST_F(CadService, BoxesWaitTheirTurnAndAQuestionWhileOneIsUpEndsItsCall)
{
    core::cadLink().CadCommand = 0;
    host.mapped = false;  // CheckMap asks whether to save anyway
    std::unique_ptr<Call> check;
    std::unique_ptr<Call> setPoint;
    std::unique_ptr<Call> linePoint;
    int depth = 0;
    int deepest = 0;
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) {
        ++depth;
        deepest = std::max(deepest, depth);
        // Sends the three calls from inside the first box only. The empty pointer marks that first
        // time, since the later box of SetInsertPoint comes through here as well.
        if (!check) {
            check = std::make_unique<Call>(bus->address(), QStringLiteral("CheckMap"));
            setPoint = std::make_unique<Call>(bus->address(), QStringLiteral("SetInsertPoint"),
                                              QVariantList{QVariant::fromValue(short(16)), QVariant::fromValue(1.5)});
            linePoint = std::make_unique<Call>(bus->address(), QStringLiteral("GetLinePointFromUser"),
                                               QVariantList{QStringLiteral("p"), 0.0, 10.0, 100.0});
            // Keeps the first box up until all three calls are answered, so each of them is
            // decided while a box is open.
            spinUntil([&] { return check->done() && setPoint->done() && linePoint->done(); });
        }
        --depth;
    });
    Call failing(bus->address(), QStringLiteral("Get_X"));
    ASSERT_TRUE(spinUntil(
        [&] { return failing.done() && check && check->done() && setPoint->done() && linePoint->done(); }));
    EXPECT_EQ(failing.reply().arguments(), QVariantList{QVariant::fromValue(0.0)});
    // Neither a question nor the Insert Point dialog opens over the box.
    EXPECT_EQ(check->reply().errorMessage(), QStringLiteral("400 Form already displayed; can't show modally"));
    EXPECT_EQ(linePoint->reply().errorMessage(), QStringLiteral("400 Form already displayed; can't show modally"));
    // SetInsertPoint answered while the first box was up; its own box came
    // after, never on top.
    EXPECT_EQ(setPoint->reply().type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(spinUntil([&] { return prompter.messageTexts().size() == 2; }));
    EXPECT_EQ(prompter.messageTexts()[0], "Get_X Error Control 'txt_X' not found730");
    // A search backwards from position 0 finds the text only at the very start, so this tests the
    // beginning and leaves the rest of the message open.
    EXPECT_EQ(prompter.messageTexts()[1].rfind("SetInsertPoint Error ", 0), 0u) << prompter.transcript();
    EXPECT_EQ(deepest, 1);

    // With no box up the question is asked.
    prompter.onCall({});
    // The answer is laid ready before the call, because the question comes up while answered() is
    // spinning. Cancel then reaches the client as ModelCancelled.
    prompter.answerMessage(ui::Answer::Cancel);
    Call asked(bus->address(), QStringLiteral("CheckMap"));
    EXPECT_EQ(answered(asked), code::ModelCancelled);
    EXPECT_EQ(prompter.messageTexts().back(), "TestNot All Components Mapped; Save Anyway");
}

TEST_F(CadService, AnUnknownMemberIsAnUnknownMethod)
{
    // D-Bus lets a caller leave out the interface, so both forms have to give the same error.
    for (const QString& interface : {QStringLiteral("DataEntry._DataInterface"), QString()}) {
        SCOPED_TRACE(interface.toStdString());
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("DataEntry.DataInterface"),
                                                        QStringLiteral("/DataInterface"), interface,
                                                        QStringLiteral("SaveEverything"));
        Call unknown(bus->address(), m);
        ASSERT_TRUE(spinUntil([&] { return unknown.done(); }));
        EXPECT_EQ(unknown.reply().errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
        EXPECT_TRUE(unknown.reply().errorMessage().contains(QStringLiteral("SaveEverything")));
    }
    // The standard members of every object, asked without an interface,
    // are still answered.
    Call introspect(bus->address(), QDBusMessage::createMethodCall(QStringLiteral("DataEntry.DataInterface"),
                                                                   QStringLiteral("/DataInterface"), QString(),
                                                                   QStringLiteral("Introspect")));
    ASSERT_TRUE(spinUntil([&] { return introspect.done(); }));
    EXPECT_TRUE(introspect.reply().arguments().value(0).toString().contains(QStringLiteral("DataEntry._DataInterface")));
    // Another interface is not the service's to answer.
    Call other(bus->address(), QDBusMessage::createMethodCall(QStringLiteral("DataEntry.DataInterface"),
                                                              QStringLiteral("/DataInterface"),
                                                              QStringLiteral("DataEntry.Other"), QStringLiteral("GetOption")));
    ASSERT_TRUE(spinUntil([&] { return other.done(); }));
    EXPECT_EQ(other.reply().type(), QDBusMessage::ErrorMessage);
    // The service uses UnknownMethod for its own interface. A different error name here shows that
    // it did not take the call for one of its own.
    EXPECT_NE(other.reply().errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

}  // namespace
}  // namespace orv::cad
