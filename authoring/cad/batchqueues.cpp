/*
 * Starts CAD work on catalogue drawings by writing command codes into the shared link state and
 * then releasing the CAD wait. Most entry points give runBatch() a list of codes, the choice of
 * drawing and a button name, some with a step that prepares folders first. The two mapping
 * functions open tblAutodesk into the link state and release the wait with StartQueue instead of
 * OpenDrawing. Batches that ask for it also add their drawing's path to a report file, if one is
 * open.
 */
#include "authoring/cad/batchqueues.h"

#include <initializer_list>
#include <optional>
#include <vector>

#include "authoring/cad/cadcodes.h"
#include "authoring/cad/commandpump.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "platform/dao/value.h"
#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

namespace {

std::optional<std::string>& reportPath()
{
    // Built on the first call, so it does not depend on the order in which source files are
    // initialised. No value means no report is open.
    static std::optional<std::string> path;
    return path;
}

// The queue from slot 0, drained from its first slot.
void loadQueue(std::initializer_list<std::int16_t> codes)
{
    core::CadLinkState& link = core::cadLink();
    int i = 0;
    for (const std::int16_t c : codes)
        link.CadCommandQueue[static_cast<std::size_t>(i++)] = c;
    // This is the index of the last code, not the count: two codes fill slots 0 and 1 and give 1.
    // Codes left in later slots by a longer queue lie beyond it. The list has to fit the queue's
    // slots, as nothing here checks it.
    link.CadQueueLast = static_cast<std::int16_t>(i - 1);
    link.CadQueuePos = 0;
    link.CadQueueActive = -1;
}

std::string itemFolder(const char* name)
{
    return categories::CurrentRange().CurrentRangePath + "\\" + name;
}

std::string itemDrawing()
{
    return itemFolder("acadr13") + "\\" + core::appState().CurrentItem.ItemDbName + ".dwg";
}

std::string lightsDrawing()
{
    const core::RegistryPaths& reg = core::appState().RegPaths;
    // The drive comes without its colon and the path without outer backslashes: "C" and "data"
    // give "C:\data\Lights.dwg".
    return reg.RegDbDrive + ":\\" + reg.RegDbPath + "\\Lights.dwg";
}

void makeFolder(const char* name)
{
    const std::string folder = itemFolder(name);
    if (!paths::exists(folder))
        paths::createDirectory(folder);
}

void deleteOld(const char* folder, const char* extension)
{
    // Removes the item's earlier output, so a file found there later comes from the new run.
    const std::string file = itemFolder(folder) + "\\" + core::appState().CurrentItem.ItemDbName + extension;
    if (paths::exists(file))
        paths::deleteFile(file);
}

// Owns nothing: queue refers to an array that lasts only as long as the call the Batch is written
// in, so a Batch must not be kept.
struct Batch {
    const char* name;
    std::initializer_list<std::int16_t> queue;
    bool lights;      // the lights drawing, else the item's drawing
    bool report;      // a report line for the drawing
    const char* button;
};

// Prepares, then starts the queue: prepare runs first so that a failure
// starts nothing.
template <class Prepare>
void runBatch(BatchQueueWindow& window, const Batch& b, Prepare prepare)
{
    try {
        prepare();
    } catch (const std::exception& e) {
        // The box is the only sign of a failed preparation, as nothing is returned. Exceptions
        // thrown after this block go on to the caller.
        ui::msgBox(std::string(b.name) + " Error " + describedError(e));
        return;
    }
    core::CadLinkState& link = core::cadLink();
    loadQueue(b.queue);
    link.CadDrawingFile = b.lights ? lightsDrawing() : itemDrawing();
    // Has to follow the assignment of CadDrawingFile, whose path it prints.
    if (b.report)
        PrintBatchReport("\r\n" + link.CadDrawingFile + "\r\n");
    window.HideCadButtonsShowing(b.button);
    // Released last, when the queue and the drawing's path are in place for whatever was waiting.
    core::ReleaseCadWait(code::OpenDrawing);
}

void runBatch(BatchQueueWindow& window, const Batch& b)
{
    runBatch(window, b, [] {});
}

// For a queue whose slots are already filled; loadQueue() would start again at slot 0 and
// overwrite them.
void startMapQueue()
{
    core::CadLinkState& link = core::cadLink();
    link.CadQueueActive = -1;
    core::ReleaseCadWait(code::StartQueue);
}

}  // namespace

void OpenBatchReport(const std::string& path)
{
    // Replaces any earlier content of the file. If the write throws, the path and the flag stay as
    // they were.
    paths::writeFileAtomically(path, "");
    reportPath() = path;
    core::globals().BatchReportOpen = -1;
}

void CloseBatchReport()
{
    reportPath().reset();
    core::globals().BatchReportOpen = 0;
}

bool BatchReportIsOpen()
{
    // The flag is cleared with the rest of the program's state.
    return reportPath().has_value() && core::globals().BatchReportOpen != 0;
}

void PrintBatchReport(const std::string& text)
{
    if (!BatchReportIsOpen())
        return;
    const std::string& path = *reportPath();
    // The whole file is read and written again for each text, and a file that has gone missing
    // starts empty. Only the new text is converted to code page 1252; the bytes read back are
    // already in it.
    std::string content = paths::isFile(path) ? paths::readFile(path) : std::string();
    content += text::toCp1252(text);
    paths::writeFileAtomically(path, content);
}

void QueueBatchSmallImage(BatchQueueWindow& window)
{
    runBatch(window, {"QueueBatchSmallImage", {code::SmallImageFromDrawing}, false, false, "cmdDwgImg"});
}

void QueueBatchLargeImage(BatchQueueWindow& window)
{
    runBatch(window, {"QueueBatchLargeImage", {code::LargeImageFromDrawing}, false, false, "cmdDwgImg"});
}

void QueueBatchR12Copy(BatchQueueWindow& window)
{
    runBatch(window, {"QueueBatchR12Copy", {code::SaveR12}, false, false, "cmdDwgImg"}, [] {
        makeFolder("acadr12");
        deleteOld("acadr12", ".dwg");
    });
}

void QueueBatchSlide(BatchQueueWindow& window)
{
    runBatch(window, {"QueueBatchSlide", {code::MakeSlide}, false, false, "cmdDwgImg"}, [&] {
        // Read inside the preparation, so an exception here ends in the error box and the queue is
        // not started.
        core::appState().CurrentItem.ItemZoom = dao::Value(window.ZoomText()).toDouble();
        makeFolder("acadSld");
        deleteOld("acadSld", ".sld");
    });
}

void QueueBatchZeroBasePoints(BatchQueueWindow& window)
{
    // SaveDrawing has to come second; saved first, the file would lack the changed base points.
    runBatch(window, {"QueueBatchZeroBasePoints", {code::ZeroBasePoints, code::SaveDrawing}, false, true,
                      "cmdBasePoint"});
}

void QueueBatchCheckAppids(BatchQueueWindow& window)
{
    // A listing code alone, with no SaveDrawing after it; the report flag puts the drawing's path
    // into the report before the queue starts.
    runBatch(window, {"QueueBatchCheckAppids", {code::ListAppIds}, false, true, "cmdBasePoint"});
}

void QueueBatchListDimStyles(BatchQueueWindow& window)
{
    runBatch(window, {"QueueBatchListDimStyles", {code::ListDimStyles}, false, true, "cmdBasePoint"});
}

void QueueBatchDeleteXdata(BatchQueueWindow& window)
{
    runBatch(window,
             {"QueueBatchDeleteXdata", {code::DeleteXdata, code::SaveDrawing}, false, true, "cmdBasePoint"});
}

void QueueBatch3dsExport(BatchQueueWindow& window)
{
    // Works on the lights drawing, with PrepareInserts queued ahead of the export. Only the folder
    // is made ready; an earlier output file is not deleted here, unlike for the slide and the R12
    // copy.
    runBatch(window, {"QueueBatch3dsExport", {code::PrepareInserts, code::Export3ds}, true, false, "cmdExport"},
             [] { makeFolder("3dsFiles"); });
}

void QueueBatchRenderSmall(BatchQueueWindow& window)
{
    runBatch(window,
             {"QueueBatchRenderSmall", {code::PrepareInserts, code::RenderSmall}, true, false, "cmdRenderSelected"},
             [] { makeFolder("small"); });
}

void QueueBatchRenderLarge(BatchQueueWindow& window)
{
    runBatch(window,
             {"QueueBatchRenderLarge", {code::PrepareInserts, code::RenderLarge}, true, false, "cmdRenderSelected"},
             [] { makeFolder("large"); });
}

void QueueModelMapCheck()
{
    core::CadLinkState& link = core::cadLink();
    const core::ItemState& item = core::appState().CurrentItem;
    link.CadQueuePos = 0;
    // An item "lamp" gives "lampz.dwg". The folder is spelt "acadr13" in itemDrawing(), which
    // Windows takes as the same one.
    link.CadDrawingFile = itemFolder("AcadR13") + "\\" + item.ItemDbName + "z.dwg";
    // The next free slot. With a model file and component rows, the codes fill slots 0 to 5 and
    // CadQueueLast is 5; with rows alone, slots 0 to 3; with the file alone, 0 and 1. With neither
    // it stays 0 and nothing is started.
    int next = 0;
    if (paths::isFile(link.CadDrawingFile)) {
        link.CadCommandQueue[0] = code::MapModel;
        link.CadCommandQueue[1] = code::SaveDrawing;
        link.CadQueueLast = 1;
        next = 2;
    }
    // Kept in the link state and not in a local, so it is still open for the queued walk codes
    // after this function returns.
    link.CadInsertRs =
        core::catDb().openRecordset("SELECT * FROM tblAutodesk WHERE ProductID = ?", {dao::Value(item.ItemProductID)});
    if (!link.CadInsertRs.eof()) {
        for (const std::int16_t c : {code::MapWalkFirst, code::MapComponent, code::SaveDrawing, code::MapWalkNext})
            link.CadCommandQueue[static_cast<std::size_t>(next++)] = c;
        link.CadQueueLast = static_cast<std::int16_t>(next - 1);
    }
    if (next > 0)
        startMapQueue();
}

void QueueMapAllInserts()
{
    core::CadLinkState& link = core::cadLink();
    link.CadInsertRs = core::catDb().openRecordset("tblAutodesk", dao::RecordsetType::Snapshot);
    // An empty table leaves the queue untouched and the wait unreleased.
    if (link.CadInsertRs.eof())
        return;
    // loadQueue() also sets the active flag, so only the release remains. CadDrawingFile is not
    // set here and keeps its earlier value.
    loadQueue({code::MapWalkFirst, code::MapComponent, code::SaveDrawing, code::MapWalkNext});
    core::ReleaseCadWait(code::StartQueue);
}

}  // namespace orv::cad
