// A model's snap geometry saved in batches: what a read after the saves
// sees, when the write lock is let go, a failing save's box, and what a
// kill of the serving process leaves.

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusConnectionInterface>
#include <QProcess>

#include <csignal>
#include <thread>

#include "authoring/cad/tests/cadclienttest.h"
#include "platform/dao/writelock.h"

namespace orv::cad {
namespace {

using testing::d;
using testing::n;

using testing::pointValues;

QVariantList savePointArgs(const QString& name, double base, int orient)
{
    return QVariantList{name} + pointValues(base) + QVariantList{QVariant::fromValue(orient)};
}

// A client that keeps one connection for all its calls, as the one inside
// the CAD program does (the batch then lasts across its calls).
class SavingClient {
public:
    explicit SavingClient(const std::string& address)
        : name_(QStringLiteral("orv-test-saving-client-%1").arg(++counter())),
          c_(QDBusConnection::connectToBus(QString::fromStdString(address), name_))
    {
    }
    ~SavingClient() { QDBusConnection::disconnectFromBus(name_); }
    SavingClient(const SavingClient&) = delete;
    SavingClient& operator=(const SavingClient&) = delete;

    // A call to the service of this process: its event loop runs meanwhile.
    QVariantList call(const QString& member, const QVariantList& args = {})
    {
        QDBusPendingCall pending = c_.asyncCall(testing::serviceCall(member, args), INT_MAX);
        QDBusPendingCallWatcher wake(pending);  // its signal wakes the loop
        if (!testing::spinUntil([&] { return pending.isFinished(); }))
            return {QStringLiteral("<no answer>")};
        return answer(pending.reply());
    }
    // A call to a service in another process.
    QVariantList callOut(const QString& member, const QVariantList& args = {})
    {
        return answer(c_.call(testing::serviceCall(member, args), QDBus::Block, INT_MAX));
    }
    QDBusConnection& connection() { return c_; }

private:
    static int& counter()
    {
        static int k = 0;
        return k;
    }
    static QVariantList answer(const QDBusMessage& m)
    {
        if (m.type() != QDBusMessage::ReplyMessage)
            return {QStringLiteral("<error> ") + m.errorMessage()};
        return m.arguments();
    }

    QString name_;
    QDBusConnection c_;
};

// Rows of a model table for an item, in the order the engine numbered them:
// their names.
std::vector<std::string> rowNames(dao::Database& db, const std::string& table, std::int32_t product)
{
    const std::string key = table == "tblModelLines" ? "LineID" : "PointID";
    const std::string name = table == "tblModelLines" ? "LineAbbrev" : "PointAbbrev";
    auto rs = db.openRecordset("SELECT * FROM " + table + " WHERE ProductID = ? ORDER BY " + key, {product},
                               dao::RecordsetType::Snapshot);
    std::vector<std::string> out;
    for (; !rs.eof(); rs.moveNext())
        out.push_back(rs.field(name).toText());
    return out;
}

void addOldPoint(dao::Database& db, std::int32_t product, const std::string& name)
{
    auto rs = db.openRecordset("tblModelPoints");
    rs.addNew();
    rs.setField("ProductID", product);
    rs.setField("PointAbbrev", name);
    rs.update();
}

// The helper process (snapserver.cpp) with the given arguments; started.
std::unique_ptr<QProcess> startSnapServer(const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(QStringLiteral(ORV_CAD_SNAPSERVER));
    p->setArguments(args);
    p->start();
    return p;
}

// Its first line of output ("" when it ended first).
QString firstLineOf(QProcess& p)
{
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(120000))
            return {};
    }
    return QString::fromUtf8(p.readLine()).trimmed();
}

class SaveBatching : public testing::CadClientTest {
protected:
    SaveBatching()
    {
        core::cadLink().CadModelProductID = itemId;
        // Batches end by count and by the other members here, never by the clock.
        service->setSaveBatching(SaveBatch::DefaultRowsPerBatch, std::chrono::hours(1), std::chrono::hours(1));
    }
    QStringList helperArgs(const char* mode) const
    {
        return {QString::fromLatin1(mode), QString::fromStdString(temp.path().string()), QString::number(itemId)};
    }
};

TEST_F(SaveBatching, SavesAcrossSeveralBatchesAreReadBackWhole)
{
    addOldPoint(db, itemId, "OLD");
    SavingClient client(bus->address());
    EXPECT_EQ(client.call("ClearPoints"), QVariantList{});
    const int orient = client.call("SaveOrient", QVariantList{QStringLiteral("O1")} + pointValues(0.5)).value(0).toInt();
    ASSERT_GT(orient, 0);
    constexpr int Points = SaveBatch::DefaultRowsPerBatch + 20;  // one batch committed by count, one open
    for (int k = 1; k <= Points; ++k) {
        const QVariantList answer = client.call("SavePoint", savePointArgs(QStringLiteral("P%1").arg(k), k, orient));
        ASSERT_GT(answer.value(0).toInt(), 0) << k;
    }
    EXPECT_GT(client.call("SaveLine", {QStringLiteral("L1"), d(1), d(2), d(3), d(4), d(5), d(6), QVariant::fromValue(orient)})
                  .value(0)
                  .toInt(),
              0);
    EXPECT_TRUE(service->savesOpen());
    EXPECT_TRUE(dao::writeTransactionOpen());

    // The walk the client makes: every row, in order, with its values.
    EXPECT_EQ(client.call("SetUpPoints"), QVariantList{n(1)});
    EXPECT_FALSE(dao::writeTransactionOpen());
    int walked = 0;
    for (bool more = true; more; more = client.call("MoveNextPoint") == QVariantList{n(1)}) {
        ++walked;
        EXPECT_EQ(client.call("GetPoint", pointValues(0) + QVariantList{QVariant::fromValue(0)}),
                  QVariantList{QStringLiteral("P%1").arg(walked)} + pointValues(walked) + QVariantList{orient});
    }
    EXPECT_EQ(walked, Points);
    EXPECT_EQ(client.call("SetUpLines"), QVariantList{n(1)});
    EXPECT_EQ(client.call("GetOrientPoint", pointValues(0) + QVariantList{orient}),
              QVariantList{QStringLiteral("O1")} + pointValues(0.5));
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

TEST_F(SaveBatching, AnotherProcessWritesOnceAnotherMemberRan)
{
    SavingClient client(bus->address());
    const int orient = client.call("SaveOrient", QVariantList{QStringLiteral("O1")} + pointValues(0)).value(0).toInt();
    client.call("SavePoint", savePointArgs("A", 1, orient));
    client.call("SavePoint", savePointArgs("B", 2, orient));
    EXPECT_TRUE(dao::writeTransactionOpen());

    // A member that reads none of the saved rows lets go of the lock too.
    EXPECT_EQ(client.call("GetMirroredName", {QStringLiteral("X"), QStringLiteral("P")}), QVariantList{QString()});
    EXPECT_FALSE(dao::writeTransactionOpen());
    EXPECT_FALSE(service->savesOpen());

    // With the batch still open the writer would wait for good.
    std::unique_ptr<QProcess> writer = startSnapServer(helperArgs("write"));
    EXPECT_EQ(firstLineOf(*writer), QStringLiteral("written"));
    ASSERT_TRUE(writer->waitForFinished(120000));
    EXPECT_EQ(writer->exitCode(), 0);
    EXPECT_EQ(rowNames(db, "tblModelOrient", itemId), (std::vector<std::string>{"O1", "W"}));
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), (std::vector<std::string>{"A", "B"}));
}

// The program's own transaction while a batch is held between calls (the
// author saves an item, say): the batch is committed first, so the author's
// commit is a commit of its own, not a savepoint of the batch; the next
// save begins the next batch.
TEST_F(SaveBatching, TheProgramsOwnTransactionCommitsTheBatchFirst)
{
    SavingClient client(bus->address());
    const int orient = client.call("SaveOrient", QVariantList{QStringLiteral("O1")} + pointValues(0)).value(0).toInt();
    client.call("SavePoint", savePointArgs("A", 1, orient));
    ASSERT_TRUE(dao::writeTransactionOpen());

    {
        dao::Transaction own(db);
        addOldPoint(db, itemId, "OWN");
        own.commit();
    }
    EXPECT_FALSE(dao::writeTransactionOpen());

    client.call("SavePoint", savePointArgs("B", 2, orient));
    EXPECT_TRUE(dao::writeTransactionOpen());
    EXPECT_EQ(client.call("SetUpPoints"), QVariantList{n(1)});
    EXPECT_FALSE(dao::writeTransactionOpen());
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), (std::vector<std::string>{"A", "OWN", "B"}));
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

TEST_F(SaveBatching, AClientThatLeavesHasItsBatchCommitted)
{
    // testing::Call leaves the bus after its answer.
    EXPECT_GT(call("SavePoint", savePointArgs("A", 1, 0)).value(0).toInt(), 0);
    EXPECT_TRUE(testing::spinUntil([&] { return !service->savesOpen(); }));
    EXPECT_FALSE(dao::writeTransactionOpen());
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), std::vector<std::string>{"A"});
}

TEST_F(SaveBatching, AFailingSaveKeepsTheRowsBeforeItAndShowsItsBoxWithNoLockHeld)
{
    db.execute("DROP TABLE tblModelLines");
    SavingClient client(bus->address());
    const int orient = client.call("SaveOrient", QVariantList{QStringLiteral("O1")} + pointValues(0)).value(0).toInt();
    client.call("SavePoint", savePointArgs("A", 1, orient));
    client.call("SavePoint", savePointArgs("B", 2, orient));
    // Every box of the test program fails the test while a write lock is held.
    EXPECT_EQ(client.call("SaveLine", {QStringLiteral("L1"), d(1), d(2), d(3), d(4), d(5), d(6), QVariant::fromValue(orient)}),
              QVariantList{QVariant::fromValue(0)});
    ASSERT_EQ(prompter.messageTexts().size(), 1u) << prompter.transcript();
    const std::string box = prompter.messageTexts()[0];
    EXPECT_EQ(box.rfind("SaveLine ", 0), 0u) << box;
    EXPECT_EQ(box.substr(box.size() - 5), " 3078") << box;
    EXPECT_FALSE(dao::writeTransactionOpen());

    // The saves go on after the box, in a batch of their own.
    client.call("SavePoint", savePointArgs("C", 3, orient));
    EXPECT_TRUE(service->savesOpen());
    EXPECT_EQ(client.call("SetUpPoints"), QVariantList{n(1)});
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(rowNames(db, "tblModelOrient", itemId), std::vector<std::string>{"O1"});
}

TEST_F(SaveBatching, RowsSavedBeforeTheCatalogueIsSwitchedStayInTheOldOne)
{
    SavingClient client(bus->address());
    client.call("SavePoint", savePointArgs("A", 1, 0));
    client.call("SavePoint", savePointArgs("B", 2, 0));
    ASSERT_TRUE(service->savesOpen());

    // The program closes the catalogue (the test's handle with it) and
    // opens another while the batch is open.
    schema::buildStandardDatabase("C:\\Cat\\other.mdb");
    core::appState().CurrentCatalogue.CatDb.close();
    core::appState().CurrentCatalogue.CatDb =
        dao::Database::open("C:\\Cat\\other.mdb", dao::OpenOptions{}, dao::defaultConnect());
    client.call("SavePoint", savePointArgs("C", 3, 0));
    EXPECT_EQ(client.call("SetUpPoints"), QVariantList{n(1)});
    EXPECT_FALSE(dao::writeTransactionOpen());

    EXPECT_EQ(rowNames(core::catDb(), "tblModelPoints", itemId), std::vector<std::string>{"C"});
    db = dao::Database::open("C:\\Cat\\cat.mdb", dao::OpenOptions{}, dao::defaultConnect());
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(db.integrityProblems().empty());
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

// The service in a process of its own, killed part-way through a model's
// saves (batches of ten members): the catalogue holds exactly the batches
// committed before the kill, each whole, and nothing of the open one.
class KilledServer : public orv::testing::CatalogueDbTest {
protected:
    static void SetUpTestSuite() { bus = new bus::testing::PrivateBus(); }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }
    static inline bus::testing::PrivateBus* bus = nullptr;
};

TEST_F(KilledServer, KeepsEveryCommittedBatchWholeAndNothingOfTheOpenOne)
{
    constexpr int PerBatch = 10;
    const std::int32_t lamps = category("Lamps", "01");
    SavingClient client(bus->address());
    QDBusConnectionInterface* busNames = client.connection().interface();
    ASSERT_NE(busNames, nullptr);
    // Members answered before the kill: ClearPoints, SaveOrient, then points.
    for (int answered : {7, 10, 24, 30}) {
        SCOPED_TRACE(answered);
        const std::int32_t product = item(lamps, "K" + std::to_string(answered));
        for (const char* old : {"OLD1", "OLD2", "OLD3"})
            addOldPoint(db, product, old);

        std::unique_ptr<QProcess> server =
            startSnapServer({QStringLiteral("serve"), QString::fromStdString(temp.path().string()),
                         QString::number(product), QString::number(PerBatch)});
        ASSERT_EQ(firstLineOf(*server), QStringLiteral("ready"));
        EXPECT_EQ(client.callOut("ClearPoints"), QVariantList{});
        const int orient = client.callOut("SaveOrient", QVariantList{QStringLiteral("O")} + pointValues(0)).value(0).toInt();
        ASSERT_GT(orient, 0);
        for (int k = 1; k <= answered - 2; ++k)
            ASSERT_GT(client.callOut("SavePoint", savePointArgs(QStringLiteral("P%1").arg(k), k, orient)).value(0).toInt(), 0);
        server->kill();  // SIGKILL
        ASSERT_TRUE(server->waitForFinished(120000));
        EXPECT_EQ(server->exitStatus(), QProcess::CrashExit);

        const int committed = answered / PerBatch * PerBatch;
        std::vector<std::string> points;
        if (committed == 0) {
            points = {"OLD1", "OLD2", "OLD3"};
        } else {
            for (int k = 1; k <= committed - 2; ++k)
                points.push_back("P" + std::to_string(k));
        }
        EXPECT_EQ(rowNames(db, "tblModelPoints", product), points);
        EXPECT_EQ(rowNames(db, "tblModelOrient", product),
                  committed == 0 ? std::vector<std::string>{} : std::vector<std::string>{"O"});
        EXPECT_TRUE(db.integrityProblems().empty());

        // The next server claims the name once the bus has seen this one go.
        while (busNames->isServiceRegistered(QStringLiteral("DataEntry.DataInterface")))
            std::this_thread::yield();
    }
}

}  // namespace
}  // namespace orv::cad
