#pragma once

// A CAD link host for tests: records what the command pump asks of the
// program, in order, and answers the questions of the Apply To Drawing
// window as the test sets them.

#include <functional>
#include <string>
#include <vector>

#include "authoring/cad/commandpump.h"
#include "authoring/cad/ddecommands.h"

namespace orv::cad::testing {

class RecordingHost : public CadLinkHost {
public:
    std::vector<std::string> steps;
    bool mapped = true;
    bool realFileLoad = false;  // DoFileLoad sends over the installed link

    void StartUp() override { steps.push_back("StartUp"); }
    void ShowCadButtons() override { steps.push_back("ShowCadButtons"); }
    void DoFileLoad() override
    {
        steps.push_back("DoFileLoad");
        if (realFileLoad)
            cad::DoFileLoad();
    }
    void ShowApplyExit() override { steps.push_back("ShowApplyExit"); }
    void ResetApplyFormForNewDrawing() override { steps.push_back("ResetApplyFormForNewDrawing"); }
    void SetUpInsert() override { steps.push_back("SetUpInsert"); }
    void BatchItem() override
    {
        steps.push_back("BatchItem");
        if (onBatchItem)
            onBatchItem();
    }
    void AcadCmdDo() override
    {
        steps.push_back("AcadCmdDo");
        if (onAcadCmdDo)
            onAcadCmdDo();
    }
    // What the batch steps run besides being recorded (the batch window's).
    std::function<void()> onBatchItem;
    std::function<void()> onAcadCmdDo;
    bool IsMapped() override { return mapped; }
    // The current material's map width as the render members set it.
    double mapX = -1;
    void SetMaterialMapX(double x) override { mapX = x; }
};

}  // namespace orv::cad::testing
