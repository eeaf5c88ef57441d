/*
 * Checks the name given to a copied file, first through the rule alone and then through the dialog
 * that asks for it. The dialog test queues a timer before the modal ask(), because ask() returns
 * only once the timer's clicks have ended the dialog. A refused name leaves the dialog open for
 * another try.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "authoring/core/forms.h"
#include "authoring/items/frmfilerename.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::items {
namespace {

TEST(CopyName, CompletedAndChecked)
{
    struct Row { const char* what; std::string typed; std::string name; std::string problem; };
    // The limit applies to the completed name: 46 letters plus ".htm" is exactly 50 and passes,
    // while 51 letters become 55 and fail.
    const Row rows[] = {
        {"no extension", "report1", "report1.htm", ""},
        {"ends with a dot", "report1.", "report1.htm", ""},
        {"dot inside", "report.1", "report.1", ""},
        {"50 characters", std::string(46, 'a') + ".htm", std::string(46, 'a') + ".htm", ""},
        {"51 characters", std::string(51, 'a'), std::string(51, 'a') + ".htm", "Name too long for Database, Max length 50"},
        {"blank", "my report.htm", "my report.htm", "Safe name required for copy"},
        {"leaves the folder", "..\\x.htm", "..\\x.htm", "Safe name required for copy"},
        {"separator", "a/x.htm", "a/x.htm", "Safe name required for copy"},
        {"empty", "", "", "Safe name required for copy"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const RenameCheck c = checkCopyName(r.typed, "report 1.htm");
        EXPECT_EQ(c.name, r.name);
        EXPECT_EQ(c.problem, r.problem);
    }
    // The missing extension comes from the original's name. "readme" has none, so just the dot is
    // added.
    EXPECT_EQ(checkCopyName("notes", "readme").name, "notes.");
}

TEST(FrmFileRenameWindow, RefusesThenTakesTheCompletedName)
{
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter use(prompter);
    prompter.answerMessage(ui::Answer::OK);
    // Set inside the callback and checked after ask(), so a callback that stopped early cannot go
    // unnoticed.
    bool readable = false;
    QTimer::singleShot(0, [&] {
        auto* d = core::LoadedForm<FrmFileRename>();
        ASSERT_NE(d, nullptr);
        orv::testing::expectReadable(*d);
        readable = true;
        EXPECT_TRUE(d->txtNewName->text().isEmpty());
        d->txtNewName->setText("..\\x.htm");
        d->cmdRename->click();
        EXPECT_TRUE(d->isVisible());
        d->txtNewName->setText("report1");
        d->cmdRename->click();
    });
    EXPECT_EQ(FrmFileRename::ask(nullptr, "report 1.htm"), std::optional<std::string>("report1.htm"));
    EXPECT_TRUE(readable);
    // One message in all: the name with the folder step was refused, and "report1" was completed
    // and taken without a word.
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].message.text, "Safe name required for copy");
    EXPECT_EQ(prompter.calls()[0].message.title, "Rename File");
    EXPECT_EQ(prompter.calls()[0].message.icon, ui::Icon::Critical);

    // Shown again: the earlier name is gone and Cancel gives nothing.
    QTimer::singleShot(0, [] {
        auto* d = core::LoadedForm<FrmFileRename>();
        EXPECT_TRUE(d->txtNewName->text().isEmpty());
        d->cmdCancel->click();
    });
    EXPECT_EQ(FrmFileRename::ask(nullptr, "report 1.htm"), std::nullopt);
    core::UnloadForm<FrmFileRename>();
}

}  // namespace
}  // namespace orv::items
