/*
 * Shows a picture in a rectangular area, either as a centred block of whole copies or as a zoomed
 * and panned view, and without a picture shows text lines or a plain colour. The zoomed view
 * stretches a source rectangle, kept in picture coordinates, over the area. A zoom step saves that
 * rectangle in a ring through scaleSource, resizes it, then runs ComputeMargins before Pan,
 * because Pan clamps the position and builds the frame from the new margins. Source rows count
 * from the bottom, as in a bottom-up DIB, while view y grows downward, so vertical formulas are
 * mirrored.
 */
#include "viewer/panes/imagepane.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace orv::viewer {

namespace {

// a * b / c in 64 bits, truncating toward zero; c is never 0 here (the
// callers check their divisors). The result is clamped into int.
int mulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // The product of two int values fits in 64 bits, so only the quotient can leave the int range,
    // and it is clamped before the cast.
    const std::int64_t r = a * b / c;
    return static_cast<int>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

// Fit mode 2, a row of copies, counted along the row: `length` and `breadth`
// are the picture's size along and across it, `room` and `depth` the area's;
// the cell's size along and across and the number of copies come back. Fit
// mode 3, a column, is the same with width and height exchanged.
void lineOfCopies(int length, int breadth, int room, int depth, int& cellLength, int& cellBreadth, int& copies)
{
    // The aim is at least three copies. With room 600 and depth 100, a 400 x 100 picture is cut to
    // 200 x 50 and three fit. A 400 x 300 one would be 150 deep at that length, so depth decides
    // instead: 133 x 100, four copies.
    const int t = room / 3;
    cellLength = length;
    cellBreadth = breadth;
    if (length > t) {
        if (mulDiv(breadth, t, length) <= depth) {
            cellLength = t;
            cellBreadth = mulDiv(breadth, t, length);
            copies = 3;
            return;
        }
        cellBreadth = depth;
        cellLength = mulDiv(depth, length, breadth);
    } else if (breadth > depth) {
        cellBreadth = depth;
        cellLength = mulDiv(depth, length, breadth);
    }
    copies = cellLength > 0 ? room / cellLength : 0;
}

std::uint64_t nextSerial()
{
    // Atomic, so panes on different threads still get different numbers; the first one handed out
    // is 1.
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

}  // namespace

CImagePane::CImagePane() = default;

CImagePane::~CImagePane()
{
    releaseImage();
}

int CImagePane::bitmapWidth() const
{
    return m_pInfo ? m_pInfo->bmiHeader.biWidth : 0;
}

// The sign is kept. A top-down DIB has a negative biHeight, so it fails zoomable() and gets no
// cells in layOutCells.
int CImagePane::bitmapHeight() const
{
    return m_pInfo ? m_pInfo->bmiHeader.biHeight : 0;
}

// Guards the zoom arithmetic: the area and source sizes tested here are divisors in Pan,
// UpdateScrollInfo and HitTest. A text or colour pane also fails, since its bits pointer is null,
// whatever m_bZoomMode says.
bool CImagePane::zoomable() const
{
    return m_pBits && m_bZoomMode && bitmapWidth() > 0 && bitmapHeight() > 0 && m_areaWidth > 0 &&
           m_areaHeight > 0 && m_srcWidth > 0 && m_srcHeight > 0;
}

// A newest index of -1 marks an empty ring. Adding HistorySize before the modulo handles a wrapped
// ring: newest 0 and oldest 1 give HistorySize, a full one.
int CImagePane::historyDepth() const
{
    if (m_historyNewest < 0)
        return 0;
    return (m_historyNewest - m_historyOldest + HistorySize) % HistorySize + 1;
}

// Owned blocks go to std::free, so they must come from malloc or its relatives. The pointers are
// cleared even when the blocks belong to someone else, which is what takes the pane out of picture
// mode.
void CImagePane::releaseImage()
{
    if (m_bOwnsImage) {
        std::free(m_pBits);
        std::free(m_pInfo);
    }
    m_pBits = nullptr;
    m_pInfo = nullptr;
}

void CImagePane::SetArea(int x, int y, int width, int height)
{
    m_areaX = x;
    m_areaY = y;
    m_areaWidth = width;
    m_areaHeight = height;
    if (m_pBits) {
        // A zoom-mode pane being resized keeps its scale.
        if (!m_bZoomMode)
            return;
        // The new source height gives the source the area's proportions: source width 500 in a 400
        // x 300 area gives 375. ZoomBy(0) then leaves the size alone but redoes margins, clamping
        // and scroll values, and it also adds a history entry.
        if (m_srcWidth > 0 && width > 0) {
            m_srcHeight = mulDiv(m_srcWidth, height, width);
            ZoomBy(0);
        } else {
            // Nothing to keep (the old area was empty): start over as a new
            // picture does.
            m_srcX = 0;
            m_srcY = bitmapHeight() - height;
            m_srcWidth = width;
            m_srcHeight = height;
            m_marginX = m_marginY = 0;
            ComputeMargins();
            Pan(0, 0);
            UpdateScrollInfo();
        }
        return;
    }
    m_frameRect = {x, y, x + width, y + height};
}

// Mode 5 opens the zoomed view; other modes go to layOutCells. Zoom history belongs to one picture
// and is emptied here.
void CImagePane::SetImage(BITMAPINFO* info, void* bits, int mode)
{
    m_backColour = NoColour;
    m_historyNewest = -1;
    m_bTextMode = false;
    if (m_bOwnsImage) {
        // The same block handed in again stays.
        if (bits != m_pBits)
            std::free(m_pBits);
        if (info != m_pInfo)
            std::free(m_pInfo);
    }
    m_pInfo = info;
    m_pBits = bits;
    // Taken anew on each call, even for the same pointers, so Paint's canvas can tell apart two
    // pictures that used the same memory.
    m_imageSerial = nextSerial();
    m_bZoomMode = false;
    if (!m_pBits) {
        m_bFrame = false;
        m_scrollPosX = m_scrollRangeX = m_scrollPosY = m_scrollRangeY = 0;
        return;
    }
    m_bFrame = true;
    if (mode == 5) {
        m_bZoomMode = true;
        m_srcX = 0;
        // The source is as large as the area, so the picture starts at one to one. Subtracting
        // from the picture height shows its top: height 1000 in an area of 400 starts at row 600.
        m_srcY = bitmapHeight() - m_areaHeight;
        m_srcWidth = m_areaWidth;
        m_srcHeight = m_areaHeight;
        m_marginX = m_marginY = 0;
        if (!zoomable()) {
            m_bFrame = false;
            m_scrollPosX = m_scrollRangeX = m_scrollPosY = m_scrollRangeY = 0;
            return;
        }
        ComputeMargins();
        Pan(0, 0);
        UpdateScrollInfo();
        return;
    }
    layOutCells(mode);
}

// Fit modes 1-4: the size and number of the copies, and the block of them
// centred in the area.
void CImagePane::layOutCells(int mode)
{
    const int W = bitmapWidth(), H = bitmapHeight();
    const int AW = m_areaWidth, AH = m_areaHeight;
    int cw = W, ch = H, across = 1, down = 1;
    bool empty = W <= 0 || H <= 0 || AW <= 0 || AH <= 0;
    if (!empty) {
        switch (mode) {
        case 2: lineOfCopies(W, H, AW, AH, cw, ch, across); break;
        case 3: lineOfCopies(H, W, AH, AW, ch, cw, down); break;
        case 4: {
            const int t = AW / 3;
            if (W <= t) {
                // Fewer than two rows would fit at natural size, so the height becomes half the
                // area's: a 100 x 300 picture in an area 400 high becomes 66 x 200.
                if (AH / H < 2) {
                    ch = AH / 2;
                    cw = mulDiv(W, AH / 2, H);
                }
            } else {
                const int h = mulDiv(H, t, W);
                if (h <= 0) {
                    empty = true;
                } else if (AH / h >= 4) {
                    // Four rows would fit at a third of the width, so half the width is tried. For
                    // 400 x 200 in 600 x 400 that gives 300 x 150, only two rows and two columns,
                    // so it falls back to 200 x 100, three across and four down.
                    cw = AW / 2;
                    ch = mulDiv(H, AW / 2, W);
                    if (ch <= 0 || (AH / ch < 3 && AW / cw < 3)) {
                        ch = cw > 0 ? mulDiv(ch, t, AW / 2) : 0;
                        cw = t;
                    }
                } else if (h <= AH / 2) {
                    cw = t;
                    ch = h;
                } else {
                    ch = AH / 2;
                    cw = mulDiv(W, AH / 2, H);
                }
            }
            down = ch > 0 ? AH / ch : 0;
            across = cw > 0 ? AW / cw : 0;
            break;
        }
        default:  // 1
            // Shrinks but does not enlarge. An 800 x 600 picture in a 400 x 400 area would be 300
            // high at full width, which fits, so the cell is 400 x 300.
            if (W > AW || H > AH) {
                if (mulDiv(H, AW, W) <= AH) {
                    cw = AW;
                    ch = mulDiv(AW, H, W);
                } else {
                    ch = AH;
                    cw = mulDiv(AH, W, H);
                }
            }
            break;
        }
    }
    if (empty || cw <= 0 || ch <= 0 || across <= 0 || down <= 0) {
        // Zero counts keep Paint's loops from drawing, and the frame goes off with them.
        m_cellWidth = m_cellHeight = m_cellsAcross = m_cellsDown = 0;
        m_marginX = m_areaX;
        m_marginY = m_areaY;
        m_bFrame = false;
        return;
    }
    m_cellWidth = cw;
    m_cellHeight = ch;
    m_cellsAcross = across;
    m_cellsDown = down;
    const int blockWidth = across * cw, blockHeight = down * ch;
    // These margins include the area's origin, unlike those of the zoomed view, which are relative
    // to it; HitTest and Paint depend on the difference.
    m_marginX = m_areaX + (AW - blockWidth) / 2;
    m_marginY = m_areaY + (AH - blockHeight) / 2;
    m_frameRect = {m_marginX - 2, m_marginY - 2, m_marginX + blockWidth + 2, m_marginY + blockHeight + 2};
}

// Only the pointers are kept, so the strings must outlive every Paint that shows them.
void CImagePane::SetText(const char* line1, const char* line2, const char* line3)
{
    m_pLine1 = line1;
    m_pLine2 = line2;
    m_pLine3 = line3;
    m_backColour = NoColour;
    m_bTextMode = true;
    releaseImage();
    m_bFrame = true;
    m_frameRect = {m_areaX - 2, m_areaY - 2, m_areaX + m_areaWidth + 2, m_areaY + m_areaHeight + 2};
}

void CImagePane::SetBackground(COLORREF colour)
{
    m_backColour = colour;
    releaseImage();
    m_bFrame = true;
    m_frameRect = {m_areaX - 2, m_areaY - 2, m_areaX + m_areaWidth + 2, m_areaY + m_areaHeight + 2};
}

// A margin arises only where the source is larger than the picture. Picture height 300, source
// height 600 and area height 400 show 200 pixels, leaving 100 above and below.
void CImagePane::ComputeMargins()
{
    const int W = bitmapWidth(), H = bitmapHeight();
    m_marginX = m_marginY = 0;
    if (m_srcHeight > H && m_srcHeight > 0)
        m_marginY = (m_areaHeight - mulDiv(m_areaHeight, H, m_srcHeight)) / 2;
    if (m_srcWidth > W && m_srcWidth > 0)
        m_marginX = (m_areaWidth - mulDiv(m_areaWidth, W, m_srcWidth)) / 2;
}

// Takes view pixels and converts them at the current scale; a positive dy moves towards the top of
// the picture. The division truncates, so at high zoom a small shift may move nothing. Pan(0, 0)
// is used to clamp the position and rebuild the frame after a size change.
void CImagePane::Pan(int dx, int dy)
{
    if (!zoomable())
        return;
    const int W = bitmapWidth(), H = bitmapHeight();
    m_srcY += mulDiv(m_srcHeight, dy, m_areaHeight);
    if (m_srcY < 0)
        m_srcY = 0;
    if (m_srcY > H - m_srcHeight)
        m_srcY = H - m_srcHeight;  // negative when the source is taller than the picture
    m_srcX += mulDiv(m_srcWidth, dx, m_areaWidth);
    // The zero test comes last here, so a source wider than the picture ends at column 0, whereas
    // the vertical order above leaves a negative row.
    if (m_srcX > W - m_srcWidth)
        m_srcX = W - m_srcWidth;
    if (m_srcX < 0)
        m_srcX = 0;
    m_frameRect = {m_areaX + m_marginX - 2, m_areaY + m_marginY - 2, m_areaX + m_areaWidth - m_marginX + 2,
                   m_areaY + m_areaHeight - m_marginY + 2};
    UpdateScrollInfo();
}

// Positions and ranges are in view pixels. With picture width 1000, source width 500 and area
// width 400, the whole picture would be 800 wide, so the range is 400 and column 250 gives
// position 200.
void CImagePane::UpdateScrollInfo()
{
    m_scrollPosX = m_scrollRangeX = m_scrollPosY = m_scrollRangeY = 0;
    if (!zoomable())
        return;
    const int W = bitmapWidth(), H = bitmapHeight();
    const int AW = m_areaWidth, AH = m_areaHeight;
    const int shownWidth = mulDiv(W, AW, m_srcWidth);
    if (shownWidth > AW) {
        m_scrollRangeX = shownWidth - AW;
        m_scrollPosX = m_srcX == 0 ? 0 : mulDiv(m_srcX, AW, m_srcWidth);
    }
    const int shownHeight = mulDiv(H, AH, m_srcHeight);
    if (shownHeight > AH) {
        const int p = m_srcY == 0 ? 0 : mulDiv(m_srcY, AH, m_srcHeight);
        // Mirrored so that 0 means the top: with the same sizes vertically, source row 500 gives
        // 800 - 400 - 400 = 0.
        m_scrollPosY = shownHeight - p - AH;
        m_scrollRangeY = shownHeight - AH;
    }
}

// Stores the state before a change. When the ring is full the new entry overwrites the oldest,
// whose index moves on by one.
void CImagePane::PushZoomState()
{
    if (m_historyNewest < 0) {
        m_historyOldest = m_historyNewest = 0;
    } else {
        m_historyNewest = (m_historyNewest + 1) % HistorySize;
        if (m_historyNewest == m_historyOldest)
            m_historyOldest = (m_historyOldest + 1) % HistorySize;
    }
    m_history[m_historyNewest] = {m_marginX, m_marginY, m_srcX, m_srcY, m_srcWidth, m_srcHeight};
}

void CImagePane::ZoomPrevious()
{
    if (!zoomable() || m_historyNewest < 0)
        return;
    const ZoomState& s = m_history[m_historyNewest];
    m_marginX = s.marginX;
    m_marginY = s.marginY;
    m_srcX = s.srcX;
    m_srcY = s.srcY;
    m_srcWidth = s.srcWidth;
    m_srcHeight = s.srcHeight;
    if (m_historyNewest == m_historyOldest)
        m_historyNewest = -1;
    else
        m_historyNewest = (m_historyNewest + HistorySize - 1) % HistorySize;
    // The area may have been resized since the entry was saved, so the margins are worked out
    // again rather than trusted from it.
    ComputeMargins();
    Pan(0, 0);
}

// Divides by the area and picture heights, so callers check zoomable() first. If the picture fits
// at one to one, that scale is used and the view is finished here; otherwise only the source size
// is set, and the caller must run ComputeMargins and Pan.
void CImagePane::FitWholeImage()
{
    const int W = bitmapWidth(), H = bitmapHeight();
    const int AW = m_areaWidth, AH = m_areaHeight;
    if (W <= AW && H <= AH) {
        m_srcY = H - AH;
        m_srcWidth = AW;
        m_srcHeight = AH;
        m_bZoomMode = true;
        m_marginX = m_marginY = 0;
        ComputeMargins();
        Pan(0, 0);
        return;
    }
    // The source takes the area's proportions around the whole picture: 1000 x 500 in 400 x 300
    // gives a source of 1000 x 750, hence bands above and below.
    if (static_cast<double>(AW) / AH < static_cast<double>(W) / H) {
        m_srcWidth = W;
        m_srcHeight = mulDiv(W, AH, AW);
    } else {
        m_srcWidth = mulDiv(H, AW, AH);
        m_srcHeight = H;
    }
}

void CImagePane::ZoomAll()
{
    if (!zoomable())
        return;
    FitWholeImage();
    ComputeMargins();
    Pan(0, 0);
}

// The percentage changes the source, not the picture on screen: -50 halves the source and so
// doubles the magnification. A size that would reach zero is refused before the push, leaving the
// history untouched.
bool CImagePane::scaleSource(int percent)
{
    const int width = m_srcWidth + mulDiv(m_srcWidth, percent, 100);
    const int height = m_srcHeight + mulDiv(m_srcHeight, percent, 100);
    if (width <= 0 || height <= 0)
        return false;
    PushZoomState();
    m_srcWidth = width;
    m_srcHeight = height;
    return true;
}

// The source rectangle is larger than the picture both ways, and either the
// picture is larger than the area both ways or the source is: the picture
// would be shown smaller than the whole view.
bool CImagePane::zoomedOutPastWhole() const
{
    const int W = bitmapWidth(), H = bitmapHeight();
    const int AW = m_areaWidth, AH = m_areaHeight;
    return m_srcWidth > W && m_srcHeight > H &&
           ((W > AW && H > AH) || (AW < m_srcWidth && AH < m_srcHeight));
}

void CImagePane::ZoomBy(int percent)
{
    if (!zoomable() || !scaleSource(percent))
        return;
    if (zoomedOutPastWhole())
        FitWholeImage();
    ComputeMargins();
    // The shift has the opposite sign to the percentage, so the origin moves inward as the source
    // shrinks. For -50 and width 400 it is 100 view pixels, which Pan converts with the new source
    // size.
    Pan((m_areaWidth * percent / -100) / 2, (m_areaHeight * percent / -100) / 2);
    UpdateScrollInfo();
}

void CImagePane::ZoomAt(int percent, int x, int y)
{
    if (!zoomable() || !scaleSource(percent))
        return;
    const int W = bitmapWidth(), H = bitmapHeight();
    int dx = 0, dy = 0;
    if (m_srcWidth > W && m_srcHeight > H) {
        // Only brought inside the picture by Pan(0, 0) below.
        if (zoomedOutPastWhole())
            FitWholeImage();
    } else {
        // The offset is measured from the middle of the area, so a point to its right moves the
        // view right; y is subtracted because view y and source rows run in opposite directions.
        dx = x - m_areaX - m_areaWidth / 2 - (m_areaWidth * percent / 100) / 2;
        dy = m_areaY + m_areaHeight / 2 - (m_areaHeight * percent / 100) / 2 - y;
    }
    ComputeMargins();
    Pan(dx, dy);
    UpdateScrollInfo();
}

void CImagePane::BeginRubberBand(int x, int y)
{
    m_anchor = {x, y};
    m_bBandFirst = true;
}

// Sorts the corners, so a drag in any direction gives a rectangle with left <= right and top <=
// bottom.
void CImagePane::TrackRubberBand(int x, int y)
{
    m_corner = {x, y};
    m_band = {std::min(m_anchor.x, x), std::min(m_anchor.y, y), std::max(m_anchor.x, x), std::max(m_anchor.y, y)};
    m_bBandVisible = true;
}

// Needs a TrackRubberBand call after BeginRubberBand, since the band and its moving corner are set
// there. A band without width or height only ends the drag.
void CImagePane::ZoomToRubberBand()
{
    m_bBandVisible = false;
    m_bBandFirst = true;
    if (!zoomable() || m_anchor.x == m_corner.x || m_anchor.y == m_corner.y)
        return;
    const int bw = m_band.right - m_band.left;
    const int bh = m_band.bottom - m_band.top;
    const int AW = m_areaWidth, AH = m_areaHeight;
    // Picks the larger share of the two sides so that the whole band stays in view. In a 400 x 300
    // area a 100 x 150 band gives 50, from its height. Below one percent the result is 0, which
    // must not reach the divisions below.
    const int percent = static_cast<double>(AW) / AH >= static_cast<double>(bw) / bh ? mulDiv(bh, 100, AH)
                                                                                     : mulDiv(bw, 100, AW);
    if (percent <= 0)
        return;
    const int marginX = m_marginX, marginY = m_marginY;
    if (!scaleSource(percent - 100))
        return;
    // The band was drawn at the old scale, so its distance from the picture's left and bottom
    // edges is converted to pixels of the new one: 100 pixels at 50 percent become 200.
    const int dx = mulDiv(m_band.left - marginX - m_areaX, 100, percent);
    const int dy = mulDiv(m_areaY + AH - marginY - m_band.bottom, 100, percent);
    ComputeMargins();
    Pan(dx, dy);
}

bool CImagePane::HitTest(int x, int y) const
{
    if (!m_pBits)
        return false;
    const int W = bitmapWidth(), H = bitmapHeight();
    const int AW = m_areaWidth, AH = m_areaHeight;
    int baseX = 0, baseY = 0, w = 0, h = 0;
    if (m_bZoomMode) {
        if (!zoomable())
            return false;
        baseX = m_areaX;
        baseY = m_areaY;
        w = m_srcWidth > W ? mulDiv(W, AW, m_srcWidth) : AW;
        h = m_srcHeight > H ? mulDiv(H, AH, m_srcHeight) : AH;
    } else {
        w = static_cast<int>(std::min<std::int64_t>(std::int64_t(W) * m_cellsAcross, AW));
        h = static_cast<int>(std::min<std::int64_t>(std::int64_t(H) * m_cellsDown, AH));
    }
    const int left = baseX + m_marginX, top = baseY + m_marginY;
    if (!(x > left && x < m_areaX + AW && y > top && y < m_areaY + AH))
        return false;
    return x < left + w && y < top + h;
}

// Not a pure read: it brings a negative source position back to 0 and records the band it drew.
void CImagePane::Paint(PaneCanvas& dc)
{
    const int AX = m_areaX, AY = m_areaY, AW = m_areaWidth, AH = m_areaHeight;
    if (m_pBits) {
        const int W = bitmapWidth(), H = bitmapHeight();
        if (m_bZoomMode) {
            if (zoomable()) {
                int dstWidth = AW, dstHeight = AH, srcWidth = m_srcWidth, srcHeight = m_srcHeight;
                if (m_marginY > 0) {
                    // With a margin the whole picture height is drawn between the two bands: area
                    // height 400 and margin 100 leave 200. The bands themselves are not filled
                    // here.
                    dstHeight = AH - 2 * m_marginY;
                    srcHeight = H;
                    if (m_srcY < 0)
                        m_srcY = 0;
                }
                if (m_marginX > 0) {
                    dstWidth = AW - 2 * m_marginX;
                    srcWidth = W;
                    if (m_srcX < 0)
                        m_srcX = 0;
                }
                dc.stretchPicture(*m_pInfo, m_pBits, m_imageSerial, AX + m_marginX, AY + m_marginY, dstWidth,
                                  dstHeight, m_srcX, m_srcY, srcWidth, srcHeight);
            }
        } else {
            for (int i = 0; i < m_cellsDown; ++i)
                for (int j = 0; j < m_cellsAcross; ++j)
                    dc.stretchPicture(*m_pInfo, m_pBits, m_imageSerial, m_marginX + j * m_cellWidth,
                                      m_marginY + i * m_cellHeight, m_cellWidth, m_cellHeight, 0, 0, W, H);
        }
    } else if (m_bTextMode) {
        dc.fillRect({AX, AY, AX + AW, AY + AH}, TextBackColour);
        const int L = m_textLineHeight;
        const int n = (m_pLine1 != nullptr) + (m_pLine2 != nullptr) + (m_pLine3 != nullptr);
        if (n > 0 && L > 0) {
            const int r = AH / L;
            const int q = r / 2;
            // With an even number of lines no line lies in the middle, so half a line is taken
            // off: height 80 and line height 20 give 40 - 10 = 30, a line from 30 to 50 around 40.
            const int evenLess = r % 2 == 0 ? L / 2 : 0;
            const int lowest = AY + AH - L;
            int tops[3] = {0, 0, 0};
            if (n == 1) {
                tops[0] = q * L - evenLess;
            } else {
                tops[0] = std::max((q - 1) * L - L / 2, AY);
                tops[1] = n == 2 ? tops[0] + L + L / 2 : AY + q * L - evenLess;
                tops[1] = std::min(tops[1], lowest);
                tops[2] = std::min(tops[1] + L + L / 2, lowest);
            }
            const char* lines[3] = {m_pLine1, m_pLine2, m_pLine3};
            for (int i = 0; i < n; ++i)
                if (lines[i])
                    dc.drawTextLine({AX, tops[i], AX + AW, tops[i] + L}, lines[i], TextColour, m_pTextFont);
        }
    } else if (m_backColour != NoColour) {
        dc.fillRect({AX, AY, AX + AW, AY + AH}, m_backColour);
    }
    if (m_bFrame)
        dc.drawEtchedEdge(m_frameRect);
    // Drawn last so that the band lies over both picture and frame.
    if (m_pBits && m_bBandVisible) {
        dc.drawBand(m_band, m_bandSize);
        m_bBandFirst = false;
        m_lastBand = m_band;
    }
}

}  // namespace orv::viewer
