// Two authors on one catalogue, each an ovmaker of its own: the test program
// is author B, and runs itself again as author A, a second process that
// starts from main() with its own settings (which name the same catalogue
// through the same drive letter), builds ovmaker's windows as its main()
// builds them and acts as an author does when B tells it to. What both
// sides share: the fixture of one author's ovmaker in this process, the
// steps an author takes in its windows, A's start on B's catalogue and B's
// start of A.

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/app/tests/nowaitclock.h"
#include "authoring/core/startup.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "platform/dao/value.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::app::otherauthor {

inline constexpr const char* CategoryName = "Lamps";
inline constexpr const char* ItemName = "desk lamp";

// What the two authors tell each other through the pipes; each side's own
// command and answer are 1 and 2.
enum Signal : int {
    Ready = 1,    // A: its windows show what it is to change
    Failed = -1,  // A: it could not do its part (its own output says why)
    End = 0,      // B: end
};

// The environment values that tell A where the catalogue is.
inline constexpr const char* DriveVariable = "ORV_OTHER_AUTHOR_DRIVE";                 // the letter
inline constexpr const char* DriveRootVariable = "ORV_OTHER_AUTHOR_DRIVE_ROOT";        // its native folder
inline constexpr const char* CatalogueVariable = "ORV_OTHER_AUTHOR_CATALOGUE";         // Windows form
inline constexpr const char* OtherSettingsVariable = "ORV_OTHER_AUTHOR_NOT_SETTINGS";  // B's settings file

// The number of rows a SELECT on the open catalogue reads.
int count(const std::string& select, const std::vector<dao::Value>& params = {});
// The named field of the first row ("<none>" without one, "<null>" for NULL).
std::string field(const std::string& select, const std::vector<dao::Value>& params, const std::string& name);
void settle();

// The ordinary start; a first start's catalogue settings are answered with
// a currency symbol and the tick.
void start();
mainwindow::Frm_Select_a_Range& mainWindow();
// The category picked in the top level's box, as the author picks it.
void pickCategory(const char* name);
// The main window's Items button: the item editor on the category.
items::frmProductAddEdit& openItems();
// The item listed as `name` picked in the editor's list.
void showItem(items::frmProductAddEdit& editor, const char* name);

// One author's ovmaker in this process: its windows built as its main()
// builds them, on the catalogue its settings name. Every box is the
// fixture's scripted prompter's; whether a write transaction was open as
// each came up is kept.
class Author : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    testing::NoWaitClock clock;
    core::StartUpClock* previousClock = nullptr;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    std::vector<bool> writing;
};

// ---------------------------------------------------------------- author A

// A's start: its own settings name the catalogue B has open, through the
// same drive letter; the category is picked.
void startOnTheFirstAuthorsCatalogue();

// Whatever stops A early, B hears of it: Failed, unless A is done.
class FailedUnlessDone {
public:
    explicit FailedUnlessDone(orv::testing::Parent& test) : test_(test) {}
    FailedUnlessDone(const FailedUnlessDone&) = delete;
    FailedUnlessDone& operator=(const FailedUnlessDone&) = delete;
    ~FailedUnlessDone()
    {
        if (!done)
            test_.report(Failed);
    }
    bool done = false;

private:
    orv::testing::Parent& test_;
};

// ---------------------------------------------------------------- author B

// B on a catalogue of its own installation, with the category added as the
// Categories tab adds one, listed and picked.
class FirstAuthor : public Author {
protected:
    void SetUp() override;

    // Author A on the same catalogue, run as the disabled test `test` of
    // this program with `environment` beside the catalogue's; it has said
    // Ready once this returns.
    std::unique_ptr<orv::testing::Child>
    otherAuthor(const char* test, std::vector<std::pair<std::string, std::string>> environment);
    static void end(orv::testing::Child& a);
    // A new item typed into the editor and stored with Update.
    void newItem(items::frmProductAddEdit& w, const char* name, const char* price);

    orv::testing::TempDir temp;
    std::filesystem::path data;
};

}  // namespace orv::app::otherauthor
