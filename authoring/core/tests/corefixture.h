#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

#include "authoring/core/forms.h"
#include "authoring/core/startup.h"
#include "platform/dao/database.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::core::testing {

// A main window that records what start-up and the core windows ask of it.
class FakeMainWindow : public QWidget, public MainWindowLink {
public:
    QWidget& window() override { return *this; }
    void ShowWindow() override;
    void Form_Load() override { ++loads; }
    bool DbOpen() const override { return true; }
    void SetUpCatlogueTitle(const std::string& Title) override;
    void SetUpManuList() override { ++manuLists; }
    void ShowStartUpCatalogue() override { ++startUpCatalogueShown; }
    bool PendingEditsAnswered() override
    {
        ++pendingEditsAsked;
        return pendingEditsAnswer;
    }
    void SetKwdCheck() override {}
    void DoCancelChecks() override {}

    int loads = 0;
    int shows = 0;
    int startUpCatalogueShown = 0;
    int manuLists = 0;
    int pendingEditsAsked = 0;
    bool pendingEditsAnswer = true;  // false: the author chose to stay
    std::vector<std::string> titles;
    // The splash time that had passed when the window was shown.
    std::chrono::milliseconds shownAfter{-1};
};

// A clock that never waits: pauses move it on.
class FakeClock : public StartUpClock {
public:
    std::chrono::steady_clock::time_point now() override
    {
        const auto r = t;
        t += perCall;
        return r;
    }
    void pause(std::chrono::milliseconds d) override;

    std::chrono::steady_clock::time_point start{};
    std::chrono::steady_clock::time_point t{};
    std::chrono::milliseconds perCall{0};  // how long the work between two readings takes
    int pauses = 0;
    bool splashUpAtEveryPause = true;
};

// A catalogue database at a Windows-form path with the tables the core
// reads (parameters with DBversion 2, dictionary, catalogue list,
// categories, publishing sets, the wide document tables), all empty.
void makeCatalogueDatabase(const std::string& path);

// Every core test starts from a fresh program: no settings, no windows, the
// scripted prompter and the fake clock and main window installed.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The fake main window, when start-up created it.
    FakeMainWindow* mainWindow() const;
    // Writes the TvkDataEntry values naming a database file of the temp
    // folder ("name" without ".mdb").
    void registerDatabase(const std::string& name, const std::string& folder);
    static void makeCatalogue(const std::string& path) { makeCatalogueDatabase(path); }
    // Opens a database with the password.
    static dao::Database open(const std::string& path);
    // Top-level windows that are visible.
    static std::vector<QWidget*> visibleWindows();

    ui::ScriptedPrompter prompter;
    std::unique_ptr<ui::ScopedPrompter> usePrompter;
    FakeClock clock;
    orv::testing::TempDir temp;
};

}  // namespace orv::core::testing
