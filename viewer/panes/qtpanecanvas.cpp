/*
 * Turns the drawing calls of an image pane into QPainter calls. Control goes out and back: paint
 * lends the canvas a painter and calls the pane's Paint, which calls the drawing methods here. A
 * picture passes through up to two caches, first the converted QImage keyed by serial, then, for a
 * reduction, the scaled part keyed by serial, source and size. Without a painter the drawing
 * methods do nothing.
 */
#include "viewer/panes/qtpanecanvas.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>

namespace orv::viewer {

// Red sits in the lowest byte: 0x00FF8040 gives red 64, green 128 and blue 255.
QColor qColor(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void QtPaneCanvas::paint(CImagePane& pane, QPainter& painter)
{
    painter_ = &painter;
    pane.Paint(*this);
    painter_ = nullptr;
}

// The serial alone decides whether `bits` is read again, so a changed picture needs a new serial.
// The null test covers the first call, whose serial may equal the initial 0.
const QImage& QtPaneCanvas::pictureOf(const BITMAPINFO& info, const void* bits, std::uint64_t serial)
{
    if (serial != serial_ || picture_.isNull()) {
        const BITMAPINFOHEADER& h = info.bmiHeader;
        // The block's rows in their own order are the picture upside down.
        const QImage wrapped(static_cast<const uchar*>(bits), h.biWidth, h.biHeight,
                             static_cast<qsizetype>(bitmapStride(h.biWidth)), QImage::Format_BGR888);
        // `wrapped` only borrows `bits`; the conversion to another pixel format gives the cached
        // picture memory of its own, so it does not depend on the caller's block afterwards.
        picture_ = wrapped.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
        serial_ = serial;
        reduced_ = QImage();
    }
    return picture_;
}

void QtPaneCanvas::stretchPicture(const BITMAPINFO& info, const void* bits, std::uint64_t serial, int dstX, int dstY,
                                  int dstWidth, int dstHeight, int srcX, int srcY, int srcWidth, int srcHeight)
{
    if (!painter_ || dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    const QImage& picture = pictureOf(info, bits, serial);
    // srcY counts from the bottom row.
    const QRect source(srcX, picture.height() - srcY - srcHeight, srcWidth, srcHeight);
    const QRect target(dstX, dstY, dstWidth, dstHeight);
    // Both sides must shrink to go this way. A picture narrowed but made taller, or drawn at its
    // own size, takes the bilinear path below.
    if (dstWidth < srcWidth && dstHeight < srcHeight) {
        if (reduced_.isNull() || reducedSerial_ != serial || reducedSource_ != source ||
            reducedSize_ != target.size()) {
            const QImage part = source == picture.rect() ? picture : picture.copy(source);
            // Smooth scaling is the costly step, so its result is kept until the serial, the
            // source part or the target size changes. Moving the target alone reuses it.
            reduced_ = part.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            reducedSerial_ = serial;
            reducedSource_ = source;
            reducedSize_ = target.size();
        }
        painter_->drawImage(target.topLeft(), reduced_);
        return;
    }
    // Save and restore keep the smoothing hint from reaching whatever is painted next.
    painter_->save();
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_->drawImage(QRectF(target), picture, QRectF(source));
    painter_->restore();
}

void QtPaneCanvas::fillRect(const RECT& rect, COLORREF colour)
{
    if (painter_)
        painter_->fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                           qColor(colour));
}

// A null `font` leaves the painter's current font in use.
void QtPaneCanvas::drawTextLine(const RECT& band, const char* text, COLORREF colour, const QFont* font)
{
    if (!painter_)
        return;
    painter_->save();
    if (font)
        painter_->setFont(*font);
    painter_->setPen(qColor(colour));
    painter_->drawText(QRect(band.left, band.top, band.right - band.left, band.bottom - band.top),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::fromUtf8(text));
    painter_->restore();
}

// A sunken outer line and a raised inner one: grey and white lines, the
// grey one outside at the top and left.
void QtPaneCanvas::drawEtchedEdge(const RECT& r)
{
    // Two lines on each side need 4 pixels; at a width of 3 the inner top line would have width 0.
    if (!painter_ || r.right - r.left < 4 || r.bottom - r.top < 4)
        return;
    const QColor shadow(128, 128, 128);
    const QColor light(255, 255, 255);
    const int l = r.left, t = r.top, w = r.right - r.left, h = r.bottom - r.top;
    QPainter& p = *painter_;
    // Outer: shadow top and left, light bottom and right.
    p.fillRect(l, t, w - 1, 1, shadow);
    // The shadow lines stop one pixel short, leaving the top right and bottom left corners to the
    // light lines. With w = 10 the top shadow covers columns 0 to 8 and the light column is 9.
    p.fillRect(l, t, 1, h - 1, shadow);
    p.fillRect(l, t + h - 1, w, 1, light);
    p.fillRect(l + w - 1, t, 1, h, light);
    // Inner: light top and left, shadow bottom and right.
    p.fillRect(l + 1, t + 1, w - 3, 1, light);
    p.fillRect(l + 1, t + 1, 1, h - 3, light);
    p.fillRect(l + 1, t + h - 2, w - 2, 1, shadow);
    p.fillRect(l + w - 2, t + 1, 1, h - 2, shadow);
}

void QtPaneCanvas::drawBand(const RECT& b, SIZE thickness)
{
    if (!painter_)
        return;
    const int w = b.right - b.left, h = b.bottom - b.top;
    // A thickness of 0 or less still draws a line one pixel wide.
    const int tx = std::max(1, thickness.cx), ty = std::max(1, thickness.cy);
    const QBrush dots(Qt::black, Qt::Dense4Pattern);
    QPainter& p = *painter_;
    p.fillRect(b.left, b.top, w, ty, dots);
    p.fillRect(b.left, b.bottom - ty, w, ty, dots);
    p.fillRect(b.left, b.top, tx, h, dots);
    p.fillRect(b.right - tx, b.top, tx, h, dots);
}

}  // namespace orv::viewer
