// The CAD link and publishing in one running program: the real start-up,
// main window and automation service on a private bus, the search-index
// builder loaded from its library as ovmaker loads it. A member of the CAD
// client never keeps the author from publishing, and what a member opened
// on a catalogue goes with the catalogue.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>

#include "authoring/app/tests/programlink.h"
#include "authoring/cad/batchqueues.h"
#include "authoring/cad/cadlookups.h"
#include "authoring/cad/tests/busclient.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/core/appstate.h"
#include "authoring/core/masterlist.h"
#include "authoring/core/mastersearches.h"
#include "authoring/core/newcatalogue.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/publishing/keywordsearchbuild.h"
#include "authoring/publishing/publishcatalogue.h"
#include "authoring/settings/dbupdatepass.h"
#include "platform/dao/writelock.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/rows.h"

namespace orv::app {
namespace {

using cad::testing::Call;
using cad::testing::spinUntil;

using Args = QVariantList;

// One step of a client: a member and its arguments, or (without a member)
// what the program does for the client itself.
struct Step {
    const char* member;
    Args args;
    std::function<void()> direct = {};
};

// Entries of /proc/self/fd that name `file` or its lock file.
int descriptorsOn(const std::string& file)
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && (target == file || target == file + "-lock"))
            ++n;
    }
    return n;
}

class CadAndPublishing : public testing::ProgramWithCadLink {
protected:
    void SetUp() override
    {
        ProgramWithCadLink::SetUp();
        if (HasFatalFailure())
            return;
        QLibrary control{QString::fromUtf8(SEEKMILL_LIBRARY)};
        ASSERT_TRUE(control.load()) << control.errorString().toStdString();
        ASSERT_EQ(reinterpret_cast<std::uint32_t (*)()>(control.resolve("DllRegisterServer"))(), 0u);
        core::Main(core::StartMode::Automation);
        core::RunPendingStartUp();
        ASSERT_NE(window(), nullptr);
        fill(core::catDb());
        prompter.clear();
    }

    // A category with a folder, two items (the first with the parts of a
    // model: an insert record, an inserted item by its choice, snap points,
    // a snap line and a snap rule), a noun on the category and a word on the
    // first item.
    void fill(dao::Database db)
    {
        const std::string code = categories::AllocateRangeCode(db, "00");
        const std::string folder = core::appState().CurrentCatalogue.CatDrive + ":\\Catalogues\\Lamps";
        paths::createDirectory(folder);
        std::int32_t range = 0;
        categories::WriteSubRangeRecord(db, range, categories::CreateRangeLocation(db, folder, ""), 0, code, 1, "Lamps");
        for (const char* name : {"L1", "L2"}) {
            dao::Recordset rs = db.openRecordset("tblProduct");
            rs.addNew();
            (name[1] == '1' ? model : plain) = rs.field("ProductID").toInt();
            rs.setField("RangeID", range);
            rs.setField("PartNo", name);
            rs.setField("DbName", name);
            rs.setField("Kind", 2000);
            rs.update();
        }
        using orv::testing::addRow;
        addRow(db, "tblKeyword", {{"WordID", 9001}, {"KeyWord", "Lamp"}, {"Flags", 2}, {"WordNum", 9001}});
        addRow(db, "tblKeyword", {{"WordID", 9002}, {"KeyWord", "Reading"}, {"Flags", 1}, {"WordNum", 9002}});
        addRow(db, "tblKeywordRange", {{"EntityID", range}, {"WordID", 9001}});
        addRow(db, "tblKeywordDescribes", {{"EntityID", model}, {"WordID", 9002}});
        const auto part = [&](const char* table, int partId, const char* field, const dao::Value& value) {
            dao::Recordset rs = db.openRecordset(table);
            rs.addNew();
            rs.setField("ProductID", model);
            rs.setField("PartID", partId);
            rs.setField(field, value);
            for (int r = 1; r <= 4; ++r)
                for (int c = 1; c <= 4; ++c)
                    rs.setField("Array" + std::to_string(r) + "_" + std::to_string(c), r == c ? 1.0 : 0.0);
            rs.update();
        };
        part("tblAutodesk", 1, "FileName", dao::Value("shade.dwg"));
        part("tblAutodesk", 2, "FileName", dao::Value("stand.dwg"));
        part("tblInsertedProducts", 3, "ChoiceID", dao::Value(77));
        addRow(db, "tblChoices", {{"ChoiceID", 77}, {"ProductID", model}, {"RangeID", range}});
        addRow(db, "tblLineNames", {{"LineAbbrev", "EDGE"}, {"LineType", 2}, {"FirsOffset", 1.0}, {"Interval", 2.0}});
        addRow(db, "tblModelPoints", {{"ProductID", model}, {"PointAbbrev", "TOP"}, {"OrientID", 0}});
        addRow(db, "tblModelPoints", {{"ProductID", model}, {"PointAbbrev", "BASE"}, {"OrientID", 0}});
        addRow(db, "tblModelLines", {{"ProductID", model}, {"LineAbbrev", "EDGE"}, {"OrientID", 0}});
        addRow(db, "tblPointToPoint",
               {{"PointConTo", "TOP"}, {"SourceType", "P"}, {"PointDest", "BASE"}, {"DestType", "P"}, {"SnapFlags", 1}});
    }

    mainwindow::Frm_Select_a_Range* window() { return mainWindow(); }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    void toTab(int index)
    {
        window()->TabStrip2->setCurrentIndex(index - 1);
        settle();
        ASSERT_EQ(window()->TabStrip2->selectedTab(), index) << prompter.transcript();
    }
    std::string text1() { return window()->Text1->text().toStdString(); }
    bool red() { return mainwindow::backColour(*window()->Text1) == publishing::ErrorStateColour; }

    // The member's answer (its first value), or the error reply's text.
    QVariant ask(const Step& s)
    {
        Call call(bus->address(), QString::fromUtf8(s.member), s.args);
        if (!spinUntil([&] { return call.done(); }))
            return QStringLiteral("<no answer>");
        settle();  // the boxes held for the reply
        if (call.reply().type() != QDBusMessage::ReplyMessage)
            return QStringLiteral("<error> ") + call.reply().errorMessage();
        return call.reply().arguments().value(0);
    }
    // The client's steps, each answered without a box.
    void run(const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            const std::size_t boxes = prompter.messages().size();
            if (s.direct) {
                s.direct();
                settle();
                EXPECT_EQ(prompter.messages().size(), boxes) << prompter.transcript();
                continue;
            }
            const QVariant answer = ask(s);
            EXPECT_FALSE(answer.toString().startsWith(QStringLiteral("<"))) << s.member << ": " << answer.toString().toStdString();
            EXPECT_EQ(prompter.messages().size(), boxes) << s.member << "\n" << prompter.transcript();
        }
    }

    // Build Keyword Tables on the Publish tab: true when it completed.
    bool keywordBuild()
    {
        window()->cmdBuild->click();
        settle();
        return text1() == publishing::BuildCompleteText && !red();
    }

    // The steps of client `which` (Clients below).
    std::vector<Step> clientSteps(int which)
    {
        const QVariant none = QVariant::fromValue(std::int16_t(0));
        const QVariant top = QStringLiteral("TOP");
        const QVariant point = QStringLiteral("P");
        switch (which) {
        case 0: return {{"GetCompsForInsertProduct", {plain}}};
        case 1:
            return {{"GetCompsForInsertProduct", {model}}, {"SetUpInsert", {}}, {"GetBuildBlockName", {}},
                    {"MoveNextComp", {}}};
        case 2: return {{"GetProdsForInsertProduct", {77}}, {"SetUpProductInsert", {}}, {"GetInsertProductID", {}}};
        case 3: return {{"GetCompsForInsertProduct", {model}}, {"SetUpPoints", {}}, {"MoveNextPoint", {}}};
        case 4: return {{"GetCompsForInsertProduct", {model}}, {"SetUpLines", {}}, {"MoveNextLine", {}}};
        case 5: return {{"GetDestPoints", {top, point}}, {"GetNextDest", {none, none}}};
        case 6:
            return {{"GetCompsForInsertProduct", {model}}, {"GetProdsForInsertProduct", {77}}, {"SetUpPoints", {}},
                    {"SetUpLines", {}}, {"GetDestPoints", {top, point}}};
        case 7:
            // The steps the command queue runs for the client: the model's
            // insert records (queue step 3000) and the map walk over every
            // insert record.
            return {{nullptr, {}, [this] {
                         core::appState().CurrentItem.ItemProductID = model;
                         core::appState().CurrentItem.ItemDbName = "L1";
                         cad::SetUpModelDrawing("L1");
                         cad::QueueMapAllInserts();
                     }},
                    {"SetUpInsert", {}},
                    {"MoveNextComp", {}}};
        default:
            return {{"GetMirroredName", {top, point}},
                    {"GetLineData", {QStringLiteral("EDGE"), 0.0, 0.0}},
                    {"SavePoint", {QStringLiteral("TIP"), 1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 0.5, 0}}};
        }
    }

    std::int32_t model = 0;
    std::int32_t plain = 0;
};

// The same, for each client.
class CadAndPublishingClients : public CadAndPublishing, public ::testing::WithParamInterface<int> {
protected:
    std::vector<Step> client() { return clientSteps(GetParam()); }
};

// What the clients of the tests call, by the parameter's number: each
// opens on the current catalogue what its members open.
const char* const Clients[] = {
    "GetCompsForInsertProductOfAnItemWithoutInsertRecords",
    "InsertWalk_GetCompsForInsertProduct_SetUpInsert_GetBuildBlockName_MoveNextComp",
    "InsertedItems_GetProdsForInsertProduct_SetUpProductInsert_GetInsertProductID",
    "SetUpPoints_MoveNextPoint",
    "SetUpLines_MoveNextLine",
    "GetDestPoints_GetNextDest",
    "EveryCursorAtOnce",
    "CommandQueue_SetUpModelDrawing_QueueMapAllInserts_SetUpInsert_MoveNextComp",
    "ReadsAndASave_GetMirroredName_GetLineData_SavePoint",
};
constexpr int ClientCount = static_cast<int>(sizeof Clients / sizeof Clients[0]);

// The client, then each piece of work that needs the catalogue alone or
// replaces its handle, in one running program: Build Keyword Tables (the
// control opens the catalogue exclusively through its own copy of the
// database layer; twice, and after a call made on the Categories tab),
// the unattended publish, Copy Keywords to Master and the upgrade run,
// each followed by the keyword build. Each completes.
TEST_P(CadAndPublishingClients, PublishingRunsAfterTheClient)
{
    toTab(3);
    window()->cmdIbuild->click();
    settle();
    ASSERT_EQ(text1(), "Finished Building Internet Database");
    ASSERT_TRUE(keywordBuild()) << text1();
    {
        SCOPED_TRACE("keyword build");
        run(client());
        EXPECT_TRUE(keywordBuild()) << text1();
        EXPECT_TRUE(keywordBuild()) << text1();
    }
    {
        SCOPED_TRACE("called on the Categories tab, keyword build on the Publish tab");
        toTab(1);
        run(client());
        toTab(3);
        EXPECT_TRUE(keywordBuild()) << text1();
    }
    {
        SCOPED_TRACE("unattended publish");
        run(client());
        const publishing::PublishResult published = publishing::PublishCatalogue();
        EXPECT_TRUE(published.published) << published.failure;
        EXPECT_TRUE(keywordBuild()) << text1();
    }
    {
        SCOPED_TRACE("Copy Keywords to Master");
        run(client());
        prompter.clear();
        window()->cmdMasterCopy->click();
        settle();
        EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
        EXPECT_FALSE(red()) << text1();
        EXPECT_FALSE(paths::listDirectory(core::masterSearchesDirectory()).empty());
        EXPECT_TRUE(keywordBuild()) << text1();
    }
    {
        SCOPED_TRACE("upgrade run");
        run(client());
        std::vector<std::string> statuses;
        utilities::AppStateUpdateHost updateHost([this] { window()->cmbCompany_Click(); });
        utilities::DatabaseUpdatePass(updateHost, [&](const std::string& t) { statuses.push_back(t); }).run();
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), "Done Checking Databases");
        // The run left the catalogue shared: the Publish tab takes it
        // exclusively again.
        toTab(1);
        toTab(3);
        EXPECT_TRUE(keywordBuild()) << text1();
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// What the client opened on a catalogue is let go when the author turns to
// another, or the upgrade run opens the others: no descriptor of this
// process names the catalogue left, and no member answers from it.
TEST_P(CadAndPublishingClients, ACatalogueLeftIsClosedWhateverTheClientOpenedOnIt)
{
    const core::CatalogueState& current = core::appState().CurrentCatalogue;
    const std::string blank = core::appState().RegPaths.RegBlankDb;
    core::MasterList list(core::appState().MasterDb, core::currentStoredPathRoots());
    std::vector<std::string> files;
    for (const char* name : {"Second", "Third"}) {
        const std::string folder = current.CatDrive + ":\\Catalogues\\" + name;
        core::createCatalogueDatabase(blank, folder, std::string(name) + ".mdb", name);
        list.add(name, std::string(name) + ".mdb", folder, std::string(name).substr(0, 2) + "_");
        files.push_back(data() + "/Catalogues/" + name + "/" + name + ".mdb");
    }
    mainwindow::Frm_Select_a_Range& w = *window();
    w.SetUpManuList();
    const auto choose = [&](const char* name) {
        const int entry = w.cmbCompany->findText(QString::fromUtf8(name));
        ASSERT_GE(entry, 0);
        w.cmbCompany->setCurrentIndex(entry);
        settle();
        ASSERT_EQ(core::appState().CurrentCatalogue.CatName, name) << prompter.transcript();
    };
    choose("Third");
    fill(core::catDb());
    choose("Second");
    fill(core::catDb());

    const auto leftBehind = [&] {
        EXPECT_EQ(descriptorsOn(files[0]), 0);
        prompter.clear();
        EXPECT_EQ(ask({"MoveNextComp", {}}).toInt(), 0);
        EXPECT_EQ(ask({"GetBuildBlockName", {}}).toString(), QString());
    };
    {
        SCOPED_TRACE("another catalogue chosen");
        run(client());
        ASSERT_GT(descriptorsOn(files[0]), 0);
        choose("Third");
        leftBehind();
    }
    {
        SCOPED_TRACE("the upgrade run, which opens every catalogue and comes back to the one chosen");
        choose("Second");
        run(client());
        utilities::AppStateUpdateHost updateHost([&] { choose("Third"); });
        utilities::DatabaseUpdatePass(updateHost, [](const std::string&) {}).run();
        ASSERT_EQ(core::appState().CurrentCatalogue.CatName, "Third");
        leftBehind();
    }
    EXPECT_GT(descriptorsOn(files[1]), 0);
}

INSTANTIATE_TEST_SUITE_P(Clients, CadAndPublishingClients, ::testing::Range(0, ClientCount),
                         [](const ::testing::TestParamInfo<int>& client) { return std::string(Clients[client.param]); });

// A cursor the keyword build closed answers as one that is gone, and the
// client's next GetCompsForInsertProduct walks again.
TEST_F(CadAndPublishing, ACursorTheBuildClosedAnswersAsGone)
{
    toTab(3);
    window()->cmdIbuild->click();
    settle();
    ASSERT_EQ(ask({"GetCompsForInsertProduct", {model}}).toInt(), 1);
    ASSERT_TRUE(keywordBuild()) << text1();
    prompter.clear();
    EXPECT_EQ(ask({"MoveNextComp", {}}).toInt(), 0);
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text, "MoveNextComp Error Object invalid or no longer set.3420");
    EXPECT_EQ(ask({"GetCompsForInsertProduct", {model}}).toInt(), 1);
    EXPECT_EQ(ask({"MoveNextComp", {}}).toInt(), 1);
    EXPECT_EQ(ask({"GetBuildBlockName", {}}).toString(), QStringLiteral("stand.dwg"));
}

// The client's calls made from inside a turn of the event loop that a build
// gives while it runs (as the client's calls come in the author's build):
// each has reached the service before the turn goes on, answered or waiting
// its turn.
class CallsDuringABuild {
public:
    CallsDuringABuild(cad::DataInterfaceService& service, std::string address)
        : service_(service), address_(std::move(address))
    {
    }
    void make(const std::vector<Step>& steps)
    {
        made = true;
        for (const Step& s : steps) {
            const std::size_t waiting = service_.callsWaiting();
            calls.push_back(std::make_unique<Call>(address_, QString::fromUtf8(s.member), s.args));
            const Call& c = *calls.back();
            EXPECT_TRUE(spinUntil([&] { return c.done() || service_.callsWaiting() > waiting; })) << s.member;
        }
        for (const auto& c : calls)
            answeredInTheTurn += c->done() ? 1 : 0;
    }
    // Runs the event loop until every call is answered; their first values.
    std::vector<QVariant> answers()
    {
        std::vector<QVariant> out;
        for (const auto& c : calls) {
            if (!spinUntil([&] { return c->done(); }))
                out.emplace_back(QStringLiteral("<no answer>"));
            else if (c->reply().type() != QDBusMessage::ReplyMessage)
                out.emplace_back(QStringLiteral("<error> ") + c->reply().errorMessage());
            else
                out.push_back(c->reply().arguments().value(0));
        }
        return out;
    }

    bool made = false;
    int answeredInTheTurn = 0;
    std::vector<std::unique_ptr<Call>> calls;

private:
    cad::DataInterfaceService& service_;
    std::string address_;
};

class CallsDuringBuilds : public CadAndPublishing {
protected:
    void SetUp() override
    {
        CadAndPublishing::SetUp();
        if (HasFatalFailure())
            return;
        toTab(3);
        window()->cmdIbuild->click();
        settle();
        ASSERT_EQ(text1(), "Finished Building Internet Database");
        core::appState().CurrentItem.ItemProductID = model;
        core::appState().CurrentItem.ItemDbName = "L1";
        prompter.clear();
    }

    // The model's insert records, and a snap point of the current item.
    std::vector<Step> calls(const char* point)
    {
        return {{"GetCompsForInsertProduct", {model}},
                {"SavePoint", {QString::fromUtf8(point), 1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 0.5, 0}}};
    }
    // Calls `during` once, from the turn the status line gives when it
    // shows `text` (any text when empty, while `also` holds).
    void onStatusLine(const std::string& text, std::function<bool()> also, std::function<void()> during)
    {
        auto fired = std::make_shared<bool>(false);
        statusHook = QObject::connect(window()->Text1, &QLineEdit::textChanged, window()->Text1,
                                      [=](const QString& shown) {
                                          if (*fired || (!text.empty() && shown.toStdString() != text) ||
                                              (also && !also()))
                                              return;
                                          *fired = true;
                                          during();
                                      });
    }
    void TearDown() override
    {
        QObject::disconnect(statusHook);
        CadAndPublishing::TearDown();
    }
    std::size_t pointsNamed(const std::string& name)
    {
        dao::Recordset rs = core::catDb().openRecordset(
            "SELECT * FROM tblModelPoints WHERE ProductID = ? AND PointAbbrev = ?",
            {dao::Value(model), dao::Value(name)}, dao::RecordsetType::Snapshot);
        std::size_t n = 0;
        for (; !rs.eof(); rs.moveNext())
            ++n;
        return n;
    }

    QMetaObject::Connection statusHook;
};

// A client's call that comes while a build has the catalogue is answered
// once the build has given it back, from the catalogue and as stored there,
// without a box: GetCompsForInsertProduct of the item with insert records
// answers 1, SavePoint the new point's key (its row in the catalogue, once).
// The builds: the keyword build (the control has the catalogue alone, this
// program's handles closed), Build Publishing Recordset (its walk's rows in
// one transaction of this program) and the upgrade run (the current
// catalogue moved through the blank database and every catalogue). Each
// call is made from a turn of the event loop the build gives and has
// reached the program before the build goes on.
TEST_F(CallsDuringBuilds, ACallDuringABuildIsAnsweredAfterItFromTheCatalogue)
{
    struct Row {
        const char* what;
        const char* point;
        std::function<void(CallsDuringABuild&)> build;
    };
    const Row rows[] = {
        {"keyword build", "KB",
         [&](CallsDuringABuild& c) {
             onStatusLine("Building Item Search Tables", {}, [&] { c.make(calls("KB")); });
             EXPECT_TRUE(keywordBuild()) << text1();
         }},
        {"Build Publishing Recordset, inside its walk's transaction", "PR",
         [&](CallsDuringABuild& c) {
             onStatusLine({}, [] { return dao::writeTransactionOpen(); }, [&] { c.make(calls("PR")); });
             window()->cmdIbuild->click();
             settle();
             EXPECT_EQ(text1(), "Finished Building Internet Database");
         }},
        {"upgrade run", "UP",
         [&](CallsDuringABuild& c) {
             std::vector<std::string> statuses;
             utilities::AppStateUpdateHost updateHost([this] { window()->cmbCompany_Click(); });
             utilities::DatabaseUpdatePass(updateHost, [&](const std::string& t) {
                 statuses.push_back(t);
                 if (t == "Standard")
                     c.make(calls("UP"));
             }).run();
             ASSERT_FALSE(statuses.empty());
             EXPECT_EQ(statuses.back(), "Done Checking Databases");
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CallsDuringABuild during(*service, bus->address());
        r.build(during);
        QObject::disconnect(statusHook);
        ASSERT_TRUE(during.made);
        EXPECT_EQ(during.answeredInTheTurn, 0);
        const std::vector<QVariant> answers = during.answers();
        settle();
        EXPECT_EQ(answers[0].toString().toStdString(), "1");
        EXPECT_GT(answers[1].toInt(), 0) << answers[1].toString().toStdString();
        EXPECT_EQ(pointsNamed(r.point), 1u);
        EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
        prompter.clear();
    }
}

// A call whose deadline (ORVANTA_MEMBER_WAIT_MS, short) ends while the
// keyword build still has the catalogue (held in its turn until the answers
// have come) answers its member's failure then: GetCompsForInsertProduct 0,
// SavePoint 0 and nothing stored. Their boxes come after the build, each
// naming it (3218 as for another program that holds the catalogue past the
// deadline); the build completes.
TEST_F(CallsDuringBuilds, ACallWhoseDeadlineEndsDuringTheBuildAnswersItsFailure)
{
    qputenv("ORVANTA_MEMBER_WAIT_MS", "300");
    struct Unset {
        ~Unset() { qunsetenv("ORVANTA_MEMBER_WAIT_MS"); }
    } unset;
    CallsDuringABuild during(*service, bus->address());
    std::size_t boxesDuringTheBuild = 0;
    onStatusLine("Building Item Search Tables", {}, [&] {
        during.make(calls("LATE"));
        for (const auto& c : during.calls)
            EXPECT_TRUE(spinUntil([&] { return c->done(); }));
        settle();
        boxesDuringTheBuild = prompter.messages().size();
    });
    EXPECT_TRUE(keywordBuild()) << text1();
    ASSERT_TRUE(during.made);
    const std::vector<QVariant> answers = during.answers();
    EXPECT_EQ(answers[0].toString().toStdString(), "0");
    EXPECT_EQ(answers[1].toString().toStdString(), "0");
    EXPECT_EQ(boxesDuringTheBuild, 0u) << prompter.transcript();
    ASSERT_TRUE(spinUntil([&] { return prompter.messages().size() >= 2; })) << prompter.transcript();
    const std::vector<std::string> boxes = prompter.messageTexts();
    ASSERT_EQ(boxes.size(), 2u) << prompter.transcript();
    const std::string locked = "Could not update; currently locked. (";
    EXPECT_EQ(boxes[0].rfind("GetCompsForInsertProduct " + locked, 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("keyword build"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1].rfind("SavePoint " + locked, 0), 0u) << boxes[1];
    EXPECT_NE(boxes[1].find("keyword build"), std::string::npos) << boxes[1];
    EXPECT_EQ(boxes[1].substr(boxes[1].size() - 5), " 3218") << boxes[1];
    EXPECT_EQ(pointsNamed("LATE"), 0u);
}

}  // namespace
}  // namespace orv::app
