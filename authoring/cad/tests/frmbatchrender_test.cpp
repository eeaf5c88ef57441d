/*
 * Drives the Batch Processing window together with a simulated CAD client on the private bus. A
 * start button puts codes in the queue of core::cadLink(); the client's waiting GetInsert is
 * answered with a command, and its next request moves the run on, through the host's hooks into
 * the window, until the run has ended and the client waits again. So a test opens the window,
 * calls clientWaits() once, clicks a button and lets clientRuns() collect the answers. The results
 * are checked in the lists, the database and the report file.
 */
#include "authoring/cad/frmbatchrender.h"

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "authoring/cad/batchqueues.h"
#include "authoring/cad/cadbuttons.h"
#include "authoring/cad/cadcodes.h"
#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/cad/tests/categorylocation.h"
#include "authoring/cad/tests/cadclienttest.h"
#include "authoring/cad/tests/controls.h"
#include "authoring/base/ownergone.h"
#include "authoring/core/forms.h"
#include "authoring/schema/owners.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/sqlitetool.h"

namespace orv::cad {
namespace {

using Texts = std::vector<std::string>;
using Codes = std::vector<int>;
using testing::Call;
using testing::codeOf;
using testing::in;
using testing::rowsOf;
using testing::spinUntil;

// Catalogue "Lamps" (code 01, C:\Cat\Lamps) with item "00_1A" (part "1A"),
// the client on the private bus, and the Batch Processing window driving
// the link's batch steps.
class BatchWindow : public testing::CadClientTest {
protected:
    BatchWindow()
    {
        categories::CurrentRange().CurrentRangeStructure = "01";
        core::appState().CurrentCatalogue.CatName = "Lamps of the North";
        core::appState().CurrentCatalogue.CatDrive = "C";
        core::appState().CurrentCatalogue.CatDir = "Cat";
        testing::placeCategory(db, lamps, "C:\\Cat\\Lamps");
        // The hooks fetch the window each time they run, not once here, since the window does not
        // exist until a test opens it.
        host.onBatchItem = [] { core::Form<frmBatchRender>().BatchItem(); };
        host.onAcadCmdDo = [] { core::Form<frmBatchRender>().AcadCmdDo(); };
    }
    // A request still waiting is released and answered first, so nothing waits on the link when
    // the window goes. The report and the forms are closed here because the base class, with the
    // database, is torn down afterwards.
    ~BatchWindow() override
    {
        if (pending) {
            core::ReleaseCadWait(code::ReturnToCad);
            spinUntil([&] { return pending->done(); });
            pending.reset();
        }
        CloseBatchReport();
        core::UnloadForm<frmBatchRender>();
        core::UnloadForm<Frm_Apply_Records_to_Drawing>();
    }

    std::int32_t itemNamed(std::int32_t range, const std::string& partNo, const std::string& dbName)
    {
        const std::int32_t id = item(range, partNo);
        setDbName(id, dbName);
        return id;
    }
    // The flags appear in lstCheck as three characters: mapped 1 and small 1 give "MS.",
    // incomplete 1 alone gives "I..", and all four at 0 give "...", or "D.." when the item's model
    // file exists.
    void status(std::int32_t product, int mapped, int small, int large, int incomplete)
    {
        addRow("tblProdImage", {{"ProductID", product}, {"Smallimg", small}, {"Largeimg", large},
                                {"Mapped", mapped}, {"Incomplete", incomplete}});
    }

    // The window as the Utilities window opens it, activated.
    frmBatchRender& opened()
    {
        auto& w = core::Form<frmBatchRender>();
        w.setReturnWindow(&utilities);
        w.show();
        // The activation that fills the lists comes through the event loop; a filled record count
        // is the sign that it has run.
        EXPECT_TRUE(spinUntil([&] { return !label(w, "lblRecordCount").isEmpty(); }));
        return w;
    }
    QString label(QWidget& w, const char* name) { return in<QLabel>(w, name).text(); }
    // The ticked entries of lstProducts.
    std::vector<int> tickedOf(QWidget& w)
    {
        std::vector<int> out;
        auto& list = in<QListWidget>(w, "lstProducts");
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->checkState() == Qt::Checked)
                out.push_back(i);
        return out;
    }
    void click(QWidget& w, const char* name) { in<QPushButton>(w, name).click(); }
    // A radio button signals a change only when its state changes, so choosing the option already
    // set triggers nothing in the window.
    void choose(QWidget& w, const char* name) { in<QRadioButton>(w, name).setChecked(true); }

    // The active queue's slots, or {} when none is active.
    Codes queue()
    {
        const core::CadLinkState& link = core::cadLink();
        if (link.CadQueueActive == 0)
            return {};
        // CadQueueLast is the index of the last slot in use, not a count, hence the 1 added: with
        // a last index of 2 the result has three codes.
        return Codes(link.CadCommandQueue.begin(), link.CadCommandQueue.begin() + link.CadQueueLast + 1);
    }

    // The client asks for its next command and is left waiting for a button.
    void clientWaits()
    {
        pending = std::make_unique<Call>(bus->address(), QStringLiteral("GetInsert"));
        // An unexpected answer ends the spin too, and the next line then shows its code.
        ASSERT_TRUE(spinUntil([&] { return pending->done() || core::cadLink().CadWaiting == 1; }));
        ASSERT_FALSE(pending->done()) << codeOf(*pending);
    }
    static bool runEnded()
    {
        const core::CadLinkState& link = core::cadLink();
        // Waiting alone is not enough, because the client also waits before a run begins; the last
        // command has to be the end of a batch as well.
        return link.CadWaiting == 1 && link.CadCommand == code::BatchEnded;
    }
    // After a start button: the client's answers, request after request,
    // until the run ends and the client waits again. `onAnswer` is the
    // client carrying out a command.
    Codes clientRuns(const std::function<void(int)>& onAnswer = {})
    {
        Codes answers;
        // The limit of 40 requests turns a run that never ends into a failure.
        for (int i = 0; i < 40; ++i) {
            if (!spinUntil([&] { return pending->done() || runEnded(); }))
                break;
            if (!pending->done())
                return answers;  // waiting after the end of the run
            // The answer is handed to onAnswer before the next request goes out, so whatever the
            // client does there happens while this command is still the current one.
            answers.push_back(codeOf(*pending));
            if (onAnswer)
                onAnswer(answers.back());
            // After the run this last request is left waiting, so a test can click another start
            // button without calling clientWaits() again.
            pending = std::make_unique<Call>(bus->address(), QStringLiteral("GetInsert"));
        }
        ADD_FAILURE() << "the run did not end";
        return answers;
    }

    QWidget utilities;
    std::unique_ptr<Call> pending;
    // Runs on through all the runs of a test, so each reported line shows which run wrote it.
    int reported = 0;
};

TEST_F(BatchWindow, ListsTheSubtreeWithImageStatus)
{
    // Opening the window has to work without the status table.
    db.execute("DROP TABLE tblProdImage");
    // Structure "01.02" lies below the current "01", so the desk lamp is listed; the chairs under
    // "02" are not.
    const std::int32_t desk = category("Desk", "01.02", lamps);
    const std::int32_t chairs = category("Chairs", "02");
    const std::int32_t first = itemNamed(lamps, "0B", "00_0B");
    const std::int32_t deskLamp = itemNamed(desk, "3C", "00_3C");
    itemNamed(chairs, "9Z", "00_9Z");
    core::appState().CurrentItem.RenderBgColour = 1;

    auto& w = opened();
    EXPECT_EQ(w.windowTitle(), "Batch Processing");
    // The order is by part number, not by creation: "0B" comes before "1A", which the fixture had
    // made earlier.
    EXPECT_EQ(rowsOf(w, "lstProducts"), QStringList({"0B", "1A", "3C"}));
    EXPECT_EQ(rowsOf(w, "lstDbname"), QStringList({"00_0B", "00_1A", "00_3C"}));
    EXPECT_EQ(rowsOf(w, "lstCheck"), QStringList({"...", "...", "..."}));
    // The two lists carry different ids behind their entries: lstDbname the category's,
    // lstProducts the item's.
    EXPECT_EQ(in<QListWidget>(w, "lstDbname").item(2)->data(Qt::UserRole).toInt(), desk);
    EXPECT_EQ(in<QListWidget>(w, "lstProducts").item(2)->data(Qt::UserRole).toInt(), deskLamp);
    EXPECT_EQ(rows("SELECT * FROM tblProdImage"), 0);  // created again
    EXPECT_EQ(label(w, "lblRecordCount"), "3");
    EXPECT_EQ(label(w, "lblManu"), "Lamps of the North");
    EXPECT_TRUE(in<QRadioButton>(w, "optBlack").isChecked());
    EXPECT_EQ(core::appState().CurrentItem.RenderBgColour, 3);
    EXPECT_EQ(in<QLineEdit>(w, "TxtZoomBy").text(), "0.88");
    EXPECT_EQ(in<QLineEdit>(w, "txtLimgX").text(), "425");
    EXPECT_TRUE(in(w, "cmdCancelBatch").isHidden());
    EXPECT_EQ(core::cadLink().CadApplyFormActive, 0);
    orv::testing::expectReadable(w, "images tab");
    w.grab().save("/tmp/batchrender_images.png");

    in<QTabBar>(w, "TabStrip1").setCurrentIndex(1);
    EXPECT_TRUE(in(w, "tabPanel(0)").isHidden());
    EXPECT_FALSE(in(w, "tabPanel(1)").isHidden());
    orv::testing::expectReadable(w, "other tab");
    w.grab().save("/tmp/batchrender_other.png");

    // Statuses; another window chose TGA since GIF was last chosen here.
    status(first, 0, 0, 0, 1);
    status(itemId, 1, 1, 0, 0);
    core::appState().CurrentItem.ImageFileOption = 2;
    // Called directly, since the window is already active. It has to read the new status rows and
    // put the window's own file option, 3, back over the 2 set elsewhere.
    w.Form_Activate();
    EXPECT_EQ(rowsOf(w, "lstCheck"), QStringList({"I..", "MS.", "..."}));
    EXPECT_EQ(core::appState().CurrentItem.ImageFileOption, 3);
    EXPECT_TRUE(in<QRadioButton>(w, "OptC24").isChecked());
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();

    // The close box goes back to the Utilities window, as Exit does.
    utilities.hide();
    w.close();
    QApplication::processEvents();
    click(w, "cmdExit");
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(utilities.isVisible());
}

TEST_F(BatchWindow, FindTicksTheMatchAndUnticksThoseBefore)
{
    // These items follow "1A" in the list, so P0 to P6 are entries 1 to 7.
    for (int i = 0; i < 7; ++i)
        itemNamed(lamps, "P" + std::to_string(i), "D" + std::to_string(i));
    auto& w = opened();
    auto& products = in<QListWidget>(w, "lstProducts");
    auto& key = in<QLineEdit>(w, "txtFindKey");
    // Starting with every entry ticked shows which ticks a search removes. "D5" is entry 6, so 0
    // to 5 lose theirs and 6 and 7 stay; a search without a match clears them all.
    auto tickAll = [&] {
        for (int i = 0; i < products.count(); ++i)
            products.item(i)->setCheckState(Qt::Checked);
    };
    // The highlight is put on an entry that no search here finds, to show that searching does not
    // move it.
    products.setCurrentRow(2);
    struct Row {
        const char* what;
        const char* button;
        const char* key;
        std::vector<int> ticked;
    };
    // Entry 0 is item "1A" / "00_1A" (its part number sorts first).
    const Row rows[] = {
        {"DbName match", "cmdFndDbName", "D5", {6, 7}},
        {"no match", "cmdFndDbName", "D9", {}},
        {"part number differs in case", "cmdFndProdNo", "p3", {}},
        {"part number", "cmdFndProdNo", "P3", {4, 5, 6, 7}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        tickAll();
        // Cleared for each case, so that a set box can only come from the search just made.
        in<QCheckBox>(w, "optFromSel").setChecked(false);
        key.setText(r.key);
        click(w, r.button);
        EXPECT_EQ(tickedOf(w), r.ticked);
        EXPECT_EQ(in<QCheckBox>(w, "optFromSel").isChecked(), !r.ticked.empty());
        EXPECT_EQ(products.currentRow(), 2);
    }
}

TEST_F(BatchWindow, RenderMissingSmallImages)
{
    const std::int32_t second = itemNamed(lamps, "2B", "00_2B");
    status(itemId, 0, 0, 0, 0);
    status(second, 1, 1, 0, 0);
    // This model file is what makes the first entry "D.."; the second has its small image already
    // and takes no part in the run.
    paths::writeFileAtomically("C:\\Cat\\Lamps\\AcadR13\\00_1Az.dwg", "model");
    auto& w = opened();
    EXPECT_EQ(rowsOf(w, "lstCheck"), QStringList({"D..", "MS."}));

    clientWaits();
    choose(w, "optMakeSmall");
    click(w, "cmdRenderAll");
    EXPECT_EQ(queue(), (Codes{19, 20, 4000}));  // the map check of the model first
    // The entry is marked as mapped on the click, before the client has carried out a single
    // command.
    EXPECT_EQ(rowsOf(w, "lstCheck"), QStringList({"M..", "MS."}));
    EXPECT_FALSE(in(w, "cmdCancelBatch").isHidden());

    // By the time the drawing is opened, the map check is done and the queue has been replaced by
    // the one for the image.
    const Codes answers = clientRuns([&](int c) {
        if (c == code::OpenDrawing) {
            EXPECT_EQ(queue(), (Codes{3000, 3, 4000}));
        }
    });
    // 19 and 20 come from the first queue. The second, 3000, 3, 4000, reaches the client as 17,
    // 23, 3: the codes 3000 and 4000 are never sent to it.
    EXPECT_EQ(answers, (Codes{19, 20, 17, 23, 3}));
    EXPECT_EQ(rowsOf(w, "lstCheck"), QStringList({"MS.", "MS."}));
    EXPECT_EQ(field("SELECT * FROM tblProdImage WHERE ProductID = ?", {itemId}, "Mapped"), "1");
    EXPECT_EQ(field("SELECT * FROM tblProdImage WHERE ProductID = ?", {itemId}, "Smallimg"), "1");
    EXPECT_TRUE(in(w, "cmdCancelBatch").isHidden());

    // An entry with nothing to map goes straight to its images.
    paths::deleteFile("C:\\Cat\\Lamps\\AcadR13\\00_1Az.dwg");
    // With the model deleted, the lists are read again before the next run.
    w.Form_Activate();
    choose(w, "OptAll");
    choose(w, "optMakeLarge");
    ASSERT_EQ(rowsOf(w, "lstCheck"), QStringList({"MS.", "MS."}));
    click(w, "cmdRenderAll");
    EXPECT_EQ(queue(), (Codes{3000, 4, 4000}));
    // Both entries lack a large image, so the same three answers come once for each of them.
    EXPECT_EQ(clientRuns(), (Codes{17, 23, 4, 17, 23, 4}));
    EXPECT_EQ(rowsOf(w, "lstCheck"), QStringList({"MSL", "MSL"}));

    // Images from the drawings refuse both sizes at once.
    choose(w, "optBoth");
    click(w, "cmdDwgImg");
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.messages()[0].text, "Select Large Or Small Images Only For This Process");
    EXPECT_EQ(prompter.messages()[0].title, "Create Drawing Images");
    // The refusal sends nothing: the client still waits as the last run left it.
    EXPECT_TRUE(runEnded());
}

// Two drawing checks in a row write one report; a cancel closes it with the
// lines so far.
TEST_F(BatchWindow, ReportRunsAndCancel)
{
    const std::int32_t second = itemNamed(lamps, "2B", "00_2B");
    status(itemId, 0, 0, 0, 0);
    status(second, 0, 0, 0, 0);
    auto& w = opened();
    // Plays the CAD program's part: for each drawing checked it sends one report line made of the
    // command's code and a running number, such as "44-1".
    auto client = [&](int c) {
        if (c == code::ListAppIds || c == code::DeleteXdata)
            call("ReportBlock", {QString::number(c) + "-" + QString::number(++reported)});
    };

    clientWaits();
    click(w, "cmdAppIds");
    EXPECT_EQ(clientRuns(client), (Codes{17, 44, 17, 44}));
    click(w, "cmdDelXdata");
    EXPECT_EQ(clientRuns(client), (Codes{17, 43, 20, 17, 43, 20}));
    EXPECT_FALSE(BatchReportIsOpen());
    const std::string one = "C:\\Cat\\Lamps\\acadr13\\00_1A.dwg";
    const std::string two = "C:\\Cat\\Lamps\\acadr13\\00_2B.dwg";
    // The listing run reported 44-1 and 44-2, the deleting run 43-3 and 43-4. Only the latter are
    // in the file, so a new run replaces the report of the one before.
    EXPECT_EQ(paths::readFile("C:\\Cat\\Appids.txt"), "\r\n" + one + "\r\n43-3\r\n\r\n" + two + "\r\n43-4\r\n");

    click(w, "cmdAppIds");
    EXPECT_TRUE(BatchReportIsOpen());
    click(w, "cmdCancelBatch");
    EXPECT_EQ(clientRuns(client), (Codes{17, 44}));
    EXPECT_FALSE(BatchReportIsOpen());
    EXPECT_EQ(paths::readFile("C:\\Cat\\Appids.txt"), "\r\n" + one + "\r\n44-5\r\n");
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

// Another program (the sqlite3 tool) drops tables with the owner rule while
// the catalogue is open here, the image-size tables among them: the
// window's activation makes those again without a word, the sizes are
// stored, the client over the bus is answered and its writes stored, and
// the tables made again refuse a row under a gone category.
TEST_F(BatchWindow, TablesAnotherProgramDroppedStopNoWrite)
{
    schema::KeepOwnerRules();
    status(itemId, 0, 0, 0, 0);  // a write: the rule is the connection's
    // The tool is a separate program and needs the real path of the file, not the drive-letter
    // form used in the catalogue.
    const std::string file = paths::toNative("C:\\Cat\\cat.mdb");
    ASSERT_TRUE(orv::testing::sqliteTool(
        file, "DROP TABLE tblRangeDocs; DROP TABLE tblRangeImgSize; DROP TABLE tblProductImgSize;"));

    auto& w = opened();
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
    EXPECT_TRUE(db.tableDef("tblRangeImgSize") && db.tableDef("tblProductImgSize"));
    click(w, "cmdImageSettings");
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
    // Read back with the outside tool, which shows that the sizes are in the file itself and not
    // just in this program's connection.
    EXPECT_EQ(orv::testing::sqliteTool(file, "SELECT Ssx, Lsy FROM tblRangeImgSize WHERE RangeID = " +
                                                 std::to_string(lamps) + ";"),
              "100|425\n");

    QString error;
    call("SetInsertName", {QStringLiteral("X")});
    // An empty list with no error means the member was answered and has nothing to return. The row
    // in tblAutodesk then shows that the write went through.
    EXPECT_EQ(call("CreateInsertRecord", {}, &error), QVariantList{});  // answered, with no error
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(rows("SELECT * FROM tblAutodesk WHERE ProductID = ?", {itemId}), 1);
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();

    // No category has this id, so the insert must throw. The one row counted afterwards is the one
    // that the image settings button stored.
    EXPECT_THROW(addRow("tblRangeImgSize", {{"RangeID", lamps + 1000}, {"Ssx", 1}}), core::OwnerGone);
    EXPECT_EQ(rows("SELECT * FROM tblRangeImgSize"), 1);
}

TEST_F(BatchWindow, RenderSettingsAndSingleCommands)
{
    status(itemId, 0, 0, 0, 0);
    auto& w = opened();
    // Setting the text alone does not count as leaving the box, so a focus-out event is sent to it
    // directly. Its default reason differs from the one used further down for a window losing the
    // focus.
    auto leave = [&](const char* name, const char* text) {
        auto& box = in<QLineEdit>(w, name);
        box.setText(QString::fromLatin1(text));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(&box, &out);
    };
    leave("txtVp1", "4.5");
    leave("txtVp2", "east");
    EXPECT_EQ(in<QLineEdit>(w, "txtVp2").text(), "");
    leave("txtSimgX", "100.5");  // halves to even
    leave("txtSimgY", "100");
    choose(w, "optMakeSmall");
    // Each side is the entered size times 25.4: 100.5 gives 2552.7 and 100 gives 2540. The label
    // works with the 100.5 as typed.
    EXPECT_EQ(label(w, "Label7"), "2552.7 * 2540");
    choose(w, "optBoth");
    EXPECT_EQ(label(w, "Label7"), "");
    // The one message so far is from "east" in txtVp2, which was also emptied; the numeric entries
    // raised none.
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, "Must Be A Numeric Value");
    EXPECT_EQ(prompter.messages()[0].title, "ViewPoint Settings");
    {
        // The window losing the focus (to a box, to another program) is no
        // leaving of the box: its text stays, unchecked.
        auto& box = in<QLineEdit>(w, "txtVp3");
        const QString before = box.text();
        box.setText(QStringLiteral("north"));
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&box, &away);
        EXPECT_EQ(box.text(), "north");
        EXPECT_EQ(prompter.messages().size(), 1u);
        // Puts the valid text back before the view point is stored below.
        box.setText(before);
    }

    click(w, "cmdSetViewPoint");
    const std::string vp = "SELECT * FROM tblRangeViewPoint WHERE RangeID = ?";
    EXPECT_EQ(field(vp, {lamps}, "vpx"), "4.5");
    EXPECT_EQ(field(vp, {lamps}, "vpy"), "-2");  // the value before the bad entry
    click(w, "cmdImageSettings");
    leave("txtLimgY", "600");
    click(w, "cmdImageSettings");
    // The settings were stored twice, and the second time changed the existing row instead of
    // adding another.
    EXPECT_EQ(rows("SELECT * FROM tblRangeImgSize WHERE RangeID = ?", {lamps}), 1);
    // The entered 100.5 is stored as 100, its even neighbour.
    EXPECT_EQ(field("SELECT * FROM tblRangeImgSize WHERE RangeID = ?", {lamps}, "Ssx"), "100");
    EXPECT_EQ(field("SELECT * FROM tblRangeImgSize WHERE RangeID = ?", {lamps}, "Lsy"), "600");
    EXPECT_EQ(field("SELECT * FROM tblRangeImgSize WHERE RangeID = ?", {lamps}, "Bgc"), "3");

    addRow("tblCompDrawings", {{"RangeID", lamps}, {"ComponentID", 1}, {"Version", 1}, {"File", "c"}, {"MapFlg", 1}});
    click(w, "CmdReset");
    EXPECT_EQ(field("SELECT * FROM tblCompDrawings", {}, "MapFlg"), "0");

    // View Model opens the highlighted item's model and sets its view.
    clientWaits();
    in<QListWidget>(w, "lstProducts").setCurrentRow(0);
    paths::writeFileAtomically("C:\\Cat\\Lamps\\AcadR13\\00_1Az.dwg", "model");
    click(w, "cmdView");
    // Checked before the event loop runs again, so the command is still in the link state and the
    // view point still waits in the queue.
    EXPECT_EQ(core::cadLink().CadCommand, code::OpenModel);
    EXPECT_EQ(queue(), Codes{code::SetRenderViewPoint});
    EXPECT_EQ(core::cadLink().CadModelProductID, itemId);
    EXPECT_EQ(core::cadLink().CadDrawingFile, "C:\\Cat\\Lamps\\AcadR13\\00_1Az.dwg");
    ASSERT_TRUE(spinUntil([&] { return pending->done(); }));
    // What the client receives is OpenDrawing, not the OpenModel noted in the link state; the file
    // to open was set there on the click.
    EXPECT_EQ(codeOf(*pending), code::OpenDrawing);
    EXPECT_TRUE(in(w, "cmdRenderAll").isHidden());
    EXPECT_FALSE(in(w, "cmdView").isHidden());
    // This request has been answered, so it is dropped here; the destructor would otherwise
    // release a wait that is already over.
    pending.reset();
}

}  // namespace
}  // namespace orv::cad
