// A model's snap geometry as the client saves it: every answered save is
// committed before its answer (a read after the saves, another process's
// write, a batch of the program that gives way, a failing save's box, a
// reader that holds the file beyond the layer's wait, a kill of the serving
// process right after an answer).

#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusPendingCallWatcher>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "authoring/cad/cadcodes.h"
#include "authoring/cad/tests/cadclienttest.h"
#include "authoring/schema/owners.h"
#include "authoring/schema/tables.h"
#include "platform/dao/writelock.h"
#include "platform/testsupport/rows.h"
#include "platform/ui/qt_prompter.h"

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
// the CAD program does.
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
        struct InFlight {
            const QDBusPendingCall*& slot;
            ~InFlight() { slot = nullptr; }
        } inFlight{inFlight_ = &pending};
        if (!testing::spinUntil([&] { return pending.isFinished(); }))
            return {QStringLiteral("<no answer>")};
        return answer(pending.reply());
    }
    // Whether the answer to the call under way reaches the client while the
    // event loop runs (false when it does not come, or no call is under
    // way): called from a box, it tells whether the box came after the
    // answer.
    bool answerArrives()
    {
        return inFlight_ && testing::spinUntil([&] { return inFlight_->isFinished(); });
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
    const QDBusPendingCall* inFlight_ = nullptr;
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

// Whether it has ended (waiting for it when it runs).
bool ended(QProcess& p)
{
    return p.state() == QProcess::NotRunning || p.waitForFinished(120000);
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

class SnapSaves : public testing::CadClientTest {
protected:
    SnapSaves() { core::cadLink().CadModelProductID = itemId; }
    QStringList helperArgs(const char* mode) const
    {
        return {QString::fromLatin1(mode), QString::fromStdString(temp.path().string()), QString::number(itemId)};
    }
    QVariantList saveLineArgs(const QString& name, double base, int orient) const
    {
        return {name, d(base), d(base + 1), d(base + 2), d(base + 3), d(base + 4), d(base + 5), QVariant::fromValue(orient)};
    }
};

TEST_F(SnapSaves, EveryAnswerComesAfterItsCommitAndTheWalkReadsTheModelBack)
{
    addOldPoint(db, itemId, "OLD");
    SavingClient client(bus->address());
    EXPECT_EQ(client.call("ClearPoints"), QVariantList{});
    EXPECT_FALSE(dao::writeTransactionOpen());
    EXPECT_TRUE(rowNames(db, "tblModelPoints", itemId).empty());
    const int orient = client.call("SaveOrient", QVariantList{QStringLiteral("O1")} + pointValues(0.5)).value(0).toInt();
    ASSERT_GT(orient, 0);
    constexpr int Points = 25;
    for (int k = 1; k <= Points; ++k) {
        const QVariantList answer = client.call("SavePoint", savePointArgs(QStringLiteral("P%1").arg(k), k, orient));
        ASSERT_GT(answer.value(0).toInt(), 0) << k;
        // Answered: committed, no write lock left behind.
        ASSERT_FALSE(dao::writeTransactionOpen()) << k;
    }
    EXPECT_GT(client.call("SaveLine", saveLineArgs(QStringLiteral("L1"), 1, orient)).value(0).toInt(), 0);
    EXPECT_FALSE(dao::writeTransactionOpen());

    // The walk the client makes: every row, in order, with its values.
    EXPECT_EQ(client.call("SetUpPoints"), QVariantList{n(1)});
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

TEST_F(SnapSaves, AnotherProcessWritesRightAfterAnAnswer)
{
    SavingClient client(bus->address());
    const int orient = client.call("SaveOrient", QVariantList{QStringLiteral("O1")} + pointValues(0)).value(0).toInt();
    client.call("SavePoint", savePointArgs("A", 1, orient));
    client.call("SavePoint", savePointArgs("B", 2, orient));

    std::unique_ptr<QProcess> writer = startSnapServer(helperArgs("write"));
    EXPECT_EQ(firstLineOf(*writer), QStringLiteral("written"));
    ASSERT_TRUE(writer->waitForFinished(120000));
    EXPECT_EQ(writer->exitCode(), 0);
    EXPECT_EQ(rowNames(db, "tblModelOrient", itemId), (std::vector<std::string>{"O1", "W"}));
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), (std::vector<std::string>{"A", "B"}));
}

// A batch of the program held open between outside calls that gives way
// (as the upload history's does) is open on the catalogue when a member
// that writes comes: the batch is committed first and the member's write
// is a commit of its own, never a part of the batch committed later.
TEST_F(SnapSaves, NoMemberWritesIntoABatchThatGivesWay)
{
    orv::testing::addRow(db, "tblMaterial", {{"MaterialID", 1}, {"MaterialName", "OAK"}});
    SavingClient client(bus->address());
    dao::BatchedTransaction batch(db, 1000);
    batch.giveWay();
    const auto begun = [&](const char* name) {
        batch.resume();
        addOldPoint(db, itemId, name);
        return dao::writeTransactionOpen();
    };
    ASSERT_TRUE(begun("BATCH"));
    EXPECT_GT(client.call("SavePoint", savePointArgs("A", 1, 0)).value(0).toInt(), 0);
    EXPECT_FALSE(batch.isOpen());
    EXPECT_FALSE(dao::writeTransactionOpen());
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), (std::vector<std::string>{"BATCH", "A"}));

    // A member that writes a single row on its own, as well.
    ASSERT_TRUE(begun("NEXT"));
    EXPECT_EQ(client.call("PutColourPart", {QStringLiteral("OAK"), n(1), n(10), n(20), n(30), d(0.5)}), QVariantList{});
    EXPECT_FALSE(batch.isOpen());
    EXPECT_FALSE(dao::writeTransactionOpen());
    EXPECT_EQ(db.openRecordset("SELECT Red FROM tblColour WHERE MaterialID = 1", dao::RecordsetType::Snapshot)
                  .field("Red")
                  .toInt(),
              10);

    // The batch's holder goes on with its next batch.
    ASSERT_TRUE(begun("LAST"));
    batch.commit();
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), (std::vector<std::string>{"BATCH", "A", "NEXT", "LAST"}));
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

TEST_F(SnapSaves, AFailingSaveAnswersZeroAfterItsBoxIsHeldAndTheOthersStay)
{
    db.execute("DROP TABLE tblModelLines");
    SavingClient client(bus->address());
    const int orient = client.call("SaveOrient", QVariantList{QStringLiteral("O1")} + pointValues(0)).value(0).toInt();
    client.call("SavePoint", savePointArgs("A", 1, orient));
    client.call("SavePoint", savePointArgs("B", 2, orient));
    // Every box of the test program fails the test while a write lock is held.
    EXPECT_EQ(client.call("SaveLine", saveLineArgs(QStringLiteral("L1"), 1, orient)),
              QVariantList{QVariant::fromValue(0)});
    ASSERT_EQ(prompter.messageTexts().size(), 1u) << prompter.transcript();
    const std::string box = prompter.messageTexts()[0];
    EXPECT_EQ(box.rfind("SaveLine ", 0), 0u) << box;
    EXPECT_EQ(box.substr(box.size() - 5), " 3078") << box;
    EXPECT_FALSE(dao::writeTransactionOpen());

    client.call("SavePoint", savePointArgs("C", 3, orient));
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(rowNames(db, "tblModelOrient", itemId), std::vector<std::string>{"O1"});
}

// The item the client saves a model for was deleted by another author or
// program: each of a run of 15 saves is refused and answered 0 as it comes,
// before any box; the run ends when the client polls again, and the author
// gets one box for it, naming the item as the editor showed it and how many
// saves were refused.
TEST_F(SnapSaves, ARunOfRefusedSavesIsOneBoxNamingHowManyWereRefused)
{
    constexpr int Saves = 15;
    // The catalogue's rule as ovmaker keeps it, for this test alone: the
    // other tests of this program store rows the rule would refuse.
    schema::KeepOwnerRules();
    struct RulesOff {
        ~RulesOff() { dao::setConnectionRules({}); }
    } rulesOff;
    core::appState().CurrentItem.ItemCode = "desk lamp";
    {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(itemId)});
        ASSERT_FALSE(rs.eof());
        rs.deleteRecord();
    }
    SavingClient client(bus->address());
    int answers = 0;
    std::vector<int> answeredAtBox;
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) { answeredAtBox.push_back(answers); });
    for (int k = 0; k < Saves; ++k) {
        ASSERT_EQ(client.call("SavePoint", savePointArgs(QStringLiteral("P%1").arg(k), k, 0)),
                  QVariantList{QVariant::fromValue(0)})
            << k;
        ++answers;
    }
    core::cadLink().AcadVersion = 13;
    testing::Call poll(bus->address(), QStringLiteral("GetInsert"));
    ASSERT_TRUE(testing::spinUntil([&] { return !prompter.messageTexts().empty() || poll.done(); }));
    ASSERT_TRUE(testing::spinUntil([&] { return !service->refusalRunOpen() && service->waitingBoxes() == 0; }));
    EXPECT_EQ(prompter.messageTexts(),
              std::vector<std::string>{"SavePoint The item \"desk lamp\" has been deleted by another author or "
                                       "program; the snap point is not stored.\r\n\r\n15 calls of the CAD program "
                                       "were refused this way."})
        << prompter.transcript();
    EXPECT_EQ(answeredAtBox, std::vector<int>{Saves}) << "a box came before the calls were answered";
    // The box as the author sees it, when asked for (ORV_SHOTS=folder).
    if (const char* shots = std::getenv("ORV_SHOTS"); shots && !prompter.messages().empty()) {
        ui::QtPrompter real;
        ui::ScopedPrompter shown(real);
        QTimer::singleShot(0, [&] {
            QWidget* up = QApplication::activeModalWidget();
            ASSERT_NE(up, nullptr);
            up->grab().save(QString::fromUtf8(shots) + "/cad-run-of-refused-saves.png");
            up->findChild<QPushButton*>("btnOK")->click();
        });
        ui::msgBox(prompter.lastMessage());
    }
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), std::vector<std::string>{});
    EXPECT_FALSE(dao::writeTransactionOpen());
    core::ReleaseCadWait(code::ReturnToCad);
    EXPECT_TRUE(testing::spinUntil([&] { return poll.done(); }));
}

TEST_F(SnapSaves, RowsSavedBeforeTheCatalogueIsSwitchedStayInTheOldOne)
{
    SavingClient client(bus->address());
    client.call("SavePoint", savePointArgs("A", 1, 0));
    client.call("SavePoint", savePointArgs("B", 2, 0));

    // The program closes the catalogue (the test's handle with it) and
    // opens another between the saves.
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

// Another process (outside the layer) holds a read of the catalogue for
// 12 s and at least until a save has waited for it in vain (a member waits
// up to DataInterfaceService::MemberWaitForOutsideHolders): the saves
// meanwhile wait, and each either is stored and
// answered with its id, or is not stored and is answered 0 after its box
// ("<member> <description> 3218"). Saves go on until after the read has
// ended.
TEST_F(SnapSaves, WhileAReaderHoldsTheFileEveryAnsweredSaveIsStoredOrAnsweredZeroWithItsBox)
{
    SavingClient client(bus->address());
    EXPECT_EQ(client.call("ClearPoints"), QVariantList{});
    const int orient = client.call("SaveOrient", QVariantList{QStringLiteral("O")} + pointValues(0)).value(0).toInt();
    ASSERT_GT(orient, 0);

    std::unique_ptr<QProcess> reader = startSnapServer(helperArgs("read") << QStringLiteral("12"));
    ASSERT_EQ(firstLineOf(*reader), QStringLiteral("reading"));
    std::set<std::string> storedPoints, storedLines;
    int zeros = 0;
    int afterReader = 0;  // saves since the reader ended
    for (int k = 1; afterReader < 3 && k < 5000; ++k) {
        const bool line = k % 5 == 0;
        const QString name = QStringLiteral("%1%2").arg(line ? QStringLiteral("L") : QStringLiteral("P")).arg(k);
        const QVariantList answer = line ? client.call("SaveLine", saveLineArgs(name, k, orient))
                                         : client.call("SavePoint", savePointArgs(name, k, orient));
        ASSERT_EQ(answer.size(), 1) << answer.value(0).toString().toStdString();
        const int id = answer.value(0).toInt();
        if (id > 0)
            (line ? storedLines : storedPoints).insert(name.toStdString());
        else
            ++zeros;
        // Every box that belongs to an answer has come up by now.
        ASSERT_TRUE(testing::spinUntil([&] { return prompter.messageTexts().size() == static_cast<std::size_t>(zeros); }))
            << prompter.transcript();
        if (id == 0) {
            const std::string box = prompter.messageTexts().back();
            EXPECT_EQ(box.rfind(line ? "SaveLine " : "SavePoint ", 0), 0u) << box;
            EXPECT_EQ(box.substr(box.size() - 5), " 3218") << box;
        }
        if (zeros == 1 && id == 0)
            reader->write("end\n");  // the read lasts its 12 s from here
        if (reader->state() == QProcess::NotRunning)
            ++afterReader;
    }
    EXPECT_EQ(reader->exitCode(), 0);
    EXPECT_GE(zeros, 1);
    const std::vector<std::string> points = rowNames(db, "tblModelPoints", itemId);
    const std::vector<std::string> lines = rowNames(db, "tblModelLines", itemId);
    EXPECT_EQ(std::set<std::string>(points.begin(), points.end()), storedPoints);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), storedLines);
    EXPECT_EQ(points.size(), storedPoints.size());
    EXPECT_TRUE(db.integrityProblems().empty());
}

// Another process of the layer inside a write transaction (the helper's
// "writing", held until told, 4 s at most): a save gives way to it and runs
// again from the event loop, as it does for an outside holder, and the event
// loop answers throughout (a timer of the test fires every 10 ms; the bound
// is loose, the fault froze it for the other's whole transaction). Under a
// short deadline (500 ms) the save answers 0 after its box ("SavePoint
// <description> 3218") while the other process still holds, and stores
// nothing; under the usual one it is stored once the other has committed.
TEST_F(SnapSaves, ASaveBesideAnotherWriterOfTheLayerGivesWayAndAnswersWithinItsDeadline)
{
    SavingClient client(bus->address());
    EXPECT_EQ(client.call("ClearPoints"), QVariantList{});
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, Clock::now() - last);
        last = Clock::now();
    });
    tick.start(10);
    const auto bound = std::chrono::milliseconds(1000);
    {
        SCOPED_TRACE("a deadline that passes while the other writes");
        qputenv("ORVANTA_MEMBER_WAIT_MS", "500");
        struct Unset {
            ~Unset() { qunsetenv("ORVANTA_MEMBER_WAIT_MS"); }
        } unset;
        std::unique_ptr<QProcess> writer = startSnapServer(helperArgs("writing") << QStringLiteral("4"));
        ASSERT_EQ(firstLineOf(*writer), QStringLiteral("writing"));
        last = Clock::now();
        longest = {};
        const QVariantList answer = client.call("SavePoint", savePointArgs(QStringLiteral("A"), 1, 0));
        const Clock::duration whileHeld = longest;
        const bool stillHolds = writer->state() == QProcess::Running && !writer->canReadLine();
        EXPECT_TRUE(stillHolds) << "answered only after the other writer's commit";
        EXPECT_EQ(answer, QVariantList{0});
        EXPECT_LT(whileHeld, bound);
        ASSERT_TRUE(testing::spinUntil([&] { return prompter.messageTexts().size() == 1; })) << prompter.transcript();
        const std::string box = prompter.messageTexts().back();
        EXPECT_EQ(box.rfind("SavePoint ", 0), 0u) << box;
        EXPECT_EQ(box.substr(box.size() - 5), " 3218") << box;
        writer->write("end\n");
        EXPECT_EQ(firstLineOf(*writer), QStringLiteral("committed"));
        EXPECT_TRUE(ended(*writer));
        EXPECT_TRUE(rowNames(db, "tblModelPoints", itemId).empty());
    }
    {
        SCOPED_TRACE("the other writer commits within the deadline");
        std::unique_ptr<QProcess> writer = startSnapServer(helperArgs("writing") << QStringLiteral("4"));
        ASSERT_EQ(firstLineOf(*writer), QStringLiteral("writing"));
        last = Clock::now();
        longest = {};
        QDBusPendingCall save = client.connection().asyncCall(
            testing::serviceCall(QStringLiteral("SavePoint"), savePointArgs(QStringLiteral("B"), 2, 0)), INT_MAX);
        QDBusPendingCallWatcher wake(save);
        ASSERT_TRUE(testing::spinUntil([&] { return service->callsWaiting() == 1 || save.isFinished(); }));
        EXPECT_FALSE(save.isFinished()) << "answered only after the other writer's commit";
        writer->write("end\n");
        ASSERT_TRUE(testing::spinUntil([&] { return save.isFinished(); }));
        const QDBusMessage reply = QDBusPendingReply<int>(save).reply();
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_GT(reply.arguments().value(0).toInt(), 0);
        EXPECT_LT(longest, bound);
        EXPECT_EQ(firstLineOf(*writer), QStringLiteral("committed"));
        EXPECT_TRUE(ended(*writer));
        EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), std::vector<std::string>{"B"});
        EXPECT_EQ(prompter.messageTexts().size(), 1u) << prompter.transcript();
    }
}

// A ClearPoints that fails part-way (the lines' table is gone: the points
// are cleared, the rest of the old model stays) marks its item: the item's
// saves store nothing and answer 0 after their box, another item's saves go
// on, and a ClearPoints that succeeds for the item ends the mark.
TEST_F(SnapSaves, AfterAFailedClearOnlyThatItemsSavesAreRefusedUntilAClearSucceeds)
{
    addOldPoint(db, itemId, "OP");
    orv::testing::addRow(db, "tblModelOrient", {{"ProductID", itemId}, {"PointAbbrev", "OO"}});
    const std::int32_t other = item(lamps, "2B");
    db.execute("DROP TABLE tblModelLines");
    SavingClient client(bus->address());
    EXPECT_EQ(client.call("ClearPoints"), QVariantList{});
    ASSERT_TRUE(testing::spinUntil([&] { return prompter.messageTexts().size() == 1; }));
    EXPECT_EQ(prompter.messageTexts()[0].rfind("ClearPoints ", 0), 0u) << prompter.transcript();
    EXPECT_TRUE(rowNames(db, "tblModelPoints", itemId).empty());

    const std::string refused = " The old model of this item is still stored: ClearPoints could not remove it. 3078";
    struct Row {
        const char* what;
        std::int32_t product;
        QString member;
        QVariantList args;
        bool stored;
    };
    const Row rows[] = {
        {"orientation point of the item", itemId, "SaveOrient", QVariantList{QStringLiteral("O")} + pointValues(0), false},
        {"point of the item", itemId, "SavePoint", savePointArgs("A", 1, 0), false},
        {"point of another item", other, "SavePoint", savePointArgs("B", 2, 0), true},
        {"orientation point of another item", other, "SaveOrient", QVariantList{QStringLiteral("O2")} + pointValues(0), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        core::appState().CurrentItem.ItemProductID = r.product;
        const std::size_t boxesBefore = prompter.messageTexts().size();
        const int id = client.call(r.member, r.args).value(0).toInt();
        EXPECT_EQ(id > 0, r.stored);
        if (!r.stored) {
            ASSERT_EQ(prompter.messageTexts().size(), boxesBefore + 1) << prompter.transcript();
            EXPECT_EQ(prompter.messageTexts().back(), r.member.toStdString() + refused);
        } else {
            EXPECT_EQ(prompter.messageTexts().size(), boxesBefore) << prompter.transcript();
        }
    }
    EXPECT_EQ(rowNames(db, "tblModelOrient", itemId), std::vector<std::string>{"OO"});
    EXPECT_TRUE(rowNames(db, "tblModelPoints", itemId).empty());
    EXPECT_EQ(rowNames(db, "tblModelPoints", other), std::vector<std::string>{"B"});

    // The table back, the clear succeeds and the saves are stored again.
    db.execute(std::string(schema::createText(schema::Table::tblModelLines)));
    core::appState().CurrentItem.ItemProductID = itemId;
    const std::size_t boxes = prompter.messageTexts().size();
    EXPECT_EQ(client.call("ClearPoints"), QVariantList{});
    EXPECT_GT(client.call("SavePoint", savePointArgs("C", 3, 0)).value(0).toInt(), 0);
    EXPECT_EQ(prompter.messageTexts().size(), boxes) << prompter.transcript();
    EXPECT_TRUE(rowNames(db, "tblModelOrient", itemId).empty());
    EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), std::vector<std::string>{"C"});
}

// Another process holds a read of the catalogue while the client clears an
// item's old model (10 points, 2 lines, an orientation point) and stores
// its new one (an orientation point, 100 points, 2 lines), one call after
// another as the client makes them. The read lasts 12 s or 30 s from the
// moment the clear waits for it (whatever the machine's speed). Afterwards
// the item holds the new model alone; or the clear could not be done (its
// box "ClearPoints <description> 3218"), the old model is still whole and
// every save after it was answered 0, each before its box "<member> The old
// model of this item is still stored: ClearPoints could not remove it.
// 3218"; then a ClearPoints after the read has ended lets the same saves
// store the new model alone. Another item's rows are never touched.
TEST_F(SnapSaves, ClearPointsBesideALongReaderNeverLeavesTheOldModelInsideTheNewOne)
{
    SavingClient client(bus->address());
    addOldPoint(db, itemId, "OTHER");
    std::vector<std::string> boxes;
    std::vector<bool> boxAfterAnswer;
    prompter.onCall([&](const ui::ScriptedPrompter::Call& c) {
        boxes.push_back(c.message.text);
        boxAfterAnswer.push_back(client.answerArrives());
    });

    constexpr int NewPoints = 100;
    std::vector<std::string> newPoints;
    for (int k = 1; k <= NewPoints; ++k)
        newPoints.push_back("P" + std::to_string(k));
    const std::vector<std::string> newLines{"L1", "L2"};
    // Saves the new model; the answers of the saves, in order.
    const auto saveNewModel = [&] {
        std::vector<int> answers;
        const int orient =
            client.call("SaveOrient", QVariantList{QStringLiteral("O")} + pointValues(0)).value(0).toInt();
        answers.push_back(orient);
        for (int k = 1; k <= NewPoints; ++k)
            answers.push_back(
                client.call("SavePoint", savePointArgs(QString::fromStdString(newPoints[k - 1]), k, orient))
                    .value(0)
                    .toInt());
        for (int k = 1; k <= 2; ++k)
            answers.push_back(
                client.call("SaveLine", saveLineArgs(QString::fromStdString(newLines[k - 1]), k, orient))
                    .value(0)
                    .toInt());
        return answers;
    };
    const auto expectNewModelAlone = [&](std::int32_t product) {
        EXPECT_EQ(rowNames(db, "tblModelPoints", product), newPoints);
        EXPECT_EQ(rowNames(db, "tblModelLines", product), newLines);
        EXPECT_EQ(rowNames(db, "tblModelOrient", product), std::vector<std::string>{"O"});
    };

    struct Row {
        const char* what;
        int readSeconds;
        bool clearMayWork;  // the read ends within the member's wait
    };
    const Row rows[] = {
        {"a 12 s read", 12, true},
        {"a 30 s read", 30, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::int32_t product = item(lamps, "R" + std::to_string(r.readSeconds));
        core::appState().CurrentItem.ItemProductID = product;
        std::vector<std::string> oldPoints, oldLines{"OL1", "OL2"};
        for (int k = 1; k <= 10; ++k) {
            oldPoints.push_back("OP" + std::to_string(k));
            addOldPoint(db, product, oldPoints.back());
        }
        for (const std::string& line : oldLines)
            orv::testing::addRow(db, "tblModelLines", {{"ProductID", product}, {"LineAbbrev", line}});
        orv::testing::addRow(db, "tblModelOrient", {{"ProductID", product}, {"PointAbbrev", "OO"}});
        boxes.clear();
        boxAfterAnswer.clear();

        std::unique_ptr<QProcess> reader =
            startSnapServer({QStringLiteral("hold"), QString::fromStdString(temp.path().string()),
                             QString::number(product), QString::number(r.readSeconds)});
        ASSERT_EQ(firstLineOf(*reader), QStringLiteral("reading"));
        EXPECT_EQ(client.call("ClearPoints"), QVariantList{});
        const bool cleared = boxes.empty();
        RecordProperty(std::string("cleared beside ") + r.what, cleared ? "yes" : "no");
        const std::vector<int> answers = saveNewModel();
        EXPECT_EQ(std::count(boxAfterAnswer.begin(), boxAfterAnswer.end(), false), 0);
        if (cleared) {
            EXPECT_TRUE(r.clearMayWork);
            EXPECT_EQ(std::count(answers.begin(), answers.end(), 0), 0);
            EXPECT_TRUE(boxes.empty()) << prompter.transcript();
            expectNewModelAlone(product);
        } else {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes[0].rfind("ClearPoints ", 0), 0u) << boxes[0];
            EXPECT_EQ(boxes[0].substr(boxes[0].size() - 5), " 3218") << boxes[0];
            EXPECT_EQ(std::count(answers.begin(), answers.end(), 0), static_cast<long>(answers.size()));
            ASSERT_EQ(boxes.size(), answers.size() + 1) << prompter.transcript();
            for (std::size_t k = 1; k < boxes.size(); ++k) {
                const std::string member = k == 1 ? "SaveOrient" : k + 2 < boxes.size() ? "SavePoint" : "SaveLine";
                ASSERT_EQ(boxes[k], member +
                                        " The old model of this item is still stored: ClearPoints could not remove "
                                        "it. 3218");
            }
            EXPECT_EQ(rowNames(db, "tblModelPoints", product), oldPoints);
            EXPECT_EQ(rowNames(db, "tblModelLines", product), oldLines);
            EXPECT_EQ(rowNames(db, "tblModelOrient", product), std::vector<std::string>{"OO"});

            // Once the read has ended, a ClearPoints ends the refusals.
            ASSERT_TRUE(ended(*reader));
            boxes.clear();
            EXPECT_EQ(client.call("ClearPoints"), QVariantList{});
            const std::vector<int> again = saveNewModel();
            EXPECT_EQ(std::count(again.begin(), again.end(), 0), 0);
            EXPECT_TRUE(boxes.empty()) << prompter.transcript();
            expectNewModelAlone(product);
        }
        ASSERT_TRUE(ended(*reader));
        EXPECT_EQ(reader->exitCode(), 0);
        EXPECT_EQ(rowNames(db, "tblModelPoints", itemId), std::vector<std::string>{"OTHER"});
    }
    prompter.onCall({});
    EXPECT_TRUE(db.integrityProblems().empty());
}

// The service in a process of its own, killed with SIGKILL right after the
// answer to the K-th SavePoint: the catalogue holds exactly what was
// answered (the old model cleared, the orientation point, points 1 to K).
// ovmaker itself goes through the same for more K (activation_test.cpp).
class KilledServer : public orv::testing::CatalogueDbTest {
protected:
    static void SetUpTestSuite() { bus = new bus::testing::PrivateBus(); }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }
    static inline bus::testing::PrivateBus* bus = nullptr;

    // The service of `product` in a process of its own, serving `client`:
    // the model cleared and its orientation point "O" saved, whose number
    // goes to `orient`.
    std::unique_ptr<QProcess> serveClearedModel(SavingClient& client, std::int32_t product, int& orient)
    {
        std::unique_ptr<QProcess> server = startSnapServer(
            {QStringLiteral("serve"), QString::fromStdString(temp.path().string()), QString::number(product)});
        EXPECT_EQ(firstLineOf(*server), QStringLiteral("ready"));
        EXPECT_EQ(client.callOut("ClearPoints"), QVariantList{});
        orient = client.callOut("SaveOrient", QVariantList{QStringLiteral("O")} + pointValues(0)).value(0).toInt();
        return server;
    }
};

TEST_F(KilledServer, RightAfterAnAnswerHoldsEveryAnsweredSave)
{
    const std::int32_t lamps = category("Lamps", "01");
    SavingClient client(bus->address());
    QDBusConnectionInterface* busNames = client.connection().interface();
    ASSERT_NE(busNames, nullptr);
    for (int answered : {1, 200}) {
        SCOPED_TRACE(answered);
        const std::int32_t product = item(lamps, "K" + std::to_string(answered));
        for (const char* old : {"OLD1", "OLD2", "OLD3"})
            addOldPoint(db, product, old);

        int orient = 0;
        std::unique_ptr<QProcess> server = serveClearedModel(client, product, orient);
        ASSERT_GT(orient, 0);
        std::vector<std::string> points;
        for (int k = 1; k <= answered; ++k) {
            ASSERT_GT(client.callOut("SavePoint", savePointArgs(QStringLiteral("P%1").arg(k), k, orient)).value(0).toInt(), 0);
            points.push_back("P" + std::to_string(k));
        }
        ::kill(static_cast<pid_t>(server->processId()), SIGKILL);
        ASSERT_TRUE(server->waitForFinished(120000));
        EXPECT_EQ(server->exitStatus(), QProcess::CrashExit);

        EXPECT_EQ(rowNames(db, "tblModelPoints", product), points);
        EXPECT_EQ(rowNames(db, "tblModelOrient", product), std::vector<std::string>{"O"});
        EXPECT_TRUE(db.integrityProblems().empty());

        // The next server claims the name once the bus has seen this one go.
        while (busNames->isServiceRegistered(QStringLiteral("DataEntry.DataInterface")))
            std::this_thread::yield();
    }
}

// The catalogue's lock file cut short (a copy over the folder, a sync tool)
// while the service in a process of its own saves points: the service goes
// on answering, and every save answered as stored is in the catalogue.
TEST_F(KilledServer, ALockFileCutShortUnderTheServiceEndsNeitherItNorAnAnsweredSave)
{
    const std::int32_t lamps = category("Lamps", "01");
    const std::int32_t product = item(lamps, "CUT");
    SavingClient client(bus->address());
    int orient = 0;
    std::unique_ptr<QProcess> server = serveClearedModel(client, product, orient);
    ASSERT_GT(orient, 0);
    std::vector<std::string> stored;
    const auto save = [&](int k) {
        const QVariantList answer = client.callOut("SavePoint", savePointArgs(QStringLiteral("P%1").arg(k), k, orient));
        EXPECT_FALSE(answer.value(0).toString().startsWith(QStringLiteral("<error>"))) << answer.value(0).toString().toStdString();
        if (answer.value(0).toInt() > 0)
            stored.push_back("P" + std::to_string(k));
    };
    for (int k = 1; k <= 3; ++k)
        save(k);
    std::filesystem::resize_file(temp.path() / "Cat" / "cat.mdb-lock", 0);
    for (int k = 4; k <= 8; ++k)
        save(k);
    EXPECT_EQ(server->state(), QProcess::Running);
    EXPECT_EQ(stored.size(), 8u);
    EXPECT_EQ(rowNames(db, "tblModelPoints", product), stored);

    ::kill(static_cast<pid_t>(server->processId()), SIGKILL);
    ASSERT_TRUE(server->waitForFinished(120000));
    QDBusConnectionInterface* busNames = client.connection().interface();
    while (busNames && busNames->isServiceRegistered(QStringLiteral("DataEntry.DataInterface")))
        std::this_thread::yield();
}

}  // namespace
}  // namespace orv::cad
