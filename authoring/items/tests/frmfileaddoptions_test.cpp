/*
 * Checks how a typed file name is cleaned, completed and refused, then drives the dialog that
 * applies the same rule. The dialog runs modally, so a zero-delay timer is queued before ask() and
 * fires inside its event loop. The timer clicks the buttons, and ask() then returns the choice to
 * the test. The scripted prompter records each message box.
 */
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "authoring/core/forms.h"
#include "authoring/items/frmfileaddoptions.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::items {
namespace {

TEST(NewFileName, CleanedCompletedAndChecked)
{
    struct Row { const char* what; std::string typed; std::string name; std::string problem; bool characters; };
    // The long row breaks two rules at once: 47 b's, a blank, c and ".htm" make 53 characters.
    // Length wins, so the characters flag stays false.
    const Row rows[] = {
        {"no extension", "range2", "range2.htm", "", false},
        {"blanks cleaned, then refused by the characters", "  my   page ", "my page.htm", "", true},
        {"empty", "   ", "", "Enter new database name for the file", false},
        {"length before characters", std::string(47, ' ') + std::string(47, 'b') + " c", std::string(47, 'b') + " c.htm",
         "Max length of filename = 50", false},
        {"leaves the folder", "..\\x.htm", "..\\x.htm", "Enter new database name for the file", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const NewNameCheck c = checkNewFileName(r.typed, "range.htm");
        EXPECT_EQ(c.name, r.name);
        EXPECT_EQ(c.problem, r.problem);
        EXPECT_EQ(c.needsCharacterMessage, r.characters);
    }
}

TEST(FrmFileAddOptionsWindow, CloseBoxRefusedUntilAChoice)
{
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter use(prompter);
    prompter.answerMessage(ui::Answer::OK);
    QTimer::singleShot(0, [&] {
        auto* d = core::LoadedForm<FrmFileAddOptions>();
        ASSERT_NE(d, nullptr);
        orv::testing::expectReadable(*d);
        EXPECT_EQ(d->Action, 0);
        EXPECT_EQ(d->DbSize->text(), "5");
        // Without a choice the window refuses to close, and it does so silently: one message is
        // recorded in all, from the empty name.
        EXPECT_FALSE(d->close());
        EXPECT_TRUE(d->isVisible());
        d->cmdRename->click();  // empty name
        EXPECT_TRUE(d->isVisible());
        d->NewName->setText("range2");
        d->cmdRename->click();
    });
    const auto choice = FrmFileAddOptions::ask(nullptr, {"range.htm", "01/02/2026 10:00:00", "02/02/2026 10:00:00", "5", "7"});
    EXPECT_EQ(choice.action, attachments::FileClashChoice::Action::AddAsNewName);
    EXPECT_EQ(choice.newName, "range2.htm");
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].message.text, "Enter new database name for the file");
    EXPECT_EQ(prompter.calls()[0].message.title, "Add file to database");

    // A second showing must start with no action and no name carried over from the first.
    QTimer::singleShot(0, [] {
        auto* d = core::LoadedForm<FrmFileAddOptions>();
        EXPECT_EQ(d->Action, 0);
        EXPECT_TRUE(d->NewName->text().isEmpty());
        d->cmdCancelAdd->click();
    });
    EXPECT_EQ(FrmFileAddOptions::ask(nullptr, {}).action, attachments::FileClashChoice::Action::Cancel);
    core::UnloadForm<FrmFileAddOptions>();
}

}  // namespace
}  // namespace orv::items
