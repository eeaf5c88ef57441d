#pragma once

// A viewer run over a catalogue written into a temporary folder: the
// application started as the program starts it, driving a recording fake of
// its panes, with a scripted prompter for its message boxes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/prompter.h"
#include "platform/ui/scripted_prompter.h"
#include "viewer/app/tests/fakepanes.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/tests/cataloguefixture.h"

namespace orv::viewer::testing {

class Browse : public ::testing::Test {
protected:
    // Starts the viewer and its navigation, as the main window does.
    CViewerApp& start()
    {
        app = std::make_unique<CViewerApp>(cat.root() + "ovview");
        app->StartUp();
        app->SetPanes(&panes);
        app->MainWindowPainted();
        app->StartNavigation();
        return *app;
    }

    void jpeg(const std::string& relative, int width = 8, int height = 6) const { cat.jpeg(relative, width, height); }

    // The texts of the boxes shown, each checked for the viewer's title.
    std::vector<std::string> messages()
    {
        std::vector<std::string> out = prompter.messageTexts();
        for (const ui::MessageRequest& m : prompter.messages())
            EXPECT_EQ(m.title, "o|v Viewer");
        prompter.clear();
        return out;
    }

    CatalogueDir cat;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
    FakePanes panes;
    std::unique_ptr<CViewerApp> app;
};

}  // namespace orv::viewer::testing
