// ovmaker started by the bus: no ovmaker runs, the client asks for the
// service, the bus starts the program with --automation and the request
// runs start-up. And ovmaker killed right after an answer to a save keeps
// every save it answered.

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "authoring/app/installation.h"
#include "authoring/app/tests/modelpoints.h"
#include "authoring/cad/cadcodes.h"
#include "authoring/cad/tests/busclient.h"
#include "platform/bus/privatebus.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/program.h"
#include "platform/testsupport/tempdir.h"

namespace orv::app {
namespace {

using orv::app::testing::pointsIn;

using cad::testing::answered;
using cad::testing::Call;

TEST(CadActivation, FirstRequestStartsOvmaker)
{
    orv::testing::TempDir temp;
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
    ASSERT_EQ(PrepareInstallation((temp.path() / "orvanta").string()), PrepareResult::Prepared);

    bus::testing::PrivateBus bus;
    bus.addService("DataEntry.DataInterface", OVMAKER_PATH " --automation");

    Call first(bus.address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(first), cad::code::NoVersion);
    Call second(bus.address(), QStringLiteral("GetInsert"));
    EXPECT_EQ(answered(second), cad::code::NoVersion);

    // The answering program is another process, which the test ends.
    const QString name = QStringLiteral("orv-activation-test");
    {
        QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name);
        const uint pid = c.interface()->servicePid(QStringLiteral("DataEntry.DataInterface")).value();
        ASSERT_NE(pid, 0u);
        EXPECT_NE(static_cast<pid_t>(pid), ::getpid());
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    QDBusConnection::disconnectFromBus(name);
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
}


// ovmaker itself, killed with SIGKILL right after the answer to the K-th
// SavePoint of a model: the catalogue holds exactly the answered points,
// the model saved before cleared by the answered ClearPoints.
TEST(CadActivation, OvmakerKilledRightAfterAnAnswerKeepsEverySaveItAnswered)
{
    orv::testing::TempDir temp;
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
    const std::string data = (temp.path() / "orvanta").string();
    ASSERT_EQ(PrepareInstallation(data), PrepareResult::Prepared);
    const std::string catalogue = data + "/Catalogues/manufact.mdb";

    bus::testing::PrivateBus bus;
    bus.addService("DataEntry.DataInterface", OVMAKER_PATH " --automation");
    const QString name = QStringLiteral("orv-ovmaker-saves");
    QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name);
    const auto callOut = [&](const QString& member, const QVariantList& args = {}) {
        const QDBusMessage reply = c.call(cad::testing::serviceCall(member, args), QDBus::Block, INT_MAX);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments()
                                                          : QVariantList{QStringLiteral("<error> ") + reply.errorMessage()};
    };
    const auto point = [](const QString& pointName, int k) {
        QVariantList args{pointName};
        for (int v = 0; v < 7; ++v)
            args << QVariant::fromValue(double(k + v));
        return args << QVariant::fromValue(1);
    };
    std::vector<std::string> before{"OLD1", "OLD2"};
    for (int answered : {1, 200, 499, 1100}) {
        SCOPED_TRACE(answered);
        // The bus starts ovmaker on the first call; start-up runs in it.
        ASSERT_EQ(callOut(QStringLiteral("GetInsert")).value(0).toInt(), cad::code::NoVersion);
        if (answered == 1) {
            for (const std::string& old : before)
                ASSERT_GT(callOut(QStringLiteral("SavePoint"), point(QString::fromStdString(old), 0)).value(0).toInt(), 0);
        }
        ASSERT_EQ(pointsIn(catalogue), before);
        EXPECT_EQ(callOut(QStringLiteral("ClearPoints")), QVariantList{});
        std::vector<std::string> points;
        for (int k = 1; k <= answered; ++k) {
            const QString pointName = QStringLiteral("P%1").arg(k);
            ASSERT_GT(callOut(QStringLiteral("SavePoint"), point(pointName, k)).value(0).toInt(), 0) << k;
            points.push_back(pointName.toStdString());
        }
        const uint pid = c.interface()->servicePid(QStringLiteral("DataEntry.DataInterface")).value();
        ASSERT_NE(pid, 0u);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        while (c.interface()->isServiceRegistered(QStringLiteral("DataEntry.DataInterface")))
            std::this_thread::yield();

        EXPECT_EQ(pointsIn(catalogue), points);
        before = points;
    }
    QDBusConnection::disconnectFromBus(name);
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
}

// ovmaker started by the bus on a catalogue that is a FIFO: start-up never
// opens it for reading (which would wait for a writer for ever, and with it
// the program's one thread); the first request and the ones after it are
// answered.
TEST(CadActivation, OvmakerOnACatalogueThatIsAFifoGoesOnAnswering)
{
    orv::testing::TempDir temp;
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
    const std::string data = (temp.path() / "orvanta").string();
    ASSERT_EQ(PrepareInstallation(data), PrepareResult::Prepared);
    const std::string catalogue = data + "/Catalogues/manufact.mdb";
    ASSERT_EQ(::unlink(catalogue.c_str()), 0);
    ASSERT_EQ(::mkfifo(catalogue.c_str(), 0644), 0);
    // A reader of the FIFO that waits for a writer is let go (and seen).
    std::atomic<bool> done{false}, waitedOn{false};
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(catalogue.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                waitedOn = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    bus::testing::PrivateBus bus;
    bus.addService("DataEntry.DataInterface", OVMAKER_PATH " --automation");
    const QString name = QStringLiteral("orv-ovmaker-fifo");
    {
        QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name);
        const auto callOut = [&](const QString& member, const QVariantList& args = {}) {
            return c.call(cad::testing::serviceCall(member, args), QDBus::Block, INT_MAX);
        };
        const QDBusMessage first = callOut(QStringLiteral("GetInsert"));
        EXPECT_EQ(first.type(), QDBusMessage::ReplyMessage) << first.errorMessage().toStdString();
        QVariantList point{QStringLiteral("P1")};
        for (int v = 0; v < 7; ++v)
            point << QVariant::fromValue(double(v));
        point << QVariant::fromValue(1);
        const QDBusMessage save = callOut(QStringLiteral("SavePoint"), point);
        ASSERT_EQ(save.type(), QDBusMessage::ReplyMessage) << save.errorMessage().toStdString();
        EXPECT_EQ(save.arguments().value(0).toInt(), 0);
        const QDBusMessage again = callOut(QStringLiteral("GetInsert"));
        EXPECT_EQ(again.type(), QDBusMessage::ReplyMessage) << again.errorMessage().toStdString();
        const uint pid = c.interface()->servicePid(QStringLiteral("DataEntry.DataInterface")).value();
        if (pid != 0)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    QDBusConnection::disconnectFromBus(name);
    done = true;
    writer.join();
    EXPECT_FALSE(waitedOn) << "ovmaker opened the FIFO for reading and waited for a writer";
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
}

// ovmaker saving a CAD client's points while a backup script works on the
// catalogue's folder every 2 s (chmod -R g+w, then a snapshot of hard links,
// cp -al) and ovmaker is killed with SIGKILL at random moments, started
// again by the bus at the next call: every save answered is in the
// catalogue once, none is refused, none refused is stored, none is stored
// twice; a save cut off by the kill (no answer) may or may not be stored,
// once. Bounded by its rounds' time, not by a speed: the counts are checked.
TEST(CadActivation, SavesBesideABackupLoopAndKillsKeepEveryAnsweredSaveOnce)
{
    orv::testing::TempDir temp;
    orv::testing::TempDir snapshots;
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
    const std::string data = (temp.path() / "orvanta").string();
    ASSERT_EQ(PrepareInstallation(data), PrepareResult::Prepared);
    const std::string folder = data + "/Catalogues";
    const std::string catalogue = folder + "/manufact.mdb";

    bus::testing::PrivateBus bus;
    bus.addService("DataEntry.DataInterface", OVMAKER_PATH " --automation");
    const QString name = QStringLiteral("orv-ovmaker-backup-loop");
    QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name);
    QDBusConnectionInterface* names = c.interface();
    ASSERT_NE(names, nullptr);
    const QString service = QStringLiteral("DataEntry.DataInterface");

    std::atomic<bool> stop{false};
    std::atomic<int> backups{0}, backupFailures{0};
    std::thread backup([&] {
        while (!stop) {
            backupFailures += !orv::testing::runProgram({"chmod", "-R", "g+w", folder});
            const std::string snapshot = (snapshots.path() / ("snapshot-" + std::to_string(backups))).string();
            backupFailures += !orv::testing::runProgram({"cp", "-al", folder, snapshot});
            ++backups;
            for (int i = 0; i < 20 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The killer: once told the serving process, kills it after a random
    // pause (a moment of its work, not a bound of the test).
    std::atomic<pid_t> target{0};
    std::atomic<int> kills{0};
    std::thread killer([&] {
        std::mt19937 random(97);
        while (!stop) {
            const pid_t pid = target.exchange(0);
            if (pid == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const auto pause = std::chrono::milliseconds(100 + random() % 900);
            for (auto until = std::chrono::steady_clock::now() + pause; !stop && std::chrono::steady_clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++kills;
            ::kill(pid, SIGKILL);
        }
    });

    const auto callOut = [&](const QString& member, const QVariantList& args = {}) {
        return c.call(cad::testing::serviceCall(member, args), QDBus::Block, INT_MAX);
    };
    const auto point = [](const QString& pointName, int k) {
        QVariantList args{pointName};
        for (int v = 0; v < 7; ++v)
            args << QVariant::fromValue(double(k + v));
        return args << QVariant::fromValue(1);
    };
    std::vector<std::string> answered, refused, cutOff, startFailures;
    int rounds = 0;
    const auto roundsEnd = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < roundsEnd) {
        ++rounds;
        const int killsBefore = kills;
        // The bus starts ovmaker on the first call; start-up runs in it.
        const QDBusMessage start = callOut(QStringLiteral("GetInsert"));
        const uint pid = names->servicePid(service).value();
        if (start.type() != QDBusMessage::ReplyMessage || pid == 0) {
            startFailures.push_back(start.errorMessage().toStdString());
            if (startFailures.size() > 5)
                break;
            continue;
        }
        target = static_cast<pid_t>(pid);
        for (int k = 1; kills == killsBefore && std::chrono::steady_clock::now() < roundsEnd; ++k) {
            const QString pointName = QStringLiteral("R%1P%2").arg(rounds).arg(k);
            // A kill of this round's process cuts the call whether it came
            // during the call or between the loop's look and the call.
            const QDBusMessage save = callOut(QStringLiteral("SavePoint"), point(pointName, k));
            const bool cut = save.type() != QDBusMessage::ReplyMessage && kills != killsBefore;
            if (cut)
                cutOff.push_back(pointName.toStdString());
            else if (save.type() == QDBusMessage::ReplyMessage && save.arguments().value(0).toInt() > 0)
                answered.push_back(pointName.toStdString());
            else
                refused.push_back(pointName.toStdString());
        }
        // The round ends with the kill: the next begins once the bus has
        // seen the process go.
        if (kills == killsBefore) {
            target = 0;
            ++kills;
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        while (names->isServiceRegistered(service) && names->servicePid(service).value() == pid)
            std::this_thread::yield();
    }
    stop = true;
    killer.join();
    backup.join();
    if (const uint pid = names->servicePid(service).value(); pid != 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);

    const std::vector<std::string> stored = pointsIn(catalogue);
    std::map<std::string, int> times;
    for (const std::string& s : stored)
        ++times[s];
    const auto countIn = [&](const std::vector<std::string>& v) {
        int n = 0;
        for (const std::string& s : v)
            n += times.count(s) > 0;
        return n;
    };
    int twice = 0;
    for (const auto& entry : times)
        twice += entry.second > 1;
    std::printf("%d rounds, %d kills, %d backups (%d failed): %zu saves answered (%d stored), %zu refused (%d of them "
                "stored), %zu cut off by the kill (%d stored), %d stored twice, %zu rows\n",
                rounds, static_cast<int>(kills), static_cast<int>(backups), static_cast<int>(backupFailures),
                answered.size(), countIn(answered), refused.size(), countIn(refused), cutOff.size(), countIn(cutOff),
                twice, stored.size());
    EXPECT_TRUE(startFailures.empty()) << startFailures.size() << " starts failed, the first: "
                                       << (startFailures.empty() ? "" : startFailures.front());
    EXPECT_GT(answered.size(), 0u);
    EXPECT_GT(static_cast<int>(backups), 0);
    EXPECT_EQ(countIn(answered), static_cast<int>(answered.size())) << "answered saves missing";
    EXPECT_TRUE(refused.empty()) << refused.size() << " refused, the first: " << (refused.empty() ? "" : refused.front());
    EXPECT_EQ(countIn(refused), 0) << "refused saves stored";
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(stored.size(), answered.size() + static_cast<std::size_t>(countIn(cutOff)));
    QDBusConnection::disconnectFromBus(name);
    settings::removeKey(settings::DataEntryKey);
    settings::removeKey(paths::DrivesKey);
}

}  // namespace
}  // namespace orv::app
