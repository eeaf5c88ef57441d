/*
 * Works out the next command for the CAD client. GetInsertStart and GetInsertResume act on the
 * shared CadLinkState and return either a code to carry out or the word to wait; pump() runs the
 * queue's internal steps in between. Position, active flag and insert phase stay in that state
 * from one request to the next, so a queue is worked off over several requests. The map walk
 * steers the queue position while it goes through CadInsertRs, and CheckMap settles whether the
 * model may be written. Failures are mostly shown in a box and turned into a return value.
 */
#include "authoring/cad/commandpump.h"
#include "authoring/cad/insertrecords.h"
#include "authoring/cad/batchqueues.h"
#include "authoring/cad/membertraps.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <stdexcept>

#include "authoring/cad/cadcodes.h"
#include "authoring/cad/cadlookups.h"
#include "authoring/cad/mapwalk.h"
#include "authoring/cad/productimage.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/goneowner.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

// Fallback for a host without the Apply To Drawing window: the current item's name stands in for
// the label.
std::string CadLinkHost::Lbl_Auto_ID()
{
    return core::appState().CurrentItem.ItemDbName;
}

// Adds the line end itself, so Bname comes without one.
void CadLinkHost::ReportBlock(const std::string& Bname)
{
    PrintBatchReport(Bname + "\r\n");
}

void CadLinkHost::SetUpInsert()
{
    cad::SetUpInsert();
}

std::string CadLinkHost::MainWindowControlText(const std::string& name)
{
    // A host that offers no window controls refuses with a numbered error, which errorText later
    // turns into words and number.
    throw LinkError(730, "Control '" + name + "' not found");
}

double CadLinkHost::LinePointFromUser(const std::string&, double, double, double)
{
    throw LinkError(445, "Object doesn't support this action");
}

namespace {

// A queue index outside the queue: the classic "Subscript out of range".
class QueueIndexError : public std::out_of_range {
public:
    // A type of its own lets errorText recognise it and report number 9.
    QueueIndexError() : std::out_of_range("Subscript out of range") {}
};

// Returns a reference into the queue itself. The test comes before the cast because an index of -1
// would turn into a huge unsigned one.
std::int16_t& slot(core::CadLinkState& link, int index)
{
    if (index < 0 || index >= core::CadQueueSize)
        throw QueueIndexError();
    return link.CadCommandQueue[static_cast<std::size_t>(index)];
}

std::string described(const std::exception& e)
{
    return describedError(e);
}

// BOF and EOF are both true only in an empty recordset. One that has been walked to its end still
// counts as having records, and a closed one is never asked for its position.
bool hasRecords(const dao::Recordset& rs)
{
    return rs.isOpen() && !(rs.bof() && rs.eof());
}

// A path that cannot be tested counts as absent, so callers go on to their next choice instead of
// failing.
bool fileExists(const std::string& path)
{
    try {
        return !path.empty() && paths::isFile(path);
    } catch (const std::exception&) {
        return false;
    }
}

// Step 4: the queue's internal steps.
void queueStep(CadLinkHost& host, core::CadLinkState& link)
{
    // Internal steps wait while an insert phase is open; pump() has to close that phase first.
    if (link.CadQueueActive == 0 || link.CadInsertPhase != 0)
        return;
    const std::int16_t c = slot(link, link.CadQueuePos);
    if (c == code::MapWalkFirst) {
        SetUpFirst();
    } else if (c == code::MapWalkNext) {
        SetUpNext();
    } else if (c == code::PrepareInserts) {
        // Phase 1 and InsertsReady make pump() answer at once. The position already points past
        // this step, so the next request clears the phase and goes on with the following code
        // instead of preparing the inserts again.
        SetUpModelDrawing(core::appState().CurrentItem.ItemDbName);
        link.CadInsertPhase = 1;
        link.CadCommand = code::InsertsReady;
        ++link.CadQueuePos;
        host.SetUpInsert();
    } else if (c == code::BatchRenderItem) {
        host.BatchItem();
    } else if (std::find(std::begin(code::BatchCommands), std::end(code::BatchCommands), c) !=
               std::end(code::BatchCommands)) {
        host.AcadCmdDo();
    }
}

// Steps 4-8, from step 4 on.
PumpAnswer pump(CadLinkHost& host, core::CadLinkState& link)
{
    for (;;) {
        // Taken before the step runs, to tell below whether it did anything.
        const std::int16_t posBefore = link.CadQueuePos;
        const std::int16_t activeBefore = link.CadQueueActive;
        const std::int16_t commandBefore = link.CadCommand;
        queueStep(host, link);
        // The step that set one of these commands has already moved the queue on, so the code goes
        // out without advancing again.
        if (link.CadCommand == code::OpenDrawing || link.CadCommand == code::InsertsReady)
            return {false, link.CadCommand};

        // Phase 1 means the client has just been given a drawing or inserts; that is closed
        // further down before another code is taken.
        if (link.CadQueueActive != 0 && link.CadInsertPhase != 1) {
            const bool passChanged = link.CadQueuePos != posBefore || link.CadQueueActive != activeBefore ||
                                     link.CadCommand != commandBefore;
            const std::int16_t next = slot(link, link.CadQueuePos);
            if (next > code::LastClientCode) {
                // An internal code comes round again only if this pass changed something. Without
                // that condition a code that no step handles would loop forever.
                if (passChanged) {
                    link.CadCommand = next;
                    continue;
                }
                // Nobody handles this queued code: the queue ends here.
                link.CadQueueActive = 0;
            } else {
                link.CadCommand = next;
                // The last code is still sent, and the queue is switched off with it. With
                // CadQueueLast at 2, positions 0, 1 and 2 give three answers, and the request
                // after them finds the queue inactive.
                if (link.CadQueuePos < link.CadQueueLast)
                    ++link.CadQueuePos;
                else
                    link.CadQueueActive = 0;
                return {false, link.CadCommand};
            }
        }

        if (link.CadInsertPhase == 1) {
            link.CadInsertPhase = 0;
            // With a queue still running, its next step decides the answer; ModelOpened is for a
            // drawing opened outside a queue.
            if (link.CadQueueActive != 0)
                continue;
            link.CadCommand = code::ModelOpened;
            return {false, link.CadCommand};
        }
        // Phase 2 is set by OpenModel for an item made up of inserted products alone: an empty
        // drawing was opened first, and now the products are to be placed in it.
        if (link.CadInsertPhase == 2) {
            link.CadInsertPhase = 0;
            if (hasRecords(link.CadInsertedProductsRs)) {
                link.CadCommand = code::PlaceInsertedItems;
                return {false, link.CadCommand};
            }
        }

        // Before the author can act, every mark of the walk is written.
        EndMapWalk();
        link.CadWaiting = 1;
        host.ShowCadButtons();
        return {true, 0};
    }
}

// Step 10.
PumpAnswer answer(CadLinkHost& host, PumpAnswer a)
{
    // Both entry points pass their answers through here, so the file load step accompanies
    // OpenDrawing whichever way the code was chosen. It runs inside their try blocks, so its
    // failure ends in failed().
    if (!a.waits && a.code == code::OpenDrawing)
        host.DoFileLoad();
    return a;
}

// The queue ends with the failure: left active it would fail the same way
// at every later request.
PumpAnswer failed(CadLinkHost& host, const std::exception& e)
{
    ui::msgBox("GetInsert error " + described(e));
    core::cadLink().CadQueueActive = 0;
    try {
        EndMapWalk();
    } catch (const std::exception&) {
        // One failure is reported per request; marks that cannot be written
        // leave their drawings to the next walk.
    }
    host.ShowApplyExit();
    // The client gets code 0 and is not told to wait.
    return {false, 0};
}

}  // namespace

std::string describedError(const std::exception& e)
{
    // Joined puts the number straight after the text, as in "Subscript out of range9".
    return errorText(e, ErrorForm::Joined);
}

namespace {

// What a member's refused row is, by its table, for the refusal's words.
std::string_view refusedRowWord(std::string_view table)
{
    static constexpr std::pair<std::string_view, std::string_view> Words[] = {
        {"tblModelPoints", "snap point"},
        {"tblModelLines", "snap line"},
        {"tblModelOrient", "orientation point"},
        {"tblAutodesk", "insert record"},
        {"tblInsertedProducts", "inserted item"},
        {"tblProdImage", "image record"},
        {"tblProductViewPoint", "view point"},
        {"tblRangeViewPoint", "view point"},
        {"tblProductZoom", "zoom"},
        {"tblRangeZoom", "zoom"},
        {"tblProductImgSize", "image size"},
        {"tblRangeImgSize", "image size"},
        {"tblCompDrawings", "component drawing"},
        {"tblOriginalDrawing", "drawing"},
    };
    // A table not listed gives the general word "record", so a new table still yields a readable
    // refusal.
    for (const auto& [name, word] : Words)
        if (name == table)
            return word;
    return "record";
}

}  // namespace

namespace {

std::function<bool(const std::string&)>& refusalTaker()
{
    // Built on first use, so a taker can be set however early. There is one for the whole program,
    // and a later one replaces it; an empty function removes it.
    static std::function<bool(const std::string&)> taker;
    return taker;
}

}  // namespace

void setRefusalTaker(std::function<bool(const std::string& box)> taker)
{
    refusalTaker() = std::move(taker);
}

// Shows a member's failure, the prefix followed by the error text. When the owner is gone, the
// taker is offered the box first, and a message box appears only if it declines or none is set.
// The category notice follows in either case.
void memberFailureBox(std::string_view prefix, const std::exception& e, ErrorForm form)
{
    const std::string box = std::string(prefix) + errorText(e, form);
    const auto* gone = dynamic_cast<const core::OwnerGone*>(&e);
    // The middle test keeps an empty std::function from being called, which would throw.
    if (!gone || !refusalTaker() || !refusalTaker()(box))
        ui::msgBox(box);
    if (gone)
        categories::TellCategoryGone(*gone);
}

std::string errorText(const std::exception& e, ErrorForm form)
{
    // Tested first because a vanished owner has its own wording. Its number appears in the
    // NumberFirst form alone; the other forms give just the words.
    if (const auto* gone = dynamic_cast<const core::OwnerGone*>(&e)) {
        const std::string words = categories::ShownOwner(*gone).refusal(refusedRowWord(gone->table()));
        return form == ErrorForm::NumberFirst ? std::to_string(gone->number()) + " " + words : words;
    }
    core::ErrorInfo info;
    // Being a std::out_of_range, this error carries no number, so 9 is supplied here. A LinkError
    // brings its own, and the rest go to errorInfoOf.
    if (dynamic_cast<const QueueIndexError*>(&e))
        info = {9, e.what()};
    else if (const auto* numbered = dynamic_cast<const LinkError*>(&e))
        info = {numbered->number, numbered->description};
    else
        info = core::errorInfoOf(e);
    switch (form) {
    case ErrorForm::Joined: return info.description + std::to_string(info.number);
    case ErrorForm::Spaced: return info.descriptionFirst();
    case ErrorForm::NumberFirst: return info.numberFirst();
    case ErrorForm::Description: break;
    }
    return info.description;
}

PumpAnswer GetInsertStart(CadLinkHost& host)
{
    core::CadLinkState& link = core::cadLink();
    try {
        // Clears the command of the previous request. An OpenDrawing left standing would make
        // pump() return it a second time.
        link.CadCommand = code::Waiting;
        link.CadWaiting = 1;
        if (link.StartUpPending == 1) {
            host.StartUp();
            // Cleared after StartUp() has returned, so a start-up that throws is tried again at
            // the next request.
            link.StartUpPending = 0;
        }
        // Without a version nothing is taken from the queue, so its steps are still there for a
        // later request.
        if (link.AcadVersion == 0) {
            link.CadCommand = code::NoVersion;
            return answer(host, {false, link.CadCommand});
        }
        return answer(host, pump(host, link));
    } catch (const std::exception& e) {
        return failed(host, e);
    }
}

PumpAnswer GetInsertResume(CadLinkHost& host)
{
    core::CadLinkState& link = core::cadLink();
    try {
        // The command found here decides the answer. StartQueue enters the pump, two commands are
        // resolved from the item's data, and any other goes back unchanged.
        switch (link.CadCommand) {
        case code::StartQueue:
            return answer(host, pump(host, link));
        case code::OpenModel: {
            link.CadInsertPhase = 1;
            // Opened before the choice below, which tests it, and kept in the link state because
            // later requests use it for phase 2 and for InsertItemAsComponent.
            link.CadInsertedProductsRs = core::catDb().openRecordset(
                "SELECT * FROM tblInsertedProducts WHERE ProductID = ?",
                {dao::Value(core::appState().CurrentItem.ItemProductID)});
            // The order sets the preference: an existing drawing file, then insert records, then
            // inserted products. The last two clear the path, so a name whose file is gone does
            // not linger. Phase stays 1 for the first two, which leads to ModelOpened or back into
            // the queue, and becomes 2 for products.
            if (fileExists(link.CadDrawingFile)) {
                link.CadCommand = code::OpenDrawing;
            } else if (hasRecords(link.CadInsertRs)) {
                link.CadDrawingFile.clear();
                link.CadCommand = code::OpenDrawing;
            } else if (hasRecords(link.CadInsertedProductsRs)) {
                link.CadDrawingFile.clear();
                link.CadCommand = code::OpenDrawing;
                link.CadInsertPhase = 2;
            } else {
                ui::msgBox("No Drawings Or Components Made or Inserted into This Item");
                link.CadCommand = code::NothingToDo;
                // No drawing will be opened, so the phase set above is taken back; otherwise the
                // next request would report one.
                link.CadInsertPhase = 0;
            }
            break;
        }
        case code::InsertItemAsComponent:
            if (!link.CadDrawingFile.empty()) {
                ui::msgBox("File as Part of inserted Item Not Supported Yet");
                link.CadCommand = code::NothingToDo;
            } else if (hasRecords(link.CadInsertRs)) {
                link.CadCommand = code::PlaceComponentInserts;
            } else if (hasRecords(link.CadInsertedProductsRs)) {
                link.CadCommand = code::PlaceComponentItems;
                link.CadInsertPhase = 0;
            } else {
                ui::msgBox("Lost File " + link.CadDrawingFile);
                link.CadCommand = code::NothingToDo;
            }
            break;
        default:
            break;
        }
        return answer(host, {false, link.CadCommand});
    } catch (const std::exception& e) {
        return failed(host, e);
    }
}

// ---------------------------------------------------------------------------
// The map walk

std::int16_t mapcheck()
{
    // Looks from the current record onward for a drawing not yet mapped. Returns 0 with the cursor
    // left on it and its path in CadDrawingFile, or -1 when none is left, the recordset is closed
    // or an error was shown.
    core::CadLinkState& link = core::cadLink();
    try {
        dao::Recordset& inserts = link.CadInsertRs;
        if (!inserts.isOpen())
            return -1;
        while (!inserts.eof()) {
            const std::string file = inserts.field("FileName").toText();
            const std::optional<WalkDrawing> drawing = FindWalkDrawing(file);
            if (!drawing) {
                ui::msgBox("mapcheck Lost Component record " + file);
                // A record without its component is reported and passed over; without this step
                // the loop would stay on it forever.
                inserts.moveNext();
                continue;
            }
            link.CadDrawingFile = WalkDrawingPath(file, *drawing);
            if (!drawing->mapped) {
                // Marked when handed out, before the client has opened it. The cursor stays here
                // because SetUpNext does the moving on.
                MarkWalkDrawing(file);
                if (link.CadApplyFormActive == 0)
                    LoadCadProduct(inserts.field("ProductID").toInt());
                return 0;
            }
            inserts.moveNext();
        }
        EndMapWalk();
        return -1;
    } catch (const std::exception& e) {
        ui::msgBox("mapcheck Error " + described(e));
        // Same result as a finished walk, so SetUpFirst carries on behind the walk's closing step.
        return -1;
    }
}

void SetUpFirst()
{
    core::CadLinkState& link = core::cadLink();
    try {
        if (mapcheck() == 0) {
            // The position moves to the first step of the walk's body, and OpenDrawing makes
            // pump() answer straight away.
            ++link.CadQueuePos;
            link.CadCommand = code::OpenDrawing;
            return;
        }
        // Nothing to map, so the whole body is skipped. With the opening step at 0 and MapWalkNext
        // at 3, the position becomes 4, or the queue ends if 3 was its last step.
        for (int i = link.CadQueuePos; i <= link.CadQueueLast; ++i) {
            if (slot(link, i) == code::MapWalkNext) {
                if (i == link.CadQueueLast)
                    link.CadQueueActive = 0;
                else
                    link.CadQueuePos = static_cast<std::int16_t>(i + 1);
                return;
            }
        }
        link.CadQueueActive = 0;  // a walk without its closing step ends the queue
    } catch (const std::exception& e) {
        ui::msgBox("SetUpFirst Error " + described(e));
    }
}

void SetUpNext()
{
    core::CadLinkState& link = core::cadLink();
    try {
        dao::Recordset& inserts = link.CadInsertRs;
        if (inserts.isOpen() && !inserts.eof()) {
            // Leaves the drawing just dealt with; SetUpFirst may pass over more records that are
            // already mapped.
            inserts.moveNext();
            if (!inserts.eof()) {
                // Jumps back to the nearest opening step and runs it directly. With MapWalkFirst
                // at 1 and this step at 4, the position goes to 1, and SetUpFirst then sets it to
                // 2 if it finds a drawing.
                for (int i = link.CadQueuePos; i >= 0; --i) {
                    if (slot(link, i) == code::MapWalkFirst) {
                        link.CadQueuePos = static_cast<std::int16_t>(i);
                        SetUpFirst();
                        return;
                    }
                }
                throw QueueIndexError();
            }
        }
        // No record is left, so the queue moves past the closing step, or ends if that was the
        // last.
        if (link.CadQueuePos == link.CadQueueLast)
            link.CadQueueActive = 0;
        else
            ++link.CadQueuePos;
    } catch (const std::exception& e) {
        ui::msgBox("SetUpNext Error " + described(e));
    }
}

// ---------------------------------------------------------------------------
// The model check

bool SaveCheck(CadLinkHost& host)
{
    core::CadLinkState& link = core::cadLink();
    try {
        // Both questions come first; the clean-up then runs without a box.
        bool incomplete = false;
        bool replaceModel = false;
        // A fully mapped item raises no question and keeps the WriteModel that CheckMap set
        // beforehand.
        if (!host.IsMapped()) {
            if (ui::msgBox("TestNot All Components Mapped; Save Anyway", ui::mb::OKCancel) == ui::Answer::OK) {
                link.CadCommand = code::WriteModel;
                incomplete = true;
            } else {
                link.CadCommand = code::ModelCancelled;
            }
        }
        std::string model;
        // Skipped after a cancel, so the author is not asked about replacing a model that will not
        // be written.
        if (link.CadCommand == code::WriteModel) {
            // For the label CH100 the file is CH100z.dwg in the range's Acadr13 folder.
            model = categories::CurrentRange().CurrentRangePath + "\\Acadr13\\" + host.Lbl_Auto_ID() + "z.dwg";
            if (fileExists(model)) {
                if (ui::msgBox("Model Already Exists Replace It ?", ui::mb::OKCancel) == ui::Answer::OK)
                    replaceModel = true;
                else
                    link.CadCommand = code::ModelCancelled;
            }
        }
        if (link.CadCommand == code::WriteModel) {
            // All or nothing: the item's inserts, its part counter and its
            // image marks go together, so a failure leaves the item as it
            // was; the old model goes once they are committed (a refused
            // commit keeps it).
            dao::Database& db = core::catDb();
            dao::Transaction transaction(db);
            ResetItemInserts();
            const std::int32_t item = core::appState().CurrentItem.ItemProductID;
            // Flag 0 clears all the image marks, so it has to come before flag 4, which would
            // otherwise be wiped again.
            SetProductImageFlag(db, item, 0);
            if (incomplete)
                SetProductImageFlag(db, item, 4);
            transaction.commit();
            if (replaceModel)
                paths::deleteFile(model);
        }
        // True means the check ran through, even when the author cancelled; the decision itself is
        // in CadCommand.
        return true;
    } catch (const std::exception& e) {
        ui::msgBox("SaveCheck Error " + described(e));
        return false;
    }
}

std::int16_t CheckMap(CadLinkHost& host)
{
    core::CadLinkState& link = core::cadLink();
    try {
        // Must be set before SaveCheck, which asks about the model file and cleans up only while
        // the command is WriteModel.
        link.CadCommand = code::WriteModel;
        // A failed clean-up must not tell the client to write the model.
        if (!SaveCheck(host))
            return 0;
        // Either WriteModel or ModelCancelled; a failure gives 0 instead.
        return link.CadCommand;
    } catch (const std::exception& e) {
        ui::msgBox("CheckMap Error " + described(e));
        return 0;
    }
}

void NewDrawing(CadLinkHost& host)
{
    try {
        host.ResetApplyFormForNewDrawing();
    } catch (const std::exception& e) {
        // The failure stops here with a box, so the caller cannot tell it from success.
        ui::msgBox("NewDrawing Error " + described(e));
    }
}

void DoUnload()
{
    // Cleared outside the try block and first, so automation mode is off even if the walk's marks
    // cannot be written.
    core::cadLink().AutomationMode = 0;
    try {
        EndMapWalk();
    } catch (const std::exception& e) {
        ui::msgBox("mapcheck Error " + described(e));
    }
}

}  // namespace orv::cad
