/*
 * Drives the command pump the way the CAD program does: each request is answered with a code or
 * waits for the author, and a released code lets the waiting request go on. Most tests bring a
 * request to wait, fill the queue, release a code and collect the answers until the pump waits
 * again. The queue, the current drawing and the phase live in core::cadLink, which the tests set
 * and read directly. A recording host notes the steps taken and a recording DDE link the strings
 * sent. Further tests cover the map walk, the check before a model is saved, and the lookups.
 */
#include "authoring/cad/cadcodes.h"
#include "authoring/cad/cadlookups.h"
#include "authoring/cad/commandpump.h"
#include "authoring/cad/ddecommands.h"
#include "authoring/cad/mapwalk.h"
#include "authoring/cad/batchqueues.h"
#include "authoring/cad/tests/cadhost.h"
#include "authoring/cad/tests/categorylocation.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/dao/writelock.h"
#include "platform/testsupport/childprocess.h"

#include <csignal>
#include <functional>
#include <set>

namespace orv::cad {
namespace {

using Texts = std::vector<std::string>;

// The command pump on a catalogue: an item "00_1A" in category "Lamps"
// (directory C:\Cat\Lamps), the CAD program at release 13 over a recording
// conversation, and a request waiting for the author.
class CommandPump : public orv::testing::CatalogueDbTest {
protected:
    CommandPump()
    {
        paths::createDirectory("C:\\Cat\\Lamps");
        paths::createDirectory("C:\\Cat\\Lamps\\AcadR13");
        lamps = category("Lamps", "01");
        testing::placeCategory(db, lamps, "C:\\Cat\\Lamps");
        itemId = item(lamps, "1A");
        setDbName(itemId, "00_1A");
        core::appState().CurrentItem.ItemProductID = itemId;
        core::appState().CurrentItem.ItemDbName = "00_1A";
        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().CurrentRangePath = "C:\\Cat\\Lamps";
        auto recorder = std::make_unique<bus::RecordingDdeLink>();
        // The pointer is taken before ownership moves to the link setting; it serves the tests
        // until the destructor replaces the recorder.
        dde = recorder.get();
        setDdeLink(std::move(recorder));
        core::cadLink().AcadVersion = 13;
        // Before another drawing is opened, the current one is saved under this name;
        // FileLoadStrings shows the command.
        core::globals().JunkDwgPath = "C:\\Cat\\junk.dwg";
    }
    // Takes the recorder out of the shared state so that it does not reach the next test; dde must
    // not be used after this.
    ~CommandPump() override { setDdeLink(nullptr); }

    void setDbName(std::int32_t product, const std::string& name)
    {
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {product});
        rs.edit();
        rs.setField("DbName", name);
        rs.update();
    }
    void insertRecord(int part, const std::string& file)
    {
        addRow("tblAutodesk", {{"ProductID", itemId}, {"PartID", part}, {"FileName", file}});
    }
    void compDrawing(int component, const std::string& file, int mapFlg)
    {
        addRow("tblCompDrawings", {{"RangeID", lamps}, {"ComponentID", component}, {"Version", 1}, {"File", file},
                                   {"MapFlg", mapFlg}, {"RangeFl", 0}});
    }
    // Deletes row by row through a recordset; the move after each deletion takes the cursor on to
    // the next record.
    void clear(const std::string& sql)
    {
        auto rs = db.openRecordset(sql);
        for (; !rs.eof(); rs.moveNext())
            rs.deleteRecord();
    }
    int count(const std::string& sql)
    {
        auto rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
        int n = 0;
        for (; !rs.eof(); rs.moveNext())
            ++n;
        return n;
    }

    // A request that has come to wait for the author.
    void waitingRequest()
    {
        const PumpAnswer a = GetInsertStart(host);
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(a.waits) << a.code;
    }
    // Loads the queue without starting it; it runs once a code is released to a waiting request.
    // CadQueueLast is the index of the last code and not a count, so two codes give 1.
    void fillQueue(std::initializer_list<std::int16_t> codes)
    {
        core::CadLinkState& link = core::cadLink();
        int i = 0;
        for (const std::int16_t c : codes)
            link.CadCommandQueue[static_cast<std::size_t>(i++)] = c;
        link.CadQueueLast = static_cast<std::int16_t>(i - 1);
        link.CadQueuePos = 0;
        link.CadQueueActive = -1;
    }
    // Answers of the next requests until one waits ("wait").
    Texts drain(PumpAnswer first)
    {
        Texts out;
        PumpAnswer a = first;
        // The limit turns a pump that never waits into a "<runaway>" entry instead of a test that
        // hangs.
        for (int guard = 0; guard < 20; ++guard) {
            if (a.waits) {
                out.push_back("wait");
                return out;
            }
            out.push_back(std::to_string(a.code));
            a = GetInsertStart(host);
        }
        out.push_back("<runaway>");
        return out;
    }
    // Needs a request that is already waiting. The first answer comes from resuming that request,
    // the later ones from new requests. As the last of them waits again, a test can call this
    // several times in a row.
    Texts afterRelease(std::int16_t c)
    {
        core::ReleaseCadWait(c);
        return drain(GetInsertResume(host));
    }

    testing::RecordingHost host;
    bus::RecordingDdeLink* dde = nullptr;
    std::int32_t lamps = 0, itemId = 0;
};

// The start-up step is tied to StartUpPending and not to the version: the first request clears the
// flag, so the second gives the same answer without another "StartUp".
TEST_F(CommandPump, FirstRequestRunsStartUpOnceAndAnswers98UntilAVersionIsGiven)
{
    core::CadLinkState& link = core::cadLink();
    link.StartUpPending = 1;
    link.AcadVersion = 0;
    EXPECT_EQ(GetInsertStart(host).code, code::NoVersion);
    EXPECT_EQ(GetInsertStart(host).code, code::NoVersion);
    EXPECT_EQ(host.steps, Texts{"StartUp"});
    EXPECT_EQ(link.StartUpPending, 0);
}

TEST_F(CommandPump, ReleasedCodeIsAnsweredAndAStaleOneIsNot)
{
    waitingRequest();
    EXPECT_EQ(host.steps, Texts{"ShowCadButtons"});
    // 12 answers the released code, and the request after it finds nothing to do and waits.
    EXPECT_EQ(afterRelease(code::Regen), (Texts{"12", "wait"}));

    // Stored while nothing waits: the next request starts afresh.
    core::ReleaseCadWait(code::Render);
    EXPECT_TRUE(GetInsertStart(host).waits);
    // The stale Render code has been overwritten, so it cannot be answered later either.
    EXPECT_EQ(core::cadLink().CadCommand, code::Waiting);
}

TEST_F(CommandPump, QueueOfPreparedInsertsAndAnExport)
{
    insertRecord(1, "00_C1.dwg");
    waitingRequest();
    fillQueue({code::PrepareInserts, code::Export3ds});
    core::cadLink().CadDrawingFile = "C:\\Cat\\Lamps\\AcadR13\\00_1Az.dwg";
    // Coming to wait has already noted one "ShowCadButtons"; clearing the list leaves only the
    // steps of the queue run.
    host.steps.clear();
    // A released code other than StartQueue is answered first, here with 17, and the queue follows
    // with 23 and 51. StartQueue has no answer of its own.
    EXPECT_EQ(afterRelease(code::OpenDrawing), (Texts{"17", "23", "51", "wait"}));
    EXPECT_EQ(host.steps, (Texts{"DoFileLoad", "SetUpInsert", "ShowCadButtons"}));
    EXPECT_EQ(core::cadLink().CadQueueActive, 0);
    EXPECT_EQ(core::cadLink().CadInsertPhase, 0);
}

TEST_F(CommandPump, OpenModel)
{
    core::CadLinkState& link = core::cadLink();
    link.CadDrawingFile = "C:\\Cat\\Lamps\\AcadR13\\00_1Az.dwg";  // no such file
    waitingRequest();
    // With neither a model file nor any recorded insert there is nothing to open, so the author
    // gets a message and the client gets 90.
    EXPECT_EQ(afterRelease(code::OpenModel), (Texts{"90", "wait"}));
    EXPECT_EQ(prompter.messageTexts(), Texts{"No Drawings Or Components Made or Inserted into This Item"});
    EXPECT_EQ(link.CadInsertPhase, 0);

    addRow("tblInsertedProducts", {{"ProductID", itemId}, {"PartID", 1}, {"ChoiceID", 3}});
    // One inserted product is enough to go on although the model file is still missing: 17 now
    // comes with an empty CadDrawingFile, which loads as a new drawing, and 61 follows.
    EXPECT_EQ(afterRelease(code::OpenModel), (Texts{"17", "61", "wait"}));
    EXPECT_EQ(link.CadDrawingFile, "");
    // The prompter was not cleared, so this is still the message of the first attempt.
    EXPECT_EQ(prompter.messageTexts().size(), 1u);
}

// A queued internal code nobody handles (a batch step without the batch
// window) ends the queue instead of spinning.
TEST_F(CommandPump, UnhandledQueuedStepEndsTheQueue)
{
    waitingRequest();
    fillQueue({code::BatchRenderItem, code::Render});
    host.steps.clear();
    // Render stands behind the unhandled step and is not answered either, since the whole queue is
    // given up.
    EXPECT_EQ(afterRelease(code::StartQueue), Texts{"wait"});
    EXPECT_EQ(host.steps, (Texts{"BatchItem", "ShowCadButtons"}));
    EXPECT_EQ(core::cadLink().CadQueueActive, 0);
}

// The failed request answers 0 and the queue ends, so the client's next
// request waits instead of meeting the same failure again.
TEST_F(CommandPump, QueueIndexOutsideTheQueueIsAnErrorOfTheRequest)
{
    waitingRequest();
    fillQueue({code::Render});
    // Far past the single code in the queue, so reading the next code fails inside the request.
    core::cadLink().CadQueuePos = 11;
    host.steps.clear();
    EXPECT_EQ(afterRelease(code::StartQueue), (Texts{"0", "wait"}));
    // The error number 9 is joined to its text without a space.
    EXPECT_EQ(prompter.messageTexts(), Texts{"GetInsert error Subscript out of range9"});
    EXPECT_EQ(host.steps, (Texts{"ShowApplyExit", "ShowCadButtons"}));
    EXPECT_EQ(core::cadLink().CadQueueActive, 0);
}

// ---- the map walk

TEST_F(CommandPump, MapWalk)
{
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, int>> drawings;  // file, MapFlg; -1 no tblCompDrawings row
        Texts answers;
        Texts messages;
    };
    // In the first row MapWalkFirst finds nothing to map and skips to SetRenderViewPoint, answered
    // with 24. In the second, 00_C1 brings the message and is passed over; 00_C2 is opened with
    // 17, mapped with 21 and saved with 20, after which MapWalkNext finds no further drawing and
    // 24 follows.
    const Row rows[] = {
        {"all mapped: past the walk without opening a drawing",
         {{"00_C1.dwg", 1}, {"00_C2.dwg", 1}},
         {"24", "wait"},
         {}},
        {"a lost component record, then one to map",
         {{"00_C1.dwg", -1}, {"00_C2.dwg", 0}},
         {"17", "21", "20", "24", "wait"},
         {"mapcheck Lost Component record 00_C1.dwg"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The rows share one database, so the inserts and drawings of the previous row must go
        // first.
        clear("SELECT * FROM tblAutodesk");
        clear("SELECT * FROM tblCompDrawings");
        prompter.clear();
        int part = 0;
        for (const auto& [file, mapFlg] : r.drawings) {
            insertRecord(++part, file);
            if (mapFlg >= 0)
                compDrawing(part, file, mapFlg);
        }
        core::cadLink().CadApplyFormActive = 1;
        SetUpModelDrawing("00_1A");
        waitingRequest();
        fillQueue({code::MapWalkFirst, code::MapComponent, code::SaveDrawing, code::MapWalkNext,
                   code::SetRenderViewPoint});
        EXPECT_EQ(afterRelease(code::StartQueue), r.answers);
        EXPECT_EQ(prompter.messageTexts(), r.messages);
        // A drawing that was handed over must be marked by the time the pump waits.
        EXPECT_EQ(count("SELECT * FROM tblCompDrawings WHERE MapFlg = 0"), 0);
    }
    // Left by the second row, the only one that opens a drawing: component files lie in Cmpnts
    // below AcadR13.
    EXPECT_EQ(core::cadLink().CadDrawingFile, "C:\\Cat\\Lamps\\AcadR13\\Cmpnts\\00_C2.dwg");
}

TEST_F(CommandPump, MapWalkFailureEndsTheQueueWithOneMessage)
{
    insertRecord(1, "00_C1.dwg");
    SetUpModelDrawing("00_1A");
    // The walk cannot read its drawings without this table. The model's own two steps come earlier
    // in the queue and do not need it, so 19 and 20 are still answered.
    db.execute("DROP TABLE tblCompDrawings");
    waitingRequest();
    fillQueue({code::MapModel, code::SaveDrawing, code::MapWalkFirst, code::MapComponent, code::SaveDrawing,
               code::MapWalkNext});
    EXPECT_EQ(afterRelease(code::StartQueue), (Texts{"19", "20", "wait"}));
    ASSERT_EQ(prompter.messageTexts().size(), 1u);
    // Only the beginning is compared, as the rest is the database's error text.
    EXPECT_EQ(prompter.messageTexts()[0].rfind("mapcheck Error ", 0), 0u) << prompter.messageTexts()[0];
    EXPECT_EQ(core::cadLink().CadQueueActive, 0);
}

// A whole-catalogue walk over more drawings than one batch of marks: each
// drawing of the catalogue, MapMarksPerBatch + 44 of them, has one insert
// record; one more record names the first drawing again (in other letter
// case) and one drawing is mapped already.
class MapWalkBatches : public CommandPump {
protected:
    // Not a multiple of the batch size, so the last 44 marks form an incomplete batch that has to
    // be written separately at the end.
    static constexpr int Drawings = static_cast<int>(MapMarksPerBatch) + 44;

    MapWalkBatches()
    {
        dao::Transaction t(db);
        for (int i = 1; i <= Drawings; ++i) {
            insertRecord(i, "00_C" + std::to_string(i) + ".dwg");
            compDrawing(i, "00_C" + std::to_string(i) + ".dwg", 0);
        }
        insertRecord(Drawings + 1, "00_c1.DWG");
        insertRecord(Drawings + 2, "00_M.dwg");
        compDrawing(Drawings + 2, "00_M.dwg", 1);
        t.commit();
        core::cadLink().CadApplyFormActive = 1;
    }
    // Includes 00_M.dwg, which is mapped from the start, so the result is one more than the marks
    // written by the walk.
    int marked() { return count("SELECT * FROM tblCompDrawings WHERE MapFlg = 1"); }

    // Walks from the start; `each` runs after every drawing handed over
    // with the number handed so far. The files handed over, in order.
    Texts walk(const std::function<void(int)>& each = {})
    {
        waitingRequest();
        // Takes the place of both fillQueue and the release: the waiting request can be resumed
        // straight after it.
        QueueMapAllInserts();
        Texts handed;
        // Each drawing brings several answers; only OpenDrawing names a new file, so the others
        // are passed over.
        for (PumpAnswer a = GetInsertResume(host); !a.waits; a = GetInsertStart(host)) {
            if (a.code != code::OpenDrawing)
                continue;
            const std::string& path = core::cadLink().CadDrawingFile;
            // The name is copied at once because later requests change CadDrawingFile.
            handed.push_back(path.substr(path.rfind('\\') + 1));
            if (each)
                each(static_cast<int>(handed.size()));
        }
        return handed;
    }
};

TEST_F(MapWalkBatches, MarksAreWrittenInWholeBatchesAndAllBeforeTheWait)
{
    std::vector<std::pair<int, int>> seen;  // (handed, marked in the database)
    const Texts handed = walk([&](int n) {
        // Counts at three moments: one drawing before the batch is full, when it is full, and at
        // the last drawing.
        if (n == static_cast<int>(MapMarksPerBatch) - 1 || n == static_cast<int>(MapMarksPerBatch) || n == Drawings)
            seen.emplace_back(n, marked());
    });
    const int batch = static_cast<int>(MapMarksPerBatch);
    // One short of a batch, only 00_M.dwg is marked. Handing over the drawing that fills the batch
    // writes all of its marks, giving batch + 1. At the last drawing 44 marks are still held in
    // memory, so the count has not moved.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{batch - 1, 1}, {batch, batch + 1}, {Drawings, batch + 1}}));
    // Each drawing once, the one named twice too; the mapped one not at all.
    ASSERT_EQ(handed.size(), static_cast<std::size_t>(Drawings));
    EXPECT_EQ(handed.front(), "00_C1.dwg");
    EXPECT_EQ(handed.back(), "00_C" + std::to_string(Drawings) + ".dwg");
    // A set drops repeats, so equal sizes prove that no file was handed over twice.
    EXPECT_EQ(std::set<std::string>(handed.begin(), handed.end()).size(), handed.size());
    // The 44 marks held back are written once the walk is over and before the request waits.
    EXPECT_EQ(marked(), Drawings + 1);
    EXPECT_EQ(PendingMapMarks(), 0u);
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

// Shows that marks reach the database a whole batch at a time, so a walk that is cut off repeats
// some drawings but skips none.
TEST_F(MapWalkBatches, AKilledWalkKeepsWholeBatchesAndTheNextWalkHandsOverTheRest)
{
    // Thirty drawings into the second batch, with their marks not yet written.
    const int handedBeforeTheKill = static_cast<int>(MapMarksPerBatch) + 30;
    orv::testing::Child walker([&](orv::testing::Child&) {
        ::alarm(60);
        // The child works through a connection of its own in place of the one opened by the
        // parent.
        core::appState().CurrentCatalogue.CatDb =
            dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        walk([&](int n) {
            // This signal cannot be caught, so no destructor or clean-up gets the chance to write
            // the held marks.
            if (n == handedBeforeTheKill)
                ::raise(SIGKILL);
        });
    });
    EXPECT_FALSE(walker.finish());
    // The first batch stands whole; the 30 marks after it went with the
    // process.
    EXPECT_EQ(marked(), static_cast<int>(MapMarksPerBatch) + 1);
    EXPECT_TRUE(db.integrityProblems().empty());

    const Texts rest = walk();
    // 44 drawings remain: the 30 handed over without a stored mark come again, followed by the 14
    // never reached.
    ASSERT_EQ(rest.size(), static_cast<std::size_t>(Drawings) - MapMarksPerBatch);
    EXPECT_EQ(rest.front(), "00_C" + std::to_string(MapMarksPerBatch + 1) + ".dwg");
    EXPECT_EQ(marked(), Drawings + 1);
}

// A drawing recorded after the walk read the table is still found; a mark
// whose row is gone by the time it is written is dropped.
TEST_F(CommandPump, MapWalkFindsADrawingRecordedMeanwhile)
{
    insertRecord(1, "00_C1.dwg");
    insertRecord(2, "00_C2.dwg");
    compDrawing(1, "00_C1.dwg", 0);
    core::cadLink().CadApplyFormActive = 1;
    waitingRequest();
    QueueMapAllInserts();
    EXPECT_EQ(GetInsertResume(host).code, code::OpenDrawing);  // 00_C1, read with the table
    // 00_C2 had no row when the walk began, so finding it takes a fresh look at the table.
    compDrawing(2, "00_C2.dwg", 0);
    // The row goes while its mark is still held, which leaves nothing to write the mark to.
    clear("SELECT * FROM tblCompDrawings WHERE File = '00_C1.dwg'");
    // 21 and 20 finish 00_C1, already open; then 17, 21 and 20 take 00_C2 through the same steps.
    EXPECT_EQ(drain(GetInsertStart(host)), (Texts{"21", "20", "17", "21", "20", "wait"}));
    EXPECT_EQ(core::cadLink().CadDrawingFile, "C:\\Cat\\Lamps\\AcadR13\\Cmpnts\\00_C2.dwg");
    // Only 00_C2 is left to count; the mark without a row is dropped with no message.
    EXPECT_EQ(count("SELECT * FROM tblCompDrawings WHERE MapFlg = 1"), 1);
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

// ---- the check before a model is written

TEST_F(CommandPump, CheckMap)
{
    const std::string model = "C:\\Cat\\Lamps\\Acadr13\\00_1Az.dwg";
    struct Row {
        const char* what;
        bool mapped;
        bool modelExists;
        std::vector<ui::Answer> answers;
        std::int16_t want;
        Texts messages;
        bool deleted;
        std::string marks;  // "Mapped Smallimg Largeimg Incomplete"
    };
    // Here 2 lets the save go on and 99 reports a cancel. The question about unmapped components
    // comes before the one about the existing model, and a cancel at either leaves the records and
    // the file untouched. Saving with unmapped components sets Incomplete in the new marks.
    const Row rows[] = {
        {"all mapped, no model", true, false, {}, 2, {}, true, "0 0 0 0"},
        {"not all mapped, cancelled", false, false, {ui::Answer::Cancel}, 99,
         {"TestNot All Components Mapped; Save Anyway"}, false, "<no row>"},
        {"model exists, cancelled", true, true, {ui::Answer::Cancel}, 99, {"Model Already Exists Replace It ?"}, false,
         "<no row>"},
        {"not all mapped, saved over the model", false, true, {ui::Answer::OK, ui::Answer::OK}, 2,
         {"TestNot All Components Mapped; Save Anyway", "Model Already Exists Replace It ?"}, true, "0 0 0 1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clear("SELECT * FROM tblAutodesk");
        clear("SELECT * FROM tblInsertedProducts");
        clear("SELECT * FROM tblProdImage");
        clear("SELECT * FROM tblParams WHERE Parameter = '00_1A'");
        insertRecord(1, "00_C1.dwg");
        addRow("tblInsertedProducts", {{"ProductID", itemId}, {"PartID", 2}, {"ChoiceID", 3}});
        // A counter above 1 makes the reset visible: an accepted save puts it back to 1, a cancel
        // leaves it at 3.
        addRow("tblParams", {{"Parameter", "00_1A"}, {"IntVal", 3}});
        if (r.modelExists)
            paths::writeFileAtomically(model, "model");
        prompter.clear();
        prompter.answerMessages(std::initializer_list<ui::Answer>{});
        for (const ui::Answer a : r.answers)
            prompter.answerMessage(a);
        host.mapped = r.mapped;

        EXPECT_EQ(CheckMap(host), r.want);
        EXPECT_EQ(prompter.messageTexts(), r.messages);
        // Each box must have used up a scripted answer; one box too many would be counted here.
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
        // The insert and the inserted product go together or stay together, so the sum is 0 or 2.
        EXPECT_EQ(count("SELECT * FROM tblAutodesk") + count("SELECT * FROM tblInsertedProducts"), r.deleted ? 0 : 2);
        auto counter = db.openRecordset("SELECT IntVal FROM tblParams WHERE Parameter = '00_1A'",
                                        dao::RecordsetType::Snapshot);
        EXPECT_EQ(counter.field("IntVal").toInt(), r.deleted ? 1 : 3);
        EXPECT_EQ(paths::exists(model), r.modelExists && !r.deleted);
        auto status = db.openRecordset("SELECT * FROM tblProdImage", dao::RecordsetType::Snapshot);
        std::string marks = "<no row>";
        if (!status.eof())
            marks = status.field("Mapped").toText() + " " + status.field("Smallimg").toText() + " " +
                    status.field("Largeimg").toText() + " " + status.field("Incomplete").toText();
        EXPECT_EQ(marks, r.marks);
        // A cancelled row leaves its model behind, and the next row may expect none.
        if (paths::exists(model))
            paths::deleteFile(model);
    }
}

// The author agrees to replace the model, and the clean-up fails: its commit
// is refused (the caller's deadline has passed), or its image marks cannot
// be written (their table is gone). CheckMap answers 0 and nothing of the
// clean-up stands: the inserts, the counter and the model are as they were.
TEST_F(CommandPump, CheckMapAnswersNoWhenTheCleanUpFails)
{
    const std::string model = "C:\\Cat\\Lamps\\Acadr13\\00_1Az.dwg";
    struct Row {
        const char* what;
        bool dropMarks;
        const char* number;
    };
    // The row that drops the table has to stay last, since the test does not make tblProdImage
    // again.
    const Row rows[] = {
        {"the commit is refused", false, "3218"},
        {"the image marks cannot be written", true, "3078"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clear("SELECT * FROM tblAutodesk");
        clear("SELECT * FROM tblParams WHERE Parameter = '00_1A'");
        paths::writeFileAtomically(model, "model");
        insertRecord(1, "00_C1.dwg");
        addRow("tblParams", {{"Parameter", "00_1A"}, {"IntVal", 3}});
        if (r.dropMarks)
            db.execute("DROP TABLE tblProdImage");
        prompter.clear();
        prompter.answerMessage(ui::Answer::OK);
        host.mapped = true;

        std::int16_t answer = -1;
        {
            // Held in an optional so that only the first case runs under a deadline, one already
            // past when the scope begins. The enclosing braces end it before the checks below read
            // the database.
            std::optional<dao::OutsideWaitScope> late;
            if (!r.dropMarks)
                late.emplace(std::chrono::steady_clock::now() - std::chrono::milliseconds(1));
            answer = CheckMap(host);
        }
        EXPECT_EQ(answer, 0);
        // Must stop the test on failure, because the next lines index both messages.
        ASSERT_EQ(prompter.messageTexts().size(), 2u) << prompter.transcript();
        EXPECT_EQ(prompter.messageTexts()[0], "Model Already Exists Replace It ?");
        EXPECT_EQ(prompter.messageTexts()[1].rfind("SaveCheck Error ", 0), 0u) << prompter.messageTexts()[1];
        EXPECT_NE(prompter.messageTexts()[1].find(r.number), std::string::npos) << prompter.messageTexts()[1];
        // The insert, the counter at 3 and the model file are checked together: a clean-up that
        // stopped halfway would have lost at least one of them.
        EXPECT_EQ(count("SELECT * FROM tblAutodesk"), 1);
        auto counter = db.openRecordset("SELECT IntVal FROM tblParams WHERE Parameter = '00_1A'",
                                        dao::RecordsetType::Snapshot);
        EXPECT_EQ(counter.field("IntVal").toInt(), 3);
        EXPECT_TRUE(paths::exists(model));
    }
}

// ---- what is sent to the CAD program

TEST_F(CommandPump, VersionOpensTheConversationOnce)
{
    core::CadLinkState& link = core::cadLink();
    link.AcadVersion = 0;
    dde->failOpens(bus::dde::NoAnswer);
    GetAcadVersion(13);
    EXPECT_EQ(prompter.messageTexts(),
              Texts{"GetAcadVersion No foreign application responded to a DDE initiate 282"});
    // The refused open leaves the link closed, yet the version is stored, so the two must not be
    // taken for one state.
    EXPECT_EQ(link.DdeLinkOpen, 0);
    EXPECT_EQ(link.AcadVersion, 13);

    dde->failOpens(0);
    // The same version again still tries to open, because what counts is the closed link.
    GetAcadVersion(13);
    GetAcadVersion(14);
    using Open = bus::RecordingDdeLink::Open;
    // The refused attempt and the successful one are both listed. The call for release 14 adds
    // none, since the conversation is already open.
    EXPECT_EQ(dde->opens(), (std::vector<Open>{{"AutoCAD.R13.DDE", "System"}, {"AutoCAD.R13.DDE", "System"}}));
    EXPECT_EQ(link.DdeLinkOpen, -1);
    EXPECT_EQ(link.AcadVersion, 14);
    EXPECT_EQ(prompter.messageTexts().size(), 1u);

    RestartLink();
    EXPECT_EQ(dde->executed(), Texts{"[(TDE)\r]"});
}

TEST_F(CommandPump, FileLoadStrings)
{
    dde->open("AutoCAD.R13.DDE", "System");
    struct Row {
        const char* what;
        std::int16_t version;
        std::string drawing;
        int refuse;  // the n-th string of this row is refused; 0 none
        Texts sent;
        Texts messages;
    };
    const std::string junk = "C:\\Cat\\junk.dwg";
    // The path with a bracket fails only after the save has been sent, because brackets enclose a
    // command in the string and the path would break it.
    const Row rows[] = {
        {"release 13 opens a drawing", 13, "C:\\Cat\\Lamps\\AcadR13\\00_1Az.dwg", 0,
         {"[_.Saveas " + junk + "\r]", "[_.open C:\\Cat\\Lamps\\AcadR13\\00_1Az.dwg\r]"}, {}},
        {"release 14 saves with a CR first", 14, "C:\\Cat\\a.dwg", 0,
         {"[_.Saveas \r" + junk + "\r]", "[_.open C:\\Cat\\a.dwg\r]"}, {}},
        {"a new drawing", 13, "", 0, {"[_.Saveas " + junk + "\r]", "[_.New \r]"}, {}},
        {"save refused: no open", 13, "C:\\Cat\\a.dwg", 1, {},
         {"DoFileLoad Foreign application won't perform DDE method or operation"}},
        {"a bracket in the drawing's path", 13, "C:\\Cat\\a].dwg", 0, {"[_.Saveas " + junk + "\r]"},
         {"DoFileLoad Bad file name or number"}},
    };
    std::size_t before = 0;
    // Strings tried in all rows so far, refused ones included, because failExecute counts over the
    // whole life of the link. The three rows before the refusal send two each, so the seventh
    // string is the one refused.
    int executes = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        paths::writeFileAtomically(junk, "scratch");
        prompter.clear();
        core::cadLink().AcadVersion = r.version;
        core::cadLink().CadDrawingFile = r.drawing;
        if (r.refuse)
            dde->failExecute(executes + r.refuse, bus::dde::Refused);
        host.realFileLoad = true;
        waitingRequest();
        // 17 is answered even when the load fails; the failure shows only in the message.
        EXPECT_EQ(afterRelease(code::OpenDrawing), (Texts{"17", "wait"}));
        executes += static_cast<int>(r.sent.size()) + (r.refuse ? 1 : 0);
        // Compares just this row's part of the list. Refused strings are not in it, which is why
        // before and executes are counted separately.
        EXPECT_EQ(Texts(dde->executed().begin() + static_cast<long>(before), dde->executed().end()), r.sent);
        before = dde->executed().size();
        EXPECT_EQ(prompter.messageTexts(), r.messages);
        // The recorder saves nothing, so the file is gone only if the load itself deletes it, and
        // it does so even when the save is then refused.
        EXPECT_FALSE(paths::exists(junk));
    }
}

// ---- lookups

TEST_F(CommandPump, RenderSettingLookups)
{
    core::ItemState& item = core::appState().CurrentItem;
    const std::int32_t shades = category("Shades", "01.01", lamps);

    GetProductViewPoint(itemId, shades);
    GetProductZoom(itemId, shades);
    // No view point or zoom is stored for the item or its categories, so the defaults apply.
    EXPECT_EQ((std::vector<double>{item.ItemVpX, item.ItemVpY, item.ItemVpZ, item.ItemZoom}),
              (std::vector<double>{-3, -2, 2, 0.88}));

    // Category 0 lies above the top of the tree, so its zoom reaches each category that has none
    // nearer.
    addRow("tblRangeZoom", {{"RangeID", 0}, {"zf", 1.5}});
    GetProductZoom(itemId, shades);
    EXPECT_EQ(item.ItemZoom, 1.5);

    for (const char* t : {"tblRangeImgSize", "tblProductImgSize"}) {
        // Either table may be absent already, and dropping a missing table would be an error.
        if (db.tableDef(t))
            db.execute(std::string("DROP TABLE ") + t);
    }
    GetRangeImageSizes(shades);
    EXPECT_EQ((std::vector<int>{item.RenderSmallX, item.RenderSmallY, item.RenderLargeX, item.RenderLargeY,
                                item.RenderBgColour}),
              (std::vector<int>{100, 100, 425, 425, 1}));
    // The lookup made both tables again while still answering with its defaults.
    EXPECT_TRUE(db.tableDef("tblRangeImgSize") && db.tableDef("tblProductImgSize"));

    // Only the missing one of a pair is made.
    db.execute("DROP TABLE tblRangeZoom");
    GetRangeZoom(shades);
    // The 1.5 stored for category 0 went with the dropped table, so the default is back.
    EXPECT_EQ(item.RangeZoom, 0.88);
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();

    // A cycle in the tree.
    auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {lamps});
    rs.edit();
    // Lamps is the parent of Shades, so this closes a loop that never reaches the top.
    rs.setField("ParentID", shades);
    rs.update();
    GetRangeViewPoint(shades);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Lost Category Record");
    EXPECT_EQ(prompter.lastMessage().title, "Get Range ViewPoint");
    // The lookup that gave up still leaves a usable default behind.
    EXPECT_EQ(item.RangeVpX, -3);

    // Deeper than the tree may be: the walk gives up.
    rs.edit();
    rs.setField("ParentID", 0);
    rs.update();
    std::vector<std::int32_t> levels{lamps};
    // Adds a chain below Lamps until there are eight levels, with levels[0] at the top.
    while (levels.size() < 8)
        levels.push_back(category("Level", "01", levels.back()));
    prompter.clear();
    GetRangeZoom(levels[6]);  // the seventh level: walked to the top
    EXPECT_TRUE(prompter.messageTexts().empty());
    // One level more than the walk accepts, and it ends with the same message as the cycle.
    GetRangeZoom(levels[7]);
    EXPECT_EQ(prompter.messageTexts(), Texts{"Lost Category Record"});

    EXPECT_EQ(GetCompDrawingPath("00_X.dwg", false), "");
    EXPECT_EQ(prompter.lastMessage().text, "Lost the file for Component 00_X.dwg");
}

TEST_F(CommandPump, CurrentCadItem)
{
    // Emptied first, so the values checked below can come only from LoadCadProduct.
    categories::CurrentRange() = {};
    core::appState().CurrentItem = {};
    LoadCadProduct(itemId);
    EXPECT_EQ(core::appState().CurrentItem.ItemDbName, "00_1A");
    EXPECT_EQ(categories::CurrentRange().CurrentRangeID, lamps);
    EXPECT_EQ(categories::CurrentRange().CurrentRangePath, "C:\\Cat\\Lamps");
    LoadCadProduct(9999);
    EXPECT_EQ(prompter.messageTexts(), Texts{"Data Base ERROR Couldn't Read item record"});
    // A failed load leaves the item loaded before it as the current one.
    EXPECT_EQ(core::appState().CurrentItem.ItemProductID, itemId);
}

}  // namespace
}  // namespace orv::cad
