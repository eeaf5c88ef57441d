#pragma once

#include <memory>

#include "authoring/cad/commandpump.h"
#include "authoring/cad/dataservice.h"

namespace orv::cad {

// The program's side of the CAD link: start-up, the CAD windows' buttons and
// the commands sent to the CAD program, as the command pump needs them.
class ProgramCadHost : public CadLinkHost {
public:
    void StartUp() override;
    void ShowCadButtons() override;
    void DoFileLoad() override;
    void ShowApplyExit() override;
    void ResetApplyFormForNewDrawing() override;
    // The batch window's option OptC24 ("C24"); reading it loads the window.
    // False while the window has no such option.
    bool C24Chosen() override;
    // The Apply To Drawing window's mapping marks and item.
    bool IsMapped() override;
    std::string Lbl_Auto_ID() override;
    void SetMapped(std::int16_t ComponentID) override;
    void CompDrawingSetUp() override;
    std::string SelectedComponentName() override;
    void ShowComponentXdata(const std::string& compname, std::int16_t Compnum) override;
    // The Insert Point dialog (GetLinePosition), shown modally.
    double LinePointFromUser(const std::string& Prompt, double Offset, double Interval, double length) override;
    // The batch window's run steps.
    void BatchItem() override;
    void AcadCmdDo() override;
};

// Starts the CAD automation service on the user's session bus, with the
// conversation to the CAD program over the same bus (its acknowledgement
// timeout is the setting DdeTimeout of the DataEntry key, in milliseconds;
// 60000 when unset). Nothing when the session bus cannot be reached or
// another program owns the service's name: the program then runs without
// the link. The result lives as long as the program serves the link.
std::unique_ptr<DataInterfaceService> StartCadService(CadLinkHost& host);

}  // namespace orv::cad
