// Two authors, each an ovmaker of its own, each on a catalogue of its own
// installation: this test program is author B, and runs itself again as
// author A, a second process that starts from main() with its own settings
// and goes to its Publish tab, which holds its catalogue for its sole use.
// B has a category's default price typed and not stored, goes to System
// Settings and browses for A's catalogue. The browse is refused with a box
// that names A; B goes on, on its own catalogue, with the price still typed:
// Exit asks about it, and Update stores it.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "authoring/app/tests/otherauthor.h"
#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/mainwindow/defaultspanel.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/tabs.h"
#include "authoring/mainwindow/tabstrip.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::app {
namespace {

using namespace std::chrono_literals;
using namespace otherauthor;

// Where A tells B its catalogue (native path, first line) and its process
// number (second line).
constexpr const char* HolderFileVariable = "ORV_OTHER_AUTHOR_HOLDER_FILE";

// ---------------------------------------------------------------- author A

// Author A, run by OtherAuthorHolds as a program of its own (skipped
// otherwise): an item stored, the Publish tab chosen, which holds the
// catalogue for A's sole use until B says End.
class OtherAuthor : public FirstAuthor {};

TEST_F(OtherAuthor, DISABLED_HoldsItsCatalogueOnItsPublishTab)
{
    orv::testing::Parent test;
    if (!test.present())
        GTEST_SKIP() << "author A of OtherAuthorHolds";
    FailedUnlessDone tell(test);

    items::frmProductAddEdit& editor = openItems();
    newItem(editor, ItemName, "9.50");
    ASSERT_FALSE(HasFailure());
    editor.CmdExit->click();
    settle();
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    w.TabStrip2->setCurrentIndex(mainwindow::PublishTab - 1);
    settle();
    ASSERT_EQ(w.TabStrip2->selectedTab(), mainwindow::PublishTab) << prompter.transcript();
    ASSERT_EQ(core::globals().PublishExclusive, 1);
    {
        std::ofstream out(std::getenv(HolderFileVariable));
        out << paths::toNative(core::appState().CurrentCatalogue.CatDbFullPath) << "\n" << ::getpid() << "\n";
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    ASSERT_FALSE(HasFailure());
    tell.done = true;
    test.report(Ready);
    EXPECT_EQ(test.receiveWithin(5min), End);
}

// ---------------------------------------------------------------- author B

class OtherAuthorHolds : public FirstAuthor {};

// Typed at the end of a box as the author types, a key at a time.
void typeInto(QLineEdit& box, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        box.end(false);
        box.insert(QString(QChar::fromLatin1(*c)));
    }
}

TEST_F(OtherAuthorHolds, BrowseForItsCatalogueIsRefusedAndWhatWasTypedStays)
{
    const std::string holderFile = (temp.path() / "holder.txt").string();
    const auto a = otherAuthor("OtherAuthor.DISABLED_HoldsItsCatalogueOnItsPublishTab", {{HolderFileVariable, holderFile}});
    ASSERT_FALSE(HasFailure());
    std::string heldPath, heldPid;
    {
        std::ifstream in(holderFile);
        std::getline(in, heldPath);
        std::getline(in, heldPid);
    }
    ASSERT_FALSE(heldPath.empty());
    const std::string ownCatalogue = core::appState().CurrentCatalogue.CatDbFullPath;
    ASSERT_NE(paths::toNative(ownCatalogue), heldPath);

    // B's default price for Lamps, typed and not stored.
    mainwindow::Frm_Select_a_Range& w = mainWindow();
    const std::int32_t category = w.cmbRange[0]->currentData().toInt();
    w.TabStrip1->selectTab(2);
    settle();
    mainwindow::DefaultsPanel& panel = *w.Defaults;
    typeInto(*panel.txtPrice, "45");
    const auto each = w.Lst_Units->findItems(QStringLiteral("each"), Qt::MatchExactly);
    ASSERT_EQ(each.size(), 1);
    w.Lst_Units->setCurrentItem(each[0]);
    ASSERT_TRUE(panel.cmdUpdateRangePrice->isEnabled());

    w.cmdSystemUtils->click();
    settle();
    auto& settingsWindow = core::Form<core::FrmSystemUtils>();
    ASSERT_TRUE(settingsWindow.isVisible());
    const QString registered = settingsWindow.txtDbPathAndName->text();
    prompter.answerFile(paths::fromNative(heldPath));
    prompter.answerMessage(ui::Answer::OK);
    settingsWindow.cmdBrowseDatabase->click();
    settle();

    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    const ui::MessageRequest& box = prompter.lastMessage();
    EXPECT_EQ(box.title, "Opendatabase");
    EXPECT_EQ(box.icon, ui::Icon::Critical);
    EXPECT_TRUE(box.text.starts_with("Another user has exclusive use of the database.\r\n")) << box.text;
    EXPECT_NE(box.text.find("(process " + heldPid + ")"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("The catalogue in use is kept"), std::string::npos) << box.text;
    EXPECT_FALSE(prompter.endRequested());
    EXPECT_FALSE(core::globals().ProgramEnding);
    EXPECT_TRUE(settingsWindow.isVisible());
    EXPECT_EQ(settingsWindow.txtDbPathAndName->text(), registered);
    EXPECT_FALSE(settingsWindow.cmdUpdateRegistry->isEnabled());
    EXPECT_EQ(core::appState().CurrentCatalogue.CatDbFullPath, ownCatalogue);
    EXPECT_EQ(settings::value(settings::DataEntryKey, "dbName"), "manufact");
    orv::testing::expectReadable(settingsWindow, "a held catalogue refused");

    // Back on the Categories tab: the price as typed; Exit asks about it,
    // Cancel stays, Update stores it.
    prompter.clear();
    settingsWindow.cmdReturnToRangeSelect->click();
    settle();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(panel.txtPrice->text(), "45");
    ASSERT_TRUE(panel.cmdUpdateRangePrice->isEnabled());
    prompter.answerMessage(ui::Answer::Cancel);
    w.cmdExit->click();
    settle();
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text, "Save Changes");
    EXPECT_EQ(prompter.lastMessage().title, "Default price setup");
    EXPECT_FALSE(prompter.endRequested());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(panel.txtPrice->text(), "45");
    EXPECT_EQ(count("SELECT * FROM tblRangePrice WHERE RangeID = ?", {dao::Value(category)}), 0);

    prompter.clear();
    panel.cmdUpdateRangePrice->click();
    settle();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(field("SELECT Price FROM tblRangePrice WHERE RangeID = ?", {dao::Value(category)}, "Price"), "45");
    EXPECT_EQ(std::vector<bool>(writing.size(), false), writing);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    end(*a);
}

}  // namespace
}  // namespace orv::app
