#pragma once

// CImagePane: the one picture object of the viewer. Not a window: a pane
// holds it as a member, gives it a rectangle of its own client area
// (SetArea), hands it a picture block (SetImage), three text lines (SetText)
// or a colour (SetBackground), and calls Paint from its paint handler. The
// pane only computes; mouse, scroll bars and cursors stay with the host, which
// reads the four scroll members after every zoom or pan.
//
// Coordinates are device-independent pixels of the host's client area. All
// arithmetic is integer arithmetic truncating toward zero (products are taken
// in 64 bits, so no picture size overflows them), except the two aspect
// comparisons of FitWholeImage and ZoomToRubberBand.
//
// Invariants:
//  (1) m_pBits null means there is no picture; then the zoom, pan and band
//      operations do nothing and HitTest is false.
//  (2) No division by a zero size: a picture, area, cell or source rectangle
//      that works out to 0 pixels is shown as an empty picture (nothing
//      drawn, no frame, HitTest false) and the zoom and pan operations leave
//      it alone.
//  (3) Zoom, pan, band and history act only in zoom mode (fit mode 5).
//  (4) The pane frees its blocks (free) only while m_bOwnsImage is set, when
//      a setter replaces them and on destruction.

#include <cstdint>

#include "viewer/imaging/bitmapinfo.h"

class QFont;

namespace orv::viewer {

// Rectangles are left/top inclusive, right/bottom exclusive.
struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RECT&) const = default;
};
struct POINT {
    int x = 0, y = 0;
    bool operator==(const POINT&) const = default;
};
struct SIZE {
    int cx = 0, cy = 0;
    bool operator==(const SIZE&) const = default;
};

// What Paint draws with; QtPaneCanvas (qtpanecanvas.h) draws with a QPainter.
class PaneCanvas {
public:
    virtual ~PaneCanvas() = default;
    // Stretches the source rectangle of the picture over the destination with
    // smoothing. srcY counts from the picture's bottom row. `serial` names the
    // picture: the same serial is the same picture (CImagePane::imageSerial).
    virtual void stretchPicture(const BITMAPINFO& info, const void* bits, std::uint64_t serial, int dstX, int dstY,
                                int dstWidth, int dstHeight, int srcX, int srcY, int srcWidth, int srcHeight) = 0;
    virtual void fillRect(const RECT& rect, COLORREF colour) = 0;
    // One line of text centred horizontally in `band`, at its top; `font`
    // null means the canvas's own font.
    virtual void drawTextLine(const RECT& band, const char* text, COLORREF colour, const QFont* font) = 0;
    virtual void drawEtchedEdge(const RECT& rect) = 0;
    // The rubber band, drawn over everything else as a dotted frame.
    virtual void drawBand(const RECT& band, SIZE thickness) = 0;
};

class CImagePane {
public:
    static constexpr COLORREF NoColour = 0xFFFFFFFF;
    static constexpr COLORREF TextBackColour = 0x007F0000;  // blue 127
    static constexpr COLORREF TextColour = 0x000000FF;      // red
    static constexpr int HistorySize = 10;

    struct ZoomState {
        int marginX, marginY, srcX, srcY, srcWidth, srcHeight;
    };

    CImagePane();
    ~CImagePane();
    CImagePane(const CImagePane&) = delete;
    CImagePane& operator=(const CImagePane&) = delete;

    void SetArea(int x, int y, int width, int height);
    // Takes a picture in fit mode 1 (one copy shrunk to fit), 2 (a row of
    // copies), 3 (a column), 4 (a grid) or 5 (zoom and pan). Null pixels
    // empty the pane.
    void SetImage(BITMAPINFO* info, void* bits, int mode);
    void SetText(const char* line1, const char* line2, const char* line3);
    void SetBackground(COLORREF colour);
    void Paint(PaneCanvas& dc);
    bool HitTest(int x, int y) const;

    // Negative percents enlarge the picture, positive ones shrink it.
    void ZoomBy(int percent);
    void ZoomAt(int percent, int x, int y);
    void ZoomAll();
    void ZoomPrevious();
    // Positive dx shows more of the right side, positive dy more of the top.
    void Pan(int dx, int dy);
    void BeginRubberBand(int x, int y);
    void TrackRubberBand(int x, int y);
    void ZoomToRubberBand();
    void UpdateScrollInfo();

    // Changes with every picture the pane is given (unique in the program).
    std::uint64_t imageSerial() const { return m_imageSerial; }
    int historyDepth() const;

    // ---- State the hosts read and set --------------------------------------
    int m_scrollPosX = 0;
    int m_scrollRangeX = 0;
    int m_scrollPosY = 0;
    int m_scrollRangeY = 0;
    const QFont* m_pTextFont = nullptr;  // not owned
    int m_textLineHeight = 0;
    BITMAPINFO* m_pInfo = nullptr;
    void* m_pBits = nullptr;
    bool m_bFrame = false;
    bool m_bTextMode = false;
    bool m_bOwnsImage = true;
    RECT m_frameRect;
    int m_areaX = 0, m_areaY = 0, m_areaWidth = 0, m_areaHeight = 0;
    int m_marginX = 0, m_marginY = 0;
    int m_cellWidth = 0, m_cellHeight = 0;
    int m_cellsAcross = 0, m_cellsDown = 0;
    COLORREF m_backColour = NoColour;
    bool m_bZoomMode = false;
    int m_srcX = 0, m_srcY = 0, m_srcWidth = 0, m_srcHeight = 0;
    POINT m_anchor;
    POINT m_corner;
    bool m_bBandVisible = false;
    bool m_bBandFirst = true;
    RECT m_lastBand;
    RECT m_band;
    SIZE m_bandSize{1, 1};
    ZoomState m_history[HistorySize] = {};
    int m_historyOldest = 0;
    int m_historyNewest = -1;
    const char* m_pLine1 = nullptr;  // not owned
    const char* m_pLine2 = nullptr;
    const char* m_pLine3 = nullptr;

private:
    int bitmapWidth() const;
    int bitmapHeight() const;
    // A picture whose sizes are all above 0 in zoom mode.
    bool zoomable() const;
    void releaseImage();
    void layOutCells(int mode);
    void ComputeMargins();
    void FitWholeImage();
    void PushZoomState();
    // The zoom step of ZoomBy and ZoomAt: false (nothing changed) when it
    // would leave an empty source rectangle.
    bool scaleSource(int percent);
    bool zoomedOutPastWhole() const;

    std::uint64_t m_imageSerial = 0;
};

}  // namespace orv::viewer
