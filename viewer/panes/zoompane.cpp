/*
 * Shows one picture that the user can zoom by clicking or by drawing a band, pan by dragging, and
 * move with two scroll bars. The picture object m_picture holds the scroll ranges and positions;
 * mouse handlers change it, then ask for a repaint and copy its numbers back to the bars. In the
 * other direction, a bar's action becomes a classic scroll request, which scroll() turns into a
 * new bar position and, for some requests, a Pan of the picture. ComputeLayout sets the picture's
 * area and the page sizes, so it has to run before the bars are given a range.
 */
#include "viewer/panes/zoompane.h"

#include "viewer/panes/panescrollbar.h"

#include <algorithm>
#include <functional>

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>

namespace orv::viewer {

namespace {

// Draws a cursor's picture twice: into the bitmap (1 = black) and into the
// mask (1 = opaque). Black outlines, white insides.
QCursor drawnCursor(int hotX, int hotY, const std::function<void(QPainter&, const QBrush& inside)>& draw)
{
    QBitmap bitmap(32, 32);
    QBitmap mask(32, 32);
    // Both bitmaps start at 0, and a pixel that stays 0 in both is transparent in the finished
    // cursor.
    bitmap.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        QPainter p(&bitmap);
        p.setPen(QPen(Qt::color1, 1));
        draw(p, QBrush(Qt::color0));
    }
    {
        QPainter p(&mask);
        p.setPen(QPen(Qt::color1, 1));
        draw(p, QBrush(Qt::color1));
    }
    return QCursor(bitmap, mask, hotX, hotY);
}

// A magnifier whose lens is centred on the hot spot (14, 11), with a plus
// or a minus in it.
void magnifier(QPainter& p, const QBrush& inside, bool plus)
{
    const QColor ink = p.pen().color();
    p.setBrush(ink);
    QPolygon handle;
    handle << QPoint(19, 17) << QPoint(21, 15) << QPoint(29, 23) << QPoint(27, 25);
    p.drawPolygon(handle);
    // The lens comes after the handle, so its filled disc covers the handle's inner end, which
    // reaches inside the radius of 8.
    p.setPen(QPen(ink, 2));
    p.setBrush(inside);
    p.drawEllipse(QPoint(14, 11), 8, 8);
    p.drawLine(10, 11, 18, 11);
    if (plus)
        p.drawLine(14, 7, 14, 15);
}

// An open hand whose longest finger ends at the hot spot (9, 6).
void hand(QPainter& p, const QBrush& inside)
{
    p.setBrush(inside);
    p.drawRoundedRect(QRect(4, 14, 17, 13), 4, 4);
    p.drawRoundedRect(QRect(4, 8, 4, 10), 2, 2);
    p.drawRoundedRect(QRect(8, 5, 4, 12), 2, 2);
    p.drawRoundedRect(QRect(12, 6, 4, 11), 2, 2);
    p.drawRoundedRect(QRect(16, 8, 4, 10), 2, 2);
    p.drawRoundedRect(QRect(19, 15, 6, 4), 2, 2);
    // A fill without outline wipes the finger and palm lines that cross the palm between y 15 and
    // 20, so the separate rectangles read as one hand.
    p.setPen(Qt::NoPen);
    p.drawRect(QRect(5, 15, 15, 6));
}

// Arrows to the four sides, crossing at the hot spot (15, 14).
void fourArrows(QPainter& p, const QBrush& inside)
{
    const QPen outline = p.pen();
    // The arrows are solid, filled with the pen's own colour, so they come out black and opaque in
    // both passes.
    p.setBrush(outline.color());
    p.drawRect(QRect(5, 13, 20, 2));
    p.drawRect(QRect(14, 4, 2, 20));
    QPolygon left, right, up, down;
    left << QPoint(2, 14) << QPoint(7, 9) << QPoint(7, 19);
    right << QPoint(28, 14) << QPoint(23, 9) << QPoint(23, 19);
    up << QPoint(15, 1) << QPoint(10, 6) << QPoint(20, 6);
    down << QPoint(15, 27) << QPoint(10, 22) << QPoint(20, 22);
    for (const QPolygon* arrow : {&left, &right, &up, &down})
        p.drawPolygon(*arrow);
    (void)inside;
}

}  // namespace

// Each hot spot repeats the point its drawing function is built around; moving a drawing means
// changing the pair here too.
QCursor CZoomPane::paneCursor(PaneCursor which)
{
    switch (which) {
    case PaneCursor::Hand: return drawnCursor(9, 6, [](QPainter& p, const QBrush& in) { hand(p, in); });
    case PaneCursor::ZoomIn:
        return drawnCursor(14, 11, [](QPainter& p, const QBrush& in) { magnifier(p, in, true); });
    case PaneCursor::ZoomOut:
        return drawnCursor(14, 11, [](QPainter& p, const QBrush& in) { magnifier(p, in, false); });
    case PaneCursor::Band: return drawnCursor(15, 14, [](QPainter& p, const QBrush& in) { fourArrows(p, in); });
    }
    return QCursor();
}

CZoomPane::CZoomPane(QWidget* parent) : QWidget(parent)
{
    setObjectName("CZoomPane");
    // Moves must arrive with no button held as well, since they decide m_bOverPicture and with it
    // the cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The pane's background: the stock white brush.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The bars are child widgets, so Qt deletes them together with the pane.
    m_hbar = new PaneScrollBar(Qt::Horizontal, this);
    m_hbar->setObjectName("horizontalBar");
    m_vbar = new PaneScrollBar(Qt::Vertical, this);
    m_vbar->setObjectName("verticalBar");
    for (PaneScrollBar* bar : {m_hbar, m_vbar}) {
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { onBarAction(bar, action); });
        bar->onReleased = [this, bar](bool dragged) { onBarReleased(bar, dragged); };
    }

    m_horz.cbSize = m_vert.cbSize = 28;
    m_horz.nMin = m_vert.nMin = 0;
    // A range of 0 only disables the bar; page and position are not used in that case.
    SetVertBar(0, 0);
    SetHorzBar(0, 0);
    m_hand = paneCursor(PaneCursor::Hand);
    m_zoomIn = paneCursor(PaneCursor::ZoomIn);
    m_zoomOut = paneCursor(PaneCursor::ZoomOut);
    m_band = paneCursor(PaneCursor::Band);
    m_zoomTool = ZoomInTool;
    m_bOverPicture = m_bPanning = m_bBanding = false;
    placeBars();
}

CZoomPane::~CZoomPane() = default;

// The bars take a strip at the bottom and at the right and leave the corner between them free.
// With a pane of 400 x 300 and a bar extent of 16, the client area is 384 x 284. Painting is
// clipped to that rectangle and mouse events outside it are dropped.
void CZoomPane::placeBars()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int clientWidth = std::max(0, width() - extent);
    const int clientHeight = std::max(0, height() - extent);
    m_hbar->setGeometry(0, clientHeight, clientWidth, extent);
    m_vbar->setGeometry(clientWidth, 0, extent, clientHeight);
    m_clientRect = QRect(0, 0, clientWidth, clientHeight);
}

// Only the bars and the client rectangle follow a resize here; the picture's area and the page
// sizes change when ComputeLayout or Relayout is called.
void CZoomPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBars();
}

// The picture keeps a margin of 3 pixels on each side, and a page is a quarter of the client area.
// A client area of 400 x 300 gives a picture area of 394 x 294 and pages of 100 and 75.
void CZoomPane::ComputeLayout()
{
    placeBars();
    const int w = m_clientRect.width(), h = m_clientRect.height();
    m_picture.SetArea(3, 3, w - 6, h - 6);
    m_vertPage = h / 4;
    m_horzPage = w / 4;
}

void CZoomPane::Relayout()
{
    ComputeLayout();
    m_picture.Pan(0, 0);
    update();
    UpdateScrollBars();
}

void CZoomPane::SetImage(BITMAPINFO* info, void* bits, int mode)
{
    m_picture.SetImage(info, bits, mode);
    update();
    UpdateScrollBars();
}

void CZoomPane::ZoomAll()
{
    m_picture.ZoomAll();
    update();
    SetHorzBar(0, 0);
    SetVertBar(0, 0);
}

void CZoomPane::ZoomPrevious()
{
    m_picture.ZoomPrevious();
    update();
    UpdateScrollBars();
}

// Follows the Windows convention that the last reachable position is nMax - page + 1. With a range
// of 0 or less, the bar is disabled while it and its record keep their previous numbers. Signals
// are blocked so that setting the bar is not reported as a scroll.
void CZoomPane::setBar(PaneScrollBar* bar, ScrollRecord& record, int page, int range, int position)
{
    if (range > 0) {
        record.nMax = range;
        record.nPage = static_cast<unsigned>(page);
        record.nPos = position;
        record.fMask = 0x17;  // range, page, position, disabled when nothing to scroll
        const QSignalBlocker quiet(bar);
        bar->setRange(record.nMin, std::max(record.nMin, record.nMax - page + 1));
        bar->setPageStep(page);
        bar->setSingleStep(std::max(1, page / 4));
        bar->setValue(position);
        bar->setEnabled(true);
    } else {
        bar->setEnabled(false);
    }
}

void CZoomPane::SetHorzBar(int range, int position)
{
    setBar(m_hbar, m_horz, m_horzPage, range, position);
}

void CZoomPane::SetVertBar(int range, int position)
{
    setBar(m_vbar, m_vert, m_vertPage, range, position);
}

// The page is added because setBar takes it off again. A scroll range of 200 with a page of 100 is
// passed as 300, and the bar then runs from 0 to 201.
void CZoomPane::UpdateScrollBars()
{
    const CImagePane& p = m_picture;
    if (p.m_scrollRangeX != 0)
        SetHorzBar(p.m_scrollRangeX + m_horzPage, p.m_scrollPosX);
    else
        SetHorzBar(0, 0);
    if (p.m_scrollRangeY != 0)
        SetVertBar(p.m_scrollRangeY + m_vertPage, p.m_scrollPosY);
    else
        SetVertBar(0, 0);
}

// Arrow, page and top requests move only the bar; the picture follows at EndScroll. Thumb requests
// move the picture at once, so it tracks a drag.
void CZoomPane::scroll(PaneScrollBar* bar, ScrollRecord& record, int page, int request, int thumbPosition)
{
    const bool horizontal = bar == m_hbar;
    // The bar's full information into the record.
    record.nPos = bar->value();
    record.nTrackPos = bar->sliderPosition();
    record.nPage = static_cast<unsigned>(bar->pageStep());
    record.fMask = 0x04;  // position only
    int position = record.nPos;
    // Pan takes a distance, not a position, and its vertical sign is reversed. Going from 40 to 65
    // means Pan(25, 0) across but Pan(0, -25) down.
    auto follow = [&](int to) {
        if (horizontal)
            m_picture.Pan(to - m_picture.m_scrollPosX, 0);
        else
            m_picture.Pan(0, m_picture.m_scrollPosY - to);
        update();
    };
    switch (request) {
    case LineUp: position -= page / 4; break;
    case LineDown: position += page / 4; break;
    case PageUp: position -= page; break;
    case PageDown: position += page; break;
    case Top: position = 0; break;
    case Bottom: break;
    case ThumbTrack:
    case ThumbPosition:
        position = thumbPosition;
        follow(position);
        break;
    case EndScroll: follow(position); break;
    default: break;
    }
    record.nPos = position;
    // The bar keeps the position inside its range.
    const QSignalBlocker quiet(bar);
    // Both numbers are set because Qt copies the slider position into the value once the
    // actionTriggered handler returns. A stale slider position would overwrite the result.
    bar->setSliderPosition(position);
    bar->setValue(position);
}

void CZoomPane::OnHScroll(int request, int thumbPosition)
{
    scroll(m_hbar, m_horz, m_horzPage, request, thumbPosition);
}

void CZoomPane::OnVScroll(int request, int thumbPosition)
{
    scroll(m_vbar, m_vert, m_vertPage, request, thumbPosition);
}

// The bar has applied an arrow, shaft or thumb action to its slider position
// but not yet to its value: turn it into the classic request.
void CZoomPane::onBarAction(PaneScrollBar* bar, int action)
{
    int request = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: request = LineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: request = LineDown; break;
    case QAbstractSlider::SliderPageStepSub: request = PageUp; break;
    case QAbstractSlider::SliderPageStepAdd: request = PageDown; break;
    case QAbstractSlider::SliderToMinimum: request = Top; break;
    case QAbstractSlider::SliderToMaximum: request = Bottom; break;
    case QAbstractSlider::SliderMove: request = ThumbTrack; break;
    default: return;
    }
    // The thumb position has to be read before the slider is put back, or a drag would report the
    // old place. The step Qt made is dropped, since scroll() works out its own: from value 50 with
    // a page of 100, LineDown gives 75.
    const int thumb = bar->sliderPosition();
    // The request starts from the bar's value before the action.
    {
        const QSignalBlocker quiet(bar);
        bar->setSliderPosition(bar->value());
    }
    if (bar == m_hbar)
        OnHScroll(request, thumb);
    else
        OnVScroll(request, thumb);
}

// EndScroll is what makes the picture catch up after an arrow or shaft click, so it is sent after
// each release, following ThumbPosition when the thumb was dragged.
void CZoomPane::onBarReleased(PaneScrollBar* bar, bool thumbDragged)
{
    auto send = [&](int request) {
        if (bar == m_hbar)
            OnHScroll(request, bar->value());
        else
            OnVScroll(request, bar->value());
    };
    if (thumbDragged)
        send(ThumbPosition);
    send(EndScroll);
}

void CZoomPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(m_clientRect);
    m_canvas.paint(m_picture, painter);
}

void CZoomPane::mouseMove(bool leftDown, int x, int y)
{
    // Off the picture the drag flags and the last point stay as they are. If the button is still
    // down on return, one Pan covers the whole gap: last x 100 and new x 130 give -30.
    if (!m_picture.HitTest(x, y)) {
        m_bOverPicture = false;
        return;
    }
    m_bOverPicture = true;
    if (m_bPanning) {
        if (leftDown) {
            m_picture.Pan(m_lastX - x, y - m_lastY);
            update();
            m_lastX = x;
            m_lastY = y;
            UpdateScrollBars();
        } else {
            m_bPanning = m_bBanding = false;
        }
    } else if (m_bBanding) {
        if (leftDown) {
            m_picture.TrackRubberBand(x, y);
            update();
        } else {
            // The button went up unseen, so the band is dropped without zooming.
            m_bPanning = m_bBanding = false;
            m_picture.m_bBandVisible = false;
            update();
        }
    }
}

void CZoomPane::leftButtonDown(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    if (!m_picture.HitTest(x, y)) {
        m_bPanning = false;
        return;
    }
    if (m_zoomTool == PanTool) {
        m_bPanning = true;
        // Set here because a press does not go through updateCursor; the hand would otherwise wait
        // for the next move.
        setCursor(m_hand);
        return;
    }
    m_bPanning = false;
    if (m_zoomTool == BandTool) {
        m_bBanding = true;
        m_picture.BeginRubberBand(x, y);
        return;
    }
    // The sign picks the direction, 25 for the zoom-out tool and -25 for zooming in, about the
    // clicked point.
    m_picture.ZoomAt(m_zoomTool == ZoomOutTool ? 25 : -25, x, y);
    update();
    UpdateScrollBars();
}

void CZoomPane::leftButtonUp(int x, int y)
{
    if (m_bPanning) {
        m_bPanning = false;
    } else if (m_bBanding) {
        m_bBanding = false;
        // The release point is taken into the band first, so the zoom uses the final corner and
        // not that of the last move.
        m_picture.TrackRubberBand(x, y);
        m_picture.ZoomToRubberBand();
        update();
        UpdateScrollBars();
    }
}

// The cursor over the client area, chosen as each mouse message arrives.
void CZoomPane::updateCursor()
{
    // The hand and band cursors show only during a drag; with those tools idle, the pane falls
    // back to the inherited cursor.
    if (m_bPanning && m_bOverPicture)
        setCursor(m_hand);
    else if (m_bOverPicture && m_zoomTool == ZoomInTool)
        setCursor(m_zoomIn);
    else if (m_bOverPicture && m_zoomTool == ZoomOutTool)
        setCursor(m_zoomOut);
    else if (m_bOverPicture && m_zoomTool == BandTool && m_bBanding)
        setCursor(m_band);
    else
        unsetCursor();
}

void CZoomPane::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!m_clientRect.contains(p))
        return;  // not seen: the pane never captures the mouse
    mouseMove(event->buttons() & Qt::LeftButton, p.x(), p.y());
    updateCursor();
}

void CZoomPane::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!m_clientRect.contains(p))
        return;
    if (event->button() == Qt::LeftButton)
        leftButtonDown(p.x(), p.y());
}

void CZoomPane::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!m_clientRect.contains(p))
        return;  // released outside: the drag ends at the next move over the picture
    if (event->button() == Qt::LeftButton) {
        leftButtonUp(p.x(), p.y());
        updateCursor();
    }
}

// Help opens nothing here; Enter and Escape do nothing.
void CZoomPane::keyPressEvent(QKeyEvent* event)
{
    // Accepting these keys keeps them from the parent widgets, so Escape pressed here does not
    // close an enclosing dialog. Other keys take Qt's default path.
    switch (event->key()) {
    case Qt::Key_F1:
    case Qt::Key_Help:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace orv::viewer
