#pragma once

// CZoomPane: the picture window of the document viewer. It shows one
// picture through a CImagePane in zoom mode with its own horizontal and
// vertical scroll bars, and turns mouse clicks, drags and scroll-bar
// requests into the image pane's zoom, pan and band operations. The zoom
// arithmetic is the image pane's; this widget only drives it.
//
// Invariants:
//  (1) The picture's area is the client rectangle (the pane less its two
//      scroll bars) less 3 pixels on every side; each page of a bar is a
//      quarter of the client's extent that way, each line a quarter page.
//  (2) A bar is enabled only while the picture has something to scroll that
//      way (the image pane's scroll range is above 0).
//  (3) The pane sees the mouse only over its client rectangle, as a window
//      that never captures the mouse: a button released elsewhere ends a
//      drag at the next move over the picture, without zooming.
//  (4) Arrow and shaft clicks on a bar move only its thumb; the picture
//      follows when the click is released. Dragging the thumb moves the
//      picture at once.

#include <QCursor>
#include <QRect>
#include <QWidget>

#include "viewer/panes/imagepane.h"
#include "viewer/panes/qtpanecanvas.h"

class QScrollBar;

namespace orv::viewer {

class PaneScrollBar;

class CZoomPane : public QWidget {
    Q_OBJECT

public:
    // The mouse tools the document viewer's tool buttons choose.
    enum Tool { PanTool = 0, ZoomInTool = 1, ZoomOutTool = 2, BandTool = 4 };
    enum class PaneCursor { Hand, ZoomIn, ZoomOut, Band };
    // Scroll-bar requests, numbered as the classic scroll messages number them.
    enum ScrollRequest {
        LineUp = 0,   // line left
        LineDown = 1, // line right
        PageUp = 2,
        PageDown = 3,
        ThumbPosition = 4,
        ThumbTrack = 5,
        Top = 6,      // left end
        Bottom = 7,   // right end
        EndScroll = 8,
    };
    // A scroll bar's settings as the classic scroll-information record holds
    // them: the thumb runs from nMin to nMax - nPage + 1.
    struct ScrollRecord {
        unsigned cbSize = 28;
        unsigned fMask = 0;
        int nMin = 0;
        int nMax = 0;
        unsigned nPage = 0;
        int nPos = 0;
        int nTrackPos = 0;
    };

    explicit CZoomPane(QWidget* parent = nullptr);
    ~CZoomPane() override;

    void ComputeLayout();
    // After the host has sized the pane: new area, view brought back inside
    // the picture, bars brought up to date.
    void Relayout();
    // Takes the picture block (the image pane takes it over).
    void SetImage(BITMAPINFO* info, void* bits, int mode);
    void ZoomAll();
    void ZoomPrevious();
    void SetHorzBar(int range, int position);
    void SetVertBar(int range, int position);
    void UpdateScrollBars();
    void OnHScroll(int request, int thumbPosition);
    void OnVScroll(int request, int thumbPosition);

    int zoomTool() const { return m_zoomTool; }
    void setZoomTool(int tool) { m_zoomTool = tool; }
    const CImagePane& picture() const { return m_picture; }
    QRect clientRect() const { return m_clientRect; }
    int horizontalPage() const { return m_horzPage; }
    int verticalPage() const { return m_vertPage; }
    bool panning() const { return m_bPanning; }
    bool banding() const { return m_bBanding; }
    // The pane's own cursor pictures (32 x 32, two colours).
    static QCursor paneCursor(PaneCursor which);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeBars();
    void onBarAction(PaneScrollBar* bar, int action);
    void onBarReleased(PaneScrollBar* bar, bool thumbDragged);
    void scroll(PaneScrollBar* bar, ScrollRecord& record, int page, int request, int thumbPosition);
    void setBar(PaneScrollBar* bar, ScrollRecord& record, int page, int range, int position);
    void leftButtonDown(int x, int y);
    void leftButtonUp(int x, int y);
    void mouseMove(bool leftDown, int x, int y);
    void updateCursor();

    CImagePane m_picture;
    int m_lastX = 0;
    int m_lastY = 0;
    QCursor m_hand;
    QCursor m_zoomIn;
    QCursor m_zoomOut;
    QCursor m_band;
    bool m_bOverPicture = false;
    bool m_bPanning = false;
    bool m_bBanding = false;
    int m_zoomTool = ZoomInTool;
    QRect m_clientRect;
    ScrollRecord m_horz;
    ScrollRecord m_vert;
    int m_horzPage = 0;
    int m_vertPage = 0;

    PaneScrollBar* m_hbar = nullptr;
    PaneScrollBar* m_vbar = nullptr;
    QtPaneCanvas m_canvas;
};

}  // namespace orv::viewer
