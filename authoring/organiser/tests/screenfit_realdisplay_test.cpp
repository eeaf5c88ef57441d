// The organiser at a real X server's 1366 x 768 screen with the openbox
// window manager (platform/testsupport/xdisplay.h): opened from the main
// window, its whole frame (title bar and borders, which only a window
// manager adds) lies on the screen, not only its client area.

#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include "authoring/core/forms.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/organiser/frmmoveitems.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/realinput.h"

namespace orv::organiser {
namespace {

using orv::testing::waitFor;

class OrganiserAtADisplay : public mainwindow::testing::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        FrmMoveItems::Install();
        add("Lamps");
    }
    void TearDown() override
    {
        core::UnloadForm<FrmMoveItems>();
        mainwindow::FrmMoveItems::Install({});
        WindowTest::TearDown();
    }
};

std::string frameText(const QWidget& w)
{
    const QRect f = w.frameGeometry();
    return std::to_string(f.width()) + "x" + std::to_string(f.height()) + " at " + std::to_string(f.x()) + "," +
           std::to_string(f.y()) + " (client " + std::to_string(w.width()) + "x" + std::to_string(w.height()) + ")";
}

TEST_F(OrganiserAtADisplay, WholeFrameOnTheScreen)
{
    shown().cmdMoveItems->click();
    FrmMoveItems& o = core::Form<FrmMoveItems>();
    ASSERT_TRUE(waitFor([&] { return o.isVisible() && o.windowHandle() && o.windowHandle()->isExposed(); }));
    // The window manager has framed it once the frame is larger than the
    // client area.
    ASSERT_TRUE(waitFor([&] { return o.frameGeometry().height() > o.height(); })) << frameText(o);
    const QRect area = o.screen()->availableGeometry();
    EXPECT_TRUE(waitFor([&] { return area.contains(o.frameGeometry()); }))
        << frameText(o) << " outside " << area.width() << "x" << area.height();
    // And it stays so, once the program has done what it does after the
    // window manager's placing.
    settle();
    EXPECT_TRUE(area.contains(o.frameGeometry())) << frameText(o);
    orv::testing::expectReadable(o, "organiser at 1366 x 768");
    orv::testing::shot("organiser-1366x768");
}

}  // namespace
}  // namespace orv::organiser
