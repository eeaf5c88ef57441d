/*
 * Asks for help through showHelp and checks what the real help window then shows. A request goes
 * to the installed ScriptedPrompter, which records it and hands it to showHelpPage; the page then
 * loads into the window, or the failure comes back to the same prompter as a message box. A test
 * that expects a failure therefore queues an answer first, then reads both the window and the
 * recorded boxes. The window is reached through helpWindow() and not owned by a test, so the
 * fixture deletes it after each one.
 */
#include "platform/ui/helpwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBrowser>
#include <QUrl>

#include "platform/testsupport/readable.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/qt_prompter.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::ui {
namespace {

// A help folder with one topic page and, where asked, the contents page;
// help asked for through the scripted prompter, shown by the real help
// window.
class HelpPages : public ::testing::Test {
protected:
    HelpPages()
    {
        // The page links to index.htm, which exists once a test calls writeContents(), and to
        // gone.htm, which no test creates.
        dir.write("help/600000050.htm",
                  "<html><head><title>Drive mappings</title></head><body><p>Map a drive letter.</p>"
                  "<p><a href=\"index.htm\">Contents</a> <a href=\"gone.htm\">Gone</a></p></body></html>");
        // Without this viewer the prompter would record the request and no window would open.
        prompter.passHelpTo(showHelpPage);
    }
    ~HelpPages() override
    {
        // The destructor body runs before the members are destroyed, so the window goes while the
        // prompter is still installed and the folder still exists.
        if (QWidget* w = helpWindow())
            delete w;
    }
    void writeContents() const
    {
        dir.write("help/index.htm", "<html><head><title>Contents</title></head><body>All topics</body></html>");
    }
    void ask(HelpCommand command, std::int32_t context) { showHelp(helpFile, context, command); }
    // The text of the page the help window shows; empty when it is not up.
    std::string shown() const
    {
        QWidget* w = helpWindow();
        // A hidden window counts as not up, so the tests do not depend on whether Quit hides or
        // deletes it.
        if (!w || !w->isVisible())
            return {};
        return w->findChild<QTextBrowser*>("txtHelpPage")->toPlainText().toStdString();
    }
    // The path in the host's form, as a failure box prints it when the help folder can be reached.
    std::string file(const char* name) const { return (dir.path() / "help" / name).string(); }

    orv::testing::TempDir dir;
    // No test writes ov_hlv.hlp itself: its folder is what locates the pages. This initialiser
    // reads dir, which must stay declared above it.
    const std::string helpFile = dir.windowsPath() + "\\help\\ov_hlv.hlp";
    ScriptedPrompter prompter;
    // Declared after prompter so that it is destroyed first and stops using it while it still
    // exists.
    ScopedPrompter use{prompter};
};

TEST_F(HelpPages, ThePageShowsInTheHelpWindow)
{
    ask(HelpCommand::Context, 600000050);
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(helpWindow()->objectName(), "frmHelp");
    EXPECT_EQ(helpWindow()->windowTitle(), "Help - Drive mappings");
    EXPECT_NE(shown().find("Map a drive letter."), std::string::npos) << shown();
    orv::testing::expectReadable(*helpWindow(), "page");
    orv::testing::expectReachable(*helpWindow(), "page");

    // A second topic reuses the window; Quit closes it.
    writeContents();
    QWidget* first = helpWindow();
    ask(HelpCommand::Finder, 0);
    EXPECT_EQ(helpWindow(), first);
    EXPECT_EQ(shown(), "All topics");
    ask(HelpCommand::Quit, 0);
    // Lets work that closing the window may have posted run before the window is read again.
    QApplication::processEvents();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Every page that cannot be shown is named with the cause, in a box.
TEST_F(HelpPages, APageThatCannotBeShownIsNamedWithItsCause)
{
    // Writing a file below 7.htm makes 7.htm a folder, which the second row needs.
    dir.write("help/7.htm/inside.txt", "a folder named like a page");
    struct Row {
        const char* what;
        HelpCommand command;
        std::int32_t context;
        std::string text;
    };
    const Row rows[] = {
        {"missing topic", HelpCommand::Context, 42,
         "The help page for this topic (42) cannot be shown.\r\nFile: " + file("42.htm") +
             "\r\nCause: the file does not exist"},
        {"a folder in its place", HelpCommand::Context, 7,
         "The help page for this topic (7) cannot be shown.\r\nFile: " + file("7.htm") +
             "\r\nCause: it is a folder, not a page"},
        {"no contents", HelpCommand::Finder, 0,
         "The help contents cannot be shown.\r\nFile: " + file("index.htm") + "\r\nCause: the file does not exist"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        prompter.answerMessage(Answer::OK);
        ask(r.command, r.context);
        ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
        EXPECT_EQ(prompter.lastMessage().text, r.text);
        EXPECT_EQ(prompter.lastMessage().title, "Help");
        EXPECT_EQ(prompter.lastMessage().icon, Icon::Exclamation);
        EXPECT_EQ(shown(), "");
        // Forgets this row's box, so the next row again expects exactly one.
        prompter.clear();
    }

    // A help file on a drive this machine does not map.
    prompter.answerMessage(Answer::OK);
    showHelp("Q:\\Cat\\_HlvHelp_\\ov_hlv.hlp", 5, HelpCommand::Context);
    ASSERT_EQ(prompter.messages().size(), 1u);
    // rfind with position 0 tests for a prefix: the wording after "Cause: " is left open. The path
    // stays in Windows form here, unlike in the rows above.
    EXPECT_EQ(prompter.lastMessage().text.rfind("The help page for this topic (5) cannot be shown.\r\nFile: "
                                                "Q:\\Cat\\_HlvHelp_\\5.htm\r\nCause: ",
                                                0),
              0u)
        << prompter.lastMessage().text;
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(HelpPages, AMissingTopicOpensTheContentsAfterSayingSo)
{
    writeContents();
    prompter.answerMessage(Answer::OK);
    ask(HelpCommand::Context, 42);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "The help page for this topic (42) cannot be shown.\r\nFile: " +
                                               file("42.htm") +
                                               "\r\nCause: the file does not exist\r\nThe contents page opens instead.");
    // The box does not replace the page: once it is answered, the contents load in the same
    // request.
    EXPECT_EQ(shown(), "All topics");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(HelpPages, LinksBetweenPagesAreFollowedOrTheMissingOneNamed)
{
    writeContents();
    ask(HelpCommand::Context, 600000050);
    auto* page = helpWindow()->findChild<QTextBrowser*>("txtHelpPage");
    // Emitting the signal stands in for a mouse click. The link is relative, and the box below
    // shows it resolved against the help folder.
    emit page->anchorClicked(QUrl(QStringLiteral("gone.htm")));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text,
              "The help page cannot be shown.\r\nFile: " + file("gone.htm") + "\r\nCause: the file does not exist");
    EXPECT_NE(shown().find("Map a drive letter."), std::string::npos) << "the page stays";

    emit page->anchorClicked(QUrl(QStringLiteral("index.htm")));
    EXPECT_EQ(shown(), "All topics");
    EXPECT_EQ(helpWindow()->windowTitle(), "Help - Contents");
    // Still the one box from gone.htm: following the good link added none.
    EXPECT_EQ(prompter.messages().size(), 1u);
}

// The programs' prompter shows help the same way.
TEST_F(HelpPages, TheProgramsPrompterShowsThePage)
{
    QtPrompter qt;
    // Called directly, so neither the scripted prompter nor its passHelpTo viewer takes part in
    // showing the page.
    qt.help({helpFile, HelpCommand::Context, 600000050});
    EXPECT_NE(shown().find("Map a drive letter."), std::string::npos) << shown();
    qt.help({helpFile, HelpCommand::Quit, 0});
    QApplication::processEvents();
    EXPECT_EQ(shown(), "");
}

}  // namespace
}  // namespace orv::ui
