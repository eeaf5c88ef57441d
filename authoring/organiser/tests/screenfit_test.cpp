// The organiser on the screen it is given (the tests run on a desktop
// screen and again on laptop screens): opened from the main window it lies
// within the screen, every control can be clicked and the window is
// readable; where the design fits, the window keeps it.

#include <QListWidget>
#include <QScreen>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "authoring/core/forms.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/organiser/frmmoveitems.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/units.h"

namespace orv::organiser {
namespace {

class OrganiserOnScreen : public mainwindow::testing::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        FrmMoveItems::Install();
        lamps = add("Lamps");
        add("Desk", &lamps);
        add("Chairs");
    }
    void TearDown() override
    {
        core::UnloadForm<FrmMoveItems>();
        mainwindow::FrmMoveItems::Install({});
        WindowTest::TearDown();
    }
    void check(QWidget& w, const std::string& state)
    {
        settle();
        orv::testing::expectReachable(w, state.c_str());
        orv::testing::expectReadable(w, state.c_str());
        if (qEnvironmentVariableIsSet("ORV_SHOTS")) {
            const QSize screen = w.screen()->size();
            w.grab().save(QStringLiteral("%1/organiser_%2x%3_%4.png")
                              .arg(qEnvironmentVariable("ORV_SHOTS"))
                              .arg(screen.width())
                              .arg(screen.height())
                              .arg(QString::fromStdString(state).replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
    }
    Added lamps;
};

TEST_F(OrganiserOnScreen, OpensWithinTheScreen)
{
    shown().cmdMoveItems->click();
    settle();
    FrmMoveItems& o = core::Form<FrmMoveItems>();
    ASSERT_TRUE(o.isVisible());
    const QSize design = ui::windowPixels(12735 - 120, 9915 - 400);
    const QSize room = ui::screenRoom(o);
    if (design.width() <= room.width() && design.height() <= room.height()) {
        EXPECT_EQ(o.size(), design) << "a screen with room keeps the design";
    }
    // Room is left for the window manager's frame, whatever its size.
    EXPECT_LE(o.height(), room.height());
    EXPECT_LE(o.width(), room.width());
    const QRect area = o.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(o.frameGeometry()))
        << o.frameGeometry().width() << "x" << o.frameGeometry().height() << " at y " << o.frameGeometry().y();
    check(o, "catalogue");
    o.TreeView1->expandAll();
    check(o, "tree open");
}

}  // namespace
}  // namespace orv::organiser
