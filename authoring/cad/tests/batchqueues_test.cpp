/*
 * Tests how the batch functions fill the CAD link's command queue and start it. The fixture puts
 * the link in the waiting state with one current item, a test calls a queue function, and the
 * checks read back the slots, the drawing file, the next command and the waiting flag. That state
 * is program-wide, shared with the code under test, so repeated calls in a test see what earlier
 * ones left. Disk folders, the recorded button names and the prompter's messages show the side
 * effects and the failures.
 */
#include "authoring/cad/batchqueues.h"

#include "authoring/cad/cadcodes.h"
#include "authoring/core/appstate.h"
#include "authoring/keywords/tests/catalogue.h"

namespace orv::cad {
namespace {

using Texts = std::vector<std::string>;
using Codes = std::vector<int>;

// Supplies the zoom as text, so a test can also give one that does not parse, and records the
// button names in call order instead of touching real windows.
class BatchWindow : public BatchQueueWindow {
public:
    std::string zoom = "1.5";
    Texts shown;
    std::string ZoomText() override { return zoom; }
    void HideCadButtonsShowing(const char* button) override { shown.emplace_back(button); }
};

// Item "00_1A" of category "Lamps" (C:\Cat\Lamps) with a waiting request.
class BatchQueues : public orv::testing::CatalogueDbTest {
protected:
    BatchQueues()
    {
        paths::createDirectory("C:\\Cat\\Lamps");
        paths::createDirectory("C:\\Cat\\Lamps\\AcadR13");
        lamps = category("Lamps", "01");
        itemId = item(lamps, "1A");
        core::appState().CurrentItem.ItemProductID = itemId;
        core::appState().CurrentItem.ItemDbName = "00_1A";
        categories::CurrentRange().CurrentRangePath = "C:\\Cat\\Lamps";
        // A successful queue call ends this wait by setting CadWaiting to 0, so a value still at 1
        // afterwards shows that nothing was started.
        core::cadLink().CadWaiting = 1;
        core::cadLink().CadCommand = code::Waiting;
    }
    // The report is opened by path alone and not tied to the window, so it is closed here; a test
    // that opened one would otherwise leave it open for the next.
    ~BatchQueues() override { CloseBatchReport(); }

    // The active queue's slots, or {} when none is active.
    Codes queue()
    {
        const core::CadLinkState& link = core::cadLink();
        if (link.CadQueueActive == 0)
            return {};
        // CadQueueLast is the index of the last used slot, not a count, hence the + 1: for {19,
        // 20} it is 1 and two slots are copied.
        return Codes(link.CadCommandQueue.begin(), link.CadCommandQueue.begin() + link.CadQueueLast + 1);
    }
    void insertRow(std::int32_t product, int part)
    {
        addRow("tblAutodesk", {{"ProductID", product}, {"PartID", part}, {"FileName", "c.dwg"}});
    }

    BatchWindow window;
    std::int32_t lamps = 0, itemId = 0;
};

TEST_F(BatchQueues, ModelMapCheckByModelFileAndInsertRows)
{
    struct Row { const char* what; bool model; bool inserts; Codes want; };
    const Row rows[] = {
        {"neither", false, false, {}},
        {"model only", true, false, {19, 20}},
        {"inserts only", false, true, {2000, 21, 20, 2001}},
        {"both", true, true, {19, 20, 2000, 21, 20, 2001}},
    };
    const std::string model = "C:\\Cat\\Lamps\\AcadR13\\00_1Az.dwg";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        core::CadLinkState& link = core::cadLink();
        link.CadQueueActive = 0;
        // A position other than 0, so that the check below proves the call rewinds the queue, even
        // when it queues nothing.
        link.CadQueuePos = 3;
        // A row that queued something leaves CadWaiting at 0 and CadCommand at StartQueue, so both
        // are put back before the next row.
        link.CadWaiting = 1;
        link.CadCommand = code::Waiting;
        if (r.model)
            paths::writeFileAtomically(model, "m");
        else if (paths::exists(model))
            paths::deleteFile(model);
        if (r.inserts)
            insertRow(itemId, 1);
        QueueModelMapCheck();
        EXPECT_EQ(queue(), r.want);
        EXPECT_EQ(link.CadQueuePos, 0);
        // The drawing file is set and the insert recordset opened in all four rows, also when
        // neither leads to a queue.
        EXPECT_EQ(link.CadDrawingFile, model);
        EXPECT_TRUE(link.CadInsertRs.isOpen());
        EXPECT_EQ(link.CadWaiting, r.want.empty() ? 1 : 0);
        EXPECT_EQ(link.CadCommand, r.want.empty() ? code::Waiting : code::StartQueue);
        link.CadInsertRs.close();
        // Empties the table so that the next row starts without inserts; the link's own recordset
        // is closed first.
        auto rs = db.openRecordset("tblAutodesk");
        for (; !rs.eof(); rs.moveNext())
            rs.deleteRecord();
    }
}

TEST_F(BatchQueues, MapAllInsertsWalksTheWholeCatalogue)
{
    QueueMapAllInserts();
    EXPECT_EQ(queue(), Codes{});
    EXPECT_EQ(core::cadLink().CadWaiting, 1);
    insertRow(itemId, 1);
    // A second product id, not the current item's: the count of 2 below shows that the walk is not
    // limited to the current item.
    insertRow(itemId + 50, 1);
    QueueMapAllInserts();
    EXPECT_EQ(queue(), (Codes{2000, 21, 20, 2001}));
    EXPECT_EQ(core::cadLink().CadCommand, code::StartQueue);
    EXPECT_EQ(core::cadLink().CadInsertRs.recordCount(), 2);
}

TEST_F(BatchQueues, CopiesAndSlidesReplaceTheOldOutput)
{
    QueueBatchR12Copy(window);
    // A single step goes with OpenDrawing as the command, where the map checks above use
    // StartQueue.
    EXPECT_EQ(queue(), Codes{27});
    EXPECT_EQ(core::cadLink().CadDrawingFile, "C:\\Cat\\Lamps\\acadr13\\00_1A.dwg");
    EXPECT_EQ(core::cadLink().CadCommand, code::OpenDrawing);
    EXPECT_EQ(core::cadLink().CadWaiting, 0);
    const std::string copy = "C:\\Cat\\Lamps\\acadr12\\00_1A.dwg";
    paths::writeFileAtomically(copy, "r12");  // as the client writes it
    QueueBatchR12Copy(window);
    EXPECT_FALSE(paths::exists(copy));

    // The zoom text must arrive in ItemZoom as a number, here 0.75.
    window.zoom = "0.75";
    paths::createDirectory("C:\\Cat\\Lamps\\ACADSLD");
    paths::writeFileAtomically("C:\\Cat\\Lamps\\ACADSLD\\00_1A.sld", "old");
    QueueBatchSlide(window);
    EXPECT_EQ(queue(), Codes{28});
    EXPECT_EQ(core::appState().CurrentItem.ItemZoom, 0.75);
    EXPECT_FALSE(paths::exists("C:\\Cat\\Lamps\\acadSld\\00_1A.sld"));
    // One entry for each of the two R12 copies and one for the slide.
    EXPECT_EQ(window.shown, (Texts{"cmdDwgImg", "cmdDwgImg", "cmdDwgImg"}));
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

// A folder that cannot be prepared, or a zoom that is no number, starts
// nothing: the wait goes on with the buttons as they were.
TEST_F(BatchQueues, FailedPreparationStartsNothing)
{
    paths::createDirectories("C:\\Cat\\Lamps\\acadr12\\00_1A.dwg");  // a folder where the old copy goes
    QueueBatchR12Copy(window);
    window.zoom = "wide";
    QueueBatchSlide(window);
    // Stops the test here if a message is absent, because the next lines index both.
    ASSERT_EQ(prompter.messageTexts().size(), 2u);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // error text after it free.
    EXPECT_EQ(prompter.messageTexts()[0].rfind("QueueBatchR12Copy Error ", 0), 0u) << prompter.transcript();
    EXPECT_EQ(prompter.messageTexts()[1].rfind("QueueBatchSlide Error ", 0), 0u) << prompter.transcript();
    EXPECT_EQ(queue(), Codes{});
    EXPECT_EQ(core::cadLink().CadWaiting, 1);
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(BatchQueues, ReportLinesAndRenderQueues)
{
    const std::string report = "C:\\Cat\\Blocks.txt";
    OpenBatchReport(report);
    QueueBatchZeroBasePoints(window);  // the drawing does not exist: the line is written all the same
    EXPECT_EQ(queue(), (Codes{42, 20}));
    QueueBatchCheckAppids(window);
    // Each call appends an empty line and the drawing's path, so two calls give two such pairs.
    EXPECT_EQ(paths::readFile(report), "\r\nC:\\Cat\\Lamps\\acadr13\\00_1A.dwg\r\n\r\nC:\\Cat\\Lamps\\acadr13\\00_1A.dwg\r\n");
    EXPECT_EQ(window.shown, (Texts{"cmdBasePoint", "cmdBasePoint"}));

    // Drive and folder from which the path of the lights drawing, C:\Sys\Lights.dwg, is built.
    core::appState().RegPaths.RegDbDrive = "C";
    core::appState().RegPaths.RegDbPath = "Sys";
    QueueBatchRenderSmall(window);
    EXPECT_EQ(queue(), (Codes{3000, 3}));
    EXPECT_EQ(core::cadLink().CadDrawingFile, "C:\\Sys\\Lights.dwg");
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\Lamps\\small"));
    QueueBatchRenderLarge(window);
    EXPECT_EQ(queue(), (Codes{3000, 4}));
    EXPECT_TRUE(paths::isDirectory("C:\\Cat\\Lamps\\large"));
    // The render calls add nothing to the report: it still holds two entries of 4 line-end bytes
    // and a 30-byte path, 68 bytes together.
    EXPECT_EQ(paths::readFile(report).size(), 2 * (4 + std::string("C:\\Cat\\Lamps\\acadr13\\00_1A.dwg").size()));
}

}  // namespace
}  // namespace orv::cad
