/*
 * Drives a CZoomPane with hand-made mouse and key events and checks which part of the picture it
 * then shows, along with its scroll bars, zoom history and cursor. The fixture sizes the pane to a
 * 400 by 300 client area, and showPicture loads a four-coloured picture and zooms out to the whole
 * of it. A test notes the shown part through sourceOf, acts with press, dragTo, hover and release,
 * and compares. The scroll tests first click twice in the middle, because the bars are disabled
 * while the whole picture is in view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/testsupport/readable.h"
#include "platform/ui/scripted_prompter.h"
#include "viewer/panes/zoompane.h"
#include "viewer/panes/tests/testpicture.h"

namespace orv::viewer {
namespace {

using testing::Source;
using testing::sourceOf;


// Four coloured quarters: red, green / blue, yellow.
std::uint32_t quarters(int x, int y, int w, int h)
{
    // Halves are cut by integer division, so with an odd size the middle row or column belongs to
    // the second half.
    if (y < h / 2)
        return x < w / 2 ? 0xFF0000 : 0x00FF00;
    return x < w / 2 ? 0x0000FF : 0xFFFF00;
}

// Delivers the event straight to the widget and returns when it has been handled, so a check can
// follow at once. The real pointer does not move, and the point may lie outside the widget. `held`
// is the state after the event: a release names the left button but holds none.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPoint at)
{
    sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
void release(QWidget* w, QPoint at)
{
    sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
void dragTo(QWidget* w, QPoint at)
{
    sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
// Differs from dragTo only in the held buttons. After a press, it tells the pane that the button
// was let go somewhere it could not see.
void hover(QWidget* w, QPoint at)
{
    sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

// The centre of a part of a scroll bar (an arrow, the thumb).
QPoint partOf(QScrollBar* bar, QStyle::SubControl part)
{
    // Rebuilds by hand the option that the bar would give its style, since QScrollBar's own
    // initStyleOption is protected. The thumb's place follows from the range, page and value
    // copied here, so a point for it is stale once the bar's value changes.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    // Styles look at this flag as well as at the orientation; initFrom knows only plain widgets
    // and does not set it.
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

class ZoomPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Adding the style's own bar thickness leaves exactly 400 by 300 for the picture under any
        // style, which the fixed coordinates in the tests depend on.
        const int extent = pane.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &pane);
        pane.resize(400 + extent, 300 + extent);
        pane.show();
        pane.Relayout();
        hbar = pane.findChild<QScrollBar*>("horizontalBar");
        vbar = pane.findChild<QScrollBar*>("verticalBar");
    }
    void showPicture(int width, int height)
    {
        // The sizes are captured by value, so the colour function does not depend on this call's
        // parameters staying alive.
        const testing::Picture p = testing::makePicture(
            width, height, [=](int x, int y) { return quarters(x, y, width, height); });
        pane.SetImage(p.info, p.bits, 5);
        pane.ZoomAll();
    }
    const CImagePane& picture() const { return pane.picture(); }

    ui::ScriptedPrompter prompter;
    // Members are destroyed in reverse order, so the pane goes first, while its prompter is still
    // in place.
    ui::ScopedPrompter use{prompter};
    CZoomPane pane;
    QScrollBar* hbar = nullptr;
    QScrollBar* vbar = nullptr;
    const QPoint centre{200, 150};
};

TEST_F(ZoomPaneTest, LayoutPagesAndLines)
{
    EXPECT_EQ(pane.clientRect(), QRect(0, 0, 400, 300));
    // A margin of 3 on each side: 3 + 394 + 3 = 400 across and 3 + 294 + 3 = 300 down.
    EXPECT_EQ(picture().m_areaX, 3);
    EXPECT_EQ(picture().m_areaY, 3);
    EXPECT_EQ(picture().m_areaWidth, 394);
    EXPECT_EQ(picture().m_areaHeight, 294);
    // A page is a quarter of the client area, 400 / 4 and 300 / 4. A line is a quarter of a page:
    // 100 / 4 = 25 across, and 75 / 4 = 18 down with the fraction dropped.
    EXPECT_EQ(pane.horizontalPage(), 100);
    EXPECT_EQ(pane.verticalPage(), 75);
    EXPECT_FALSE(hbar->isEnabled());
    EXPECT_FALSE(vbar->isEnabled());
    EXPECT_EQ(pane.zoomTool(), CZoomPane::ZoomInTool);

    showPicture(1600, 1200);
    orv::testing::expectReadable(pane, "whole picture");
    EXPECT_FALSE(hbar->isEnabled());
    EXPECT_FALSE(vbar->isEnabled());
    // The zoom-in tool is the one set at the start, so each click zooms in about the middle.
    press(&pane, centre);
    release(&pane, centre);
    press(&pane, centre);
    release(&pane, centre);
    ASSERT_TRUE(hbar->isEnabled());
    ASSERT_TRUE(vbar->isEnabled());
    EXPECT_EQ(hbar->pageStep(), 100);
    EXPECT_EQ(hbar->singleStep(), 25);
    EXPECT_EQ(vbar->pageStep(), 75);
    EXPECT_EQ(hbar->value(), picture().m_scrollPosX);
    EXPECT_EQ(vbar->value(), picture().m_scrollPosY);
    EXPECT_EQ(hbar->maximum(), picture().m_scrollRangeX + 1);
    orv::testing::expectReadable(pane, "zoomed in");
    pane.grab().save("/tmp/orv-zoompane.png");

    // "Zoom All" disables both bars at once.
    pane.ZoomAll();
    EXPECT_FALSE(hbar->isEnabled());
    EXPECT_FALSE(vbar->isEnabled());
}

TEST_F(ZoomPaneTest, ArrowClickMovesThePictureOnRelease)
{
    showPicture(1600, 1200);
    for (int i = 0; i < 2; ++i) {
        press(&pane, centre);
        release(&pane, centre);
    }
    struct Row {
        const char* what;
        QScrollBar* bar;
        QStyle::SubControl arrow;
        int step;
    };
    // Each bar steps one way and then back, so the second row of a pair starts about where the
    // first began and has room to move.
    const Row rows[] = {
        {"line right", hbar, QStyle::SC_ScrollBarAddLine, 25},
        {"line left", hbar, QStyle::SC_ScrollBarSubLine, -25},
        {"line down", vbar, QStyle::SC_ScrollBarAddLine, 18},
        {"line up", vbar, QStyle::SC_ScrollBarSubLine, -18},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Source before = sourceOf(picture());
        const int position = r.bar->value();
        const QPoint arrow = partOf(r.bar, r.arrow);
        // No events are processed between press and release, so the arrow's auto-repeat timer
        // cannot add a second step.
        press(r.bar, arrow);
        EXPECT_EQ(r.bar->value(), position + r.step);
        EXPECT_EQ(sourceOf(picture()), before);  // only the thumb moved
        release(r.bar, arrow);
        EXPECT_EQ(r.bar->value(), position + r.step);
        EXPECT_NE(sourceOf(picture()), before);
        const int shown = r.bar == hbar ? picture().m_scrollPosX : picture().m_scrollPosY;
        // The picture keeps its own scroll position, which may differ from the bar's by one after
        // the move.
        EXPECT_NEAR(shown, position + r.step, 1);
    }
    // Down shows more of the bottom: the source moves towards row 0.
    const Source top = sourceOf(picture());
    const QPoint down = partOf(vbar, QStyle::SC_ScrollBarAddLine);
    press(vbar, down);
    release(vbar, down);
    EXPECT_LT(sourceOf(picture()).y, top.y);
}

TEST_F(ZoomPaneTest, DraggingTheThumbMovesThePictureAtOnce)
{
    showPicture(1600, 1200);
    for (int i = 0; i < 2; ++i) {
        press(&pane, centre);
        release(&pane, centre);
    }
    const Source before = sourceOf(picture());
    const QPoint thumb = partOf(hbar, QStyle::SC_ScrollBarSlider);
    press(hbar, thumb);
    dragTo(hbar, thumb + QPoint(40, 0));
    EXPECT_GT(sourceOf(picture()).x, before.x);
    // While the thumb is dragged the two positions agree exactly; after the release a difference
    // of one is allowed.
    EXPECT_EQ(picture().m_scrollPosX, hbar->value());
    release(hbar, thumb + QPoint(40, 0));
    EXPECT_NEAR(picture().m_scrollPosX, hbar->value(), 1);
}

TEST_F(ZoomPaneTest, ClickBesideThePictureChangesNothing)
{
    showPicture(100, 80);  // centred with wide margins
    const Source before = sourceOf(picture());
    // Left of the picture, above it, and two corners. The corners are outside even the picture
    // area, which covers 3 to 396 across and 3 to 296 down.
    const QPoint beside[] = {{40, 150}, {200, 20}, {1, 1}, {398, 298}};
    for (int tool : {0, 1, 2, 4}) {
        for (const QPoint& at : beside) {
            SCOPED_TRACE(::testing::Message() << "tool " << tool << " at " << at.x() << "," << at.y());
            pane.setZoomTool(tool);
            hover(&pane, at);
            press(&pane, at);
            dragTo(&pane, at + QPoint(5, 5));
            release(&pane, at + QPoint(5, 5));
            // `before` is taken once for all tools and points, so even a small shift that built up
            // over the clicks would show.
            EXPECT_EQ(sourceOf(picture()), before);
            EXPECT_EQ(picture().historyDepth(), 0);
            EXPECT_FALSE(pane.panning());
            EXPECT_FALSE(pane.banding());
        }
    }
}

TEST_F(ZoomPaneTest, BandZoomsOnlyWhenReleasedInsideThePane)
{
    showPicture(1600, 1200);
    pane.setZoomTool(CZoomPane::BandTool);
    const Source whole = sourceOf(picture());

    press(&pane, {100, 80});
    dragTo(&pane, {250, 190});
    EXPECT_TRUE(pane.banding());
    EXPECT_TRUE(picture().m_bBandVisible);
    pane.grab().save("/tmp/orv-zoompane-band.png");
    // Letting go out here neither zooms nor ends the drag; the band stays up until the pane hears
    // of the mouse again.
    release(&pane, {pane.width() + 40, 190});  // outside the pane
    EXPECT_TRUE(pane.banding());
    EXPECT_EQ(sourceOf(picture()), whole);
    hover(&pane, {250, 190});  // the next move over the picture ends the drag
    EXPECT_FALSE(pane.banding());
    EXPECT_FALSE(picture().m_bBandVisible);
    EXPECT_EQ(sourceOf(picture()), whole);
    EXPECT_EQ(picture().historyDepth(), 0);

    press(&pane, {100, 80});
    dragTo(&pane, {250, 190});
    release(&pane, {250, 190});
    EXPECT_FALSE(pane.banding());
    // The band is 150 wide and the whole picture is shown about 392 wide, so a little over a third
    // of it remains, well under half.
    EXPECT_LT(sourceOf(picture()).width, whole.width / 2);
    // A finished zoom adds one entry to the history, while the abandoned band above added none.
    EXPECT_EQ(picture().historyDepth(), 1);
    EXPECT_TRUE(hbar->isEnabled());
}

TEST_F(ZoomPaneTest, ZoomClicksAndPanDrag)
{
    showPicture(1600, 1200);
    const Source whole = sourceOf(picture());
    press(&pane, centre);
    release(&pane, centre);
    const Source zoomedIn = sourceOf(picture());
    EXPECT_LT(zoomedIn.width, whole.width);
    pane.setZoomTool(CZoomPane::ZoomOutTool);
    press(&pane, centre);
    release(&pane, centre);
    EXPECT_GT(sourceOf(picture()).width, zoomedIn.width);
    // Goes back one step, undoing only the zoom out, so the view is the one after the first click
    // and not the whole picture.
    pane.ZoomPrevious();
    EXPECT_EQ(sourceOf(picture()), zoomedIn);

    pane.setZoomTool(CZoomPane::PanTool);
    press(&pane, centre);
    EXPECT_TRUE(pane.panning());
    dragTo(&pane, centre + QPoint(-30, 20));  // the picture follows: more of the right and the top
    EXPECT_GT(sourceOf(picture()).x, zoomedIn.x);
    // Source rows count up from the bottom of the picture, so showing more of the top makes y
    // larger.
    EXPECT_GT(sourceOf(picture()).y, zoomedIn.y);
    EXPECT_EQ(hbar->value(), picture().m_scrollPosX);
    release(&pane, centre + QPoint(-30, 20));
    EXPECT_FALSE(pane.panning());
}

TEST_F(ZoomPaneTest, Cursors)
{
    showPicture(1600, 1200);
    // Compares pixels and hot spot, since each cursor may be a separately built object. Asking for
    // a bitmap shape on both sides keeps the plain arrow from matching.
    auto same = [](const QCursor& a, const QCursor& b) {
        return a.shape() == Qt::BitmapCursor && b.shape() == Qt::BitmapCursor && a.hotSpot() == b.hotSpot() &&
               a.bitmap().toImage() == b.bitmap().toImage();
    };
    const QCursor hand = CZoomPane::paneCursor(CZoomPane::PaneCursor::Hand);
    const QCursor zoomIn = CZoomPane::paneCursor(CZoomPane::PaneCursor::ZoomIn);
    const QCursor zoomOut = CZoomPane::paneCursor(CZoomPane::PaneCursor::ZoomOut);
    const QCursor band = CZoomPane::paneCursor(CZoomPane::PaneCursor::Band);
    EXPECT_EQ(hand.hotSpot(), QPoint(9, 6));
    EXPECT_EQ(zoomIn.hotSpot(), QPoint(14, 11));
    EXPECT_EQ(zoomOut.hotSpot(), QPoint(14, 11));
    EXPECT_EQ(band.hotSpot(), QPoint(15, 14));
    // The two zoom cursors share a hot spot, so only their images tell them apart; were these
    // equal, the tool checks below would prove nothing.
    EXPECT_NE(zoomIn.bitmap().toImage(), zoomOut.bitmap().toImage());

    pane.setZoomTool(CZoomPane::ZoomInTool);
    // A move is sent after each change of tool, so that the pane has handled the mouse under the
    // new tool before its cursor is read.
    hover(&pane, centre);
    EXPECT_TRUE(same(pane.cursor(), zoomIn));
    pane.setZoomTool(CZoomPane::ZoomOutTool);
    hover(&pane, centre);
    EXPECT_TRUE(same(pane.cursor(), zoomOut));
    pane.setZoomTool(CZoomPane::BandTool);
    hover(&pane, centre);
    EXPECT_EQ(pane.cursor().shape(), Qt::ArrowCursor);  // the band only while banding
    press(&pane, centre);
    dragTo(&pane, centre + QPoint(20, 20));
    EXPECT_TRUE(same(pane.cursor(), band));
    release(&pane, centre + QPoint(20, 20));
    pane.setZoomTool(CZoomPane::PanTool);
    hover(&pane, centre);
    EXPECT_EQ(pane.cursor().shape(), Qt::ArrowCursor);  // the hand only while dragging
    press(&pane, centre);
    // The hand is there from the press itself, before any movement, unlike the band cursor, which
    // is checked after a drag.
    EXPECT_TRUE(same(pane.cursor(), hand));
    dragTo(&pane, centre + QPoint(5, 5));
    EXPECT_TRUE(same(pane.cursor(), hand));
    release(&pane, centre + QPoint(5, 5));
    hover(&pane, centre);
    EXPECT_EQ(pane.cursor().shape(), Qt::ArrowCursor);
}

// F1 opens no help; Enter and Escape never close the window that holds the
// pane.
TEST_F(ZoomPaneTest, KeysDoNothing)
{
    QDialog viewer;
    // The dialog is the parent and deletes the pane.
    CZoomPane* inside = new CZoomPane(&viewer);
    viewer.resize(300, 200);
    viewer.show();
    inside->setFocus();
    for (int key : {Qt::Key_F1, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(inside, &down);
        // Qt offers a key that a widget ignores to its parent, and there QDialog would close on
        // Escape. Accepting the key in the pane stops it from getting that far.
        EXPECT_TRUE(down.isAccepted());
    }
    EXPECT_TRUE(viewer.isVisible());
    // Rejected is also 0, so this line only rules out an accepted dialog; the visibility check is
    // what catches Escape.
    EXPECT_EQ(viewer.result(), 0);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

}  // namespace
}  // namespace orv::viewer
