/*
 * Checks the picture pane by its numbers: cell layout, margins, frame, scroll values and source
 * rectangle, and by the calls Paint makes on a recording canvas, so no pixels are compared. Modes
 * 1 to 4 lay out whole copies of a picture, while mode 5 shows a part of it that zooming, panning
 * and the rubber band change. In that mode the source rectangle counts its y from the bottom of
 * the picture, so the top of an 800 pixel picture seen through 300 pixels is y = 500.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/panes/imagepane.h"
#include "viewer/panes/tests/testpicture.h"

namespace orv::viewer {

// Lets a failed comparison print the four edges instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using testing::makePicture;
using testing::Source;
using testing::sourceOf;

// Records what Paint draws, one line per call.
class RecordingCanvas : public PaneCanvas {
public:
    // Destination first, then source, in the order of stretchPicture's arguments, so an expected
    // call can be written as one list.
    struct Stretch {
        int dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight;
        bool operator==(const Stretch&) const = default;
    };
    std::vector<Stretch> stretches;
    std::vector<std::pair<RECT, COLORREF>> fills;
    std::vector<std::pair<RECT, std::string>> lines;
    std::vector<COLORREF> lineColours;
    std::vector<RECT> edges;
    std::vector<RECT> bands;

    void stretchPicture(const BITMAPINFO&, const void*, std::uint64_t, int dx, int dy, int dw, int dh, int sx, int sy,
                        int sw, int sh) override
    {
        // The picture itself is not recorded; tests tell pictures apart by their source size.
        stretches.push_back({dx, dy, dw, dh, sx, sy, sw, sh});
    }
    void fillRect(const RECT& r, COLORREF c) override { fills.push_back({r, c}); }
    void drawTextLine(const RECT& band, const char* text, COLORREF colour, const QFont*) override
    {
        lines.push_back({band, text});
        lineColours.push_back(colour);
    }
    void drawEtchedEdge(const RECT& r) override { edges.push_back(r); }
    void drawBand(const RECT& b, SIZE) override { bands.push_back(b); }
    bool empty() const
    {
        // lineColours needs no test of its own, since it grows only together with lines.
        return stretches.empty() && fills.empty() && lines.empty() && edges.empty() && bands.empty();
    }
};


void show(CImagePane& pane, int width, int height, int mode)
{
    // The pane gets the blocks under its default ownership. A test that lends its own blocks has
    // to clear m_bOwnsImage first.
    const testing::Picture p = makePicture(width, height);
    pane.SetImage(p.info, p.bits, mode);
}

TEST(ImagePaneFit, LayoutOfCopies)
{
    struct Row {
        const char* what;
        int mode, width, height;
        int areaX, areaY, areaWidth, areaHeight;
        // Margins here include the area's origin: 40 x 30 centred in 47 x 47 at (10, 20) gives 10
        // + 7 / 2 = 13 and 20 + 17 / 2 = 28, with halves dropped.
        int cellWidth, cellHeight, across, down, marginX, marginY;
    };
    // Mode 2 fills a row, mode 3 a column and mode 4 a grid. A 300 x 100 picture in 150 x 60
    // becomes three cells of 50 x 16, with (60 - 16) / 2 = 22 above. In mode 4 a 200 x 200 picture
    // in 120 x 90 would get one row from half-width cells of 60; a third, 40, gives two rows, with
    // (90 - 80) / 2 = 5 above. For 100 x 100 in 120 x 50 even 40 is too high, so half the height,
    // 25, decides.
    const Row rows[] = {
        {"1: smaller picture keeps its size, centred", 1, 40, 30, 10, 20, 47, 47, 40, 30, 1, 1, 13, 28},
        {"1: wider picture shrinks to the width", 1, 94, 47, 0, 0, 47, 47, 47, 23, 1, 1, 0, 12},
        {"1: taller picture shrinks to the height", 1, 30, 90, 0, 0, 60, 45, 15, 45, 1, 1, 22, 0},
        {"2: small picture, as many copies as fit", 2, 20, 10, 5, 5, 100, 40, 20, 10, 5, 1, 5, 20},
        {"2: large picture, three copies", 2, 300, 100, 0, 0, 150, 60, 50, 16, 3, 1, 0, 22},
        {"2: tall picture, copies of the area's height", 2, 100, 300, 0, 0, 150, 60, 20, 60, 7, 1, 5, 0},
        {"3: small picture, a column", 3, 10, 20, 0, 0, 40, 100, 10, 20, 1, 5, 15, 0},
        {"3: large picture, three copies", 3, 100, 300, 0, 0, 60, 150, 16, 50, 1, 3, 22, 0},
        {"4: small picture, grid at its size", 4, 20, 20, 0, 0, 100, 100, 20, 20, 5, 5, 0, 0},
        {"4: small picture, at least two rows", 4, 20, 80, 0, 0, 100, 100, 12, 50, 8, 2, 2, 0},
        {"4: wide picture, two columns", 4, 200, 100, 0, 0, 120, 90, 60, 30, 2, 3, 0, 0},
        {"4: wide picture, third-width cells", 4, 200, 200, 0, 0, 120, 90, 40, 40, 3, 2, 0, 5},
        {"4: wide picture, short area", 4, 100, 100, 0, 0, 120, 50, 25, 25, 4, 2, 10, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CImagePane pane;
        pane.SetArea(r.areaX, r.areaY, r.areaWidth, r.areaHeight);
        show(pane, r.width, r.height, r.mode);
        EXPECT_EQ(pane.m_cellWidth, r.cellWidth);
        EXPECT_EQ(pane.m_cellHeight, r.cellHeight);
        EXPECT_EQ(pane.m_cellsAcross, r.across);
        EXPECT_EQ(pane.m_cellsDown, r.down);
        EXPECT_EQ(pane.m_marginX, r.marginX);
        EXPECT_EQ(pane.m_marginY, r.marginY);
        EXPECT_TRUE(pane.m_bFrame);
        // One frame goes round all copies together, 2 pixels outside them.
        const RECT frame{r.marginX - 2, r.marginY - 2, r.marginX + r.across * r.cellWidth + 2,
                         r.marginY + r.down * r.cellHeight + 2};
        EXPECT_EQ(pane.m_frameRect, frame);

        RecordingCanvas canvas;
        pane.Paint(canvas);
        // One stretch for each cell, so a missing or doubled copy shows in the count.
        ASSERT_EQ(canvas.stretches.size(), std::size_t(r.across * r.down));
        const auto& last = canvas.stretches.back();
        // The last copy is the one at the bottom right, where errors in cell size add up. Five
        // cells of 20 from x = 5 put it at 5 + 4 * 20 = 85. Its source is the whole picture.
        EXPECT_EQ(last, (RecordingCanvas::Stretch{r.marginX + (r.across - 1) * r.cellWidth,
                                                  r.marginY + (r.down - 1) * r.cellHeight, r.cellWidth,
                                                  r.cellHeight, 0, 0, r.width, r.height}));
        EXPECT_EQ(canvas.edges, std::vector<RECT>{frame});
    }
}

// Sizes that work out to 0 pixels show an empty picture instead of dividing
// by zero.
TEST(ImagePaneFit, ZeroSizesShowAnEmptyPicture)
{
    struct Row {
        const char* what;
        int mode, width, height, areaWidth, areaHeight;
    };
    // The cells vanish through whole-number division: 1000 x 1 shrunk to a width of 50 is 50 * 1 /
    // 1000 = 0 high, and half of a one pixel area is 0 as well.
    const Row rows[] = {
        {"area of no width", 1, 40, 30, 0, 47},
        {"area of no height", 2, 40, 30, 100, 0},
        {"row cells of no height", 2, 1000, 1, 100, 100},
        {"column cells of no width", 3, 1, 1000, 100, 100},
        {"grid cells of no height", 4, 1000, 1, 100, 100},
        {"grid in an area of one pixel", 4, 5, 5, 1, 1},
        {"shrunk to no height", 1, 1000, 1, 50, 50},
        {"zoom in an empty area", 5, 40, 30, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CImagePane pane;
        pane.SetArea(3, 3, r.areaWidth, r.areaHeight);
        show(pane, r.width, r.height, r.mode);
        EXPECT_FALSE(pane.m_bFrame);
        RecordingCanvas canvas;
        pane.Paint(canvas);
        EXPECT_TRUE(canvas.empty());
        EXPECT_FALSE(pane.HitTest(3 + r.areaWidth / 2, 3 + r.areaHeight / 2));
        // Each zoom, pan and band call has to cope with the empty state, where cell and source
        // sizes could be divisors, and must add nothing to the history.
        pane.ZoomBy(-25);
        pane.ZoomAt(25, 4, 4);
        pane.Pan(10, 10);
        pane.ZoomAll();
        pane.ZoomPrevious();
        pane.BeginRubberBand(4, 4);
        pane.TrackRubberBand(9, 9);
        pane.ZoomToRubberBand();
        EXPECT_EQ(pane.historyDepth(), 0);
    }
}

TEST(ImagePaneText, ThreeLinesInATile)
{
    CImagePane pane;
    pane.SetArea(4, 3, 100, 100);
    // Set by hand, so that the line tops do not depend on a font.
    pane.m_textLineHeight = 18;
    show(pane, 20, 20, 1);
    pane.SetText("No", "Picture", "Found");
    // Text takes the picture's place; the pane does not keep both.
    EXPECT_EQ(pane.m_pBits, nullptr);
    RecordingCanvas canvas;
    pane.Paint(canvas);
    ASSERT_EQ(canvas.fills.size(), 1u);
    EXPECT_EQ(canvas.fills[0].first, (RECT{4, 3, 104, 103}));
    // A COLORREF holds red in its low byte and blue in its third, so the fill is dark blue and the
    // lines below are red.
    EXPECT_EQ(canvas.fills[0].second, 0x007F0000u);
    ASSERT_EQ(canvas.lines.size(), 3u);
    EXPECT_EQ(canvas.lines[0], (std::pair<RECT, std::string>{{4, 9, 104, 27}, "No"}));
    EXPECT_EQ(canvas.lines[1], (std::pair<RECT, std::string>{{4, 39, 104, 57}, "Picture"}));
    EXPECT_EQ(canvas.lines[2], (std::pair<RECT, std::string>{{4, 66, 104, 84}, "Found"}));
    EXPECT_EQ(canvas.lineColours, (std::vector<COLORREF>{0xFF, 0xFF, 0xFF}));
    // The edge lies 2 pixels outside the area on all sides, as the frame does around copies.
    EXPECT_EQ(canvas.edges, std::vector<RECT>{(RECT{2, 1, 106, 105})});
}

TEST(ImagePaneText, LineTops)
{
    struct Row {
        const char* what;
        const char *a, *b, *c;
        int areaY, areaHeight, lineHeight;
        std::vector<int> tops;
    };
    // One line goes in the middle: 90 / 18 = 5 rows put it on the third, at 36, while 72 / 18 = 4
    // rows put it half a row higher, at 2 * 18 - 9 = 27. The bottom limit is the area's end less
    // one line: 30 + 60 - 18 = 72, and 40 - 18 = 22.
    const Row rows[] = {
        {"one line, odd count of lines", "a", nullptr, nullptr, 0, 90, 18, {36}},
        {"one line, even count of lines", "a", nullptr, nullptr, 0, 72, 18, {27}},
        {"two lines", "a", "b", nullptr, 10, 100, 20, {10, 40}},
        {"first line kept inside the area", "a", "b", "c", 30, 60, 18, {30, 48, 72}},
        {"lower lines kept above the bottom", "a", "b", "c", 0, 40, 18, {0, 9, 22}},
        {"no lines", nullptr, nullptr, nullptr, 0, 100, 18, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CImagePane pane;
        pane.SetArea(0, r.areaY, 100, r.areaHeight);
        pane.m_textLineHeight = r.lineHeight;
        pane.SetText(r.a, r.b, r.c);
        RecordingCanvas canvas;
        pane.Paint(canvas);
        std::vector<int> tops;
        for (const auto& line : canvas.lines)
            tops.push_back(line.first.top);
        EXPECT_EQ(tops, r.tops);
        // The background is filled once even when there is no line to draw.
        EXPECT_EQ(canvas.fills.size(), 1u);
    }
}

TEST(ImagePaneSetters, NullPictureAndBackground)
{
    CImagePane pane;
    pane.SetArea(10, 10, 400, 300);
    // Larger than the area, so there is something to scroll and the zeros after the null picture
    // mean a real reset.
    show(pane, 1000, 800, 5);
    EXPECT_NE(pane.m_scrollRangeX, 0);
    pane.SetImage(nullptr, nullptr, 5);
    EXPECT_FALSE(pane.m_bFrame);
    EXPECT_EQ(pane.m_scrollPosX, 0);
    EXPECT_EQ(pane.m_scrollRangeX, 0);
    EXPECT_EQ(pane.m_scrollPosY, 0);
    EXPECT_EQ(pane.m_scrollRangeY, 0);
    RecordingCanvas nothing;
    pane.Paint(nothing);
    EXPECT_TRUE(nothing.empty());

    pane.SetBackground(0x00123456);
    RecordingCanvas colour;
    pane.Paint(colour);
    ASSERT_EQ(colour.fills.size(), 1u);
    EXPECT_EQ(colour.fills[0].second, 0x00123456u);
    // 2 pixels outside the area at (10, 10) of 400 x 300, so 8 on one side and 10 + 400 + 2 = 412
    // on the other.
    EXPECT_EQ(colour.edges, std::vector<RECT>{(RECT{8, 8, 412, 312})});

    // A new picture clears the colour.
    show(pane, 20, 20, 1);
    RecordingCanvas picture;
    pane.Paint(picture);
    EXPECT_TRUE(picture.fills.empty());
    EXPECT_EQ(picture.stretches.size(), 1u);
}

// Blocks the host keeps itself live on the stack here: freeing one would
// end the test program.
TEST(ImagePaneSetters, LentPictureIsNeverFreed)
{
    BITMAPINFO info{};
    // A 4 x 2 picture of 24 bits: each row takes 4 * 3 = 12 bytes, already a multiple of four, so
    // two rows fill the 24 bytes of the block.
    info.bmiHeader = {40, 4, 2, 1, 24, 0, 24, 0, 0, 0, 0};
    unsigned char bits[24] = {};
    BITMAPINFO info2 = info;
    unsigned char bits2[24] = {};
    {
        // The inner scope ends the pane while the blocks still live, so its destructor is part of
        // the test.
        CImagePane pane;
        // Has to be cleared before the first SetImage, or the pane would take the blocks for its
        // own.
        pane.m_bOwnsImage = false;
        pane.SetArea(0, 0, 50, 50);
        pane.SetImage(&info, bits, 1);
        pane.SetImage(&info2, bits2, 2);
        // Text, background and a new image each drop the current picture by their own route, so
        // all three are tried with a lent one.
        pane.SetText("a", "b", "c");
        pane.SetImage(&info, bits, 5);
        pane.SetBackground(0);
        pane.SetImage(&info2, bits2, 1);
    }
    // Getting here is the check: a wrong free would have ended the program.
    SUCCEED();
}

class ImagePaneZoom : public ::testing::Test {
protected:
    void SetUp() override { pane.SetArea(AX, AY, AW, AH); }
    // The area starts at 3 and not at 0, so mixing up pane and area coordinates shows in the
    // numbers.
    static constexpr int AX = 3, AY = 3, AW = 400, AH = 300;
    CImagePane pane;
};

TEST_F(ImagePaneZoom, ModeFiveShowsTopLeftAtOwnSize)
{
    show(pane, 1000, 800, 5);
    EXPECT_TRUE(pane.m_bZoomMode);
    EXPECT_EQ(sourceOf(pane), (Source{0, 500, 400, 300}));
    // What does not fit: 1000 - 400 = 600 across, and 800 - 300 = 500 down.
    EXPECT_EQ(pane.m_scrollRangeX, 600);
    EXPECT_EQ(pane.m_scrollPosX, 0);
    EXPECT_EQ(pane.m_scrollRangeY, 500);
    EXPECT_EQ(pane.m_scrollPosY, 0);  // at the top
    EXPECT_EQ(pane.m_frameRect, (RECT{1, 1, 405, 305}));

    pane.Pan(100, -50);  // more of the right side, more of the bottom
    // Down means a smaller source y, as it counts from the bottom: 500 - 50 = 450. The scroll
    // position counts from the top, so it is 500 - 450 = 50.
    EXPECT_EQ(sourceOf(pane), (Source{100, 450, 400, 300}));
    EXPECT_EQ(pane.m_scrollPosX, 100);
    EXPECT_EQ(pane.m_scrollPosY, 50);
    pane.Pan(10000, 10000);  // held inside the picture
    EXPECT_EQ(sourceOf(pane), (Source{600, 500, 400, 300}));
    EXPECT_EQ(pane.m_scrollPosX, 600);
    EXPECT_EQ(pane.m_scrollPosY, 0);

    RecordingCanvas canvas;
    pane.Paint(canvas);
    ASSERT_EQ(canvas.stretches.size(), 1u);
    // The source size equals the area's, so the picture is drawn pixel for pixel.
    EXPECT_EQ(canvas.stretches[0], (RecordingCanvas::Stretch{3, 3, 400, 300, 600, 500, 400, 300}));
}

TEST_F(ImagePaneZoom, SmallPictureIsCentred)
{
    show(pane, 100, 80, 5);
    // Half of what is left over, (400 - 100) / 2 and (300 - 80) / 2. In zoom mode the margins are
    // measured from the area's corner, without its origin, so the picture is drawn at 3 + 150 =
    // 153.
    EXPECT_EQ(pane.m_marginX, 150);
    EXPECT_EQ(pane.m_marginY, 110);
    EXPECT_EQ(pane.m_frameRect, (RECT{3 + 150 - 2, 3 + 110 - 2, 3 + 400 - 150 + 2, 3 + 300 - 110 + 2}));
    RecordingCanvas canvas;
    pane.Paint(canvas);
    ASSERT_EQ(canvas.stretches.size(), 1u);
    EXPECT_EQ(canvas.stretches[0], (RecordingCanvas::Stretch{153, 113, 100, 80, 0, 0, 100, 80}));
    EXPECT_TRUE(pane.HitTest(200, 150));
    EXPECT_FALSE(pane.HitTest(100, 150));  // in the margin
    EXPECT_FALSE(pane.HitTest(200, 50));
}

TEST_F(ImagePaneZoom, ZoomingOutStopsAtTheWholePicture)
{
    struct Row {
        const char* what;
        int width, height;
    };
    const Row rows[] = {{"picture larger than the area", 1000, 800}, {"picture smaller than the area", 100, 80}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        show(pane, r.width, r.height, 5);
        pane.ZoomAll();
        // ZoomAll's view is the limit, so it is taken as the measure before zooming in.
        const Source whole = sourceOf(pane);
        const int marginX = pane.m_marginX, marginY = pane.m_marginY;
        pane.ZoomBy(-25);
        pane.ZoomBy(-25);
        EXPECT_NE(sourceOf(pane), whole);
        // Six steps out after two steps in, far more than are needed to get back, so the limit has
        // to hold.
        for (int i = 0; i < 6; ++i)
            pane.ZoomBy(25);
        EXPECT_EQ(sourceOf(pane).width, whole.width);
        EXPECT_EQ(sourceOf(pane).height, whole.height);
        EXPECT_EQ(pane.m_marginX, marginX);
        EXPECT_EQ(pane.m_marginY, marginY);
        // Zooming out at a point must stop at the same limit, and with the whole picture in view
        // nothing is left to scroll.
        pane.ZoomAt(25, 50, 50);
        EXPECT_EQ(sourceOf(pane).width, whole.width);
        EXPECT_EQ(pane.m_scrollRangeX, 0);
        EXPECT_EQ(pane.m_scrollRangeY, 0);
    }
    // The large picture fitted: its width fills the area, centred up and down.
    show(pane, 1000, 800, 5);
    pane.ZoomAll();
    // The 800 rows take the 300 pixels of height, so the view spans 800 * 400 / 300 = 1066
    // columns, 66 more than the picture has. Half of that, 33, scaled by 400 / 1066 gives the
    // margin of 12.
    EXPECT_EQ(sourceOf(pane), (Source{0, 0, 1066, 800}));
    EXPECT_EQ(pane.m_marginX, 12);
    EXPECT_EQ(pane.m_marginY, 0);
}

TEST_F(ImagePaneZoom, HistoryKeepsTenSteps)
{
    show(pane, 1000, 800, 5);
    std::vector<Source> states{sourceOf(pane)};
    // One step more than the history holds, so the view at states[0] is pushed out.
    for (int i = 0; i < 11; ++i) {
        pane.ZoomBy(-25);
        states.push_back(sourceOf(pane));
    }
    EXPECT_EQ(pane.historyDepth(), 10);
    // ZoomAll adds nothing and takes nothing away.
    pane.ZoomAll();
    EXPECT_EQ(pane.historyDepth(), 10);
    for (int back = 1; back <= 10; ++back) {
        SCOPED_TRACE(back);
        pane.ZoomPrevious();
        // From states[11] the first step back gives states[10] and the tenth gives states[1].
        EXPECT_EQ(sourceOf(pane), states[11 - back]);
    }
    EXPECT_EQ(pane.historyDepth(), 0);
    pane.ZoomPrevious();  // the state before the first step is gone
    EXPECT_EQ(sourceOf(pane), states[1]);

    // A new picture empties the history.
    pane.ZoomBy(-25);
    // Shown with one step in the history, so the 0 below comes from the new picture and not from
    // an empty start.
    show(pane, 1000, 800, 5);
    EXPECT_EQ(pane.historyDepth(), 0);
}

TEST_F(ImagePaneZoom, ZoomAtMovesThePointTowardsTheCentre)
{
    show(pane, 1000, 800, 5);
    pane.ZoomAll();
    pane.ZoomAt(-25, AX + 300, AY + 75);  // right and up of the centre
    // A quarter less than the whole view of 1066 x 800: 800 * 3 / 4 = 600 high, and 600 * 400 /
    // 300 = 800 wide in the area's shape.
    EXPECT_EQ(sourceOf(pane).width, 800);
    EXPECT_EQ(sourceOf(pane).height, 600);
    // dx = 300 - 200 + 50 = 150 area pixels, dy = 150 + 37 - 75 = 112.
    EXPECT_EQ(sourceOf(pane).x, 200);  // 800 * 150 / 400 = 300, held at 1000 - 800
    EXPECT_EQ(sourceOf(pane).y, 200);  // 600 * 112 / 300 = 224, held at 800 - 600
    EXPECT_EQ(pane.historyDepth(), 1);
}

TEST_F(ImagePaneZoom, RubberBand)
{
    show(pane, 1000, 800, 5);
    const Source before = sourceOf(pane);

    struct Row {
        const char* what;
        int x0, y0, x1, y1;
    };
    // The third band is 3 x 2 pixels, while a hundredth of the area's sides is 4 and 3. Such a
    // band counts as a slip of the mouse: it ends without zooming and adds no step.
    const Row nothing[] = {
        {"zero width", 50, 50, 50, 120},
        {"zero height", 50, 50, 150, 50},
        {"below a hundredth of the area", 50, 50, 53, 52},
    };
    for (const Row& r : nothing) {
        SCOPED_TRACE(r.what);
        pane.BeginRubberBand(r.x0, r.y0);
        pane.TrackRubberBand(r.x1, r.y1);
        EXPECT_TRUE(pane.m_bBandVisible);
        pane.ZoomToRubberBand();
        EXPECT_FALSE(pane.m_bBandVisible);
        EXPECT_EQ(sourceOf(pane), before);
        EXPECT_EQ(pane.historyDepth(), 0);
    }

    // A band of half the area, dragged up and left: the picture doubles and
    // the band's bottom-left corner becomes the view's.
    pane.BeginRubberBand(AX + 300, AY + 225);
    pane.TrackRubberBand(AX + 100, AY + 75);
    // Stored with left before right and top before bottom, whichever way it was dragged.
    EXPECT_EQ(pane.m_band, (RECT{AX + 100, AY + 75, AX + 300, AY + 225}));
    RecordingCanvas canvas;
    pane.Paint(canvas);
    EXPECT_EQ(canvas.bands, std::vector<RECT>{pane.m_band});
    EXPECT_FALSE(pane.m_bBandFirst);
    pane.ZoomToRubberBand();
    // From the view (0, 500): the band starts 100 from the left, and its bottom, 225 down, is 75
    // above the area's end, so y = 500 + 75 = 575. At one to one its 200 x 150 pixels are the new
    // source size.
    EXPECT_EQ(sourceOf(pane), (Source{100, 575, 200, 150}));
    EXPECT_EQ(pane.historyDepth(), 1);
    // Set again for the next band; it was down once this one had been painted.
    EXPECT_TRUE(pane.m_bBandFirst);
    pane.ZoomPrevious();
    EXPECT_EQ(sourceOf(pane), before);
}

TEST_F(ImagePaneZoom, ResizedAreaKeepsTheScale)
{
    show(pane, 1000, 800, 5);
    pane.ZoomBy(-25);
    const Source zoomed = sourceOf(pane);
    pane.SetArea(AX, AY, 200, 300);
    EXPECT_EQ(pane.m_srcWidth, zoomed.width);
    // The source width is what stays, and the height follows the new shape: a view 300 wide in an
    // area of 200 x 300 is 300 * 300 / 200 = 450 high.
    EXPECT_EQ(pane.m_srcHeight, zoomed.width * 300 / 200);
    // An area that was empty gives the picture a fresh start.
    pane.SetArea(AX, AY, 0, 0);
    pane.SetArea(AX, AY, 400, 300);
    // A fresh start is the picture at its own size, so the source is as large as the area and the
    // earlier zoom is gone.
    EXPECT_EQ(pane.m_srcWidth, 400);
    EXPECT_EQ(pane.m_srcHeight, 300);
}

TEST(ImagePaneHitTest, FitModesAndNoPicture)
{
    CImagePane pane;
    pane.SetArea(10, 10, 100, 100);
    EXPECT_FALSE(pane.HitTest(50, 50));
    show(pane, 40, 30, 1);  // drawn at (40, 45), 40 x 30
    EXPECT_TRUE(pane.HitTest(60, 60));
    EXPECT_FALSE(pane.HitTest(40, 60));  // on the left edge: strictly inside only
    EXPECT_FALSE(pane.HitTest(30, 60));
    // The picture covers 40 to 80 across and 45 to 75 down, so 85 is past its right edge and the
    // 40 below lies above its top.
    EXPECT_FALSE(pane.HitTest(85, 60));
    EXPECT_FALSE(pane.HitTest(60, 40));
    // Zooming does nothing outside zoom mode.
    pane.ZoomBy(-25);
    EXPECT_EQ(pane.historyDepth(), 0);
}

}  // namespace
}  // namespace orv::viewer
