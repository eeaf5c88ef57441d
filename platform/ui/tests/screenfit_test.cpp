// Windows that do not fit their screen keep their design in a scroll area;
// windows that fit keep their design size.

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/testsupport/readable.h"
#include "platform/testsupport/testenv.h"
#include "platform/ui/units.h"

namespace orv::ui {
namespace {

using orv::testing::expectReachable;
using orv::testing::expectReadable;

// The third argument of scrolledSize() is the thickness of a bar, 15 pixels in these rows. A
// content of 300x800 in a room of 1000x600 is cut to 600 high and gains a side bar, so it wants
// 300 + 15 = 315 by 600.
TEST(ScrolledSize, Cases)
{
    struct Row {
        const char* what;
        QSize content;
        QSize room;
        QSize want;
    };
    // The two chained rows are the subtle ones. For 990x800 the side bar raises the width to 990 +
    // 15 = 1005, over 1000, so a bar below is needed too. For 1200x590 the bar below raises the
    // height to 605, over 600. Content equal to the room counts as fitting and gets no bar.
    const Row rows[] = {
        {"fits", {300, 500}, {400, 600}, {300, 500}},
        {"exactly fits", {400, 600}, {400, 600}, {400, 600}},
        {"too tall: a bar at the side", {300, 800}, {1000, 600}, {315, 600}},
        {"too wide: a bar below", {1200, 300}, {1000, 600}, {1000, 315}},
        {"too tall, and the side bar makes it too wide", {990, 800}, {1000, 600}, {1000, 600}},
        {"too wide, and the bar below makes it too tall", {1200, 590}, {1000, 600}, {1000, 600}},
        {"both", {2000, 2000}, {1000, 600}, {1000, 600}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(scrolledSize(r.content, r.room, 15), r.want);
    }
}

// A window of absolutely placed controls whose design is `design` pixels.
class Designed : public QWidget {
public:
    // Corner buttons touch the edges of the design, so a test that can reach them all has covered
    // its full extent. They are cmd1 to cmd4 in the order of the table, with cmd4 at the bottom
    // right, and cmd5 starts at the centre.
    explicit Designed(QSize design)
    {
        setObjectName("frmDesigned");
        keepFixedPixelSize(*this, design);
        const QSize cell(120, 30);
        // A button in each corner, one in the middle, one hidden.
        const QPoint places[] = {{0, 0},
                                 {design.width() - cell.width(), 0},
                                 {0, design.height() - cell.height()},
                                 {design.width() - cell.width(), design.height() - cell.height()},
                                 {design.width() / 2, design.height() / 2}};
        int n = 0;
        for (const QPoint& at : places) {
            auto* b = new QPushButton(QStringLiteral("Button %1").arg(++n), this);
            b->setObjectName(QStringLiteral("cmd%1").arg(n));
            b->setGeometry(QRect(at, cell));
        }
        hidden = new QLineEdit(this);
        hidden->setObjectName("txtHidden");
        hidden->setGeometry(10, 40, 120, 24);
        // Hidden explicitly, because Qt would otherwise show it along with the window.
        hidden->hide();
    }
    QLineEdit* hidden = nullptr;
};

QSize screenSize()
{
    // The available geometry leaves out space the desktop keeps for itself, such as a task bar.
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

void settle()
{
    // Handling one batch of events can post more, as when a resize leads to a new layout, so a
    // single pass may stop halfway.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

TEST(ScreenFit, AWindowThatFitsKeepsItsDesignSize)
{
    const QSize design(640, 480);
    Designed w(design);
    w.show();
    settle();
    EXPECT_EQ(w.size(), design);
    // A window that fits gets no scroll area at all, and its controls remain its direct children.
    EXPECT_EQ(w.findChild<QScrollArea*>(ScreenFitAreaName), nullptr);
    EXPECT_EQ(w.findChild<QPushButton*>("cmd4")->parentWidget(), &w);
    expectReachable(w, "fits");
}

TEST(ScreenFit, AWindowTooLargeScrollsItsControlsWithinTheScreen)
{
    // The rows are sized from the screen, so the test stops here if the screen is not the one the
    // test environment sets up.
    ASSERT_EQ(screenSize(), orv::testing::testScreenSize());
    struct Row {
        const char* what;
        // Added to the screen size to give the design. A negative part keeps that direction well
        // inside the screen, so {-200, 150} is too large in height alone.
        QSize over;
    };
    const Row rows[] = {{"too tall", {-200, 150}}, {"too wide", {150, -200}}, {"both", {300, 300}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QSize design = screenSize() + r.over;
        Designed w(design);
        // Until it is shown the window has its full design size, even when that exceeds the
        // screen.
        EXPECT_EQ(w.size(), design) << "before it is shown";
        w.show();
        settle();
        const QSize room = screenRoom(w);
        EXPECT_LE(w.width(), room.width());
        EXPECT_LE(w.height(), room.height());
        auto* area = w.findChild<QScrollArea*>(ScreenFitAreaName);
        // An assertion and not an expectation, since the lines below dereference the area.
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->geometry(), w.rect());
        ASSERT_NE(area->widget(), nullptr);
        EXPECT_EQ(area->widget()->size(), design) << "the controls keep their design";
        // findChild() searches all levels, so it finds the button inside the scroll area too. Its
        // geometry is relative to its new parent, and QRect's right edge is left + width - 1,
        // hence the design size less one.
        EXPECT_EQ(w.findChild<QPushButton*>("cmd4")->geometry().bottomRight(),
                  QPoint(design.width() - 1, design.height() - 1));
        EXPECT_TRUE(w.hidden->isHidden()) << "a hidden control stays hidden";

        // A control made on the window later joins the others.
        auto* late = new QCheckBox(QStringLiteral("Late"), &w);
        late->setObjectName("chkLate");
        // Placed near the right edge, a third of the way down, to stay clear of the corner
        // buttons.
        late->setGeometry(design.width() - 100, design.height() / 3, 90, 24);
        late->show();
        settle();
        // The control was made with the window as its parent; by the time the events have run it
        // must have moved to the widget inside the scroll area.
        EXPECT_EQ(late->parentWidget(), area->widget());
        expectReachable(w, r.what);
        expectReadable(w, r.what);
    }
}

TEST(ScreenFit, TheCheckNamesControlsOffTheScreenAndCoveredOnes)
{
    // A window held at a size larger than the screen, without the fit.
    QWidget w;
    w.setObjectName("frmTooLarge");
    const QSize size = screenSize() + QSize(0, 300);
    w.setFixedSize(size);
    auto* low = new QPushButton(QStringLiteral("Low"), &w);
    low->setObjectName("cmdLow");
    // The window is 300 pixels taller than the screen, so this button's top lies 260 pixels past
    // the screen's height.
    low->setGeometry(10, size.height() - 40, 80, 30);
    auto* covered = new QPushButton(QStringLiteral("Covered"), &w);
    covered->setObjectName("cmdCovered");
    covered->setGeometry(10, 10, 80, 30);
    auto* cover = new QLabel(QStringLiteral("cover"), &w);
    cover->setObjectName("lblCover");
    // Made after the button and so stacked above it. It spans 200x60 from the corner, which takes
    // in the button's centre near (50, 25).
    cover->setGeometry(0, 0, 200, 60);
    w.show();
    settle();
    const std::string report = orv::testing::reachable(w).message();
    EXPECT_NE(report.find("frmTooLarge/cmdLow: 80x30"), std::string::npos) << report;
    EXPECT_NE(report.find("frmTooLarge/cmdCovered: a click at its centre reaches frmTooLarge/lblCover"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("the window's frame"), std::string::npos) << report;
}

TEST(ScreenFit, ALayoutMovesWithTheControlsAndANewDesignRefits)
{
    QWidget w;
    w.setObjectName("frmLaidOut");
    auto* column = new QVBoxLayout(&w);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QStringLiteral("Row %1").arg(i), &w);
        b->setObjectName(QStringLiteral("cmdRow%1").arg(i));
        column->addWidget(b);
    }
    // Only the height is too large.
    const QSize tall(300, screenSize().height() + 400);
    keepFixedPixelSize(w, tall);
    w.show();
    settle();
    auto* area = w.findChild<QScrollArea*>(ScreenFitAreaName);
    ASSERT_NE(area, nullptr);
    // A widget has one layout at a time: the same layout object must now serve the inner widget,
    // leaving the window with none.
    EXPECT_EQ(area->widget()->layout(), column);
    EXPECT_EQ(w.layout(), nullptr);
    EXPECT_LE(w.height(), screenRoom(w).height());
    expectReachable(w, "tall");

    // The design shrinks to fit: the window is its design size again, with
    // no bars.
    keepFixedPixelSize(w, QSize(300, 200));
    settle();
    EXPECT_EQ(w.size(), QSize(300, 200));
    // The pointer found earlier is used again, so the scroll area must outlast the change of
    // design and merely lose its bars.
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    expectReachable(w, "short");
    expectReadable(w, "short");
}

}  // namespace
}  // namespace orv::ui
