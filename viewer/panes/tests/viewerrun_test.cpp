/*
 * Runs the viewer inside the test process from start to close, with the time and the first look at
 * the window supplied through hooks, so the splash's seconds pass without real waiting. RunViewer
 * reads and pauses the fake clock while the splash is up, then hands the main window to whenShown,
 * where the test does its checks and ends the window so that the run can return. Flags in the
 * fixture carry what was seen there back to the test body. Other tests try the splash and the
 * switch parser alone, and one starts the built program as a separate process.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPrintDialog>
#include <QProcess>
#include <QTimer>

#include "platform/testsupport/readable.h"
#include "platform/ui/scripted_prompter.h"
#include "viewer/imaging/tests/testjpeg.h"
#include "viewer/app/tests/mailprogram.h"
#include "viewer/model/tests/cataloguefixture.h"
#include "viewer/panes/sendemaildlg.h"
#include "viewer/panes/viewerdialogs.h"
#include "viewer/panes/viewerdlg.h"
#include "viewer/panes/viewerrun.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;

// A clock that only its own pauses (and a slow start) move on.
struct FakeClock {
    std::int64_t now = 1000;
    int readings = 0;
    int pauses = 0;
    int slowStartBy = 0;          // added at the first reading after the splash shows
    std::vector<bool> splashUp;   // the splash's visibility at each pause

    // Both lambdas hold this, so the FakeClock has to outlive the hooks that carry them.
    SplashClock clock()
    {
        // Reading 1 gives 1000. Reading 2 first adds slowStartBy, so with 5 it gives 1005, as if
        // starting had taken five seconds. Later readings add nothing.
        return {[this] {
                    if (++readings == 2)
                        now += slowStartBy;
                    return now;
                },
                [this] {
                    ++pauses;
                    splashUp.push_back(splash() && splash()->isVisible());
                    ++now;
                }};
    }
    // Searches the live top-level widgets instead of keeping a pointer, so it gives null once the
    // splash is destroyed; test for null before using the result.
    static CSplashDlg* splash()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = dynamic_cast<CSplashDlg*>(w))
                return s;
        return nullptr;
    }
};

class Run : public ::testing::Test {
protected:
    // Runs the program on the catalogue; `look` sees the main window once it
    // shows, which then closes.
    int run(FakeClock& clock, const std::function<void(CViewerDlg&)>& look = {},
            std::vector<std::string> arguments = {})
    {
        ViewerRunHooks hooks;
        hooks.clock = clock.clock();
        hooks.whenShown = [&](CViewerDlg& w) {
            shown = true;
            splashAtShow = FakeClock::splash() && FakeClock::splash()->isVisible();
            if (look)
                look(w);
            w.done(0);
        };
        return RunViewer(cat.root(), arguments, hooks);
    }

    CatalogueDir cat;
    ui::ScriptedPrompter prompter;
    // Declared after prompter, so it is destroyed first and does not outlive the object it refers
    // to.
    ui::ScopedPrompter usePrompter{prompter};
    bool shown = false;
    // Starts true so that a run which never shows the window cannot pass a check that expects
    // false.
    bool splashAtShow = true;
};

TEST_F(Run, TheSplashStaysThreeWholeSeconds)
{
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Lamps", "", 10, "p10")});
    FakeClock clock;
    const int code = run(clock, [&](CViewerDlg& w) {
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.size(), QSize(800, 575));
        expectReadable(w, "the program's main window");
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(clock.pauses, 3);
    EXPECT_EQ(clock.splashUp, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(splashAtShow);
    EXPECT_EQ(FakeClock::splash(), nullptr) << "gone with the run";
}

TEST_F(Run, ASlowStartHidesTheSplashAtOnce)
{
    FakeClock clock;
    // The second reading is 1005, already past the 1003 that three pauses would reach, so no pause
    // is expected.
    clock.slowStartBy = 5;
    EXPECT_EQ(run(clock), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(clock.pauses, 0);
    EXPECT_FALSE(splashAtShow);
}

TEST(Splash, BuiltInOrLoadedPicture)
{
    CSplashDlg builtIn;
    builtIn.show();
    EXPECT_FALSE(builtIn.m_bHasPicture);
    EXPECT_FALSE(builtIn.m_picture->isVisible());
    expectReadable(builtIn, "built-in picture");
    builtIn.grab().save("/tmp/ovview-splash.png");

    CSplashDlg loaded;
    // Three bytes a pixel, 4 pixels a row, 4 rows: 48 bytes. A row of 12 bytes is already a
    // multiple of four, so it needs no padding.
    const std::size_t bytes = 3 * 4 * 4;
    // calloc leaves the other header fields zero, which stands for an uncompressed bitmap without
    // a colour table.
    auto* info = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFO)));
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = 4;
    info->bmiHeader.biHeight = 4;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    loaded.SetPicture(info, std::calloc(1, bytes));
    loaded.show();
    EXPECT_TRUE(loaded.m_bHasPicture);
    EXPECT_TRUE(loaded.m_picture->isVisible());
    EXPECT_EQ(loaded.m_picture->geometry(), QRect(0, 0, 480, 250));
    expectReadable(loaded, "loaded picture");
    loaded.grab().save("/tmp/ovview-splash-loaded.png");
}

TEST_F(Run, TheSplashTakesSplashJpg)
{
    cat.file("_splash.jpg", makeJpeg(600, 300, JpegKind::Colour, quarters(600, 300)));
    FakeClock clock;
    bool hadPicture = false;
    ViewerRunHooks hooks;
    hooks.clock = clock.clock();
    // Replaces the clock's own pause to look at the picture while the splash is up. It must still
    // move the time on, or the wait would not end.
    hooks.clock.pause = [&] {
        if (CSplashDlg* s = FakeClock::splash())
            hadPicture = s->m_bHasPicture && s->m_picture->isVisible();
        ++clock.now;
    };
    hooks.whenShown = [](CViewerDlg& w) { w.done(0); };
    EXPECT_EQ(RunViewer(cat.root(), {}, hooks), 0);
    EXPECT_TRUE(hadPicture);
}

TEST_F(Run, AnItemsPrintAndEmailCommandsOpenTheirDialogs)
{
    ItemLine oak;
    oak.dbName = "00_T1";
    oak.directory = "tables";
    cat.page("Searches/Ranges/TopRanges.htm", {categoryRecord("Tables", "", 10, "p10")});
    cat.items("Searches/Products/P10.htm", {oak});
    MailProgramOnPath mail(MailProgramOnPath::Kind::Recording);
    FakeClock clock;
    std::vector<std::string> dialogs;
    // Cancels whichever dialog shows modally.
    const auto cancelNext = [&] {
        // Has to be queued before the command is triggered, because a modal dialog blocks the
        // caller; the timer then fires inside the dialog's own loop. With no modal widget nothing
        // is recorded, and the final comparison fails.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (qobject_cast<QPrintDialog*>(modal))
                dialogs.push_back("print");
            else if (dynamic_cast<CSendEmailDlg*>(modal))
                dialogs.push_back("email");
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
        });
    };
    run(clock, [&](CViewerDlg& w) {
        // Tiles answer once the window has painted.
        QApplication::processEvents();
        w.repaint();
        QComboBox* top = w.leftPane()->m_category->levelCombo(0);
        top->hidePopup();
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it itself.
        top->setCurrentIndex(0);
        emit top->activated(0);
        CItemTile& tile = *w.rightPane()->m_itemGrid->tile(0);
        EXPECT_EQ(tile.caption(), "Desk lamp");
        for (int command : {0, 1}) {
            tile.OnRightButtonUp({10, 10});
            EXPECT_TRUE(tile.menu()->isVisible());
            cancelNext();
            tile.menu()->actions().at(command)->trigger();
            tile.menu()->hide();
        }
    });
    EXPECT_EQ(dialogs, (std::vector<std::string>{"print", "email"}));
    EXPECT_EQ(mail.runs().size(), 0u);
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

TEST(AutomationSwitch, Spellings)
{
    struct Row {
        const char* argument;
        bool ends;
    };
    // One leading dash or slash and the whole word, in either case, are accepted; a bare word, a
    // second dash or a different ending is not.
    const Row rows[] = {{"-Automation", true}, {"/Embedding", true},  {"/AUTOMATION", true}, {"-embedding", true},
                        {"Automation", false}, {"--Automation", false}, {"-Automate", false}, {"", false}};
    for (const Row& r : rows)
        EXPECT_EQ(IsAutomationSwitch(r.argument), r.ends) << r.argument;
}

TEST_F(Run, AutomationEndsWithoutAWindow)
{
    FakeClock clock;
    EXPECT_EQ(run(clock, {}, {"-Automation"}), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(clock.readings, 0) << "no splash";
}

TEST(Program, AutomationExitsAtOnce)
{
    QProcess program;
    program.start(QStringLiteral(ORV_OVVIEW), {QStringLiteral("-Automation")});
    // Stops here if the program failed to start or ran for over a minute, since its exit status
    // would then mean nothing.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace orv::viewer
