/*
 * Tests the address check, the real link against a peer on a private bus, and the recording link's
 * scripted failures. The conversation test needs dbus-daemon on the machine; the others use no
 * bus. Expected failures are compared by number through failureNumber.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>

#include "platform/bus/ddelink.h"
#include "platform/bus/ddepeer.h"
#include "platform/bus/privatebus.h"
#include "platform/bus/sessionbus.h"

namespace orv::bus {
namespace {

TEST(SessionBus, OnlyLocalAddresses)
{
    struct Row { const char* what; const char* address; bool local; };
    // One entry that is not a local socket spoils the whole list, and an empty string is rejected
    // because it names no socket at all.
    const Row rows[] = {
        {"socket path", "unix:path=/run/user/1000/bus", true},
        {"abstract socket, guid", "unix:abstract=/tmp/dbus-x,guid=1234", true},
        {"two sockets", "unix:path=/a;unix:path=/b", true},
        {"tcp", "tcp:host=localhost,port=1234", false},
        {"socket then tcp", "unix:path=/a;tcp:host=x,port=1", false},
        {"nonce-tcp", "nonce-tcp:host=x,port=1", false},
        {"empty", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(isLocalAddress(r.address), r.local);
    }
}

// Gives 0 when nothing is thrown, which none of the dde numbers equals; exceptions of other types
// pass through and fail the test.
int failureNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DdeError& e) {
        return e.number();
    }
    return 0;
}

// The conversation over a private bus, with a recording CAD program.
TEST(BusDdeLinkTest, InitiateExecuteAndRefusal)
{
    // Must come before sessionBus, which reads the address this object puts into the environment.
    testing::PrivateBus bus;
    const QString name = QStringLiteral("orv-bus-test");
    {
        QDBusConnection c = sessionBus(name);
        BusDdeLink link(c, std::chrono::minutes(2));
        EXPECT_EQ(failureNumber([&] { link.open("AutoCAD.R13.DDE", "System"); }), dde::NoAnswer);
        EXPECT_FALSE(link.isOpen());
        // NotOpen and NoAnswer are both 282, so this is the number for an execute without an open.
        EXPECT_EQ(failureNumber([&] { link.execute("x"); }), dde::NoAnswer);

        testing::DdePeer peer(bus.address(), "AutoCAD.R13.DDE");
        link.open("AutoCAD.R13.DDE", "System");
        link.execute("[_.New \r]");
        peer.refuseNext();
        EXPECT_EQ(failureNumber([&] { link.execute("[(TDE)\r]"); }), dde::Refused);
        // The earlier "x" is missing because execute threw before sending anything; the refused
        // string did arrive.
        EXPECT_EQ(peer.received(), (std::vector<std::string>{"[_.New \r]", "[(TDE)\r]"}));

        link.open("AutoCAD.R13.DDE", "Other");  // nothing answers on that topic
        // The open before it succeeded, since only the name is checked there; the test asks for
        // some failure, not for a particular number.
        EXPECT_NE(failureNumber([&] { link.execute("x"); }), 0);
    }
    {
        // A CAD program that never acknowledges: whatever the machine's
        // speed, the wait ends in the timeout failure.
        QDBusConnection c = sessionBus(name);
        BusDdeLink link(c, std::chrono::milliseconds(300));
        testing::DdePeer peer(bus.address(), "AutoCAD.R14.DDE");
        peer.stayQuiet();
        link.open("AutoCAD.R14.DDE", "System");
        EXPECT_EQ(failureNumber([&] { link.execute("[_.New \r]"); }), dde::Timeout);
    }
    // Both blocks used this one connection, as sessionBus returns a connected one of the same
    // name. It is closed once they are done with it and before the bus goes away.
    QDBusConnection::disconnectFromBus(name);
}

TEST(RecordingDdeLinkTest, ScriptedFailures)
{
    RecordingDdeLink link;
    link.failOpens(dde::NoAnswer);
    EXPECT_EQ(failureNumber([&] { link.open("A", "T"); }), dde::NoAnswer);
    // Zero switches the scripted failure off again.
    link.failOpens(0);
    link.open("A", "T");
    // "one" is execute 1 and passes, "two" is 2 and fails, "three" is 3 and passes, so only the
    // first and last are recorded.
    link.failExecute(2, dde::Timeout);
    link.execute("one");
    EXPECT_EQ(failureNumber([&] { link.execute("two"); }), dde::Timeout);
    link.execute("three");
    EXPECT_EQ(link.executed(), (std::vector<std::string>{"one", "three"}));
    // The failed open counts as well.
    EXPECT_EQ(link.opens().size(), 2u);
}

}  // namespace
}  // namespace orv::bus
