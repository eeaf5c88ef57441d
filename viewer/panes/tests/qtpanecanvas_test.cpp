#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "viewer/panes/imagepane.h"
#include "viewer/panes/qtpanecanvas.h"
#include "viewer/panes/tests/testpicture.h"

namespace orv::viewer {
namespace {

// What a pane paints on a white 120 x 120 surface.
QImage painted(CImagePane& pane, QtPaneCanvas& canvas)
{
    QImage surface(120, 120, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    canvas.setPainter(&painter);
    pane.Paint(canvas);
    canvas.setPainter(nullptr);
    return surface;
}

// Top half red, bottom half blue.
std::uint32_t redOverBlue(int, int y, int height)
{
    return y < height / 2 ? 0xFF0000 : 0x0000FF;
}

TEST(QtPaneCanvas, PictureTopRowFirst)
{
    CImagePane pane;
    pane.SetArea(10, 10, 100, 100);
    const testing::Picture p = testing::makePicture(40, 40, [](int x, int y) { return redOverBlue(x, y, 40); });
    pane.SetImage(p.info, p.bits, 1);
    QtPaneCanvas canvas;
    const QImage out = painted(pane, canvas);
    // Drawn at (40, 40), 40 x 40, framed 2 pixels outside.
    EXPECT_EQ(out.pixelColor(60, 45), QColor(255, 0, 0));
    EXPECT_EQ(out.pixelColor(60, 75), QColor(0, 0, 255));
    EXPECT_EQ(out.pixelColor(60, 30), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(60, 38), QColor(128, 128, 128));  // the frame's outer line
    EXPECT_EQ(out.pixelColor(60, 39), QColor(Qt::white));      // its inner line
}

TEST(QtPaneCanvas, ZoomedSourceCountsFromTheBottomRow)
{
    CImagePane pane;
    pane.SetArea(0, 0, 100, 100);
    // 100 x 400: the top quarter red, the rest blue.
    const testing::Picture p = testing::makePicture(100, 400, [](int, int y) -> std::uint32_t {
        return y < 100 ? 0xFF0000 : 0x0000FF;
    });
    pane.SetImage(p.info, p.bits, 5);  // the top 100 x 100 at its own size
    QtPaneCanvas canvas;
    EXPECT_EQ(painted(pane, canvas).pixelColor(50, 50), QColor(255, 0, 0));
    pane.Pan(0, -100);  // one view further down
    EXPECT_EQ(painted(pane, canvas).pixelColor(50, 50), QColor(0, 0, 255));
    // The whole picture reduced: red at the top, blue below.
    pane.ZoomAll();
    const QImage whole = painted(pane, canvas);
    EXPECT_EQ(whole.pixelColor(50, 5), QColor(255, 0, 0));
    EXPECT_EQ(whole.pixelColor(50, 90), QColor(0, 0, 255));
}

TEST(QtPaneCanvas, TextModeRedOnBlue127)
{
    CImagePane pane;
    pane.SetArea(4, 3, 100, 100);
    QFont font;
    font.setPixelSize(16);
    font.setBold(true);
    pane.m_pTextFont = &font;
    pane.m_textLineHeight = 18;
    pane.SetText("MMMM", "MMMM", "MMMM");
    QtPaneCanvas canvas;
    const QImage out = painted(pane, canvas);
    EXPECT_EQ(out.pixelColor(6, 5), QColor(0, 0, 127));
    EXPECT_EQ(out.pixelColor(100, 100), QColor(0, 0, 127));
    // Red text in each line's band, and nowhere between the bands.
    auto redIn = [&](int top, int bottom) {
        int red = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 4; x < 104; ++x) {
                const QColor c = out.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60;
            }
        return red;
    };
    EXPECT_GT(redIn(9, 27), 20);
    EXPECT_GT(redIn(39, 57), 20);
    EXPECT_GT(redIn(66, 84), 20);
    EXPECT_EQ(redIn(3, 9), 0);
    EXPECT_EQ(redIn(86, 103), 0);
}

}  // namespace
}  // namespace orv::viewer
