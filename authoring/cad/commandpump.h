#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orv::cad {

// The CAD link's command pump: what GetInsert does with the link state
// (core::cadLink()). A request runs steps 1-8 (GetInsertStart); when it has
// to wait for the author it ends there, the service keeps the request open
// and the event loop runs the CAD windows. A button's release
// (core::ReleaseCadWait) posts the resume, which runs steps 9-10
// (GetInsertResume). No step ever loops waiting.
//
// Invariants:
//  (1) Every pass through the queue step either changes the queue position,
//      the queue's activity or the command, or the queue ends: a queued
//      internal code nobody handles never spins.
//  (2) A failure inside a request is reported once ("GetInsert error ...")
//      and answers 0; the queue ends, the rest of the state stays as it was
//      at the failure.

// What the pump needs of the rest of the program. The steps of the CAD
// windows that come later have neutral defaults.
class CadLinkHost {
public:
    virtual ~CadLinkHost() = default;

    // Program start-up (splash, settings, database, main window).
    virtual void StartUp() = 0;
    // The CAD windows' buttons come back before a wait.
    virtual void ShowCadButtons() = 0;
    // Saves the current drawing as the scratch drawing and opens
    // CadDrawingFile (a new drawing for ""), over the DDE link.
    virtual void DoFileLoad() = 0;
    // After a failure the Apply To Drawing window's exit is usable again.
    virtual void ShowApplyExit() = 0;
    // New drawing reported by the client.
    virtual void ResetApplyFormForNewDrawing() = 0;

    // Loads the matrix of the current insert record (queue step 3000):
    // cad::SetUpInsert (insertrecords.h).
    virtual void SetUpInsert();
    // The next item of a render batch (4000) or of another batch command
    // (5000-5700). Without the batch window nothing happens, so the queue
    // ends.
    virtual void BatchItem() {}
    virtual void AcadCmdDo() {}
    // Whether every component of the item in the Apply To Drawing window is
    // mapped, and that window's item DbName (Lbl_Auto_ID).
    virtual bool IsMapped() { return true; }
    virtual std::string Lbl_Auto_ID();
    // The client reports a component mapped (CheckSetMap), and the component
    // drawing it has just written (CompInBlock, after CadBlockName was set).
    virtual void SetMapped(std::int16_t ComponentID) {}
    virtual void CompDrawingSetUp() {}
    // Writes one line to the open batch report (BatchReportFile); nothing
    // while none is open.
    virtual void ReportBlock(const std::string& Bname);

    // What the data members (datamembers.h) read of the windows and of the
    // component code.
    //
    // Whether the batch window's "C24" option is chosen.
    virtual bool C24Chosen() { return false; }
    // The text of a control of the main window found by name at run time;
    // throws LinkError 730 when the window has no such control.
    virtual std::string MainWindowControlText(const std::string& name);
    // The material the client is to apply (the component code's
    // CadMaterial), and the choice of a component's default material as
    // that record's current material (false when there is none).
    struct MaterialView {
        std::int16_t CadMatComponentID = 0;
        std::int16_t CadMatKind = 0;
        double CadMatMapX = 0, CadMatMapY = 0;
        std::string CadMatName;
        std::int16_t CadMatRed = 0, CadMatGreen = 0, CadMatBlue = 0;
    };
    virtual MaterialView CurrentMaterial() { return {}; }
    virtual bool SelectDefaultMaterial(std::int32_t ProductID, std::int16_t ComponentID) { return false; }
    // The render members set the current material's map width (CadMatMapX).
    virtual void SetMaterialMapX(double x) {}

    // The Apply To Drawing window's selected component ("" when none), and
    // its labels lblCompName and lblCompNum.
    virtual std::string SelectedComponentName() { return {}; }
    virtual void ShowComponentXdata(const std::string& compname, std::int16_t Compnum) {}
    // Shows the Insert Point dialog modally (its SetUpForm with these
    // values) and answers its chosen position, -1 when cancelled. The event
    // loop runs while it is shown. Without the dialog: LinkError 445.
    virtual double LinePointFromUser(const std::string& Prompt, double Offset, double Interval, double length);
};

// A failure of the link's own with the classic number it is shown under
// (730 "Control 'txt_X' not found", 9 "Subscript out of range", ...).
class LinkError : public std::runtime_error {
public:
    LinkError(int n, std::string d) : std::runtime_error(d), number(n), description(std::move(d)) {}
    int number;
    std::string description;
};

// "<description><number>", as the link's error boxes join them.
std::string describedError(const std::exception& e);

struct PumpAnswer {
    bool waits = false;       // the request waits for a release
    std::int16_t code = 0;    // the answer when it does not
};

// Steps 1-8 of a GetInsert request.
PumpAnswer GetInsertStart(CadLinkHost& host);
// Steps 9-10, once a release ended the wait. May wait again (a released
// queue start whose steps end in a wait).
PumpAnswer GetInsertResume(CadLinkHost& host);

// The client's check before it writes a model: 2 go on, 99 cancelled; 0
// after a failure ("CheckMap Error ...", or SaveCheck's box when its clean-up
// failed).
std::int16_t CheckMap(CadLinkHost& host);
// The questions and clean-up behind CheckMap, on CadCommand. The clean-up
// (the item's inserts and part counter, its image marks, the old model) is
// one transaction. False after a failure, which it reports ("SaveCheck Error
// ..."); the item is then left as it was.
bool SaveCheck(CadLinkHost& host);
// The client opened a new drawing.
void NewDrawing(CadLinkHost& host);
// The client lets go: AutomationMode 0; the map walk's pending marks are
// written.
void DoUnload();

// The map walk (queue codes 2000 and 2001). mapcheck answers 0 when the
// current insert record's component drawing is to be mapped (CadDrawingFile
// is set to it), -1 when nothing is left; a failure ends the walk as if
// nothing were left. Its reads and marks go through mapwalk.h: the marks
// are written in batches, and all of them before the pump waits.
std::int16_t mapcheck();
void SetUpFirst();
void SetUpNext();

}  // namespace orv::cad
