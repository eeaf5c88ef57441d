// The main window on the screen it is given (the tests run on a desktop
// screen and again on laptop screens): every control of every tab lies
// within the screen and can be clicked, and where the design fits, the
// window keeps its design size.

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

#include "authoring/mainwindow/tests/panelfixture.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/units.h"

namespace orv::mainwindow::testing {
namespace {

using orv::testing::expectReachable;
using orv::testing::expectReadable;

class MainWindowOnScreen : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        const Added lamps = add("Lamps");
        const Added desk = add("Desk", &lamps);
        addItem(desk.id);
    }

    // Checks a state: usable on the screen and readable; its grab is kept
    // where ORV_SHOTS names a folder.
    void check(Frm_Select_a_Range& w, const QString& state)
    {
        settle();
        expectReachable(w, qPrintable(state));
        expectReadable(w, qPrintable(state));
        if (qEnvironmentVariableIsSet("ORV_SHOTS")) {
            const QSize screen = w.screen()->size();
            QString name = state;
            name.replace(QLatin1Char(' '), QLatin1Char('_'));
            w.grab().save(QStringLiteral("%1/main_%2x%3_%4.png")
                              .arg(qEnvironmentVariable("ORV_SHOTS"))
                              .arg(screen.width())
                              .arg(screen.height())
                              .arg(name));
        }
    }
};

TEST_F(MainWindowOnScreen, EveryTabIsUsable)
{
    Frm_Select_a_Range& w = shown();
    const QSize design = ui::windowPixels(4695, 10425);
    if (design.height() <= ui::screenRoom(w).height()) {
        EXPECT_EQ(w.size(), design) << "a screen with room keeps the design";
        EXPECT_EQ(w.findChild<QScrollArea*>(ui::ScreenFitAreaName), nullptr);
    }
    check(w, "catalogue level");
    pick(0, "Lamps");
    pick(1, "Desk");
    check(w, "a category");
    TabStrip& sub = w.TabStrip1->isHidden() ? *w.TabStrip3 : *w.TabStrip1;
    for (int tab = sub.count(); tab >= 1; --tab) {
        sub.selectTab(tab);
        check(w, QStringLiteral("sub-tab %1").arg(tab));
    }
    for (int tab : {2, 3, 1}) {
        w.TabStrip2->selectTab(tab);
        check(w, QStringLiteral("tab %1").arg(tab));
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
}

}  // namespace
}  // namespace orv::mainwindow::testing
